/*
 * Draws the election screen from the shared Election data. OnLoad finds the widgets and the
 * player's data, then the start sends one of two requests, and both answers end in
 * OnElectionAnswer. That stores the answer in Election first, and the header, board and rows read
 * it from there. Widgets the layout lacks stay null and are skipped.
 */
#include "game/rankings/RankingViewController.h"

#include <charconv>
#include <exception>

#include "engine/core/Components.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/MemberColours.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/rankings/Board.h"
#include "game/rankings/ElectionTexts.h"
#include "game/rankings/RankViews.h"
#include "game/rankings/RankingHeader.h"
#include "game/server/Election.h"
#include "game/server/Endpoints.h"
#include "game/server/ResponseRecords.h"
#include "game/ui/ListLayout.h"
#include "game/ui/NetworkPopup.h"

namespace vexilora {

namespace {

// A member's points as a number, for the share-of-votes bar only: points
// that do not read as a number count as none there (the row still shows the
// text the server sent).
double Points(const std::string& point) {
  long long value = 0;
  // The whole text has to be a number: "120" gives 120, while "1,200", "12a", an empty text and a
  // value too large for long long all give 0, without an exception.
  const auto [end, error] = std::from_chars(point.data(), point.data() + point.size(), value);
  return error == std::errc() && end == point.data() + point.size() && value > 0 ? static_cast<double>(value) : 0.0;
}

}  // namespace

float RankingViewController::VoteShare(const std::string& point, const std::vector<MemberData>& ranking) {
  double total = 0.0;
  for (const auto& member : ranking) total += Points(member.point);
  // With points of "300", "100" and "600" the share of "300" is 300 / 1000 = 0.3. The test on the
  // total avoids a division by zero.
  return total > 0.0 ? static_cast<float>(Points(point) / total) : 0.0f;
}

void RankingViewController::OnLoad() {
  engine::Node& root = node();
  if (auto* n = root.Find("PeriodCard/PeriodText")) periodText = n->text();
  board = views::BehaviourAt<Board>(root, "Board");
  contentOfScrollView = root.Find("RankingList/Content");
  if (contentOfScrollView) {
    rankingHeader = views::BehaviourAt<RankingHeader>(*contentOfScrollView, "HeaderBase/RankingHeader");
    ListLayout::SetDragThreshold(*contentOfScrollView);
  }
  FindNoticeAndBack(root);
  // A retry with the connection back asks again for an election that has
  // not come (one that has is on the screen already).
  if (networkPopup)
    networkPopup->onRetry = [this] {
      if (!Election::ranking.empty()) return;
      if (Election::request == Election::Request::History)
        LoadRankingHistory();
      else
        LoadRankingNow();
    };
  // The board text and the choice of row template read the favourite from this model, so it is
  // loaded before any request goes out.
  userModel.Load();
}

void RankingViewController::OnScreenStart() {
  if (periodText) periodText->value = PERIOD_PREFIX;
  if (Election::request == Election::Request::History)
    LoadRankingHistory();
  else
    LoadRankingNow();
}

void RankingViewController::LoadRankingNow() {
  // Emptied before the request, since the retry handler takes an empty ranking to mean that no
  // answer has come.
  Election::ResetResponseData();
  networkUtils.Request<ElectionResponseData>(
      "get_election_now", Endpoints::ElectionNow(),
      [this](const ElectionResponseData& answer) { OnElectionAnswer(answer); }, nullptr, Token());
}

void RankingViewController::LoadRankingHistory() {
  Election::ResetResponseData();
  networkUtils.Request<ElectionResponseData>(
      "get_election", Endpoints::ElectionByNumber(Election::number),
      [this](const ElectionResponseData& answer) { OnElectionAnswer(answer); }, nullptr, Token());
}

void RankingViewController::OnElectionAnswer(const ElectionResponseData& answer) {
  if (!Election::StoreResponse(answer)) {
    engine::Log::Debug("election ranking: ret = {}", answer.ret);
    return;
  }
  UpdateHeader();
  UpdateBoard();
  // Comes last because it may throw at an unreadable rank; the header and the board are up to date
  // by then.
  SetupScrollViewContent();
}

void RankingViewController::UpdateHeader() {
  // Number "3" reads "第3回総選挙".
  if (rankingHeader) rankingHeader->UpdateContents("第" + Election::number + "回総選挙", Election::ranking);
}

void RankingViewController::UpdateBoard() {
  if (board) board->SetText(BoardText(userModel.Entity().favorite));
}

std::string RankingViewController::BoardText(const std::string& favorite) {
  const std::string rank = ElectionTexts::FavoriteRank(Election::ranking, favorite);
  if (Election::request == Election::Request::Now)
    return ElectionTexts::RunningElectionBoardText(Election::number, Election::period, favorite, rank);
  // A closed election's text names the first member, and front() on an empty vector is undefined.
  if (Election::ranking.empty()) return "";
  return ElectionTexts::ClosedElectionBoardText(Election::number, Election::ranking.front().name, favorite, rank);
}

void RankingViewController::SetupScrollViewContent() {
  // Replaces the bare prefix set at the start; assigning the whole text keeps the prefix from
  // doubling when an answer is shown again.
  if (periodText) periodText->value = PERIOD_PREFIX + Election::period;
  if (!contentOfScrollView) {
    engine::Log::Error("RankingViewController: the layout has no ranking list");
    return;
  }
  // An unreadable rank ends the list there; the rows before it stay, placed.
  std::exception_ptr failure;
  try {
    int index = 0;
    for (const auto& member : Election::ranking) AddRow(member, index++);
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs after a failure too, which is why the exception is held until here: rows added before it
  // would otherwise stay unplaced.
  ListLayout::Stack(*contentOfScrollView, LIST_PADDING, ROW_SPACING);
  if (failure) std::rethrow_exception(failure);
}

void RankingViewController::AddRow(const MemberData& member, int index) {
  const bool favorite = member.name == userModel.Entity().favorite;
  engine::Node& row =
      engine::Templates::Instantiate(favorite ? favoriteRowTemplate : rowTemplate, *contentOfScrollView);
  row.SetName(ROW_NAME + std::to_string(index));
  engine::Node* panel = row.Find("MemberPanel");
  // Such a row stays in the list unfilled, and its rank is not read.
  if (!panel) return;
  try {
    // The rank is filled in before the other parts. If it throws, the row just made is destroyed,
    // and the rethrow ends the loop in SetupScrollViewContent.
    RankViews::Show(*panel, member.ranking, {3, ""});
  } catch (...) {
    row.Destroy();
    throw;
  }
  views::ShowMemberFace(panel->Find("IconImage"), member.name);
  views::SetText(views::TextAt(*panel, "NameText"), member.name);
  views::SetText(views::TextAt(*panel, "PointText"), member.point + " pt");
  MemberColours::Paint(*panel, member.name);
  if (engine::Node* bar = panel->Find("ShareBar"); bar && bar->fillBar())
    bar->fillBar()->SetAmount(VoteShare(member.point, Election::ranking));
}

void RankingViewController::OnBackButtonClicked() {
  views::BackToPreviousScene();
}

}  // namespace vexilora

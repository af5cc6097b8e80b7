/*
 * Shows the ranking of one overall election, whose number is read from AppManager when the screen
 * starts. The answer is kept in overallData, from which the plate, the board and the list are
 * built in that order. The favourite from userModel decides the board's wording and the template
 * of each row, so the model is loaded along with the layout. A loading popup covers the time of
 * the request and is closed by both the answer and the failure callback.
 */
#include "game/rankings/OverallViewController.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/rankings/Board.h"
#include "game/rankings/ElectionTexts.h"
#include "game/rankings/RankViews.h"
#include "game/server/Endpoints.h"
#include "game/ui/ListLayout.h"
#include "game/ui/LoadingPopup.h"

namespace vexilora {

namespace {

// Ranks 1 to 3 show their medal, lower ranks the number.
constexpr RankViews::RankStyle kRankStyle{3, ""};

}  // namespace

void OverallViewController::OnLoad() {
  engine::Node& root = node();
  const auto& p = props();
  rowTemplate = views::Prop(p, "rowTemplate", rowTemplate);
  favoriteRowTemplate = views::Prop(p, "favoriteRowTemplate", favoriteRowTemplate);
  header = views::BehaviourAt<OverallRankingHeader>(root, views::Prop(p, "header", "RankingList/Content/HeaderBase"));
  periodText = views::TextAt(root, views::Prop(p, "periodText", "RankingList/Content/HeaderBase/PeriodCard/PeriodText"));
  board = views::BehaviourAt<Board>(root, views::Prop(p, "board", "Board"));
  contentOfScrollView = root.Find(views::Prop(p, "content", "RankingList/Content"));
  FindNoticeAndBack(root);
  loadingPopup = views::BehaviourAt<LoadingPopup>(root, views::Prop(p, "loadingPopup", "LoadingPopup"));

  if (contentOfScrollView) {
    ListLayout::SetDragThreshold(*contentOfScrollView);
    ListLayout::Stack(*contentOfScrollView, LIST_PADDING, ROW_SPACING);
  }
  userModel.Load();
}

void OverallViewController::OnScreenStart() {
  // Shows the bare prefix until UpdateList adds the period of the answer.
  views::SetText(periodText, PERIOD_PREFIX);
  LoadOverall(AppManager::overallRankingHistoryIdStr);
}

void OverallViewController::LoadOverall(const std::string& number) {
  if (loadingPopup) loadingPopup->Open(LOADING_TITLE);
  networkUtils.Request<OverallEntity>(
      "get_election_overall", Endpoints::ElectionOverall(number),
      [this](const OverallEntity& answer) {
        overallData = answer;
        // An answer with another ret is stored but not drawn; the popup is closed for it all the
        // same.
        if (answer.ret == 1) UpdateContents();
        CloseLoading();
      },
      [this] { CloseLoading(); }, Token());
}

void OverallViewController::CloseLoading() {
  if (loadingPopup) loadingPopup->Close();
}

void OverallViewController::UpdateContents() {
  UpdateHeader();
  UpdateBoard();
  UpdateList();
}

// Converts every rank, not just the five the plate can show, so one malformed rank far down the
// list is enough to throw.
std::vector<HeaderPerson> OverallViewController::HeaderRanking(const std::vector<OverallPerson>& ranking) {
  std::vector<HeaderPerson> people;
  people.reserve(ranking.size());
  for (const auto& person : ranking) people.push_back({person.name, ParseServerInt(person.ranking, "ranking")});
  return people;
}

std::string OverallViewController::BoardText(const OverallEntity& election, const std::string& favorite) {
  // Guards the front() below, which needs at least one person.
  if (election.ranking.empty()) return "";
  // The winner is the first listed person. A favourite who is not listed gives an empty rank,
  // which leaves their place out of the text.
  return ElectionTexts::ClosedElectionBoardText(election.number, election.ranking.front().name, favorite,
                                                ElectionTexts::FavoriteRank(election.ranking, favorite));
}

void OverallViewController::UpdateHeader() {
  // Runs even when the layout has no plate. As the first step of UpdateContents it checks all
  // ranks before the board or a row is changed.
  const auto people = HeaderRanking(overallData.ranking);
  if (header) header->UpdateContents("第" + overallData.number + "回総選挙", people);
}

void OverallViewController::UpdateBoard() {
  if (board) board->SetText(BoardText(overallData, userModel.Entity().favorite));
}

void OverallViewController::UpdateList() {
  // Set before the check for the list, so the period appears even in a layout without one.
  views::SetText(periodText, PERIOD_PREFIX + overallData.period);
  if (!contentOfScrollView) return;
  const std::string& favorite = userModel.Entity().favorite;
  std::size_t index = 0;
  for (const auto& person : overallData.ranking) {
    // The favourite differs from the others only in the template; both kinds of row are filled by
    // the same code below and share one running index.
    engine::Node& row = ListLayout::AddRow(*contentOfScrollView,
                                            person.name == favorite ? favoriteRowTemplate : rowTemplate, index++);
    if (auto* panel = row.Find("PersonPanel")) {
      if (auto* icon = panel->Find("IconImage")) OverallRankingHeader::ShowFace(*icon, person.name);
      views::SetText(views::TextAt(*panel, "GroupText"), person.group_name);
      views::SetText(views::TextAt(*panel, "NameText"), person.name);
      // The points are text from the server and are joined as they came, without being parsed.
      views::SetText(views::TextAt(*panel, "PointText"), person.point + " pt");
      RankViews::Show(*panel, person.ranking, kRankStyle);
    }
    ListLayout::Stack(*contentOfScrollView, LIST_PADDING, ROW_SPACING);
  }
}

// Returns to the scene recorded as the previous one; the history screen records itself before it
// opens this one.
void OverallViewController::OnBackButtonClicked() {
  views::BackToPreviousScene();
}

}  // namespace vexilora

/*
 * Shows the finished member elections, who won them and how often. An accepted answer is copied
 * into mHistory, oldest first, and the rows, the centre counts and the board are all made from
 * that copy. Building the rows also counts the latest winner's wins and current run, so it comes
 * before the board, whose text uses both. An empty mHistory doubles as the sign that no history
 * has come yet, which decides whether a retry sends the request again.
 */
#include "game/rankings/RankingHistoryViewController.h"

#include <algorithm>

#include "engine/core/Components.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/MemberColours.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/AppSettings.h"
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

void RankingHistoryViewController::OnLoad() {
  engine::Node& root = node();
  canvas = &root;  // the controller sits on the scene's canvas
  board = views::BehaviourAt<Board>(root, "Board");
  titleText = root.Find("TitleBar/TitleText");
  // The title is drawn one unit left of its place in the layout.
  if (titleText) titleText->SetPositionX(titleText->position().x - 1.0f);
  if (auto* n = root.Find("CommentCard/CommentText")) commentText = n->text();
  contentOfScrollView = root.Find("HistoryList/Content");
  if (contentOfScrollView) {
    // The plate is looked up inside the scrolled list, so a layout without the list has no plate
    // either.
    rankingHeader = views::BehaviourAt<RankingHeader>(*contentOfScrollView, "HeaderBase/RankingHeader");
    ListLayout::SetDragThreshold(*contentOfScrollView);
  }
  FindNoticeAndBack(root);
  // A retry with the connection back asks again for a history that has not
  // come (one that has is on the screen already).
  if (networkPopup)
    networkPopup->onRetry = [this] {
      if (mHistory.empty()) LoadHistory();
    };
}

void RankingHistoryViewController::OnScreenStart() { LoadHistory(); }

void RankingHistoryViewController::LoadHistory() {
  networkUtils.Request<ElectionHistoryResponseData>(
      "get_election_history_list", Endpoints::ElectionHistory(),
      [this](const ElectionHistoryResponseData& answer) { OnHistoryAnswer(answer); }, nullptr, Token());
}

void RankingHistoryViewController::OnHistoryAnswer(const ElectionHistoryResponseData& answer) {
  // A refused answer leaves mHistory and the screen alone; if nothing had come before, mHistory is
  // still empty and a retry asks again.
  if (answer.ret != 1) {
    engine::Log::Debug("election history: ret = {}", answer.ret);
    return;
  }
  // Cleared first, so that a later answer replaces the elections instead of adding to them.
  mHistory.clear();
  for (const auto& entry : answer.history) mHistory.push_back({entry.number, entry.period, entry.name});
  SetupScrollViewContent();
  // An accepted but empty answer ends here: the plate, the comment and the board keep what they
  // showed.
  if (mHistory.empty()) return;
  UpdateCenterCounts();
  UpdateBoard();
}

void RankingHistoryViewController::SetupScrollViewContent() {
  // Reset before the early returns, so no counts of an earlier answer survive.
  mTopCount = 0;
  mConsecutiveTopCount = 0;
  if (mHistory.empty()) return;
  if (!contentOfScrollView) {
    engine::Log::Error("RankingHistoryViewController: the layout has no history list");
    return;
  }
  // Starts with the latest winner and is given every election once, latest first. With the winners
  // A, B, A, A from oldest to latest, A has 3 wins and a current run of 2.
  ElectionTexts::StreakCounter streak(mHistory.back().name);
  int index = 0;
  for (auto it = mHistory.rbegin(); it != mHistory.rend(); ++it) {
    engine::Node& row = ListLayout::AddRow(*contentOfScrollView, rowTemplate, index++);
    views::ShowMemberFace(row.Find("Button/IconImage"), it->name);
    if (engine::Node* tile = row.Find("Button")) MemberColours::Paint(*tile, it->name);
    views::SetText(views::TextAt(row, "Button/NameText"), "第" + it->number + "回総選挙結果");
    views::SetText(views::TextAt(row, "Button/Text"), "投票期間：" + it->period);
    streak.Add(it->name);
    // The number is copied into the handler, because the entries of mHistory are destroyed when a
    // new answer replaces them.
    if (auto* tap = row.Find("Button"); tap && tap->button())
      tap->button()->OnClick([this, number = it->number] { OnHistoryRowClicked(number); });
  }
  mTopCount = streak.topCount;
  mConsecutiveTopCount = streak.consecutiveTopCount;
  // One call after the loop places the plate and all the rows.
  ListLayout::Stack(*contentOfScrollView, LIST_PADDING, ROW_SPACING);
}

// Goes by the member table, not by the history, so members without a win are listed with 0 and a
// winner who is not in the table is not counted. With the table A, B, C and the winners B, C, B
// the result is B 2, C 1, A 0.
std::vector<RankingHistoryViewController::Member> RankingHistoryViewController::CenterCounts(
    const std::vector<ElectionHistory>& history) {
  std::vector<Member> members;
  for (const auto& name : AppSettings::kMemberNames) {
    const auto count = std::count_if(history.begin(), history.end(),
                                     [&name](const ElectionHistory& e) { return e.name == name; });
    members.push_back({name, static_cast<std::int32_t>(count)});
  }
  // The sort has to be stable to keep members with equal counts in table order.
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.count > b.count; });
  return members;
}

// Reads the first entry unchecked; UpdateCenterCounts calls it only when there is one.
std::string RankingHistoryViewController::CommentText(const std::vector<Member>& counts) {
  return counts.front().name + "が" + std::to_string(counts.front().count) + "回目のセンターを獲得中！！";
}

void RankingHistoryViewController::UpdateCenterCounts() {
  const std::vector<Member> counts = CenterCounts(mHistory);
  std::vector<MemberData> faces;
  // Members without a win get no face, so the plate may receive fewer names than it has faces; it
  // leaves the remaining ones as they are.
  for (const auto& member : counts)
    if (member.count > 0) faces.push_back(MemberData{member.name, "", ""});
  if (commentText && !counts.empty()) commentText->value = CommentText(counts);
  if (rankingHeader) rankingHeader->UpdateContents(HEADER_TITLE, faces);
}

void RankingHistoryViewController::UpdateBoard() {
  if (!board || mHistory.empty()) return;
  const ElectionHistory& latest = mHistory.back();
  // Uses the counts SetupScrollViewContent left behind, which belong to this same latest winner.
  board->SetText(ElectionTexts::HistoryBoardText(latest.number, latest.name, mTopCount, mConsecutiveTopCount));
}

void RankingHistoryViewController::OnHistoryRowClicked(const std::string& number) {
  views::PlayClick();
  // The way back and the chosen election are recorded before the load, while CurrentName still
  // gives this scene.
  AppManager::SetPrevSceneName(engine::SceneManager::CurrentName());
  Election::InitRequestData(Election::Request::History, number);
  engine::SceneManager::Load("Ranking");
}

void RankingHistoryViewController::OnBackButtonClicked() { BackToTop(); }

}  // namespace vexilora

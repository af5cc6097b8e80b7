/*
 * Fills the overall election history screen from one server answer. The answer is kept in
 * overallHistoriesData, and the header, list and board steps all read it from there. Its elections
 * are taken as oldest first, so the last entry is the latest one and the list is walked backwards.
 * The list step also counts the latest winner's wins and current run, which the board text needs,
 * so it has to run before the board step. Tapping a row leaves that election's number in
 * AppManager and loads the "Overall" scene.
 */
#include "game/rankings/OverallHistoryViewController.h"

#include <algorithm>
#include <map>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/ViewHelpers.h"
#include "game/foundation/AppManager.h"
#include "game/rankings/Board.h"
#include "game/rankings/ElectionTexts.h"
#include "game/server/Endpoints.h"
#include "game/ui/ListLayout.h"

namespace vexilora {

namespace {

// A place earns kFirstPlacePoints + 1 - place: first 5, fifth 1, sixth 0 and seventh -1, so long
// rankings take points away from the people far down.
constexpr int kFirstPlacePoints = 5;

// People with a number each, kept in the order they were first seen.
class Tally {
 public:
  // Adds `amount` to a person's count. mIndex holds each name's position in mPeople; try_emplace
  // leaves a known name's entry alone, and for a new name the size before the push is exactly the
  // position the push fills.
  void Add(const std::string& name, std::int32_t amount) {
    auto [it, added] = mIndex.try_emplace(name, mPeople.size());
    if (added) mPeople.push_back({name, 0});
    mPeople[it->second].count += amount;
  }
  bool Has(const std::string& name) const { return mIndex.count(name) > 0; }
  // Largest count first; equal counts keep the order of first sight.
  std::vector<HeaderPerson> Sorted() const {
    // Sorts a copy, because reordering mPeople itself would make the positions in mIndex point at
    // other people.
    std::vector<HeaderPerson> out = mPeople;
    std::stable_sort(out.begin(), out.end(),
                     [](const HeaderPerson& a, const HeaderPerson& b) { return a.count > b.count; });
    return out;
  }

 private:
  // Only ever appended to, which keeps the order of first sight and the positions in mIndex valid.
  std::vector<HeaderPerson> mPeople;
  std::map<std::string, std::size_t> mIndex;
};

}  // namespace

void OverallHistoryViewController::OnLoad() {
  engine::Node& root = node();
  const auto& p = props();
  rowTemplate = views::Prop(p, "rowTemplate", rowTemplate);
  header = views::BehaviourAt<OverallRankingHeader>(root, views::Prop(p, "header", "HistoryList/Content/HeaderBase"));
  board = views::BehaviourAt<Board>(root, views::Prop(p, "board", "Board"));
  titleText = root.Find(views::Prop(p, "titleText", "TitleBar/TitleText"));
  commentText = views::TextAt(root, views::Prop(p, "commentText", "HistoryList/Content/HeaderBase/CommentCard/CommentText"));
  contentOfScrollView = root.Find(views::Prop(p, "content", "HistoryList/Content"));
  FindNoticeAndBack(root);

  // The title sits one unit left of its place in the layout.
  if (titleText) titleText->SetPositionX(titleText->position().x - 1.0f);
  if (contentOfScrollView) {
    ListLayout::SetDragThreshold(*contentOfScrollView);
    ListLayout::Stack(*contentOfScrollView, LIST_PADDING, ROW_SPACING);
  }
}

void OverallHistoryViewController::OnScreenStart() { LoadHistories(); }

void OverallHistoryViewController::LoadHistories() {
  networkUtils.Request<OverallHistoriesEntity>(
      "get_election_overall_histories", Endpoints::ElectionOverallHistories(),
      [this](const OverallHistoriesEntity& answer) {
        overallHistoriesData = answer;
        // Only ret 1 is drawn; after another value the screen keeps what it showed, although the
        // answer has been stored.
        if (answer.ret == 1) UpdateContents();
      },
      nullptr, Token());
}

// The header step calls Winner on every election before it changes anything, so an election
// without a ranking throws before the plate, the rows or the board are touched.
void OverallHistoryViewController::UpdateContents() {
  UpdateHeader();
  UpdateList();
  UpdateBoard();
}

// The returned reference points into `history` and lasts only as long as that record.
const OverallHistoryPerson& OverallHistoryViewController::Winner(const OverallHistory& history) {
  if (history.ranking.empty())
    throw ResponseError("overall election " + history.number + " has no ranking");
  return history.ranking.front();
}

// Winners come first with their wins, the others after them with their points, so the counts mix
// two units. For the rankings A, B, C and A, C, B the result is A with 2 wins, then B and C with 4
// + 3 = 7 points each, B first because it was seen first.
std::vector<HeaderPerson> OverallHistoryViewController::HeaderRanking(const std::vector<OverallHistory>& histories) {
  Tally wins;
  for (const auto& history : histories) wins.Add(Winner(history).name, 1);
  std::vector<HeaderPerson> people = wins.Sorted();
  // With five or more winners the plate is already full and no points are needed.
  if (people.empty() || people.size() >= static_cast<std::size_t>(OverallRankingHeader::NUM_PERSON)) return people;

  Tally points;
  for (const auto& history : histories) {
    std::int32_t place = 1;
    // The place is the position in the list, starting again at 1 for each election.
    for (const auto& person : history.ranking) points.Add(person.name, kFirstPlacePoints + 1 - place++);
  }
  // Winners have points too, but are skipped here so that nobody appears twice.
  for (const auto& runnerUp : points.Sorted())
    if (!wins.Has(runnerUp.name)) people.push_back(runnerUp);
  return people;
}

// The count is a number of wins, since the first person of a non-empty plate list is a winner.
std::string OverallHistoryViewController::CommentText(const HeaderPerson& leader) {
  return leader.name + "が" + std::to_string(leader.count) + "回目の総合優勝を獲得中！！";
}

void OverallHistoryViewController::UpdateHeader() {
  const auto people = HeaderRanking(overallHistoriesData.histories);
  if (people.empty()) return;
  views::SetText(commentText, CommentText(people.front()));
  if (header) header->UpdateContents(HEADER_TITLE, people);
}

void OverallHistoryViewController::UpdateList() {
  const auto& histories = overallHistoriesData.histories;
  // Reset before the early return, so that an empty answer does not leave the counts of an earlier
  // one.
  mTopCount = 0;
  mConsecutiveTopCount = 0;
  if (histories.empty()) return;
  ElectionTexts::StreakCounter streak(Winner(histories.back()).name);
  std::size_t index = 0;
  // Each election is added to the streak even when there is no list node, because the board needs
  // the counts. With the winners B, A, B, B from oldest to latest, B has 3 wins and a current run
  // of 2.
  for (auto it = histories.rbegin(); it != histories.rend(); ++it, ++index) {
    const OverallHistoryPerson& winner = Winner(*it);
    if (contentOfScrollView) AddRow(*it, winner, index);
    streak.Add(winner.name);
  }
  mTopCount = streak.topCount;
  mConsecutiveTopCount = streak.consecutiveTopCount;
}

void OverallHistoryViewController::AddRow(const OverallHistory& history, const OverallHistoryPerson& winner,
                                          std::size_t index) {
  engine::Node& row = ListLayout::AddRow(*contentOfScrollView, rowTemplate, index);
  if (auto* icon = row.Find("Button/IconImage")) OverallRankingHeader::ShowFace(*icon, winner.name);
  views::SetText(views::TextAt(row, "Button/NameText"), "第" + history.number + "回総選挙結果");
  views::SetText(views::TextAt(row, "Button/Text"), "投票期間：" + history.period);
  views::SetText(views::TextAt(row, "Button/WinnerText"),
          winner.group_name.empty() ? winner.name : winner.name + "（" + winner.group_name + "）");
  if (auto* button = row.Find("Button"); button && button->button()) {
    // The number is captured by copy, as the handler can run long after the loop, when `history`
    // may no longer refer to a live record.
    button->button()->OnClick([number = history.number] {
      views::PlayClick();
      // The current scene's name is read before the load, and the number is set before it too,
      // because the "Overall" screen reads it when it starts.
      AppManager::SetPrevSceneName(engine::SceneManager::CurrentName());
      AppManager::overallRankingHistoryIdStr = number;
      engine::SceneManager::Load("Overall");
    });
  }
  ListLayout::Stack(*contentOfScrollView, LIST_PADDING, ROW_SPACING);
}

void OverallHistoryViewController::UpdateBoard() {
  const auto& histories = overallHistoriesData.histories;
  if (!board || histories.empty()) return;
  const OverallHistory& latest = histories.back();
  board->SetText(ElectionTexts::HistoryBoardText(latest.number, Winner(latest).name, mTopCount, mConsecutiveTopCount));
}

void OverallHistoryViewController::OnBackButtonClicked() { BackToTop(); }

}  // namespace vexilora

// The overall history screen: the plate of the most frequent winners, the
// comment, the streak board and one row per finished election, newest first,
// each opening that election's ranking.
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "game/foundation/AppManager.h"
#include "game/common/SoundManager.h"
#include "game/quiz/ImageCache.h"
#include "game/rankings/OverallHistoryViewController.h"
#include "tests/screens/overall/OverallScreenTest.h"

namespace {

using vexilora::AppManager;
using vexilora::ImageCache;
using vexilora::OverallHistoryViewController;

// The paths below are built from this one, so it has to be defined before them: constants in one
// file are initialised in order of definition.
const std::string kContent = "HistoryList/Content/";
const std::string kPlate = kContent + "HeaderBase/OverallRankingHeader/";
const std::string kComment = kContent + "HeaderBase/CommentCard/CommentText";
const std::string kBoardText = "Board/Viewport/Mask/Content";

// Index 0 is the newest election, so with three elections Row(0) is number 3. The path ends in a
// slash, ready for a child's name.
std::string Row(int index) { return kContent + "OverallHistoryRow" + std::to_string(index) + "/Button/"; }

class OverallHistoryScreenTest : public vextest::OverallScreenTest {
 protected:
  // Looks the controller up on the current canvas at each call and dereferences it unchecked, so
  // the history screen must be loaded. Don't keep the reference across a change of scene.
  OverallHistoryViewController& Controller() {
    return *engine::SceneManager::Canvas().Get<OverallHistoryViewController>();
  }
};

TEST_F(OverallHistoryScreenTest, ShowsTheWinnersTheStreakAndEveryElectionNewestFirst) {
  Open("OverallHistory");
  const auto asked = server.RequestsFor(vextest::kHistoriesPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("app_type"), "idol");
  EXPECT_EQ(vexilora::SoundManager::CurrentBgmName(), "Ranking");
  EXPECT_FALSE(IsActive("NetworkPopup"));

  // 白石 ゆめ won twice, 朝凪 ひより once.
  EXPECT_EQ(TextOf(kComment), "白石 ゆめが2回目の総合優勝を獲得中！！");
  EXPECT_EQ(TextOf(kPlate + "TitleImage/Text"), "総合優勝回数");

  ASSERT_EQ(ContentChildren("HistoryList"), 4u);  // the plate and three rows
  const char* numbers[] = {"3", "2", "1"};
  const char* periods[] = {"2026/11/01〜2026/11/30", "2026/10/01〜2026/10/31", "2026/09/01〜2026/09/30"};
  const char* winners[] = {"白石 ゆめ（ルミエコー）", "朝凪 ひより（ヴェクシローラ）", "白石 ゆめ（ルミエコー）"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The row index runs against the election number: row 0 shows number 3, row 2 shows number 1.
    EXPECT_EQ(TextOf(Row(i) + "NameText"), std::string("第") + numbers[i] + "回総選挙結果");
    EXPECT_EQ(TextOf(Row(i) + "Text"), std::string("投票期間：") + periods[i]);
    EXPECT_EQ(TextOf(Row(i) + "WinnerText"), winners[i]);
  }
  // The rows stack below the plate, newest at the top.
  EXPECT_GT(Find(Row(0))->WorldCentre().y, Find(Row(1))->WorldCentre().y);
  // World y grows upwards, so the greater centre is the higher one. The canvas rectangles in the
  // scrolling test count downwards instead.
  EXPECT_GT(Find(kContent + "HeaderBase")->WorldCentre().y, Find(Row(0))->WorldCentre().y);

  // The latest winner won the latest and the first election: her second
  // win, not a streak.
  EXPECT_EQ(Controller().mTopCount, 2);
  // From the newest back, the winners are ゆめ, ひより, ゆめ. The total counts both of hers, while the
  // streak stops at ひより's win and stays 1. That is why the board speaks of a second win and not of
  // a streak.
  EXPECT_EQ(Controller().mConsecutiveTopCount, 1);
  EXPECT_EQ(TextOf(kBoardText),
            "第3回総選挙は白石 ゆめの2回目の優勝で幕を閉じました！！！\u3000"
            "白石 ゆめファンのみなさんおめでとうございます！！！\u3000");
}

TEST_F(OverallHistoryScreenTest, FacesComeFromTheAppTheCacheOrTheImageStore) {
  // Red marks a face from the store and blue one from the cache, so the colour on the plate tells
  // where the picture came from.
  SetFace("白石 ゆめ", Jpeg(255, 0, 0));
  ImageCache::CreateCache("宵宮 つばさ", Jpeg(0, 0, 255));
  // 星川 こはる has no face in the store.
  Open("OverallHistory");

  // The plate: ゆめ (2 wins), ひより (1), then こはる (7 points), つばさ (3).
  auto yume = TextureAt(kPlate + "Image1");
  ASSERT_NE(yume, nullptr);
  // Bounds instead of exact values, because JPEG does not keep colours exactly.
  EXPECT_GT(yume->rgba[0], 200);
  EXPECT_LT(yume->rgba[2], 60);
  // At least one, not exactly one: she stands on the plate and in two rows, and this test leaves
  // open whether those share a download.
  EXPECT_GE(FaceRequests("白石 ゆめ"), 1u);
  EXPECT_TRUE(ImageCache::HasCache("白石 ゆめ"));

  auto hiyori = TextureAt(kPlate + "Image2");
  ASSERT_NE(hiyori, nullptr);
  EXPECT_EQ(hiyori->rgba, AppManager::GetMemberIconImage("朝凪 ひより")->rgba);
  // Her picture comes with the app, so the store is not asked.
  EXPECT_EQ(FaceRequests("朝凪 ひより"), 0u);

  EXPECT_EQ(TextureAt(kPlate + "Image3"), nullptr);  // the 404 leaves the template's picture
  EXPECT_EQ(SpriteAt(kPlate + "Image3"), "icons/member_default");
  EXPECT_EQ(FaceRequests("星川 こはる"), 1u);
  // A failed download must not be stored, or later lookups would find an entry without a usable
  // face.
  EXPECT_FALSE(ImageCache::HasCache("星川 こはる"));

  auto tsubasa = TextureAt(kPlate + "Image4");
  ASSERT_NE(tsubasa, nullptr);
  EXPECT_GT(tsubasa->rgba[2], 200);
  // The cached face is shown without asking the store.
  EXPECT_EQ(FaceRequests("宵宮 つばさ"), 0u);
  EXPECT_EQ(TextureAt(kPlate + "Image5"), nullptr);  // four people only

  // The rows show their winners the same way.
  EXPECT_EQ(TextureAt(Row(0) + "IconImage")->rgba, yume->rgba);
  EXPECT_EQ(TextureAt(Row(1) + "IconImage")->rgba, hiyori->rgba);
}

TEST_F(OverallHistoryScreenTest, ARowOpensItsElectionAndBackLeadsToTheTopScreen) {
  Open("OverallHistory");
  ASSERT_TRUE(Tap(kContent + "OverallHistoryRow1/Button"));
  Settle();
  EXPECT_TRUE(Played("sounds/click"));
  EXPECT_EQ(Scene(), "Overall");
  EXPECT_EQ(AppManager::GetPrevSceneName(), "OverallHistory");
  // The choice travels to the ranking screen in this static field. Row 1 of three is election 2,
  // and the ranking request below has to carry the same number.
  EXPECT_EQ(AppManager::overallRankingHistoryIdStr, "2");
  ASSERT_EQ(server.RequestsFor(vextest::kOverallPath).size(), 1u);
  EXPECT_EQ(server.RequestsFor(vextest::kOverallPath)[0].Param("election"), "2");

  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Settle();
  EXPECT_EQ(Scene(), "OverallHistory");
  // Forgets the sounds of the first two taps, so the exact comparison below sees just the one from
  // leaving the history screen.
  Audio().ClearOneShots();
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
  EXPECT_EQ(Audio().OneShots(), (std::vector<std::string>{"sounds/off"}));
}

TEST_F(OverallHistoryScreenTest, AFailedOrRefusedAnswerLeavesTheScreenEmpty) {
  // The gap sits between two complete elections, so the expected empty screen shows that the whole
  // answer is dropped and not merely the one row.
  const std::string emptyRanking =
      R"({"ret":1,"histories":[{"number":"1","period":"p","ranking":[{"name":"白石 ゆめ","group_name":"g"}]},)"
      R"({"number":"2","period":"p","ranking":[]},)"
      R"({"number":"3","period":"p","ranking":[{"name":"白石 ゆめ","group_name":"g"}]}]})";
  struct Case {
    const char* what;
    int status;
    std::string body;
  };
  // The server error carries a body that would otherwise fill the screen, so the status alone has
  // to rule it out. The last case is a valid answer with nothing to list, and it must look the
  // same as the failures.
  const std::vector<Case> cases = {{"server error", 500, vextest::kHistories},
                                   {"not JSON", 200, "<html>busy</html>"},
                                   {"refused", 200, R"({"ret":0,"histories":[]})"},
                                   {"an election without ranking", 200, emptyRanking},
                                   {"no elections yet", 200, R"({"ret":1,"histories":[]})"}};
  StartServer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.SetAnswer(vextest::kHistoriesPath, c.status, c.body);
    // The request counts below are per case, so those of the previous round have to go.
    server.ClearRequests();
    Load("OverallHistory");
    Settle();
    EXPECT_EQ(server.RequestsFor(vextest::kHistoriesPath).size(), 1u);
    // The plate alone, with no rows.
    EXPECT_EQ(ContentChildren("HistoryList"), 1u);
    EXPECT_EQ(TextOf(kComment), "");
    // The layout's own text, with its number left blank, shows that the plate was not filled in.
    EXPECT_EQ(TextOf(kPlate + "TitleImage/Text"), "第  回総選挙");
    EXPECT_EQ(TextOf(kBoardText), "");
    EXPECT_EQ(server.RequestCount(), 1u);  // no face was fetched
  }
}

TEST_F(OverallHistoryScreenTest, WithoutNetworkTheNoticeShowsAndTheRequestStillGoes) {
  // Only the reachability check is made to say offline; the test server still answers. The notice
  // therefore shows over a list that fills as usual, the plate and three rows.
  engine::Reachability::SetForcedOffline(true);
  Open("OverallHistory");
  EXPECT_TRUE(IsActive("NetworkPopup"));
  EXPECT_EQ(server.RequestsFor(vextest::kHistoriesPath).size(), 1u);
  EXPECT_EQ(ContentChildren("HistoryList"), 4u);
}

TEST_F(OverallHistoryScreenTest, LeavingBeforeTheAnswerDropsIt) {
  LeaveBeforeTheAnswer("OverallHistory", vextest::kHistoriesPath);
}

TEST_F(OverallHistoryScreenTest, ALongHistoryScrollsByDragAndWheelWhileASmallSlipStillTaps) {
  std::string body = R"({"ret":1,"histories":[)";
  // Elections are sent oldest first and listed newest first, so Row(0) is number 20 and Row(19) is
  // number 1.
  for (int n = 1; n <= 20; ++n) {
    body += std::string(n > 1 ? "," : "") + R"({"number":")" + std::to_string(n) +
            R"(","period":"p","ranking":[{"name":"朝凪 ひより","group_name":"ヴェクシローラ"}]})";
  }
  answers.SetAnswer(vextest::kHistoriesPath, 200, body + "]}");
  Open("OverallHistory");
  ASSERT_EQ(ContentChildren("HistoryList"), 21u);
  auto* list = Find("HistoryList")->scrollList();
  // The distance that separates a tap from a drag; the moves of 200 and 12 below lie on either
  // side of it.
  EXPECT_FLOAT_EQ(list->dragThreshold, 15.0f);
  // The content reaches down to the last row: 16 + 456 + 20 × 150 + 20 × 12 + 16.
  EXPECT_FLOAT_EQ(Find("HistoryList/Content")->size().y, 3728.0f);
  // Scrolling stops when the content's lower edge meets the list's lower edge.
  EXPECT_FLOAT_EQ(list->MaxOffset(), 3728.0f - Find("HistoryList")->size().y);

  // All twenty in a row: the board tells of the unbeaten streak.
  EXPECT_EQ(TextOf(kBoardText),
            "第20回総選挙は朝凪 ひよりの20連覇で幕を閉じました！！！\u3000"
            "負け知らずですね！誰が連覇を止めるのでしょうか？！！！");

  const engine::Vec2 row = Find(Row(1))->CanvasRect().Centre();
  engine::Input::PointerDown(row);
  // Moving the pointer up by 200 scrolls the content on by the full 200; the 15 of the threshold
  // are not taken off. The press began on a row, yet the release must not open it.
  engine::Input::PointerMove(row + engine::Vec2{0, -200});
  engine::Input::PointerUp(row + engine::Vec2{0, -200});
  EXPECT_FLOAT_EQ(list->offset(), 200.0f);
  EXPECT_EQ(Scene(), "OverallHistory");

  engine::Input::Wheel(row, -3);
  // The wheel adds to the offset the drag left behind, and a negative turn scrolls towards the
  // older elections.
  EXPECT_FLOAT_EQ(list->offset(), 200.0f + 3 * engine::Input::WHEEL_STEP);
  list->SetOffset(list->MaxOffset());
  // Measured after the jump to the end, since the row's place on the canvas changes with the
  // offset.
  const engine::Vec2 last = Find(Row(19))->CanvasRect().Centre();
  EXPECT_LT(last.y, 1334.0f);  // the last row has come into view

  engine::Input::PointerDown(last);
  // 12 is below the threshold of 15, so the release still counts as a tap and opens the row.
  engine::Input::PointerMove(last + engine::Vec2{0, 12});
  engine::Input::PointerUp(last + engine::Vec2{0, 12});
  Advance(0.1);
  EXPECT_EQ(Scene(), "Overall");
  EXPECT_EQ(AppManager::overallRankingHistoryIdStr, "1");
}

}  // namespace

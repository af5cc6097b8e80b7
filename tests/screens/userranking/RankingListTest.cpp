// The player ranking's list: what each row shows, the own line, the period
// and member filter of the requests, and the rebuild on a new answer.
#include <gtest/gtest.h>

#include "engine/net/UrlEscape.h"
#include "game/common/SoundManager.h"
#include "game/profile/UserSettingsPopup.h"
#include "game/quiz/ImageCache.h"
#include "tests/screens/userranking/UserRankingScreenTest.h"

namespace {

using vexilora::AppManager;
using vexilora::AppSettings::kMemberNames;
using vextest::Entry;
using vextest::RankingAnswer;

// Runs the player ranking screen against a test server and compares the rows, the own line and the
// requests with what the server was told to answer. ReplyTo sets the answer for one period code (0
// total, 1 week, 2 month) and has to come before the Open or the tab tap that sends the request.
// Settle lets the load finish before anything is read. Where a test counts what a single action
// causes, it clears the recorded requests or sounds just before that action.
class RankingListTest : public vextest::UserRankingScreenTest {};

TEST_F(RankingListTest, EachRowFollowsTheRankNameOwnAndMemberRules) {
  // The player's own icon, which the own row shows instead of its image.
  const std::string icon = vextest::JpegBytes(60, 40);
  // Written before the screen opens, so the icon is there when the rows are built. Its width of 60
  // is what the checks below use to recognise it.
  ASSERT_TRUE(engine::Files::WriteBytes(AppManager::GetUserIconPath(), {icon.begin(), icon.end()}));
  // In each entry the fifth value holds the week's points, so the first row shows 300 and not 10
  // or 20. The seventh is the rank and the last the member. Ranks 5 and 6 are both present because
  // the change from a rank picture to a written rank lies between them. The entry with id 42 is
  // the player.
  ReplyTo(1, RankingAnswer({
                 {"7", "あかり", "", "10", "300", "20", "1", kMemberNames[1]},
                 {"8", "", "", "11", "250", "21", "2", kMemberNames[2]},
                 {"9", "そら", "", "12", "200", "22", "5", ""},
                 {"42", "ゆい", "own_icon", "13", "150", "23", "6", kMemberNames[0]},
                 {"10", "みお", "", "14", "100", "24", "12", kMemberNames[3]},
             }));
  Open();
  ASSERT_EQ(RankingRequests().size(), 1u);
  const auto request = RankingRequests()[0];
  EXPECT_EQ(request.Param("ranking_type"), "1");  // the weekly list first
  EXPECT_EQ(request.Param("user_id"), "42");
  EXPECT_EQ(request.Param("app_id"), "vexilora");
  // The raw query shows that an empty member filter is still sent, as a parameter without a value,
  // and that it stands before the period code.
  EXPECT_NE(request.query.find("&user_member=&ranking_type=1"), std::string::npos) << request.query;
  EXPECT_EQ(vexilora::SoundManager::CurrentBgmName(), "Ranking");
  EXPECT_TRUE(Find("PeriodTabs/WeekToggle")->toggle()->isOn());

  // The own line.
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/NameText"), "ゆい");
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/PointText"), "1234pt");
  // The own line takes its numbers from separate values of the answer, not from the player's row:
  // it says 12th of 345 while the row for the same player below says 6th.
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/RankingText"), "全国12位 / 345人中");
  EXPECT_EQ(Find(kOwnLine)->image()->sprite, "main_bg");
  ASSERT_TRUE(Find(std::string(kOwnLine) + "/IconImage")->image()->texture);
  EXPECT_EQ(Find(std::string(kOwnLine) + "/IconImage")->image()->texture->width, 60);
  EXPECT_TRUE(Find(std::string(kOwnLine) + "/MemberPanel/IconImage")->image()->texture);

  struct Expected {
    // Exactly one of rankText and rankPicture is filled in for each row. The empty one means that
    // its element must be hidden.
    std::string name, points, rankText, rankPicture;
    bool crown, own, memberPicture;
  };
  const Expected expected[] = {
      {"あかり", "300 pt", "", "rank01s", true, false, true},
      {"ファン8番さん", "250 pt", "", "rank02", false, false, true},
      {"そら", "200 pt", "", "rank05", false, false, false},
      {"ゆい", "150 pt", "6位", "", false, true, true},
      {"みお", "100 pt", "12位", "", false, false, true},
  };
  const auto rows = Rows();
  // Stops here on a wrong count, since the loop indexes expected by row number. Rows are expected
  // in the order of the answer.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& want = expected[i];
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(RowText(rows[i], "NameText"), want.name);
    EXPECT_EQ(RowText(rows[i], "PointText"), want.points);
    EXPECT_EQ(RowShows(rows[i], "RankingText"), !want.rankText.empty());
    EXPECT_EQ(RowShows(rows[i], "RankingImage"), !want.rankPicture.empty());
    if (!want.rankText.empty()) {
      EXPECT_EQ(RowText(rows[i], "RankingText"), want.rankText);
    } else {
      EXPECT_EQ(RowImage(rows[i], "RankingImage")->sprite, want.rankPicture);
    }
    EXPECT_EQ(RowShows(rows[i], "CrownImage"), want.crown);
    EXPECT_EQ(rows[i]->Find("UserPanel")->image()->sprite, want.own ? "ranking/row_favorite" : "ranking/row");
    // An empty member keeps the template's picture.
    auto* member = RowImage(rows[i], "MemberPanel/IconImage");
    EXPECT_EQ(member->texture != nullptr, want.memberPicture);
    // The sprite name is the same for all rows because a member's picture goes into the texture
    // and leaves the sprite alone. The texture is therefore what tells the two cases apart.
    EXPECT_EQ(member->sprite, "icons/member_default");
  }
  // The own row shows the local icon and never asks for its image.
  ASSERT_TRUE(RowImage(rows[3], "IconImage")->texture);
  EXPECT_EQ(RowImage(rows[3], "IconImage")->texture->width, 60);
  EXPECT_EQ(IconRequests("own_icon"), 0u);
  // Players without an image keep the template's icon.
  EXPECT_FALSE(RowImage(rows[0], "IconImage")->texture);
  EXPECT_EQ(RowImage(rows[0], "IconImage")->sprite, "icons/user_default");

  // The rows stack under the own line.
  auto* header = Find(std::string(kContent) + "/HeaderCell");
  EXPECT_LT(rows[0]->CanvasRect().y, rows[1]->CanvasRect().y);
  // The first row starts at or below the header's bottom edge, with half a unit allowed for
  // rounding.
  EXPECT_GE(rows[0]->CanvasRect().y, header->CanvasRect().y + header->size().y - 0.5f);
  EXPECT_FLOAT_EQ(Find("RankingList")->scrollList()->dragThreshold, 15.0f);
  EXPECT_FALSE(IsActive("LoadingPopup"));
}

TEST_F(RankingListTest, EveryPeriodAsksForItsCodeAndShowsItsPointColumn) {
  // All three periods return the same three players, so the points in the first row (11, 21 or 31)
  // reveal which column the screen picked.
  for (int type : {0, 1, 2}) ReplyTo(type, RankingAnswer(vextest::Players(3)));
  Open();
  struct Case {
    const char* tab;
    const char* code;
    const char* firstPoints;
    Controller::RankingType type;
  };
  // Week is selected when the screen opens, so the round starts with the month and comes back to
  // the week last. That makes each tap a real change, and leaves the week selected for the
  // repeated tap after the loop.
  for (const Case& c : {Case{"MonthToggle", "2", "31 pt", Controller::RankingType::Month},
                        Case{"TotalToggle", "0", "11 pt", Controller::RankingType::Total},
                        Case{"WeekToggle", "1", "21 pt", Controller::RankingType::Week}}) {
    SCOPED_TRACE(c.tab);
    server.ClearRequests();
    ClearSounds();
    ASSERT_TRUE(Tap(std::string("PeriodTabs/") + c.tab));
    Settle();
    ASSERT_EQ(RankingRequests().size(), 1u);  // one load a change
    EXPECT_EQ(RankingRequests()[0].Param("ranking_type"), c.code);
    EXPECT_EQ(Screen().rankingType(), c.type);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sounds/click"});
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(RowText(rows[0], "PointText"), c.firstPoints);
    EXPECT_TRUE(Find(std::string("PeriodTabs/") + c.tab + "/On")->ActiveInHierarchy());
  }
  // A tap on the selected tab changes nothing.
  server.ClearRequests();
  ASSERT_TRUE(Tap("PeriodTabs/WeekToggle"));
  Settle();
  EXPECT_TRUE(RankingRequests().empty());
}

TEST_F(RankingListTest, TheFansRankingSendsTheFavouriteEscaped) {
  // Set before Open, because the request under test is the one sent while opening. The same value
  // also selects the background and the title checked at the end.
  AppManager::userRankingType = 1;
  Open();
  ASSERT_EQ(RankingRequests().size(), 1u);
  const auto request = RankingRequests()[0];
  EXPECT_EQ(request.Param("user_member"), kMemberNames[0]);
  EXPECT_NE(request.query.find("user_member=" + engine::UrlEscape(kMemberNames[0]) + "&ranking_type=1"),
            std::string::npos)
      << request.query;
  // A raw space would end the address in the HTTP request line and cut off the parameters after
  // it.
  EXPECT_EQ(request.query.find(' '), std::string::npos);
  EXPECT_EQ(Find(kOwnLine)->image()->sprite, "main_bg_oshimen");
  EXPECT_EQ(TextOf("TitleBar/TitleText"), Controller::TITLE_FANS);
}

TEST_F(RankingListTest, AReloadReplacesExactlyTheRowsItAdded) {
  ReplyTo(1, RankingAnswer(vextest::Players(8)));
  ReplyTo(2, RankingAnswer(vextest::Players(2), 1, "77", "3", "9"));
  Open();
  ASSERT_EQ(Rows().size(), 8u);
  // Longer than the list: the content is as long as its rows.
  const float longContent = Find(kContent)->size().y;
  // 190 for the own line, 150 for each of the eight rows and two margins of 8 make 1406.
  EXPECT_FLOAT_EQ(longContent, 8 + 190 + 8 * 150 + 8);
  ASSERT_TRUE(Tap("PeriodTabs/MonthToggle"));
  Settle();
  auto* content = Find(kContent);
  // Rows left over from the first answer would make this 11: eight old, two new and the own line.
  ASSERT_EQ(content->ChildCount(), 3u);  // the own line and the two new rows
  // Children are drawn in order, so new rows must be inserted ahead of the header. Appending them
  // after it would paint them over the own line.
  EXPECT_EQ(content->Child(2)->name(), "HeaderCell");  // drawn over the rows
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(RowText(rows[0], "NameText"), "player1");
  EXPECT_EQ(RowText(rows[1], "PointText"), "32 pt");
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/PointText"), "77pt");
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/RankingText"), "全国3位 / 9人中");
  // Two rows need just 8 + 190 + 300 + 8 = 506, less than the view, so the content takes the
  // list's height instead.
  EXPECT_FLOAT_EQ(content->size().y, Find("RankingList")->size().y);  // short lists fill the view
}

TEST_F(RankingListTest, RefusalsFailuresAndABadRankKeepWhatWasShown) {
  ReplyTo(1, RankingAnswer(vextest::Players(4)));
  // The 0 in place of the usual 1 marks the answer as refused although it carries a player. The
  // total answer below has a good body but status 500. Each holds one player, so applying either
  // would leave one row instead of four.
  ReplyTo(2, RankingAnswer(vextest::Players(1), 0));
  ReplyTo(0, RankingAnswer(vextest::Players(1)), 500);
  Open();
  for (const char* tab : {"MonthToggle", "TotalToggle"}) {
    SCOPED_TRACE(tab);
    ASSERT_TRUE(Tap(std::string("PeriodTabs/") + tab));
    Settle();
    EXPECT_EQ(Rows().size(), 4u);
    // The points stay those of the week's column although another tab has been tapped; the month's
    // column would read 31 pt.
    EXPECT_EQ(RowText(Rows()[0], "PointText"), "21 pt");
    EXPECT_EQ(TextOf(std::string(kOwnLine) + "/PointText"), "1234pt");
    EXPECT_FALSE(IsActive("LoadingPopup"));
  }
  // A rank that is not a number stops the rebuild at its row.
  auto players = vextest::Players(4);
  // The bad rank sits in the third of four entries. The old rows are already gone by then, players
  // 1 and 2 have been added, and player 4 is not reached although its rank is valid.
  players[2].ranking = "3rd";
  ReplyTo(1, RankingAnswer(players));
  // The total tab was tapped last, so this counts as a change of period and sends a request.
  ASSERT_TRUE(Tap("PeriodTabs/WeekToggle"));
  Settle();
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(RowText(Rows()[1], "NameText"), "player2");
  // The indicator has to close even when the rebuild stops partway.
  EXPECT_FALSE(IsActive("LoadingPopup"));
}

TEST_F(RankingListTest, IconsAreDownloadedOnceAndAFailedOneKeepsTheTemplatePicture) {
  ServeIcon("good", vextest::JpegBytes(32, 32));
  // Three outcomes side by side: a real picture, a download that succeeds but cannot be decoded,
  // and the name "missing", for which the server has nothing.
  ServeIcon("broken", "this is not a picture");
  std::vector<Entry> players = {{"1", "a", "good", "1", "1", "1", "1", ""},
                                {"2", "b", "broken", "1", "1", "1", "2", ""},
                                {"3", "c", "missing", "1", "1", "1", "3", ""}};
  ReplyTo(1, RankingAnswer(players));
  // The same players again, so that the second load needs the same three icons and the request
  // counts show what was remembered.
  ReplyTo(2, RankingAnswer(players));
  Open();
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_TRUE(RowImage(rows[0], "IconImage")->texture);
  EXPECT_EQ(RowImage(rows[0], "IconImage")->texture->width, 32);
  EXPECT_TRUE(vexilora::ImageCache::HasCache("good"));
  for (int i : {1, 2}) {
    EXPECT_FALSE(RowImage(rows[i], "IconImage")->texture);
    EXPECT_EQ(RowImage(rows[i], "IconImage")->sprite, "icons/user_default");
  }
  // Failed icons leave nothing in the cache. That is why the missing one is requested once per
  // load, twice in all, while the good one is requested once.
  EXPECT_FALSE(vexilora::ImageCache::HasCache("broken"));
  EXPECT_FALSE(vexilora::ImageCache::HasCache("missing"));

  ASSERT_TRUE(Tap("PeriodTabs/MonthToggle"));
  Settle();
  rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(RowImage(rows[0], "IconImage")->texture);  // from the cache
  EXPECT_EQ(IconRequests("good"), 1u);
  EXPECT_EQ(IconRequests("missing"), 2u);  // a failure is tried again next time
}

TEST_F(RankingListTest, ClosingTheSettingsRefreshesTheOwnLineAndReloadsTheSelectedPeriod) {
  ReplyTo(0, RankingAnswer(vextest::Players(2)));
  Open();
  // Moves away from the week, the period a fresh screen starts with. The code 0 expected at the
  // end then proves that the reload kept the selection.
  ASSERT_TRUE(Tap("PeriodTabs/TotalToggle"));
  Settle();
  server.ClearRequests();
  ClearSounds();
  ASSERT_TRUE(Tap("TitleBar/SettingsButton"));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"sounds/click"});
  auto* dialog = Find(vexilora::UserSettingsPopup::TEMPLATE);
  ASSERT_NE(dialog, nullptr);
  // The name is changed in the model while the dialog is open, without using its input field. The
  // own line can pick it up only by being refreshed when the dialog closes.
  vexilora::UserModel().SetName("ゆいゆい");
  dialog->Get<vexilora::UserSettingsPopup>()->Close();
  Advance(1.0);  // the dialog's close animation, then its callback
  Settle();
  EXPECT_EQ(Find(vexilora::UserSettingsPopup::TEMPLATE), nullptr);
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/NameText"), "ゆいゆい");
  ASSERT_EQ(RankingRequests().size(), 1u);
  EXPECT_EQ(RankingRequests()[0].Param("ranking_type"), "0");
}

TEST_F(RankingListTest, WithoutAFavouriteTheSettingsStayClosed) {
  // The player normally has a favourite, as the fans' request above shows. Without one, a tap on
  // the settings button must open nothing.
  vexilora::UserModel().SetFavorite("");
  Open();
  ASSERT_TRUE(Tap("TitleBar/SettingsButton"));
  Settle();
  EXPECT_EQ(Find(vexilora::UserSettingsPopup::TEMPLATE), nullptr);
}

TEST_F(RankingListTest, WithoutANetworkTheNoticeShowsAndTheRequestIsStillSent) {
  // Forces what the reachability check reports and leaves the test server running. That is why the
  // first request can still arrive and be counted, and why the retry brings the total to two.
  engine::Reachability::SetForcedOffline(true);
  Open();
  EXPECT_TRUE(IsActive("NetworkPopup"));
  EXPECT_EQ(RankingRequests().size(), 1u);
  // The notice's retry, once the connection is back, loads the list again.
  engine::Reachability::SetForcedOffline(false);
  ASSERT_TRUE(Tap("NetworkPopup/Panel/RetryButton"));
  Settle();
  EXPECT_FALSE(IsActive("NetworkPopup"));
  EXPECT_EQ(RankingRequests().size(), 2u);
}

TEST_F(RankingListTest, TheOwnLineStaysInViewWhileTheRowsScrollUnderIt) {
  // Eight rows make the content longer than the view. With a short list there would be nothing to
  // scroll and the rows would stay where they are.
  ReplyTo(1, RankingAnswer(vextest::Players(8)));
  Open();
  ASSERT_EQ(Rows().size(), 8u);
  auto* list = Find("RankingList")->scrollList();
  // Both positions are taken before any scrolling and serve as the reference for the rest of the
  // test.
  const engine::Rect atRest = Find(kOwnLine)->CanvasRect();
  const engine::Rect firstRow = Rows()[0]->CanvasRect();
  for (const float share : {0.5f, 1.0f}) {
    list->SetOffset(list->MaxOffset() * share);
    Advance(0.1);
    const engine::Rect own = Find(kOwnLine)->CanvasRect();
    // The own line belongs to the scrolled content, so it keeps its place on the canvas only if it
    // is shifted back by as much as the content moves.
    EXPECT_FLOAT_EQ(own.y, atRest.y) << share;
    EXPECT_FLOAT_EQ(own.x, atRest.x) << share;
    // With y pointing down, scrolling lifts the rows to smaller values. The margin of 100 rules
    // out a mere rounding difference, at half the range as well as at its end.
    EXPECT_LT(Rows()[0]->CanvasRect().y, firstRow.y - 100.0f) << "the rows scroll: " << share;
  }
  // Back at the top, everything is where the stacking put it.
  list->SetOffset(0.0f);
  Advance(0.1);
  EXPECT_FLOAT_EQ(Find(kOwnLine)->CanvasRect().y, atRest.y);
  EXPECT_FLOAT_EQ(Rows()[0]->CanvasRect().y, firstRow.y);
}

}  // namespace

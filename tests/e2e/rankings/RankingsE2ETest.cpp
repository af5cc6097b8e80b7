// The ranking screens through the real `vexilora` binary, headless under a
// script, against the reference server it embeds with its sample content
// (thirteen closed elections, the fourteenth running, invented rival
// players): a new player picks a favourite, then visits the running
// election, the election history and one past election, the overall history
// and one overall election, and the player ranking, which first asks for a
// nickname; the periods are switched, the nickname is changed in the
// settings, and the fans' ranking is opened. Every screen is checked by its
// texts and photographed into BUILD/screenshots/rankings/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/GameScript.h"

namespace {

namespace fs = std::filesystem;

using vextest::Probe;
using vextest::Slurp;

// What each screenshot must show: the colours of the style's palette where
// the layouts take them from it, else those of the reviewed pictures.
const std::map<std::string, std::vector<Probe>> kProbes = {
    {"01_top", {{"play button", 130, 1110, "#FF6FA5"}, {"ranking button", 62, 950, "#FFC861"}, {"plate ribbon", 180, 260, "#FF6FA5"}}},
    {"02_ranking_now",
     {{"back button", 38, 171, "#B79CFF"}, {"plate ribbon", 180, 450, "#FF6FA5"}, {"first row's gold medal", 225, 840, "#E7B950"},
      {"first row card", 600, 850, "#FFFFFF"}}},
    {"03_ranking_now_scrolled",
     {{"back button", 38, 171, "#B79CFF"}, {"top row's medal", 240, 605, "#C2A86C"}, {"row card", 600, 610, "#FFFFFF"}}},
    {"04_history", {{"back button", 38, 171, "#B79CFF"}, {"plate ribbon", 180, 450, "#FF6FA5"}, {"comment card", 650, 336, "#FFFFFF"}}},
    {"05_history_scrolled", {{"back button", 38, 171, "#B79CFF"}, {"row card", 600, 500, "#FFFFFF"}}},
    {"06_ranking_third",
     {{"back button", 38, 171, "#B79CFF"}, {"plate ribbon", 180, 450, "#FF6FA5"}, {"first row's gold medal", 225, 840, "#E7BA55"}}},
    {"07_overall_history", {{"back button", 38, 171, "#B79CFF"}, {"plate ribbon", 180, 375, "#FF6FA5"}}},
    {"08_overall", {{"back button", 38, 171, "#B79CFF"}, {"plate ribbon", 180, 375, "#FF6FA5"}, {"favourite's tag", 535, 981, "#FF84B3"}}},
    {"09_overall_scrolled",
     {{"back button", 38, 171, "#B79CFF"}, {"favourite's row", 560, 339, "#FDD8E6"}, {"row card", 620, 560, "#FFFFFF"}}},
    {"10_nickname",
     {{"dialog card", 375, 560, "#FFFFFF"}, {"decide button", 560, 825, "#FF6FA5"}, {"cancel button", 150, 825, "#B79CFF"},
      {"dimmed sky", 10, 700, "#9483A1"}}},
    {"11_nickname_typed",
     {{"dialog card", 375, 560, "#FFFFFF"}, {"decide button", 560, 825, "#FF6FA5"}, {"cancel button", 150, 825, "#B79CFF"}}},
    {"12_user_ranking_week",
     {{"week tab, chosen", 70, 264, "#FF6FA5"}, {"month tab", 330, 264, "#FFFFFF"}, {"back button", 38, 171, "#B79CFF"}}},
    {"13_user_ranking_month", {{"month tab, chosen", 330, 264, "#FF6FA5"}, {"week tab", 70, 264, "#FFFFFF"}}},
    {"14_user_ranking_total", {{"total tab, chosen", 560, 264, "#FF6FA5"}, {"week tab", 70, 264, "#FFFFFF"}}},
    {"15_user_ranking_scrolled", {{"total tab, chosen", 560, 264, "#FF6FA5"}, {"row card", 600, 380, "#FFFFFF"}}},
    {"16_settings",
     {{"settings card", 375, 400, "#FFFFFF"}, {"icon photo button", 180, 876, "#7CC8FF"},
      {"favourite photo button", 480, 876, "#FF8FB1"}, {"close button", 640, 366, "#B79CFF"}, {"dimmed sky", 10, 700, "#9684A2"}}},
    {"17_settings_name",
     {{"name dialog card", 375, 560, "#FFFFFF"}, {"decide button", 560, 825, "#FF6FA5"}, {"cancel button", 150, 825, "#B79CFF"}}},
    {"18_settings_renamed",
     {{"settings card", 375, 400, "#FFFFFF"}, {"icon photo button", 180, 876, "#7CC8FF"},
      {"favourite photo button", 480, 876, "#FF8FB1"}}},
    {"19_user_ranking_renamed", {{"total tab, chosen", 560, 264, "#FF6FA5"}, {"back button", 38, 171, "#B79CFF"}}},
    {"20_fans_ranking", {{"week tab, chosen", 70, 264, "#FF6FA5"}, {"back button", 38, 171, "#B79CFF"}, {"player's card", 600, 380, "#FFFFFF"}}},
    {"21_top_again",
     {{"play button", 130, 1110, "#FF6FA5"}, {"favourite heart button", 600, 770, "#FF5A7E"}, {"member button", 690, 950, "#6FD6A8"}}},
};

class RankingsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = vextest::FreshTestDir("test-e2e-rankings");
    mShots = mDir / "shots";
    fs::create_directories(mShots);
  }

  // Script lines, with `shot NAME` standing for a screenshot into the
  // screenshot folder.
  void Add(const std::string& line) {
    if (line.rfind("shot ", 0) == 0) {
      const std::string name = line.substr(5);
      mScript << "screenshot " << (mShots / (name + ".png")).string() << "\n";
      mShotNames.push_back(name);
    } else {
      mScript << line << "\n";
    }
  }
  void Add(std::initializer_list<std::string> lines) {
    for (const auto& l : lines) Add(l);
  }

  int Run() {
    const fs::path script = mDir / "rankings.txt";
    std::ofstream(script) << vextest::kCollectBonuses << mScript.str();
    return vextest::RunGameScript(VEXILORA_BIN, mDir, script, "2026-12-23 10:00:00", 5);
  }

  fs::path mDir, mShots;
  std::ostringstream mScript;
  std::vector<std::string> mShotNames;
};

TEST_F(RankingsE2E, EveryRankingScreenFromTheTopScreenAndBack) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;
  const std::string board = "Board/Viewport/Mask/Content";

  Add({"shot 01_top",
       // The favourite first: 氷室 あおい.
       "tap UserMemberButton", "wait-scene Member 10", "wait 1", "tap MemberList/Content/MemberRow3/Button",
       "wait-scene Top 30", "wait 2", "expect-text FavoriteCard/FavoriteNameText \"氷室 あおい\""});

  // The running election, and back.
  Add({"tap RankingButtons/RankingButton", "wait-scene Ranking 10",
       "wait-for RankingList/Content/RankingRow4 30", "wait 1",
       "expect-text RankingList/Content/HeaderBase/RankingHeader/TitleImage/Text 第14回総選挙",
       "expect-text PeriodCard/PeriodText 投票期間：2026/12/01〜2026/12/31", "shot 02_ranking_now",
       "wheel RankingList -3", "wait 0.5", "shot 03_ranking_now_scrolled", "tap TitleBar/BackButton",
       "wait-scene Top 10", "wait 1"});

  // The history: あおい's third win in a row; scrolled down to the third
  // election, which she won too.
  Add({"tap RankingButtons/RankingHistoryButton", "wait-scene RankingHistory 10",
       "wait-for HistoryList/Content/HistoryRow12 30", "wait 1",
       "expect-text CommentCard/CommentText \"氷室 あおいが4回目のセンターを獲得中！！\"",
       "expect-text " + board +
           " \"第13回総選挙は氷室 あおいの3連覇で幕を閉じました！！！　連覇継続中です！！！　氷室 "
           "あおいファンのみなさんおめでとうございます！！！　\"",
       "expect-text HistoryList/Content/HistoryRow10/Button/NameText 第3回総選挙結果", "shot 04_history",
       "wheel HistoryList -20", "wait 0.5", "shot 05_history_scrolled", "tap HistoryList/Content/HistoryRow10/Button",
       "wait-scene Ranking 10", "wait-for RankingList/Content/RankingRow4 30", "wait 1",
       "expect-text RankingList/Content/HeaderBase/RankingHeader/TitleImage/Text 第3回総選挙",
       "expect-text " + board +
           " \"第3回総選挙は氷室 あおいの優勝で幕を閉じました！！！　推しメン優勝おめでとうございます！！！　応援"
           "ありがとうございました！！！\"",
       "shot 06_ranking_third", "tap TitleBar/BackButton", "wait-scene RankingHistory 10", "wait 1",
       "tap TitleBar/BackButton", "wait-scene Top 10", "wait 1"});

  // The overall history and the twelfth overall election, won by another
  // group's member with あおい second.
  Add({"tap RankingButtons/OverallRankingButton", "wait-scene OverallHistory 10",
       "wait-for HistoryList/Content/OverallHistoryRow12 30", "wait 2",
       "expect-text HistoryList/Content/HeaderBase/CommentCard/CommentText \"氷室 あおいが3回目の総合優勝を獲得中！！\"",
       "shot 07_overall_history", "tap HistoryList/Content/OverallHistoryRow1/Button", "wait-scene Overall 10",
       "wait-for RankingList/Content/OverallRankingRow9 30", "wait 2",
       "expect-text RankingList/Content/HeaderBase/OverallRankingHeader/TitleImage/Text 第12回総選挙",
       "expect-text " + board +
           " \"第12回総選挙は水瀬 ことねの優勝で幕を閉じました！！！　氷室 あおいは2位でした！！！　応援ありがとうござい"
           "ました！！！\"",
       "shot 08_overall", "wheel RankingList -8", "wait 1", "shot 09_overall_scrolled", "tap TitleBar/BackButton",
       "wait-scene OverallHistory 10", "wait 1", "tap TitleBar/BackButton", "wait-scene Top 10", "wait 1"});

  // The player ranking: no nickname yet, so the game asks for one first.
  // Without points yet, the own line places the player after everyone ranked.
  Add({"tap RankingButtons/UserRankingButton", "wait-for EditUserPopup/Panel/YesButton 10", "wait 1",
       "expect-text EditUserPopup/Panel/TitleText ニックネームを入力すると見れます", "shot 10_nickname",
       "type しずく推しのE2E", "wait 0.5", "shot 11_nickname_typed", "tap EditUserPopup/Panel/YesButton",
       "wait-scene UserRanking 30", "wait-for RankingList/Content/flag_cell 30", "wait 2",
       "expect-text RankingList/Content/HeaderCell/UserPanel/NameText しずく推しのE2E",
       "expect-text RankingList/Content/HeaderCell/UserPanel/RankingText \"全国32位 / 32人中\"",
       "expect-text RankingList/Content/flag_cell/UserPanel/NameText 月見だんご",
       "expect-text RankingList/Content/flag_cell/UserPanel/PointText \"3393 pt\"", "shot 12_user_ranking_week",
       "tap PeriodTabs/MonthToggle", "wait 2",
       "expect-text RankingList/Content/flag_cell/UserPanel/PointText \"6400 pt\"",
       "expect-text RankingList/Content/HeaderCell/UserPanel/RankingText \"全国36位 / 36人中\"",
       "shot 13_user_ranking_month", "tap PeriodTabs/TotalToggle", "wait 2",
       "expect-text RankingList/Content/flag_cell/UserPanel/PointText \"84832 pt\"", "shot 14_user_ranking_total",
       "wheel RankingList -10", "wait 1", "shot 15_user_ranking_scrolled"});

  // A new nickname through the settings.
  Add({"tap TitleBar/SettingsButton", "wait-for UserSettingsPopup/Panel/UserNameButton 10", "wait 1",
       "shot 16_settings", "tap UserSettingsPopup/Panel/UserNameButton", "wait-for UserSettingsPopup/EditUserPopup/Panel/YesButton 10",
       "wait 1", "key backspace", "key backspace", "key backspace", "type ファン", "wait 0.5", "shot 17_settings_name",
       "tap UserSettingsPopup/EditUserPopup/Panel/YesButton", "wait 2",
       "expect-text UserSettingsPopup/Panel/UserNameText しずく推しのファン", "shot 18_settings_renamed",
       "tap UserSettingsPopup/Panel/CloseButton", "wait 2",
       "expect-text RankingList/Content/HeaderCell/UserPanel/NameText しずく推しのファン",
       "shot 19_user_ranking_renamed", "tap TitleBar/BackButton", "wait-scene Top 10", "wait 1"});

  // Among the fans of あおい.
  Add({"tap RankingButtons/UserMemberRankingButton", "wait-scene UserRanking 10",
       "wait-for RankingList/Content/flag_cell 30", "wait 2",
       "expect-text RankingList/Content/flag_cell/UserPanel/NameText あおちゃん親衛隊",
       "expect-text RankingList/Content/HeaderCell/UserPanel/RankingText \"全国8位 / 8人中\"", "shot 20_fans_ranking",
       "tap TitleBar/BackButton", "wait-scene Top 10", "wait 1", "shot 21_top_again"});

  const int code = Run();
  EXPECT_EQ(code, 0) << Slurp(mDir / "game-out.txt") << "\n" << Slurp(mDir / "game-err.txt").substr(0, 6000);
  for (const auto& name : mShotNames) {
    const fs::path shot = mShots / (name + ".png");
    EXPECT_TRUE(fs::exists(shot)) << name;
    if (!fs::exists(shot)) continue;
    vextest::PublishScreenshot(shot, "rankings");  // to look at, whatever it shows
    const auto probes = kProbes.find(name);
    EXPECT_TRUE(probes != kProbes.end()) << "no probes for " << name;
    if (probes != kProbes.end()) vextest::ExpectShows(vextest::PixelsOf(shot), name, probes->second);
  }
}

}  // namespace

// The real `vexilora` binary, headless under a script, against the reference
// server it embeds: on a fresh data folder the player is created, the login
// bonus card and the heart gift popup show and pay out, the top screen fills
// in, and the back key ends the game (screenshots of each step go to
// BUILD/screenshots/firststart/); a later start on the same day pays nothing,
// the next day pays again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/fixtures/GameScript.h"

namespace {

namespace fs = std::filesystem;

using vextest::Probe;
using vextest::Slurp;

// What each screenshot must show: the colours of the style's palette where
// the layouts take them from it, else those of the reviewed pictures.
const std::map<std::string, std::vector<Probe>> kProbes = {
    {"top",
     {{"play button", 130, 1110, "#FF6FA5"},
      {"ranking button", 62, 950, "#FFC861"},
      {"history button", 190, 930, "#B79CFF"},
      {"member button", 690, 950, "#6FD6A8"},
      {"election plate ribbon", 180, 260, "#FF6FA5"},
      {"sky", 10, 700, "#EFDEF6"}}},
    {"login_bonus",
     {{"stamp card", 375, 520, "#FFFFFF"},
      {"OK button, inside the card", 420, 1100, "#FF6FA5"},
      {"card below the button", 420, 1160, "#FFFFFF"},
      {"title ribbon", 250, 180, "#FF6FA5"},
      {"dimmed sky", 10, 700, "#9483A1"}}},
    {"login_bonus_popup",
     {{"popup card", 200, 870, "#FFFFFF"},
      {"accept button", 250, 930, "#FF6FA5"},
      {"title ribbon", 200, 400, "#FF6FA5"},
      {"sky dimmed once: one dim at a time", 10, 700, "#9483A1"}}},
    {"heart_gift",
     {{"popup card", 200, 870, "#FFFFFF"},
      {"OK button", 250, 930, "#FF6FA5"},
      {"heart", 360, 600, "#FF6FA5"},
      {"sky dimmed once: one dim at a time", 10, 700, "#9483A1"}}},
    {"member",
     {{"back button", 38, 171, "#B79CFF"}, {"first member row card", 600, 440, "#FFFFFF"}, {"sky", 10, 700, "#F2E1F8"}}},
    {"top_favourite",
     {{"play button", 130, 1110, "#FF6FA5"},
      {"favourite heart button", 600, 770, "#FF5A7E"},
      {"member button", 690, 950, "#6FD6A8"}}},
    {"profile",
     {{"back button", 38, 171, "#B79CFF"},
      {"rename button", 320, 470, "#FF8FB1"},
      {"favourite change button", 380, 730, "#FF6FA5"},
      {"record card", 200, 880, "#FFFFFF"}}},
    {"readonly_notice",
     {{"notice card", 200, 520, "#FFFFFF"}, {"OK button", 250, 830, "#FF6FA5"}, {"dimmed sky", 10, 700, "#9281A0"}}},
};

class FirstStartE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = vextest::FreshTestDir("e2e-firststart");
    mShots = mDir / "shots";
    fs::create_directories(mShots);
  }

  // Runs the game on the top screen with the embedded server, the phone's
  // (and the server's) clock starting at `now`.
  int RunGame(const fs::path& script, const std::string& now = "2026-12-23 10:00:00",
              const std::string& launcher = "") {
    return vextest::RunGameScript(VEXILORA_BIN, mDir, script, now, 7, launcher);
  }

  // Whether a node of this name is shown anywhere in a `dump` of the scene.
  // The first node of this name anywhere in a `dump` of the scene, or null.
  static const nlohmann::json* NodeIn(const nlohmann::json& value, const std::string& name) {
    if (value.is_object() && value.contains("name") && value["name"] == name) return &value;
    if (value.is_object() || value.is_array())
      for (const auto& child : value)
        if (const auto* found = NodeIn(child, name)) return found;
    return nullptr;
  }
  static std::string TextIn(const nlohmann::json& dump, const std::string& name) {
    const auto* n = NodeIn(dump, name);
    return n ? n->value("text", "") : "";
  }
  static bool Shown(const nlohmann::json& dump, const std::string& name) {
    const auto* n = NodeIn(dump, name);
    return n && n->value("active", false);
  }

  // Checks what screenshot `name` shows and publishes it.
  void ExpectShot(const std::string& name) {
    const fs::path file = mShots / (name + ".png");
    ASSERT_TRUE(fs::exists(file)) << name;
    vextest::PublishScreenshot(file, "firststart");  // to look at, whatever it shows
    const auto probes = kProbes.find(name);
    ASSERT_TRUE(probes != kProbes.end()) << "no probes for " << name;
    vextest::ExpectShows(vextest::PixelsOf(file), name, probes->second);
  }

  // The command that runs the rest of its line in a mount namespace of its
  // own, where it may mount (root; another user through a user namespace
  // that maps it to root), or "" when this process cannot make one.
  static std::string MountNamespace() {
    const std::string command = ::geteuid() == 0 ? "unshare -m" : "unshare -rm";
    return std::system((command + " true >/dev/null 2>&1").c_str()) == 0 ? command : "";
  }
  // Every file and folder under `dir` read-only, or writable again.
  static void MakeReadOnly(const fs::path& dir, bool readOnly) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
      fs::permissions(e.path(), e.is_directory() ? fs::perms(readOnly ? 0555 : 0755)
                                                 : fs::perms(readOnly ? 0444 : 0644));
    fs::permissions(dir, fs::perms(readOnly ? 0555 : 0755));
  }

  fs::path mDir, mShots;
};

TEST_F(FirstStartE2E, FirstStartGrantsBothBonusesAndTheBackKeyQuits) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;

  const fs::path script = mDir / "firststart.txt";
  std::ofstream(script) << "wait-scene Top 10\n"
                           "# the update check's answer starts the stamp card, the heart gift follows\n"
                           "wait-for LoginBonusScreen/Card/DoneButton 60\n"
                           "wait-for DailyHeartGiftPopup/Panel/DoneButton 60\n"
                           "wait 1\n"
                           "screenshot "
                        << (mShots / "heart_gift.png").string()
                        << "\n"
                           "tap DailyHeartGiftPopup/Panel/DoneButton\n"
                           "wait 1\n"
                           "screenshot "
                        << (mShots / "login_bonus.png").string()
                        << "\n"
                           "dump "
                        << (mDir / "card.json").string()
                        << "\n"
                           "tap LoginBonusScreen/Card/DoneButton\n"
                           "wait-for LoginBonusPopup/Panel/DoneButton 10\n"
                           "wait 1\n"
                           "screenshot "
                        << (mShots / "login_bonus_popup.png").string()
                        << "\n"
                           "expect-text LoginBonusPopup/Panel/BonusText コインを1000枚GET!!\n"
                           "tap LoginBonusPopup/Panel/DoneButton\n"
                           "wait 2\n"
                           "expect-text Header/Coin/CoinText 1000\n"
                           "wait 3\n"
                           "screenshot "
                        << (mShots / "top.png").string()
                        << "\n"
                           "key back\n"
                           "# never reached: the back key ended the run\n"
                           "expect-text Header/Coin/CoinText never\n";

  const int code = RunGame(script);
  EXPECT_EQ(code, 0) << Slurp(mDir / "game-err.txt");

  // The server issued an id and the game kept it; both bonuses were paid.
  EXPECT_FALSE(Slurp(mDir / "data" / "user_id.txt").empty());
  const std::string user = Slurp(mDir / "data" / "user.txt");
  EXPECT_NE(user.find("\"heartNum\":15"), std::string::npos) << user;
  EXPECT_NE(user.find("\"coinNum\":1000"), std::string::npos) << user;
  const std::string bonus = Slurp(mDir / "data" / "login_bonus.txt");
  EXPECT_NE(bonus.find("\"bonusItemId\":1"), std::string::npos) << bonus;
  EXPECT_NE(Slurp(mDir / "data" / "analytics.jsonl").find("did_receive_daily_heart_gift"), std::string::npos);
  for (const char* shot : {"top", "login_bonus", "login_bonus_popup", "heart_gift"}) ExpectShot(shot);

  // The dump places every node of the card on the canvas and gives each
  // text its drawn lines: everything of the card lies inside it.
  const auto dump = nlohmann::json::parse(Slurp(mDir / "card.json"));
  const auto* card = NodeIn(dump, "Card");
  ASSERT_TRUE(card && card->contains("rect")) << dump.dump().substr(0, 400);
  const auto outer = (*card)["rect"];
  std::function<void(const nlohmann::json&)> inside = [&](const nlohmann::json& node) {
    const auto r = node["rect"];
    EXPECT_GE(r[0].get<double>(), outer[0].get<double>()) << node["path"];
    EXPECT_GE(r[1].get<double>(), outer[1].get<double>()) << node["path"];
    EXPECT_LE(r[0].get<double>() + r[2].get<double>(), outer[0].get<double>() + outer[2].get<double>()) << node["path"];
    EXPECT_LE(r[1].get<double>() + r[3].get<double>(), outer[1].get<double>() + outer[3].get<double>()) << node["path"];
    EXPECT_EQ(node.contains("text"), node.contains("lines")) << node["path"];
    for (const auto& child : node.value("children", nlohmann::json::array()))
      if (child.value("active", false)) inside(child);
  };
  for (const auto& child : (*card)["children"]) inside(child);
  EXPECT_EQ(NodeIn(dump, "EndDateText")->at("lines"), nlohmann::json::array({"期間：12/31 (木) まで"}));
  EXPECT_EQ(NodeIn(dump, "DoneButton")->at("rect"), nlohmann::json::array({215, 1039, 320, 96}));
}

TEST_F(FirstStartE2E, ALaterStartTheSameDayPaysNothingTheNextDayPaysAgain) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;
  const fs::path collect = mDir / "collect.txt";
  std::ofstream(collect) << vextest::kCollectBonuses << "key back\n";
  ASSERT_EQ(RunGame(collect), 0) << Slurp(mDir / "game-err.txt");
  const std::string id = Slurp(mDir / "data" / "user_id.txt");
  ASSERT_FALSE(id.empty());

  const fs::path look = mDir / "look.txt";
  // The play button downloads the catalogue and, with no favourite member
  // yet, asks for one. The visit's other answers may still be on their way:
  // each frame of the wait gives a request in flight real time, so five
  // seconds of waiting let them arrive before the dump.
  std::ofstream(look) << "wait-scene Top 10\n"
                         "tap LevelButton\n"
                         "wait-for YesPopup/Panel/Button 30\n"
                         "wait 5\n"
                         "dump "
                      << (mDir / "dump.json").string() << "\nkey back\n";
  ASSERT_EQ(RunGame(look, "2026-12-23 21:00:00"), 0) << Slurp(mDir / "game-err.txt");
  const auto dump = nlohmann::json::parse(Slurp(mDir / "dump.json"));
  // The visit's answers had arrived: the election result is shown.
  EXPECT_EQ(TextIn(dump, "CommentText").rfind("総選挙結果：", 0), 0u) << TextIn(dump, "CommentText");
  EXPECT_FALSE(Shown(dump, "LoginBonusScreen"));
  EXPECT_FALSE(Shown(dump, "DailyHeartGiftPopup"));
  ASSERT_NE(NodeIn(dump, "YesPopup"), nullptr);
  EXPECT_EQ(TextIn(*NodeIn(dump, "YesPopup"), "TitleText"), "推しメンを設定してください。");
  // The same player, refreshed rather than created again.
  EXPECT_EQ(Slurp(mDir / "data" / "user_id.txt"), id);
  EXPECT_NE(Slurp(mDir / "data" / "user.txt").find("\"heartNum\":15"), std::string::npos);

  ASSERT_EQ(RunGame(collect, "2026-12-24 08:00:00"), 0) << Slurp(mDir / "game-err.txt");
  const std::string user = Slurp(mDir / "data" / "user.txt");
  EXPECT_NE(user.find("\"heartNum\":25"), std::string::npos) << user;
  // Day 1 of the card: three random play items, no coins.
  EXPECT_NE(user.find("\"coinNum\":1000"), std::string::npos) << user;
  EXPECT_NE(Slurp(mDir / "data" / "login_bonus.txt").find("\"bonusItemId\":2"), std::string::npos);
}

TEST_F(FirstStartE2E, ANewPlayerChoosesAFavouriteAndSeesItOnTheTopAndProfileScreens) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;
  const fs::path script = mDir / "favourite.txt";
  std::ofstream(script) << vextest::kCollectBonuses << "expect-text FavoriteCard/FavoriteNameText 未設定\n"
                           "tap UserMemberButton\n"
                           "wait-scene Member 10\n"
                           "wait 1\n"
                           "screenshot "
                        << (mShots / "member.png").string()
                        << "\n"
                           "tap MemberList/Content/MemberRow3/Button\n"
                           "wait-scene Top 30\n"
                           "wait 2\n"
                           "expect-text FavoriteCard/FavoriteNameText \"氷室 あおい\"\n"
                           "screenshot "
                        << (mShots / "top_favourite.png").string()
                        << "\n"
                           "tap Header/ProfileButton\n"
                           "wait-scene Profile 10\n"
                           "wait 1\n"
                           "expect-text FavoriteCard/FavoriteNameText \"氷室 あおい\"\n"
                           "screenshot "
                        << (mShots / "profile.png").string()
                        << "\n"
                           "tap TitleBar/BackButton\n"
                           "wait-scene Top 10\n"
                           "wait 1\n"
                           "key back\n";
  ASSERT_EQ(RunGame(script), 0) << Slurp(mDir / "game-err.txt");
  // The server confirmed the choice and the game stored what it answered.
  const std::string user = Slurp(mDir / "data" / "user.txt");
  EXPECT_NE(user.find("氷室 あおい"), std::string::npos) << user;
  for (const char* shot : {"member", "top_favourite", "profile"}) ExpectShot(shot);
}

// The player is kept when "user_id" is lost, as a stop right after the
// server's answer was saved leaves it (the secret's record first, the id
// after it), or when a link stands in its place: the game takes the id back
// from the secret's record and creates no second player, which the server's
// next id, given only once both files are gone, shows.
TEST_F(FirstStartE2E, ALostIdIsTakenBackInsteadOfMakingANewPlayer) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;
  const fs::path data = mDir / "data";
  const fs::path collect = mDir / "collect.txt";
  std::ofstream(collect) << vextest::kCollectBonuses << "key back\n";
  ASSERT_EQ(RunGame(collect), 0) << Slurp(mDir / "game-err.txt");
  const std::string id = Slurp(data / "user_id.txt");
  ASSERT_FALSE(id.empty());
  const auto record = nlohmann::json::parse(Slurp(data / "user_secret.txt"));
  EXPECT_EQ(record["user_id"], id);

  const fs::path visit = mDir / "visit.txt";
  std::ofstream(visit) << "wait-scene Top 10\nwait 5\nkey back\n";
  struct Step {
    const char* what;
    std::function<void()> damage;
  };
  const Step steps[] = {
      {"stopped before the id was saved", [&] { fs::remove(data / "user_id.txt"); }},
      {"a link in the id's place",
       [&] {
         std::ofstream(mDir / "elsewhere.txt") << "1";
         fs::remove(data / "user_id.txt");
         fs::create_symlink(mDir / "elsewhere.txt", data / "user_id.txt");
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.damage();
    ASSERT_EQ(RunGame(visit, "2026-12-23 12:00:00"), 0) << Slurp(mDir / "game-err.txt");
    EXPECT_FALSE(fs::is_symlink(data / "user_id.txt"));
    EXPECT_EQ(Slurp(data / "user_id.txt"), id);
    EXPECT_NE(Slurp(data / "user.txt").find("\"coinNum\":1000"), std::string::npos);
  }

  fs::remove(data / "user_id.txt");
  fs::remove(data / "user_secret.txt");
  ASSERT_EQ(RunGame(visit, "2026-12-23 13:00:00"), 0) << Slurp(mDir / "game-err.txt");
  EXPECT_EQ(Slurp(data / "user_id.txt"), std::to_string(std::stoll(id) + 1));
}

// The game killed at every durable step of a first start (the N-th fsync,
// by strace's fault injection; the embedded server's included), then
// started again: it always ends with one kept player whose secret's record
// names it. Whenever the killed run had saved that record the restart kept
// its player. The answer is saved as soon as it is read, so only a kill in
// that save, or in a save another thread makes at that moment, leaves the
// server a player nobody holds. The players made are counted by the id the
// server gives next.
TEST_F(FirstStartE2E, AKillAtAnyStepOfTheFirstStartKeepsOnePlayer) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const fs::path data = mDir / "data";
  const fs::path visit = mDir / "visit.txt";
  std::ofstream(visit) << "wait-scene Top 10\nwait 5\nkey back\n";
  auto fresh = [&] {
    fs::remove_all(data);
    fs::remove_all(mDir / "cache");
  };
  auto recordedId = [&]() -> std::string {
    const auto record = nlohmann::json::parse(Slurp(data / "user_secret.txt"), nullptr, false);
    return record.is_object() && record.value("user_id", nlohmann::json()).is_string() ? record["user_id"] : "";
  };
  auto nextId = [&] {
    fs::remove(data / "user_id.txt");
    fs::remove(data / "user_secret.txt");
    EXPECT_EQ(RunGame(visit, "2026-12-23 11:00:00"), 0) << Slurp(mDir / "game-err.txt");
    return std::stoll(Slurp(data / "user_id.txt"));
  };
  fresh();
  const long long firstId = nextId();

  int killedRuns = 0;
  for (int step = 1; step <= 100; ++step) {
    SCOPED_TRACE("killed at fsync " + std::to_string(step));
    fresh();
    const std::string inject = "strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:signal=SIGKILL:when=" +
                               std::to_string(step);
    const int code = RunGame(visit, "2026-12-23 10:00:00", inject);
    if (code == 0) break;  // fewer steps than this
    // strace ends as its traced game did.
    ASSERT_EQ(code, 128 + SIGKILL) << Slurp(mDir / "game-err.txt");
    ++killedRuns;
    const std::string saved = recordedId();

    ASSERT_EQ(RunGame(visit, "2026-12-23 10:30:00"), 0) << Slurp(mDir / "game-err.txt");
    const std::string id = Slurp(data / "user_id.txt");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(recordedId(), id);
    if (!saved.empty()) {
      EXPECT_EQ(id, saved);
    }
    const long long made = nextId() - firstId;  // players before the counting one
    EXPECT_GE(made, 1);
    EXPECT_LE(made, saved.empty() ? 2 : 1);
  }
  EXPECT_GT(killedRuns, 5);
}

// A data folder the game cannot write (a read-only mount, a folder of
// another user): the game still starts on what the folder holds, says once
// which folder cannot be written, and a play does not start, since its
// points, coins and vote would be lost at exit. Nothing in the folder
// changes.
TEST_F(FirstStartE2E, AReadOnlyDataFolderIsNamedOnceAndKeepsPlaysClosed) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;
  const fs::path first = mDir / "first.txt";
  std::ofstream(first) << vextest::kCollectBonuses
                       << "tap UserMemberButton\n"
                          "wait-scene Member 10\n"
                          "wait 1\n"
                          "tap MemberList/Content/MemberRow3/Button\n"
                          "wait-scene Top 30\n"
                          "wait 2\n"
                          "key back\n";
  ASSERT_EQ(RunGame(first), 0) << Slurp(mDir / "game-err.txt");

  const fs::path data = mDir / "data";
  auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(data))
      files[fs::relative(e.path(), data).string()] = e.is_regular_file() ? Slurp(e.path()) : "<folder>";
    return files;
  };
  const auto before = snapshot();
  ASSERT_TRUE(before.count("user_id.txt"));
  // The game sees the folder through a read-only bind mount in a mount
  // namespace of its own (the folder itself stays as it is, and even root
  // cannot write through such a mount); without the privilege to make one,
  // the folder is made read-only, which holds a user other than root.
  const fs::path out = mDir / "out";
  fs::create_directories(out);
  std::string launcher = MountNamespace();
  if (!launcher.empty()) {
    launcher += " sh -c 'mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\" && "
               "shift && exec \"$@\"' sh '" + data.string() + "'";
  } else {
    ASSERT_NE(::geteuid(), 0u) << "root without the right to make a mount namespace";
    MakeReadOnly(data, true);
  }

  const fs::path script = mDir / "readonly.txt";
  std::ofstream(script) << "wait-scene Top 10\n"
                           "wait-for SaveFailureNotice/Panel/Button 20\n"
                           "wait 1\n"
                           "screenshot "
                        << (mShots / "readonly_notice.png").string()
                        << "\n"
                           "dump "
                        << (out / "notice.json").string()
                        << "\n"
                           "tap SaveFailureNotice/Panel/Button\n"
                           "wait 2\n"
                           "tap LevelButton\n"
                           "wait-scene Level 30\n"
                           "wait 1\n"
                           "tap LevelList/Content/Image1/Button\n"
                           "wait-scene Start 10\n"
                           "wait 1\n"
                           "tap StartButton\n"
                           "wait-for SaveFailureNotice/Panel/Button 10\n"
                           "wait 3\n"
                           "dump "
                        << (out / "start.json").string() << "\n";
  const int code = RunGame(script, "2026-12-23 10:30:00", launcher);
  const std::string err = Slurp(mDir / "game-err.txt");
  if (launcher.empty()) MakeReadOnly(data, false);
  ASSERT_EQ(code, 0) << err;

  const auto notice = nlohmann::json::parse(Slurp(out / "notice.json"));
  ASSERT_NE(NodeIn(notice["persistent"], "SaveFailureNotice"), nullptr);
  const std::string message = TextIn(*NodeIn(notice["persistent"], "SaveFailureNotice"), "TitleText");
  EXPECT_NE(message.find("データを保存できません。"), std::string::npos) << message;
  EXPECT_NE(message.find(data.string()), std::string::npos) << message;
  // The tap on start is answered with the same notice, and no play begins.
  const auto start = nlohmann::json::parse(Slurp(out / "start.json"));
  EXPECT_EQ(start["scene"], "Start");
  EXPECT_NE(NodeIn(start["nodes"], "SaveFailureNotice"), nullptr);
  EXPECT_EQ(snapshot(), before);
  ExpectShot("readonly_notice");
}

}  // namespace

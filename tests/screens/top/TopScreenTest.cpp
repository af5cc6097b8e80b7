// The top screen on virtual time with the real layouts, against a loopback
// server whose answers each test sets.

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <chrono>
#include <functional>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/net/Reachability.h"
#include "engine/platform/OpenUrl.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/AppSettings.h"
#include "game/foundation/DemoManager.h"
#include "game/foundation/LocalStorageUtils.h"
#include "game/common/MemberColours.h"
#include "game/common/SoundManager.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/UserModel.h"
#include "game/quiz/ImageCache.h"
#include "game/quiz/QuizModel.h"
#include "game/rankings/Board.h"
#include "game/screens/top/ElectionCache.h"
#include "game/screens/top/TopElectionPresenter.h"
#include "game/screens/top/TopViewController.h"
#include "game/screens/top/UpdateCheck.h"
#include "game/server/Election.h"
#include "game/foundation/AnalyticsClient.h"
#include "game/ui/Popup.h"
#include "tests/fixtures/CannedAnswers.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/Screenshots.h"

namespace {

using vexilora::AppManager;
using vexilora::LocalStorageUtils;
using vexilora::Popup;
using vexilora::TopElectionPresenter;
using vexilora::TopViewController;
using vexilora::UpdateCheck;

const char* const kCheckUpdate = "/check_update.py";
const char* const kAddUser = "/add_user.py";
const char* const kGetUser = "/get_user.py";
const char* const kGetQuiz = "/get_quiz.py";
const char* const kElection = "/get_election_result.py";
const char* const kEditMember = "/edit_user_member.py";

// Every field but "ret" is sent as a string, numbers included, which lets a test pass text that
// does not parse. With the defaults the check passes: the same version, quiz set 3, not released.
std::string CheckUpdateAnswer(const std::string& appVersion = "0.1.0", const std::string& quizUpdate = "3",
                              const std::string& appRelease = "0",
                              const std::string& now = "2026-12-23 09:30:00") {
  return R"({"ret":1,"app_version":")" + appVersion + R"(","quiz_version":"7","quiz_update":")" + quizUpdate +
         R"(","app_release":")" + appRelease + R"(","datetime_now":")" + now + R"(","use_demo_quiz_list":"0"})";
}

// The running election is the one after this number, and the first place supplies the winner's
// name in the comment line.
const std::string kElection12 =
    R"({"ret":1,"number":"12","period":"2026/11/01〜2026/11/30","ranking":[)"
    R"({"name":"柚木 ななせ","point":"9100","ranking":"1"},)"
    R"({"name":"朝凪 ひより","point":"8800","ranking":"2"},)"
    R"({"name":"月見里 しずく","point":"7000","ranking":"3"}]})";

// One question with its two choices. Keep the spelling of "mode":0, as the test of the demo draw
// searches for exactly that text to replace it.
const std::string kQuizAnswer =
    R"({"ret":1,"mode":0,"quiz":[)"
    R"({"id":"1","type":"1","question":"ひよりの誕生日は？","question_ext":"","choice_id":"c1","answer":"4月1日","question_image":"","answer_image":"","group":"1"}],)"
    R"("choice":[{"choice_id":"c1","choice":"4月1日"},{"choice_id":"c1","choice":"5月2日"}]})";

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TopScreenTest : public vextest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    mSink = std::make_shared<spdlog::sinks::ostream_sink_mt>(mLog);
    engine::Log::Get().sinks().push_back(mSink);
    engine::Reachability::SetForcedOffline(false);
    vexilora::AnalyticsClient::Shared().Reset();

    answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer());
    answers.SetAnswer(kAddUser, 200, R"({"ret":1,"user_id":"1001","user_member":""})");
    answers.SetAnswer(kGetUser, 200,
                      R"({"ret":1,"user_id":"1001","user_name":"みか","favorite_member":"","user_level":"3","user_point":"120"})");
    answers.SetAnswer(kElection, 200, kElection12);
    answers.SetAnswer(kGetQuiz, 200, kQuizAnswer);
    for (const char* path : {kCheckUpdate, kAddUser, kGetUser, kGetQuiz, kElection, kEditMember}) answers.Serve(path);
  }

  void TearDown() override {
    auto& sinks = engine::Log::Get().sinks();
    // Removes only this fixture's sink and leaves the logger's others in place.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), mSink), sinks.end());
    // The offline switch and the URL opener belong to the process, so they are put back for the
    // tests that follow.
    engine::Reachability::SetForcedOffline(false);
    engine::SetUrlOpener("xdg-open");
    ScreenTest::TearDown();
  }

  // Today's login bonus and heart gift are already taken, so that no
  // overlay covers the screen.
  void TakeTodaysBonuses() {
    // Dated on the day of the server's default answer, 2026-12-23. The bonuses compare days, so
    // both count as taken at 09:30. Each has its own record, and both are needed.
    LocalStorageUtils::Save(
        "login_bonus",
        R"({"bonusItemId":1,"updatedDate":"2026-12-23 08:00:00","didMonthResetDate":"2026-12-01 08:00:00"})");
    LocalStorageUtils::Save("daily_heart_gift", R"({"updatedDate":"2026-12-23 08:00:00"})");
  }

  // Points the URL opener at a script that writes the address it is given
  // into a file, and returns a reader of that address (waiting up to 5 s).
  std::function<std::string()> RecordOpenedUrls() {
    const auto opened = root / "opened.txt";
    const auto opener = root / "opener.sh";
    {
      // The inner block closes the script before it is run; otherwise its text might still be in
      // the buffer.
      std::ofstream script(opener);
      // The address goes to a ".part" file that is then renamed, so the reader never finds a file
      // that exists but is only half written.
      script << "#!/bin/sh\necho \"$1\" > " << opened.string() << ".part && mv " << opened.string()
             << ".part " << opened.string() << "\n";
    }
    // Gives the script the right to be executed.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    engine::SetUrlOpener(opener.string());
    // Captures the path by value because the reader is used after this function has returned.
    return [opened] {
      // Waits in real time, 500 times 10 ms, because the script is a separate process that virtual
      // time does not move.
      for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // If the file never appeared this open fails and the result is "", so the comparison in the
      // test fails instead of hanging.
      std::ifstream in(opened);
      std::string url;
      std::getline(in, url);
      return url;
    };
  }

  // A player who already has an id (the refresh runs instead of creation).
  void StoreUserId(const std::string& id = "1001") { LocalStorageUtils::Save("user_id", id); }

  // Loads the top screen and lets every request of the visit finish. On a
  // machine without a network the notice is closed first.
  void Visit() {
    Load("Top");
    // When a test forces offline the notice is what it wants to see, so it is left open.
    if (!engine::Reachability::ForcedOffline() && IsActive("NetworkPopup")) {
      Tap("NetworkPopup/Panel/Button");
    }
    Settle();
  }

  // A later start of the app: the process-wide values are new, the stored
  // records stay in the test's data folder.
  void Restart() {
    // The order matters: engine and game state are cleared first, then the paths are set to the
    // same folders, from which the new start reads the stored records.
    engine::Engine::Instance().Reset();
    vexilora::ResetAllState();
    engine::Paths::SetDataDir((root / "data").string());
    engine::Paths::SetCacheDir((root / "cache").string());
  }

  std::string Logged() {
    // Flushed first so that the text includes the latest messages.
    mSink->flush();
    return mLog.str();
  }

  // The scene the game asked for: loaded when its layout exists, else the
  // engine's refusal is in the log.
  bool Requested(const std::string& scene) {
    return Scene() == scene || Logged().find("cannot load scene \"" + scene + "\"") != std::string::npos;
  }

  // A fresh UserModel reads the shared record, so this also sees changes made by the screen.
  int Hearts() { return vexilora::UserModel().Entity().heartNum; }

  std::string AnalyticsLines() {
    // Reads the whole event file again at each call, so the text includes events from earlier in
    // the test. A file that does not exist gives "".
    std::ifstream in(vexilora::AnalyticsClient::LogPath());
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // The name of the last shown child of the canvas (the overlay drawn on
  // top), passing over the screen's own parts up to the play buttons.
  std::string TopmostOverlay() {
    const auto& children = engine::SceneManager::Canvas().children();
    // Children are drawn in order, so the last active one is on top. The walk stops at the store
    // button, below which lie the screen's own parts.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const std::string& name = (*it)->name();
      if (name == "StoreButton") break;
      if ((*it)->active()) return name;
    }
    return "";
  }

  // The message of the one-button popup on the screen, "" when none is open.
  std::string YesPopupText() { return Find("YesPopup") ? TextOf("YesPopup/Panel/TitleText") : ""; }

  // Closes the open one-button popup and lets its close animation finish.
  void CloseYesPopup() {
    // Closing is often the action under test: several popups retry or change scene from here, so
    // the next answer must be set before this call.
    ASSERT_TRUE(Tap("YesPopup/Panel/Button"));
    Advance(0.5);
  }

  // From the top screen, opens the member screen and chooses the member of
  // row `row`; the server's yes for `member` waits until ConfirmChoice().
  // Ends on the top screen the choice leads back to at once.
  void ChooseFromTop(int row, const std::string& member) {
    answers.SetAnswer(kEditMember, 200, R"({"ret":1,"user_id":"1001","user_member":")" + member + R"("})");
    answers.Hold(kEditMember);
    ASSERT_TRUE(Tap("UserMemberButton"));
    Advance(0.1);
    ASSERT_EQ(Scene(), "Member");
    ASSERT_TRUE(Tap("MemberList/Content/MemberRow" + std::to_string(row) + "/Button"));
    Advance(0.1);
    ASSERT_EQ(Scene(), "Top");
  }

  // The server says yes, its record holding `member` from then on; returns
  // as soon as the top screen has been loaded again to show it.
  void ConfirmChoice(const std::string& member) {
    answers.SetAnswer(kGetUser, 200,
                      R"({"ret":1,"user_id":"1001","user_name":"みか","favorite_member":")" + member +
                          R"(","user_level":"3","user_point":"120"})");
    int loads = 0;
    engine::SceneManager::SetOnSceneLoaded([&loads](const std::string&) { ++loads; });
    answers.Release(kEditMember);
    const bool loaded = RunUntil([&loads] { return loads > 0; });
    engine::SceneManager::SetOnSceneLoaded(nullptr);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(Scene(), "Top");
  }

  // What the favourite card does over the next `seconds`, frame by frame:
  // the largest scale of the card and of the face (against the face's own
  // scale), the strongest flash and the most sparkles shown at once.
  struct Greeting {
    float card = 0.0f, face = 0.0f, flash = 0.0f;
    int sparkles = 0;
  };
  Greeting WatchFavoriteCard(double seconds) {
    Greeting seen;
    engine::Node* card = Find("FavoriteCard");
    engine::Node* face = Find("FavoriteSettingButton");
    engine::Node* flash = Find("FavoriteCard/Flash");
    engine::Node* sparkles = Find("FavoriteSparkles");
    if (!card || !face || !flash || !sparkles) {
      ADD_FAILURE() << "the favourite card's parts are missing";
      return seen;
    }
    const float faceScale = face->scale();
    const int frames = static_cast<int>(seconds / engine::Engine::kFixedStep + 0.5);
    for (int i = 0; i < frames; ++i) {
      Advance(engine::Engine::kFixedStep);
      seen.card = std::max(seen.card, card->scale());
      seen.face = std::max(seen.face, face->scale() / faceScale);
      if (flash->ActiveInHierarchy()) seen.flash = std::max(seen.flash, flash->opacity());
      const auto shown = std::count_if(sparkles->children().begin(), sparkles->children().end(),
                                       [](const auto& n) { return n->ActiveInHierarchy(); });
      seen.sparkles = std::max(seen.sparkles, static_cast<int>(shown));
    }
    return seen;
  }
  void ExpectNoGreeting(const char* when) {
    SCOPED_TRACE(when);
    const Greeting seen = WatchFavoriteCard(0.6);
    EXPECT_FLOAT_EQ(seen.card, 1.0f);
    EXPECT_FLOAT_EQ(seen.face, 1.0f);
    EXPECT_EQ(seen.flash, 0.0f);
    EXPECT_EQ(seen.sparkles, 0);
  }

  // Belongs to the loaded scene; ask again after each visit.
  TopViewController* Controller() {
    return engine::SceneManager::Canvas().Get<TopViewController>();
  }

  // The answers of the game server's routes, each test's to change.
  vextest::CannedAnswers answers{server};

 private:
  // Declared before the sink that writes into it, so it is created first and destroyed last.
  std::ostringstream mLog;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> mSink;
};

// --- first start ---

TEST_F(TopScreenTest, FirstStartCreatesThePlayerAndStoresTheId) {
  StartServer();
  Visit();
  EXPECT_EQ(vexilora::UserModel().GetId(), "1001");
  auto created = server.RequestsFor(kAddUser);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].query, "app_id=vexilora&point=0");
  EXPECT_TRUE(server.RequestsFor(kGetUser).empty());
  EXPECT_EQ(YesPopupText(), "");
  // The scene's load stored the demo draw marker.
  EXPECT_EQ(LocalStorageUtils::Load("use_demo_quiz_list"), "0");
}

TEST_F(TopScreenTest, AnIdThatArrivesAfterTheTopScreenWasLeftIsStillKept) {
  answers.Hold(kAddUser);
  StartServer();
  Load("Top");
  ASSERT_TRUE(Find("UserMemberButton")->button()->Click());
  // The member screen is up while the creation's answer is still held.
  ASSERT_TRUE(RunUntil([&] { return Scene() == "Member"; }, 2.0));
  ASSERT_TRUE(answers.WaitUntilHeld(kAddUser));
  EXPECT_FALSE(vexilora::UserModel().ExistId());
  answers.Release(kAddUser);
  Settle();
  EXPECT_EQ(Scene(), "Member");
  EXPECT_EQ(vexilora::UserModel().GetId(), "1001");
  // The next visit refreshes that player instead of making another.
  Visit();
  EXPECT_EQ(server.RequestsFor(kAddUser).size(), 1u);
  EXPECT_EQ(server.RequestsFor(kGetUser).size(), 1u);
}

TEST_F(TopScreenTest, RefusedCreationShowsItsCodeAndClosingRetries) {
  answers.SetAnswer(kAddUser, 200, R"({"ret":7,"user_id":"","user_member":""})");
  StartServer();
  Visit();
  EXPECT_EQ(YesPopupText(), Popup::CreateUserError + "\ncode = 7");
  EXPECT_FALSE(vexilora::UserModel().ExistId());

  answers.SetAnswer(kAddUser, 200, R"({"ret":1,"user_id":"2002","user_member":""})");
  CloseYesPopup();
  Settle();
  EXPECT_EQ(server.RequestsFor(kAddUser).size(), 2u);
  EXPECT_EQ(vexilora::UserModel().GetId(), "2002");
  EXPECT_EQ(YesPopupText(), "");
}

TEST_F(TopScreenTest, AnIdThatIsNotAServerIdIsRefusedAndClosingRetries) {
  const char* const refused[] = {"", "12 34", "1&user_id=2", "../7", "u-1001", "0"};
  answers.SetAnswer(kAddUser, 200, std::string(R"({"ret":1,"user_member":"","user_id":")") + refused[0] + "\"}");
  StartServer();
  Visit();
  for (std::size_t i = 1; i <= std::size(refused); ++i) {
    SCOPED_TRACE(refused[i - 1]);
    EXPECT_EQ(YesPopupText(), Popup::CreateUserError + "\ncode = -1");
    EXPECT_FALSE(vexilora::UserModel().ExistId());
    const std::string next = i < std::size(refused) ? refused[i] : "3003";
    answers.SetAnswer(kAddUser, 200, R"({"ret":1,"user_member":"","user_id":")" + next + "\"}");
    CloseYesPopup();
    Settle();
  }
  EXPECT_EQ(server.RequestsFor(kAddUser).size(), std::size(refused) + 1);
  EXPECT_EQ(vexilora::UserModel().GetId(), "3003");
  EXPECT_EQ(YesPopupText(), "");
}

// What names the player when "user_id" is lost or damaged: the secret's
// record, written before it when the player was created (a stop between the
// two leaves just this). A value in the id's place that is not an id (a
// link, a huge file, text) is set aside, never read out or sent.
TEST_F(TopScreenTest, ALostOrDamagedIdIsTakenBackFromTheSecretsRecord) {
  namespace fs = std::filesystem;
  const fs::path data = root / "data";
  const std::string record = R"({"user_id":"808","user_secret":"5ec2e7"})";
  struct Case {
    const char* name;
    std::function<void()> damage;  // what is in the id's place
    bool withRecord;
    bool setAside;  // the id's file is found as user_id.txt.damaged
  };
  const Case cases[] = {
      {"no id file (stopped after the record)", [] {}, true, false},
      {"empty id file", [&] { std::ofstream(data / "user_id.txt"); }, true, false},
      {"not an id", [&] { std::ofstream(data / "user_id.txt") << "<html>"; }, true, true},
      {"id with a trailing line break", [&] { std::ofstream(data / "user_id.txt") << "808\n"; }, true, true},
      {"a link to another file",
       [&] {
         std::ofstream(data / "elsewhere.txt") << "4242";
         fs::create_symlink(data / "elsewhere.txt", data / "user_id.txt");
       },
       true, true},
      {"a file of 2 MB",
       [&] { std::ofstream(data / "user_id.txt") << std::string(2u << 20, '7'); }, true, true},
      {"a link and no record: a new player",
       [&] {
         std::ofstream(data / "elsewhere.txt") << "4242";
         fs::create_symlink(data / "elsewhere.txt", data / "user_id.txt");
       },
       false, true},
  };
  StartServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearRequests();
    Restart();
    for (const auto& entry : fs::directory_iterator(data)) fs::remove_all(entry.path());
    TakeTodaysBonuses();
    c.damage();
    if (c.withRecord) std::ofstream(data / "user_secret.txt") << record;

    Visit();
    const std::string id = c.withRecord ? "808" : "1001";
    EXPECT_EQ(server.RequestsFor(kAddUser).size(), c.withRecord ? 0u : 1u);
    EXPECT_EQ(server.RequestsFor(kGetUser).size(), c.withRecord ? 1u : 0u);
    for (const auto& request : server.RequestsFor(kGetUser)) EXPECT_EQ(request.Param("user_id"), "808");
    EXPECT_EQ(vexilora::UserModel().GetId(), id);
    EXPECT_FALSE(fs::is_symlink(data / "user_id.txt"));
    EXPECT_EQ(Slurp(data / "user_id.txt"), id);
    EXPECT_EQ(fs::exists(fs::symlink_status(data / "user_id.txt.damaged")), c.setAside);
    if (fs::exists(data / "elsewhere.txt")) {
      EXPECT_EQ(Slurp(data / "elsewhere.txt"), "4242");
    }
    EXPECT_EQ(YesPopupText(), "");
  }
}

TEST_F(TopScreenTest, FirstStartWithoutNetworkShowsTheNoticeAndRetriesEveryClose) {
  engine::Reachability::SetForcedOffline(true);
  StartServer();
  // Nothing listens here: every request fails.
  vexilora::AppSettings::kServerUrl = "http://127.0.0.1:1";
  Visit();
  EXPECT_TRUE(IsActive("NetworkPopup"));
  // The set-up error waits behind the notice, which stays on top.
  EXPECT_EQ(Find("YesPopup"), nullptr);
  EXPECT_EQ(TopmostOverlay(), "NetworkPopup");
  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));

  // Then the set-up error; every close asks again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(RunUntil([&] { return Find("YesPopup") != nullptr; })) << attempt;
    EXPECT_EQ(YesPopupText(), Popup::CreateUserError + "\ncode = -1");
    CloseYesPopup();
  }
  // The address was pointed away from the test's server, so none of the attempts reached it.
  EXPECT_EQ(server.RequestsFor(kAddUser).size(), 0u);
  ASSERT_TRUE(RunUntil([&] { return Find("YesPopup") != nullptr; }));
  CloseYesPopup();
  EXPECT_FALSE(vexilora::UserModel().ExistId());
  // The failed check is not marked as passed.
  EXPECT_EQ(AppManager::checkUpdateDate, "");
}

TEST_F(TopScreenTest, OfflineFirstDayShowsTheNetworkNoticeBeforeTheBonuses) {
  // The platform reports no network while the server still answers: both
  // bonuses are granted, but their overlays wait until the notice is closed.
  engine::Reachability::SetForcedOffline(true);
  StartServer();
  Visit();
  ASSERT_NE(vexilora::UserModel().GetId(), "");
  // The hearts are credited at once, 5 + 10 = 15. Only the overlays that announce them wait.
  EXPECT_EQ(Hearts(), 15);
  EXPECT_EQ(TopmostOverlay(), "NetworkPopup");
  EXPECT_FALSE(IsActive("LoginBonusScreen"));
  EXPECT_EQ(Find("DailyHeartGiftPopup"), nullptr);

  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));
  EXPECT_FALSE(IsActive("NetworkPopup"));
  // The stamp card first, the heart popup over it a moment later.
  EXPECT_EQ(TopmostOverlay(), "LoginBonusScreen");
  // The heart popup follows the card after 0.1 seconds, so 0.2 is enough to see it.
  Advance(0.2);
  EXPECT_EQ(TopmostOverlay(), "DailyHeartGiftPopup");
  EXPECT_TRUE(IsActive("LoginBonusScreen"));
}

TEST_F(TopScreenTest, StoredIdRefreshesTheRecordFromTheServer) {
  StoreUserId();
  answers.SetAnswer(kGetUser, 200,
                    R"({"ret":1,"user_id":"1001","user_name":"みか","favorite_member":"氷室 あおい","user_level":"4","user_point":"560"})");
  StartServer();
  Visit();
  EXPECT_TRUE(server.RequestsFor(kAddUser).empty());
  ASSERT_EQ(server.RequestsFor(kGetUser).size(), 1u);
  EXPECT_EQ(server.RequestsFor(kGetUser)[0].Param("user_id"), "1001");
  const auto& user = vexilora::UserModel().Entity();
  EXPECT_EQ(user.name, "みか");
  EXPECT_EQ(user.favorite, "氷室 あおい");
  EXPECT_EQ(user.levelId, 4);
  EXPECT_EQ(user.pointNum, 560);
  EXPECT_EQ(TextOf("FavoriteCard/FavoriteNameText"), "氷室 あおい");
  EXPECT_EQ(TextOf("Header/LevelBadge/LevelText"), "Lv 4");
}

TEST_F(TopScreenTest, RefreshWithValuesTheRecordCannotHoldKeepsTheRecord) {
  const auto answer = [](const std::string& name, const std::string& favorite, const std::string& level,
                         const std::string& point) {
    return R"({"ret":1,"user_id":"1001","user_name":")" + name + R"(","favorite_member":")" + favorite +
           R"(","user_level":")" + level + R"(","user_point":")" + point + R"("})";
  };
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"level that does not parse", answer("みか", "氷室 あおい", "x", "5")},
      {"level 0", answer("みか", "", "0", "5")},
      {"level 100", answer("みか", "", "100", "5")},
      {"level beyond int32", answer("みか", "", "99999999999", "5")},
      {"negative points", answer("みか", "", "4", "-1")},
      {"favourite that is not a member", answer("みか", "誰か", "4", "5")},
      {"nickname of 200,000 letters", answer(std::string(200000, 'x'), "", "4", "5")},
  };
  StoreUserId();
  StartServer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.SetAnswer(kGetUser, 200, c.body);
    Visit();
    const auto& user = vexilora::UserModel().Entity();
    EXPECT_EQ(user.name, "");
    EXPECT_EQ(user.favorite, "");
    EXPECT_EQ(user.levelId, 1);
    EXPECT_EQ(user.pointNum, 0);
    EXPECT_EQ(TextOf("Header/LevelBadge/LevelText"), "Lv 1");
    EXPECT_EQ(YesPopupText(), "");  // only logged
  }
  // The edges of the record's rules are taken.
  answers.SetAnswer(kGetUser, 200, answer("みか", "", "99", "0"));
  Visit();
  EXPECT_EQ(vexilora::UserModel().Entity().levelId, 99);
  EXPECT_EQ(vexilora::UserModel().Entity().name, "みか");
}

// --- the update check ---

struct VersionCase {
  // The version the server reports, against the app's own 0.1.0, which counts as 10.
  const char* serverVersion;
  bool newVersion;
};

TEST_F(TopScreenTest, UpdateCheckComparesVersions) {
  ASSERT_EQ(UpdateCheck::AppVersion(), "0.1.0");
  StartServer();
  StoreUserId();
  const VersionCase cases[] = {
      {"0.1.0", false},    // the same version passes
      {"0.0.9", false},    // an older one too
      {"0.2.0", true},     // newer
      {"0.1.0.0", true},   // four parts against three: ten times larger
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serverVersion);
    Restart();
    std::filesystem::remove_all(root / "data");
    std::filesystem::create_directories(root / "data");
    StoreUserId();
    answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer(c.serverVersion));
    Visit();
    if (c.newVersion) {
      EXPECT_EQ(YesPopupText(), Popup::ExistNewAppMessage);
      EXPECT_EQ(AppManager::checkUpdateDate, "");
      EXPECT_EQ(Hearts(), 5);  // no bonus
      EXPECT_FALSE(IsActive("LoginBonusScreen"));
    } else {
      EXPECT_EQ(YesPopupText(), "");
      EXPECT_EQ(AppManager::checkUpdateDate, "2026/12/23");
      EXPECT_EQ(Controller()->updateCheck().ServerQuizUpdateId(), 3);
      EXPECT_EQ(Hearts(), 15);
    }
  }
}

TEST_F(TopScreenTest, VersionNumbers) {
  EXPECT_EQ(UpdateCheck::VersionNumber("1.2.3"), 123);
  EXPECT_EQ(UpdateCheck::VersionNumber("1.10.0"), 200);
  EXPECT_EQ(UpdateCheck::VersionNumber("2.0.0"), 200);
  EXPECT_EQ(UpdateCheck::VersionNumber("1.0.0.0"), 1000);
  EXPECT_EQ(UpdateCheck::VersionNumber("7"), 7);
  EXPECT_THROW(UpdateCheck::VersionNumber("1.x.0"), vexilora::ResponseError);
  EXPECT_THROW(UpdateCheck::VersionNumber(""), vexilora::ResponseError);
  // Numbers beyond 32 bits are refused rather than wrapped.
  EXPECT_THROW(UpdateCheck::VersionNumber("3000000000"), vexilora::ResponseError);
  EXPECT_THROW(UpdateCheck::VersionNumber("1.0.0.0.0.0.0.0.0.0.0"), vexilora::ResponseError);
  EXPECT_THROW(UpdateCheck::VersionNumber("999.999.999.999.999.999.999.999"), vexilora::ResponseError);
}

TEST_F(TopScreenTest, NewVersionPopupOpensTheStorePageAndAskesAgainNextVisit) {
  // Set up before the visit, so that the system's own opener is not started.
  const auto openedUrl = RecordOpenedUrls();
  StoreUserId();
  answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer("1.0.0"));
  StartServer();
  Visit();
  CloseYesPopup();
  // Waits for the script to write the address.
  EXPECT_EQ(openedUrl(), vexilora::AppSettings::kAppStoreUrl());

  Visit();
  // The day was not marked as passed, so the check runs again although the date is the same.
  EXPECT_EQ(server.RequestsFor(kCheckUpdate).size(), 2u);
  EXPECT_EQ(YesPopupText(), Popup::ExistNewAppMessage);
}

TEST_F(TopScreenTest, QuizUpdateThatDoesNotParseFailsTheCheck) {
  StoreUserId();
  answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer("0.1.0", "three"));
  StartServer();
  Visit();
  EXPECT_EQ(AppManager::checkUpdateDate, "");
  EXPECT_EQ(Controller()->updateCheck().ServerQuizUpdateId(), 0);
  EXPECT_EQ(Hearts(), 5);
  EXPECT_FALSE(IsActive("LoginBonusScreen"));
  EXPECT_NE(Logged().find("check_update"), std::string::npos);
}

TEST_F(TopScreenTest, TheCheckExpiresTheNoAdItemAfterADay) {
  // The check's server time is 2026-12-23 09:30:00.
  StoreUserId();
  StartServer();
  // The item lasts less than 24 hours from its date. At 09:30:00, one taken at 09:30:01 the day
  // before is 23:59:59 old and stays; one second more and it is gone.
  for (const auto& [taken, kept] : {std::pair{"2026-12-22 09:30:01", true}, std::pair{"2026-12-22 09:30:00", false}}) {
    SCOPED_TRACE(taken);
    // Clears the day's mark, without which the second case would not run the check at all.
    Restart();
    vexilora::UserModel().SetNoAd(taken);
    Visit();
    EXPECT_EQ(AppManager::checkUpdateDate, "2026/12/23");
    // Drops the values in memory, so the next line reads what the check wrote to disk.
    Restart();  // what was stored
    EXPECT_EQ(vexilora::UserModel().IsNoAd(), kept);
  }
}

// The day is taken from the phone's clock. Moving it to the 24th is enough for a new request,
// though the server still answers with the 23rd.
TEST_F(TopScreenTest, CheckRunsOncePerDayInAProcess) {
  StoreUserId();
  StartServer();
  Visit();
  Visit();
  EXPECT_EQ(server.RequestsFor(kCheckUpdate).size(), 1u);
  // The next morning (phone clock) the check runs again.
  SetNow("2026-12-24 07:00:00");
  Visit();
  EXPECT_EQ(server.RequestsFor(kCheckUpdate).size(), 2u);
}

TEST_F(TopScreenTest, ReleaseFlagLatchesOnceAndStays) {
  StoreUserId();
  // No election result arrives, so any change of the election texts has to come from the release
  // flag.
  answers.SetAnswer(kElection, 200, R"({"ret":0})");
  answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer("0.1.0", "3", "1"));
  StartServer();
  Visit();
  EXPECT_EQ(vexilora::DemoManager::GetAppReleased(), 1);
  EXPECT_EQ(LocalStorageUtils::Load("app_released"), "1");
  // The latch refreshed the election texts although no result arrived.
  EXPECT_EQ(TextOf("Board/Viewport/Mask/Content"), "第 回総選挙開催中！！！　");

  // A later start whose check says "0" leaves the flag on.
  Restart();
  SetNow("2026-12-24 10:00:00");
  answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer("0.1.0", "3", "0", "2026-12-24 09:00:00"));
  Visit();
  // The flag can be switched on by an answer but not off again. Here it comes from the stored "1".
  EXPECT_EQ(vexilora::DemoManager::GetAppReleased(), 1);
  EXPECT_EQ(LocalStorageUtils::Load("app_released"), "1");
}

// Shows the order inside the check: the day is marked first, then the flag is read, then the
// bonuses are granted. Failing at the flag therefore keeps the date and loses the bonuses, while a
// bad quiz set number fails before the date.
TEST_F(TopScreenTest, ReleaseFlagThatDoesNotParsePassesTheDayButSkipsTheBonuses) {
  StoreUserId();
  answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer("0.1.0", "3", "yes"));
  StartServer();
  Visit();
  EXPECT_EQ(AppManager::checkUpdateDate, "2026/12/23");
  EXPECT_EQ(vexilora::DemoManager::GetAppReleased(), 0);
  EXPECT_EQ(Hearts(), 5);
  EXPECT_FALSE(IsActive("LoginBonusScreen"));
}

// --- daily bonuses ---

TEST_F(TopScreenTest, FirstDayGrantsBothBonusesHeartPopupAHundredMillisecondsLater) {
  StoreUserId();
  StartServer();
  // Loaded without Settle(), which would run past the short moment between the two overlays.
  Load("Top");
  ASSERT_TRUE(RunUntil([&] { return IsActive("LoginBonusScreen"); }));
  // Same frame as the check's answer: hearts added, popup not yet open.
  EXPECT_EQ(Hearts(), 15);
  EXPECT_EQ(Find("DailyHeartGiftPopup"), nullptr);
  Advance(0.05);
  EXPECT_EQ(Find("DailyHeartGiftPopup"), nullptr);
  // 0.05 + 0.07 = 0.12 seconds in all, just past the 0.1 second delay; at 0.05 the popup was still
  // missing.
  Advance(0.07);
  EXPECT_NE(Find("DailyHeartGiftPopup"), nullptr);

  // Dated with the server's time from the check, not with the phone's clock.
  EXPECT_EQ(vexilora::LoginBonusModel().Entity().updatedDate, "2026-12-23 09:30:00");
  const std::string events = AnalyticsLines();
  EXPECT_NE(events.find(R"("event":"did_receive_daily_heart_gift")"), std::string::npos) << events;
  EXPECT_NE(events.find(R"("bonus":"login")"), std::string::npos) << events;
}

TEST_F(TopScreenTest, SecondVisitOnTheSameServerDayGrantsNothing) {
  StoreUserId();
  StartServer();
  Visit();
  // Both gifts are in the record before the second start, so any new grant would show as more than
  // 15.
  ASSERT_EQ(Hearts(), 15);
  // The heart gift's popup is closed and the card's reward taken: done on
  // the card, then on its popup.
  Advance(0.5);
  // The overlays are closed from the top down: the heart popup, the card, and then the popup the
  // card opens for its reward.
  ASSERT_TRUE(Tap("DailyHeartGiftPopup/Panel/DoneButton"));
  Advance(0.5);
  ASSERT_TRUE(Tap("LoginBonusScreen/Card/DoneButton"));
  Advance(0.5);
  ASSERT_TRUE(Tap("LoginBonusPopup/Panel/DoneButton"));
  Advance(0.5);
  // Within one process the check would not run twice on a day. A new start makes it ask again, so
  // only the stored dates can hold the bonuses back.
  Restart();
  SetNow("2026-12-23 18:00:00");
  answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer("0.1.0", "3", "0", "2026-12-23 17:59:00"));
  Visit();
  EXPECT_EQ(server.RequestsFor(kCheckUpdate).size(), 2u);
  EXPECT_EQ(Hearts(), 15);
  EXPECT_FALSE(IsActive("LoginBonusScreen"));
  // Longer than the heart popup's delay, so a late one would be seen here.
  Advance(0.5);
  EXPECT_EQ(Find("DailyHeartGiftPopup"), nullptr);
}

TEST_F(TopScreenTest, NewMonthRestartsTheStampCard) {
  StoreUserId();
  // A card twelve items along, last stamped in November and last reset on the 1st of that month.
  LocalStorageUtils::Save(
      "login_bonus",
      R"({"bonusItemId":12,"updatedDate":"2026-11-30 20:00:00","didMonthResetDate":"2026-11-01 08:00:00"})");
  SetNow("2026-12-01 08:00:00");
  answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer("0.1.0", "3", "0", "2026-12-01 07:30:00"));
  StartServer();
  Visit();
  ASSERT_TRUE(IsActive("LoginBonusScreen"));
  // The server's time lies in another month than the last reset, so the card starts over at 0
  // instead of going on to 13.
  EXPECT_EQ(vexilora::LoginBonusModel().Entity().bonusItemId, 0);
  EXPECT_EQ(vexilora::LoginBonusModel().Entity().didMonthResetDate, "2026-12-01 07:30:00");
  // No stamp collected yet this month.
  EXPECT_FALSE(IsActive("LoginBonusScreen/Card/SealRoot/Image1"));
}

// --- election texts ---

TEST_F(TopScreenTest, ElectionTwelveNamesThirteenAsRunning) {
  StoreUserId();
  StartServer();
  Visit();
  EXPECT_EQ(TextOf("CommentText"), "総選挙結果：柚木 ななせがセンター獲得！！");
  // The title names the finished election, 12, while the board announces the running one, 12 + 1 =
  // 13.
  EXPECT_EQ(TextOf("RankingHeader/TitleImage/Text"), "第12回総選挙");
  EXPECT_EQ(TextOf("Board/Viewport/Mask/Content"), "第13回総選挙開催中！！！　");
  EXPECT_EQ(vexilora::Election::number, "12");
  ASSERT_EQ(vexilora::Election::ranking.size(), 3u);
}

TEST_F(TopScreenTest, ElectionTextsWithAFavouriteCheerItOn) {
  StoreUserId();
  answers.SetAnswer(kGetUser, 200,
                    R"({"ret":1,"user_id":"1001","user_name":"","favorite_member":"夏目 りんか","user_level":"1","user_point":"0"})");
  // Answer the election only after the refresh so that the favourite is known.
  answers.SetAnswer(kElection, 500, "");
  StartServer();
  Visit();
  EXPECT_EQ(TextOf("RankingHeader/TitleImage/Text"), "第  回総選挙");
  answers.SetAnswer(kElection, 200, kElection12);
  // Coming back to the foreground loads the result again.
  engine::Engine::Instance().Pause();
  engine::Engine::Instance().Resume();
  Settle();
  EXPECT_EQ(server.RequestsFor(kElection).size(), 2u);
  EXPECT_EQ(TextOf("Board/Viewport/Mask/Content"),
            "第13回総選挙開催中！！！　クイズに答えて夏目 りんかを応援しよう！！！");
}

// An answer that does not parse changes nothing: the title keeps its gap, the board stays empty
// and no number is stored.
TEST_F(TopScreenTest, FailedElectionKeepsThePlaceholders) {
  StoreUserId();
  answers.SetAnswer(kElection, 200, "not json");
  StartServer();
  Visit();
  EXPECT_EQ(TextOf("RankingHeader/TitleImage/Text"), "第  回総選挙");
  EXPECT_EQ(TextOf("Board/Viewport/Mask/Content"), "");
  EXPECT_EQ(vexilora::Election::number, "");
}

// --- picture cache ---

struct CacheCase {
  // The phone's clock at the visit; the cache itself is dated 2026/12/21 in every case.
  const char* now;
  bool emptied;
};

// Age is counted in calendar days, not hours: late on the 22nd is one day, and two minutes later,
// on the 23rd, it is two and the cache is emptied.
TEST_F(TopScreenTest, ImageCacheExpiresOnTheSecondDay) {
  StoreUserId();
  StartServer();
  const CacheCase cases[] = {
      {"2026-12-21 23:59:00", false},  // same day
      {"2026-12-22 23:59:00", false},  // one day old
      {"2026-12-23 00:01:00", true},   // two days old
      {"2027-01-15 12:00:00", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    Restart();
    // Written after the restart and before the load, because the expiry is decided while the scene
    // loads.
    LocalStorageUtils::Save("image_cache_created_date", "2026/12/21");
    ASSERT_TRUE(vexilora::ImageCache::CreateCache("face", std::string("jpeg")));
    SetNow(c.now);
    Load("Top");
    EXPECT_EQ(vexilora::ImageCache::HasCache("face"), !c.emptied);
    // An emptied cache is dated anew with today, a kept one keeps its old date. The replaces turn
    // "2026-12-23" into the stored form "2026/12/23".
    EXPECT_EQ(LocalStorageUtils::Load("image_cache_created_date"),
              c.emptied ? std::string(c.now).substr(0, 10).replace(4, 1, "/").replace(7, 1, "/") : "2026/12/21");
    Settle();
  }
  EXPECT_NE(Logged().find("IMAGE CACHE EXPIRED----------------------------------------"), std::string::npos);
  EXPECT_NE(Logged().find("IMAGE CACHE WILL EXPIRE---------------------------------------- in 1 days..."),
            std::string::npos);
}

TEST_F(TopScreenTest, FirstLoadCreatesTheCacheFolderAndDatesIt) {
  StoreUserId();
  StartServer();
  Load("Top");
  // A missing folder is not treated as an expired one: it is created and dated with today.
  EXPECT_TRUE(std::filesystem::is_directory(vexilora::ImageCache::CacheDirectory()));
  EXPECT_EQ(LocalStorageUtils::Load("image_cache_created_date"), "2026/12/23");
  Settle();
}

// --- play button ---

TEST_F(TopScreenTest, PlayWithoutFavouriteDownloadsTheCatalogueThenAsksForAMember) {
  TakeTodaysBonuses();
  StoreUserId();
  StartServer();
  Visit();
  ASSERT_TRUE(Tap("LevelButton"));
  Settle();
  EXPECT_EQ(server.RequestsFor(kGetQuiz).size(), 1u);
  EXPECT_TRUE(vexilora::QuizModel::IsQuizDataLoaded());
  // Takes over the number from the day's check. While the two are equal the catalogue in memory
  // counts as current.
  EXPECT_EQ(AppManager::localQuizUpdateId, 3);
  EXPECT_FALSE(IsActive("LoadingPopup"));
  // The favourite is asked for after the download, so the catalogue is already there when the
  // player comes back from choosing.
  EXPECT_EQ(YesPopupText(), Popup::NoUserMemberMessage);
  EXPECT_FALSE(Requested("Member"));
  CloseYesPopup();
  // "TopPopup" tells this way into the member screen from the member button, which records "Top".
  EXPECT_EQ(AppManager::GetPrevSceneName(), "TopPopup");
  EXPECT_TRUE(Requested("Member"));
}

TEST_F(TopScreenTest, PlayWithFavouriteOpensLevelAndReusesTheCatalogue) {
  TakeTodaysBonuses();
  StoreUserId();
  answers.SetAnswer(kGetUser, 200,
                    R"({"ret":1,"user_id":"1001","user_name":"","favorite_member":"朝凪 ひより","user_level":"1","user_point":"0"})");
  StartServer();
  Visit();
  // A held answer: the loading popup shows meanwhile.
  answers.Hold(kGetQuiz);
  ASSERT_TRUE(Tap("LevelButton"));
  EXPECT_TRUE(IsActive("LoadingPopup"));
  EXPECT_EQ(TextOf("LoadingPopup/Card/ContentText"), "ロード中");
  ASSERT_TRUE(answers.WaitUntilHeld(kGetQuiz));
  Advance(0.2);
  EXPECT_TRUE(IsActive("LoadingPopup"));
  answers.Release(kGetQuiz);
  Settle();
  EXPECT_TRUE(Requested("Level"));

  // The catalogue in memory is current: the next click goes straight on.
  Load("Top");
  Settle();
  auto* level = Find("LevelButton");
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->button()->Click());
  EXPECT_EQ(engine::SceneManager::PendingName(), "Level");
  EXPECT_FALSE(IsActive("LoadingPopup"));
  Settle();
  EXPECT_EQ(server.RequestsFor(kGetQuiz).size(), 1u);

  // The next day's check reports a newer set: the next click downloads it.
  answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer("0.1.0", "4"));
  SetNow("2026-12-24 07:00:00");
  Visit();
  ASSERT_EQ(server.RequestsFor(kCheckUpdate).size(), 2u);
  ASSERT_TRUE(Tap("LevelButton"));
  Settle();
  EXPECT_EQ(server.RequestsFor(kGetQuiz).size(), 2u);
  EXPECT_EQ(AppManager::localQuizUpdateId, 4);
  EXPECT_TRUE(Requested("Level"));
}

// The catalogue held is downloaded again only when the server's quiz-set
// number is above the one it was downloaded as.
TEST_F(TopScreenTest, TheCatalogueIsDownloadedAgainOnlyForANewerQuizSet) {
  struct Case {
    const char* what;
    const char* serverSet;
    std::size_t downloads;  // of the click after the check
  };
  const Case cases[] = {{"the same set", "3", 0}, {"an older number", "2", 0}, {"a newer set", "4", 1}};
  TakeTodaysBonuses();
  StoreUserId();
  StartServer();
  Visit();
  ASSERT_TRUE(Tap("LevelButton"));
  Settle();
  ASSERT_EQ(server.RequestsFor(kGetQuiz).size(), 1u);
  ASSERT_EQ(AppManager::localQuizUpdateId, 3);
  int day = 24;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answers.SetAnswer(kCheckUpdate, 200, CheckUpdateAnswer("0.1.0", c.serverSet));
    SetNow("2026-12-" + std::to_string(day++) + " 07:00:00");
    const auto checks = server.RequestsFor(kCheckUpdate).size();
    const auto before = server.RequestsFor(kGetQuiz).size();
    Visit();
    ASSERT_EQ(server.RequestsFor(kCheckUpdate).size(), checks + 1);
    ASSERT_TRUE(Tap("LevelButton"));
    Settle();
    EXPECT_EQ(server.RequestsFor(kGetQuiz).size(), before + c.downloads);
    EXPECT_TRUE(vexilora::QuizModel::IsQuizDataLoaded());
  }
  EXPECT_EQ(AppManager::localQuizUpdateId, 4);
}

TEST_F(TopScreenTest, CatalogueRefusedOrFailedShowsTheDataFetchError) {
  TakeTodaysBonuses();
  StoreUserId();
  StartServer();
  Visit();
  // The second body is a valid catalogue under status 500: a failed status is enough to discard
  // it.
  for (const auto& [status, body] : std::map<int, std::string>{{200, R"({"ret":0})"}, {500, kQuizAnswer}}) {
    SCOPED_TRACE(status);
    answers.SetAnswer(kGetQuiz, status, body);
    ASSERT_TRUE(Tap("LevelButton"));
    Settle();
    EXPECT_FALSE(IsActive("LoadingPopup"));
    EXPECT_EQ(YesPopupText(), Popup::DataFetchError);
    // Nothing is kept from a failed download, so the next tap tries again.
    EXPECT_FALSE(vexilora::QuizModel::IsQuizDataLoaded());
    CloseYesPopup();
  }
}

TEST_F(TopScreenTest, CatalogueModeChoosesTheDemoDraw) {
  TakeTodaysBonuses();
  StoreUserId();
  StartServer();
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    Restart();
    std::string answer = kQuizAnswer;
    // "mode":0 is eight characters long, quotes included. If the text were not found, replace()
    // would throw.
    answer.replace(answer.find(R"("mode":0)"), 8, R"("mode":)" + std::to_string(mode));
    answers.SetAnswer(kGetQuiz, 200, answer);
    Visit();
    // Loading the scene puts the marker back to "0", so in the second round the "1" below can only
    // come from the download.
    ASSERT_EQ(LocalStorageUtils::Load("use_demo_quiz_list"), "0");
    ASSERT_TRUE(Tap("LevelButton"));
    Settle();
    ASSERT_TRUE(vexilora::QuizModel::IsQuizDataLoaded());
    EXPECT_EQ(vexilora::QuizModel::useDemoQuizList, mode == 1);
    // The stored marker is the reverse of the mode: mode 1 leaves "0" and mode 0 stores "1".
    EXPECT_EQ(LocalStorageUtils::Load("use_demo_quiz_list"), mode == 1 ? "0" : "1");
  }
}

TEST_F(TopScreenTest, StoredSoundSwitchesApplyBeforeTheTopMusicStarts) {
  StoreUserId();
  StartServer();
  struct Case {
    // The stored switches: "" is a player who never set one, which counts as on.
    const char* se;
    const char* bgm;
    bool seOn, bgmOn;
    const char* playing;
  };
  for (const Case& c : {Case{"", "", true, true, "Top"}, Case{"0", "1", false, true, "Top"},
                        Case{"1", "0", true, false, ""}}) {
    SCOPED_TRACE(std::string(c.se) + "/" + c.bgm);
    Restart();
    vexilora::SoundManager::ResetState();
    LocalStorageUtils::Save("sound_se", c.se);
    LocalStorageUtils::Save("sound_bgm", c.bgm);
    // Checked straight after the load: with the music off nothing may have started, not even for a
    // moment.
    Load("Top");
    EXPECT_EQ(vexilora::SoundManager::IsPlaySe(), c.seOn);
    EXPECT_EQ(vexilora::SoundManager::IsPlayBgm(), c.bgmOn);
    EXPECT_EQ(vexilora::SoundManager::CurrentBgmName(), c.playing);
    Settle();
  }
  // The last case leaves the music off, so the state is reset for the tests that follow.
  vexilora::SoundManager::ResetState();
}

// --- the favourite card ---

// A member the member screen has just made the favourite is greeted on the
// arrival that shows them: the card and the face pop, the card flashes in
// the member's colour and sparkles burst. Once, and only for a new member.
TEST_F(TopScreenTest, ANewFavouriteIsGreetedOnceOnTheArrivalThatShowsThem) {
  StoreUserId();
  TakeTodaysBonuses();
  StartServer();
  Visit();
  ASSERT_NO_FATAL_FAILURE(ChooseFromTop(3, "氷室 あおい"));
  ExpectNoGreeting("back at once, before the server's yes: the old favourite");
  EXPECT_EQ(TextOf("FavoriteCard/FavoriteNameText"), "未設定");

  ASSERT_NO_FATAL_FAILURE(ConfirmChoice("氷室 あおい"));
  EXPECT_EQ(TextOf("FavoriteCard/FavoriteNameText"), "氷室 あおい");
  const Greeting greeted = WatchFavoriteCard(0.8);
  EXPECT_NEAR(greeted.card, TopViewController::FAVORITE_CARD_POP_SCALE, 0.005f);
  EXPECT_NEAR(greeted.face, TopViewController::FAVORITE_POP_SCALE, 0.005f);
  EXPECT_NEAR(greeted.flash, TopViewController::FAVORITE_FLASH_OPACITY, 0.02f);
  EXPECT_EQ(greeted.sparkles, 6);
  EXPECT_EQ(Find("FavoriteCard/Flash")->panel()->fill, vexilora::MemberColours::Of("氷室 あおい"));
  // Over within that time, everything back in its place.
  EXPECT_FLOAT_EQ(Find("FavoriteCard")->scale(), 1.0f);
  EXPECT_FLOAT_EQ(Find("FavoriteSettingButton")->scale(), 0.82f);
  EXPECT_FALSE(IsActive("FavoriteCard/Flash"));
  EXPECT_FALSE(IsActive("FavoriteSparkles/Sparkle1"));

  // The record's refresh shows the favourite again without a second
  // greeting, and so does a later visit.
  Settle();
  ExpectNoGreeting("after the refresh");
  Load("Top");
  ExpectNoGreeting("a later visit");
  Settle();

  // Choosing the favourite again brings nothing new.
  ASSERT_NO_FATAL_FAILURE(ChooseFromTop(3, "氷室 あおい"));
  ASSERT_NO_FATAL_FAILURE(ConfirmChoice("氷室 あおい"));
  ExpectNoGreeting("the same member chosen again");
  Settle();
}

// --- other buttons and keys ---

TEST_F(TopScreenTest, MemberButtonOpensMemberWithTopAsPrevious) {
  TakeTodaysBonuses();
  StoreUserId();
  StartServer();
  Visit();
  ASSERT_TRUE(Find("UserMemberButton")->button()->Click());
  // No frame has run since the click, so the scene is still pending here, not loaded.
  EXPECT_EQ(engine::SceneManager::PendingName(), "Member");
  EXPECT_EQ(AppManager::GetPrevSceneName(), "Top");
}

TEST_F(TopScreenTest, StoreButtonLogsAndOpensTheDevelopersPage) {
  TakeTodaysBonuses();
  const auto openedUrl = RecordOpenedUrls();
  StoreUserId();
  StartServer();
  Visit();
  EXPECT_EQ(Find("StoreButton")->image()->sprite, "bottom_mottoasobu");
  ASSERT_TRUE(Tap("StoreButton"));
  EXPECT_EQ(openedUrl(), vexilora::AppSettings::kDeveloperStoreUrl());
  EXPECT_NE(AnalyticsLines().find(R"("name":"open_our_apps")"), std::string::npos);
}

TEST_F(TopScreenTest, BackKeyQuitsTheGame) {
  StoreUserId();
  StartServer();
  Visit();
  EXPECT_FALSE(engine::Engine::Instance().QuitRequested());
  ASSERT_TRUE(Command("key back").ok);
  // The key is handled in a frame, so one has to pass before the flag is set.
  Advance(0.05);
  EXPECT_TRUE(engine::Engine::Instance().QuitRequested());
}

TEST_F(TopScreenTest, PlayButtonPulsesWithoutEnd) {
  StoreUserId();
  StartServer();
  Visit();
  auto* button = Find("LevelButton");
  ASSERT_NE(button, nullptr);
  // Start values outside the pulse's range of 1.0 to 1.05, so that the first frame replaces both.
  float largest = 0.0f, smallest = 2.0f;
  // 150 frames at 60 per second are 2.5 seconds, during which the button must reach both ends of
  // its pulse.
  for (int i = 0; i < 150; ++i) {
    Advance(1.0 / 60.0);
    largest = std::max(largest, button->scale());
    smallest = std::min(smallest, button->scale());
  }
  EXPECT_NEAR(largest, 1.05f, 0.01f);
  EXPECT_NEAR(smallest, 1.0f, 0.01f);
}

}  // namespace

// --- look ---

class TopScreenLookTest : public TopScreenTest {
 protected:
  void SetUp() override {
    TopScreenTest::SetUp();
    try {
      mRenderer = std::make_unique<engine::OffscreenRenderer>();
    } catch (const std::exception& e) {
      // Skips the test on machines that cannot draw. TearDown() still runs, with mRenderer left
      // null.
      GTEST_SKIP() << "no software renderer: " << e.what();
    }
    engine::Engine::Instance().SetRenderer(mRenderer.get());
  }
  void TearDown() override {
    // The engine holds a plain pointer, so it is cleared before the renderer is destroyed.
    engine::Engine::Instance().SetRenderer(nullptr);
    TopScreenTest::TearDown();
    mRenderer.reset();
  }

  // Draws the screen as the automation's screenshot command does and
  // publishes it as BUILD/screenshots/top/NAME.png; the renderer's picture
  // is the one written until the tree is drawn again.
  void Screenshot(const std::string& name) {
    const auto file = vextest::ScreenshotDraft("top", name);
    ASSERT_TRUE(Command("screenshot " + file.string()).ok);
    vextest::PublishScreenshot(file, "top");
  }
  // Checks the probes, and that the labels' letters show, on the picture
  // drawn last.
  void ExpectPicture(const std::string& name, const std::vector<vextest::Probe>& probes,
                     const std::vector<engine::Node*>& labels = {}) {
    vextest::ExpectPicture(*mRenderer, engine::SceneManager::World(), name, probes, labels);
  }

  std::unique_ptr<engine::OffscreenRenderer> mRenderer;
};

TEST_F(TopScreenLookTest, ElectionResultFitsForEveryMember) {
  StoreUserId();
  TakeTodaysBonuses();
  StartServer();
  // Puts each member in first place in turn, so the longest name is tried in the winner's line
  // without having to know which one it is.
  for (const auto& member : vexilora::AppSettings::kMemberNames) {
    SCOPED_TRACE(member);
    answers.SetAnswer(kElection, 200,
                      R"({"ret":1,"number":"12","period":"","ranking":[{"name":")" + member +
                          R"(","point":"1","ranking":"1"}]})");
    Visit();
    auto* comment = Find("CommentText");
    ASSERT_NE(comment, nullptr);
    // The size the text would like to have, against the size of its box, in both directions.
    EXPECT_LE(comment->text()->PreferredWidth(), comment->size().x);
    EXPECT_LE(comment->text()->PreferredHeight(), comment->size().y);
  }
}

TEST_F(TopScreenLookTest, TopScreenWithAFavouriteAndTheBoardScrolling) {
  StoreUserId();
  TakeTodaysBonuses();
  answers.SetAnswer(kGetUser, 200,
                    R"({"ret":1,"user_id":"1001","user_name":"みか","favorite_member":"柚木 ななせ","user_level":"7","user_point":"3400"})");
  StartServer();
  Visit();
  auto* board = Find("Board")->Get<vexilora::Board>();
  ASSERT_NE(board, nullptr);
  // The message well inside the board.
  ASSERT_TRUE(RunUntil([&] { return board->TextPositionX() < 40.0f; }, 10.0));
  EXPECT_EQ(TextOf("FavoriteCard/FavoriteNameText"), "柚木 ななせ");
  Screenshot("top_favorite");
  ExpectPicture("top_favorite",
                {vextest::On(Find("RankingHeader/No1"), "the gold No.1 under the first face", "#FFC53D", 40),
                 vextest::On(Find("RankingHeader/TitleImage"), "the title ribbon", "#FF6FA5", 50, 0.15f, 0.5f),
                 vextest::On(Find("LevelButton"), "the pink play button", "#FF6FA5", 40, 0.12f, 0.6f),
                 vextest::On(Find("RankingButtons/RankingButton"), "the election button's gold", "#FFC53D", 40, 0.2f,
                             0.5f),
                 vextest::On(Find("RankingButtons/OverallRankingButton"), "the overall button's green", "#6FD6A8", 40,
                             0.2f, 0.5f)},
                {Find("FavoriteCard/FavoriteNameText"), Find("FavoriteCard/Caption"), Find("CommentText"),
                 Find("RankingHeader/TitleImage/Text"), Find("Header/TitleText")});
}

// Until the server's election answer arrives, the plate shows the result this
// screen showed last, kept from an earlier visit, or, when there is none, a
// soft shimmer in the plate's shapes; never the empty title and "?" faces.
TEST_F(TopScreenLookTest, BeforeTheElectionArrivesTheLastResultOrAShimmer) {
  StoreUserId();
  TakeTodaysBonuses();
  StartServer();
  // The plate's title ribbon (pink once a title shows), the first face.
  const auto pixel = [this](int x, int y) {
    mRenderer->Render(engine::SceneManager::World());
    return mRenderer->Pixel(x, y);
  };
  const auto placeholder = [&] { return Find("ElectionPlaceholder"); };

  // First start: nothing kept yet.
  answers.Hold(kElection);
  Load("Top");
  Advance(0.2);
  ASSERT_TRUE(placeholder()->active());
  Screenshot("top_before_election_shimmer");
  vextest::ExpectShows(pixel, "top_before_election_shimmer",
                       {{"title bar shimmer", 375 - 180, 260, "#F0E6FA", 30}, {"first face shimmer", 111, 426, "#F1E8FB", 30}});
  // It breathes.
  const float glow = Find("ElectionPlaceholder/Glow")->opacity();
  Advance(TopElectionPresenter::PLACEHOLDER_SHIMMER_DURATION / 2);
  EXPECT_NE(Find("ElectionPlaceholder/Glow")->opacity(), glow);
  answers.Release(kElection);
  Settle();
  Advance(TopElectionPresenter::PLACEHOLDER_FADE + 0.1);
  EXPECT_FALSE(placeholder()->active());
  EXPECT_EQ(TextOf("RankingHeader/TitleImage/Text"), "第12回総選挙");
  Screenshot("top_after_election");
  ExpectPicture("top_after_election", {{"title ribbon", 375 - 180, 260, "#FF6FA5", 60}},
                {Find("RankingHeader/TitleImage/Text"), Find("CommentText")});

  // The next start, the answer held again: the kept result shows at once.
  Restart();
  engine::Engine::Instance().SetRenderer(mRenderer.get());
  answers.Hold(kElection);
  Load("Top");
  Advance(0.2);
  EXPECT_FALSE(placeholder()->active());
  EXPECT_EQ(TextOf("RankingHeader/TitleImage/Text"), "第12回総選挙");
  EXPECT_EQ(TextOf("CommentText"), "総選挙結果：柚木 ななせがセンター獲得！！");
  EXPECT_EQ(TextOf("Board/Viewport/Mask/Content"), "第13回総選挙開催中！！！　");
  Screenshot("top_before_election_kept");
  vextest::ExpectShows(pixel, "top_before_election_kept", {{"title ribbon", 375 - 180, 260, "#FF6FA5", 60}});
  answers.Release(kElection);
  Settle();

  // A damaged copy only brings the shimmer back.
  Restart();
  vexilora::LocalStorageUtils::Save(vexilora::ElectionCache::storeName, "{\"number\":\"12\",\"ranking\":7}");
  answers.Hold(kElection);
  Load("Top");
  Advance(0.2);
  EXPECT_TRUE(placeholder()->active());
  answers.Release(kElection);
  Settle();
}

TEST_F(TopScreenLookTest, ANewFavouriteFlashesInTheirColourWithSparkles) {
  StoreUserId();
  TakeTodaysBonuses();
  StartServer();
  Visit();
  ASSERT_NO_FATAL_FAILURE(ChooseFromTop(1, "月見里 しずく"));
  ASSERT_NO_FATAL_FAILURE(ConfirmChoice("月見里 しずく"));
  // Near the top of the pop and the flash.
  Advance(0.2);
  EXPECT_GT(Find("FavoriteSettingButton")->scale(), 0.82f * 1.06f);
  Screenshot("top_new_favorite");
  // Between the texts and the member button: しずく's #7CC8FF at 0.35 over
  // the white card; one sparkle in her blue, the next in gold.
  ExpectPicture("top_new_favorite",
                {{"the card flashing in しずく's blue", 556, 680, "#D1ECFF", 16},
                 vextest::On(Find("FavoriteSparkles/Sparkle1"), "a sparkle in her blue", "#7CC8FF", 30),
                 vextest::On(Find("FavoriteSparkles/Sparkle2"), "a gold sparkle", "#FFC53D", 30)},
                {Find("FavoriteCard/FavoriteNameText"), Find("FavoriteCard/Caption")});
  Advance(0.8);
  Screenshot("top_new_favorite_after");
  ExpectPicture("top_new_favorite_after", {{"the card white again", 556, 680, "#FFFFFF", 6}},
                {Find("FavoriteCard/FavoriteNameText")});
  Settle();
}

TEST_F(TopScreenLookTest, LoadingAndNoFavouritePopups) {
  StoreUserId();
  TakeTodaysBonuses();
  StartServer();
  Visit();
  Screenshot("top_no_favorite");
  ExpectPicture("top_no_favorite",
                {vextest::On(Find("LevelButton"), "the pink play button", "#FF6FA5", 40, 0.12f, 0.6f)},
                {Find("FavoriteCard/FavoriteNameText"), Find("FavoriteCard/Hint")});
  answers.Hold(kGetQuiz);
  ASSERT_TRUE(Tap("LevelButton"));
  Advance(0.4);
  ASSERT_TRUE(IsActive("LoadingPopup"));
  Screenshot("loading");
  ExpectPicture("loading", {vextest::On(Find("LoadingPopup/Card"), "the loading card", "#FFFFFF", 4, 0.1f, 0.9f)},
                {Find("LoadingPopup/Card/ContentText")});
  answers.Release(kGetQuiz);
  Settle();
  Advance(0.5);
  ASSERT_EQ(YesPopupText(), Popup::NoUserMemberMessage);
  Screenshot("no_favorite_popup");
  ExpectPicture("no_favorite_popup",
                {vextest::On(Find("YesPopup/Panel/Button"), "the OK button", "#FF6FA5", 30, 0.5f, 0.85f),
                 vextest::On(Find("YesPopup/Panel"), "the card", "#FFFFFF", 4, 0.08f, 0.9f),
                 vextest::On(Find("LevelButton"), "the play button under the dim", "#9C537F", 20, 0.12f, 0.6f)},
                vextest::LabelsUnder(*Find("YesPopup/Panel")));
}

TEST_F(TopScreenLookTest, OfflineFirstDayTheNoticeThenTheBonuses) {
  engine::Reachability::SetForcedOffline(true);
  StartServer();
  Visit();
  Advance(0.5);
  Screenshot("offline_notice");
  ExpectPicture("offline_notice",
                {vextest::On(Find("NetworkPopup/Panel/Button"), "the OK button", "#FF6FA5", 30, 0.15f, 0.8f),
                 vextest::On(Find("NetworkPopup/Panel/RetryButton"), "the retry button", "#B79CFF", 30, 0.15f, 0.8f),
                 vextest::On(Find("NetworkPopup/Panel"), "the card", "#FFFFFF", 4, 0.08f, 0.92f)},
                vextest::LabelsUnder(*Find("NetworkPopup/Panel")));
  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));
  Advance(0.6);
  Screenshot("offline_bonuses_after_notice");
  ExpectPicture("offline_bonuses_after_notice",
                {vextest::On(Find("DailyHeartGiftPopup/Panel/DoneButton"), "the OK button", "#FF6FA5", 30, 0.15f, 0.7f),
                 vextest::On(Find("DailyHeartGiftPopup/Panel/BonusImage"), "the heart", "#FF5A7E", 40, 0.5f, 0.5f),
                 vextest::On(Find("LevelButton"), "the play button under the dim", "#9C537F", 20, 0.12f, 0.6f)},
                {Find("DailyHeartGiftPopup/Panel/BonusText"), Find("DailyHeartGiftPopup/Panel/DoneButton/Label")});
}

// --- the ranking buttons ---

struct RankingButtonCase {
  const char* button;
  const char* event;     // the "type" of the TapRanking event
  const char* scene;     // the scene asked for
  const char* previous;  // the previous screen recorded ("" when none is)
  int userRankingType;   // -1 where the button leaves it alone
};

TEST_F(TopScreenTest, RankingButtonsLogTheirEventAndOpenTheirScreen) {
  const RankingButtonCase cases[] = {
      {"RankingButtons/RankingButton", "members_ranking", "Ranking", "Top", -1},
      {"RankingButtons/RankingHistoryButton", "members_history_ranking", "RankingHistory", "", -1},
      {"RankingButtons/OverallRankingButton", "overall_history_ranking", "OverallHistory", "", -1},
      {"RankingButtons/UserRankingButton", "user_ranking", "UserRanking", "Top", 0},
      {"RankingButtons/UserMemberRankingButton", "user_favorite_ranking", "UserRanking", "Top", 1},
  };
  TakeTodaysBonuses();
  StoreUserId();
  answers.SetAnswer(kGetUser, 200,
                    R"({"ret":1,"user_id":"1001","user_name":"みか","favorite_member":"朝凪 ひより","user_level":"1","user_point":"0"})");
  StartServer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    AppManager::SetPrevSceneName("");
    AppManager::userRankingType = 7;
    Visit();
    ASSERT_TRUE(Find(c.button)->button()->Click());
    EXPECT_EQ(engine::SceneManager::PendingName(), c.scene);
    EXPECT_EQ(AppManager::GetPrevSceneName(), c.previous);
    EXPECT_EQ(AppManager::userRankingType, c.userRankingType < 0 ? 7 : c.userRankingType);
    EXPECT_NE(AnalyticsLines().find(std::string(R"("type":")") + c.event + "\""), std::string::npos);
    Settle();
  }
  // The running election is the one the ranking button asks for.
  EXPECT_EQ(vexilora::Election::request, vexilora::Election::Request::Now);
}

TEST_F(TopScreenTest, PlayerRankingNeedsAFavouriteFirst) {
  TakeTodaysBonuses();
  StoreUserId();
  StartServer();
  Visit();
  ASSERT_TRUE(Find("RankingButtons/UserRankingButton")->button()->Click());
  EXPECT_EQ(YesPopupText(), Popup::NoUserMemberMessage);
  Advance(0.5);
  CloseYesPopup();
  EXPECT_EQ(Scene(), "Top");
  // Closing this popup stays on the top screen, although the play button's popup with the same
  // message leads to the member screen.
  EXPECT_EQ(engine::SceneManager::PendingName(), "");
}

TEST_F(TopScreenTest, PlayerRankingWithoutANicknameAsksForOne) {
  TakeTodaysBonuses();
  StoreUserId();
  answers.SetAnswer(kGetUser, 200,
                    R"({"ret":1,"user_id":"1001","user_name":"","favorite_member":"朝凪 ひより","user_level":"1","user_point":"0"})");
  StartServer();
  Visit();
  ASSERT_TRUE(Find("RankingButtons/UserMemberRankingButton")->button()->Click());
  EXPECT_NE(Find("EditUserPopup"), nullptr);
  EXPECT_EQ(engine::SceneManager::PendingName(), "");
}

// Level select: which cards open after which plays, the weekly challenge
// behind the release flag, the review gate of level 4 with its store page,
// the choice handed to the pre-play screen, and back to the top.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/OpenUrl.h"
#include "game/foundation/AppReviewState.h"
#include "game/foundation/DemoManager.h"
#include "game/foundation/LocalStorage.h"
#include "game/progression/LevelViewController.h"
#include "game/ui/Popup.h"
#include "tests/fixtures/Screenshots.h"
#include "tests/screens/start/PlayScreensTest.h"

namespace {

using vexilora::DemoManager;
using vexilora::LevelViewController;
using vexilora::LocalStorage;

// Level ids count from 0 but the card nodes count from 1: level 3 is the node Image4.
std::string Card(int id) { return "LevelList/Content/Image" + std::to_string(id + 1); }

// Fixture for the level screen. Tests prepare the stored progress first and then call Open,
// because the cards show the state found when the scene loads; a later change needs another Open
// to become visible.
class LevelScreenTest : public vextest::PlayScreensTest {
 protected:
  void SetUp() override {
    PlayScreensTest::SetUp();
    // The screen asks this local server about the review gate, so it has to run before the first
    // scene is loaded.
    StartServer();
  }
  void Open() {
    Load("Level");
    Settle();
  }
  // An open card shows its arrow; a locked one shows the lock picture, whose
  // padlock takes the arrow's place, and no arrow under it.
  bool Playable(int id) {
    return Interactable(Card(id) + "/Button") && !IsActive(Card(id) + "/LockImage") && IsActive(Card(id) + "/Arrow");
  }
  bool Locked(int id) {
    // This is more than the opposite of Playable: all three signs must agree on locked, so a card
    // with a dead button but no lock picture counts as neither.
    return !Interactable(Card(id) + "/Button") && IsActive(Card(id) + "/LockImage") && !IsActive(Card(id) + "/Arrow");
  }
  // Levels 0 … 6 as "o" (playable) and "x" (locked); "?" for a half state.
  std::string Cards() {
    std::string out;
    // The place in the string is the level id: "oooooxo" means that level 5 is locked while the
    // weekly challenge, level 6, is open.
    for (int id = 0; id < 7; ++id) out += Playable(id) ? 'o' : Locked(id) ? 'x' : '?';
    return out;
  }
  // Scrolls the card into view and taps it; the runner's answer.
  engine::AutomationRunner::Result TapCard(int id) {
    // Position 1 is the top of the list and 0 its end, so levels 0 to 3 are tapped from the top
    // and 4 to 6 from the end.
    Find("LevelList")->scrollList()->SetNormalizedPosition(id < 4 ? 1.0f : 0.0f);
    auto result = Command("tap " + Card(id) + "/Button");
    // Gives the scene change or popup that follows the tap time to finish. The result was taken
    // before this wait, so it tells whether the tap was accepted and not what came of it.
    Advance(0.5);
    return result;
  }
};

TEST_F(LevelScreenTest, CardsOpenOneAfterAnotherAsPlaysFinish) {
  struct Case {
    const char* what;
    std::vector<int> plays;
    bool released;
    const char* cards;
    const char* storedId;
    bool weekFlag;
  };
  // The stored id is the highest level opened so far: finishing 2 stores "3", and replaying 1
  // after 4 leaves "5". Level 6 does not raise it. Finishing level 3 sets the weekly flag even
  // when not released, but the card then stays locked until the release, unless level 5 is
  // finished, which opens it regardless.
  const Case cases[] = {
      {"fresh installation", {}, true, "oxxxxxx", "", false},
      {"after levels 0, 1 and 2", {0, 1, 2}, true, "ooooxxx", "3", false},
      {"level 3 opens the weekly challenge", {0, 1, 2, 3}, true, "oooooxo", "4", true},
      {"but only once released", {0, 1, 2, 3}, false, "oooooxx", "4", true},
      {"replaying an easier level changes nothing", {0, 1, 2, 3, 4, 1}, true, "ooooooo", "5", true},
      {"the weekly challenge opens nothing", {0, 6, 6}, true, "ooxxxxx", "1", false},
      {"level 5 opens everything", {0, 1, 2, 3, 4, 5}, false, "ooooooo", "6", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Progress is kept in files, so each case wipes them to start as a fresh installation. The
    // folder itself goes too and has to be made again.
    std::filesystem::remove_all(root / "data");
    std::filesystem::create_directories(root / "data");
    // The release flag is static and would carry over from the case before, so each case sets it.
    DemoManager::appReleased = c.released ? 1 : 0;
    for (int level : c.plays) LevelViewController::UnlockNextQuizLevel(level);
    EXPECT_EQ(LocalStorage().Load(LocalStorage::UnlockedLevelId), c.storedId);
    EXPECT_EQ(LocalStorage().Load(LocalStorage::UnlockedWeekChallenge) == "1", c.weekFlag);
    Open();
    EXPECT_EQ(Cards(), c.cards);
  }
}

TEST_F(LevelScreenTest, StoredValuesThatDoNotReadLeaveLevelZeroOpen) {
  // Text that is no number, a negative number, and a number with something after it. "2x" must not
  // be read as 2, which would open levels 1 and 2.
  for (const char* stored : {"abc", "-3", "2x"}) {
    SCOPED_TRACE(stored);
    LocalStorage().Save(LocalStorage::UnlockedLevelId, stored);
    Open();
    EXPECT_EQ(Cards(), "oxxxxxx");
  }
}

TEST_F(LevelScreenTest, ACardSetsThePlayAndOpensThePrePlayScreen) {
  DemoManager::appReleased = 1;
  // Finishing levels 0 to 3 opens levels 0 to 4 and, with the release flag set above, the weekly
  // challenge, so all three cards tapped below are open.
  for (int level : {0, 1, 2, 3}) LevelViewController::UnlockNextQuizLevel(level);
  struct Case {
    int id;
    bool week;
  };
  // The weekly challenge comes before level 0 on purpose: the last round shows that an ordinary
  // card clears the weekly mark left by the round before.
  for (const Case c : {Case{2, false}, Case{6, true}, Case{0, false}}) {
    SCOPED_TRACE(c.id);
    Open();
    EXPECT_TRUE(TapCard(c.id).ok);
    EXPECT_EQ(Scene(), "Start");
    EXPECT_EQ(Play().GetPlayLevel(), c.id);
    EXPECT_EQ(Play().IsWeekChallenge(), c.week);
    EXPECT_TRUE(Played("sounds/click"));
  }
}

TEST_F(LevelScreenTest, APressOnACardsArrowOpensTheCard) {
  Open();
  Find("LevelList")->scrollList()->SetNormalizedPosition(1.0f);
  Advance(0.1);
  const engine::Vec2 arrow = Find(Card(0) + "/Arrow")->CanvasRect().Centre();
  // The arrow is drawn over the button. Whatever node the point hits, the one that handles the
  // press has to be the button, or the arrow would be a dead spot on the card.
  EXPECT_EQ(engine::Input::HandlerFor(engine::Input::HitTest(arrow)), Find(Card(0) + "/Button"));
}

TEST_F(LevelScreenTest, ALockedCardCannotBePressed) {
  Open();
  // On a fresh installation level 3 is locked. The runner itself refuses the tap because the
  // button is not interactable, so the refusal shows in the result and the scene stays.
  const auto result = TapCard(3);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("not interactable"), std::string::npos) << result.error;
  EXPECT_EQ(Scene(), "Level");
}

TEST_F(LevelScreenTest, ATapOnALockedCardShakesItAndSaysWhatOpensIt) {
  LevelViewController::UnlockNextQuizLevel(0);  // 初級 and 中級 open
  Open();
  Find("LevelList")->scrollList()->SetNormalizedPosition(1.0f);
  Advance(0.1);
  // Where a player's finger lands on the card of 上級, the lock answers.
  const engine::Vec2 centre = Find(Card(2))->CanvasRect().Centre();
  EXPECT_EQ(engine::Input::HandlerFor(engine::Input::HitTest(centre)), Find(Card(2) + "/LockImage"));
  ASSERT_TRUE(Command("tap " + Card(2) + "/LockImage").ok);
  EXPECT_EQ(TextOf(Card(2) + "/LockImage/Tip"), "「中級」をクリアすると開きます");
  Advance(0.08);
  EXPECT_TRUE(IsActive(Card(2) + "/LockImage/Tip"));
  // Read in the middle of the swing, when the card may be on either side of its place, hence the
  // absolute value.
  EXPECT_GT(std::abs(Find(Card(2))->position().x), 1.0f) << "the card swings";
  Advance(0.5);
  EXPECT_FLOAT_EQ(Find(Card(2))->position().x, 0.0f) << "and comes back to its place";
  EXPECT_TRUE(IsActive(Card(2) + "/LockImage/Tip"));
  // The tip outlasts the swing: it is still up about 0.6 seconds after the tap and gone by about 3
  // seconds.
  Advance(2.5);
  EXPECT_FALSE(IsActive(Card(2) + "/LockImage/Tip"));
  EXPECT_EQ(Scene(), "Level");
  EXPECT_TRUE(Locked(2));
  // Every lock says which level opens it: the one before it, and 超上級
  // for the weekly challenge.
  const char* opens[] = {"初級", "中級", "上級", "超上級", "画像クイズ", "超上級"};
  for (int id = 1; id < 7; ++id)
    EXPECT_EQ(TextOf(Card(id) + "/LockImage/Tip"), std::string("「") + opens[id - 1] + "」をクリアすると開きます") << id;
}

TEST_F(LevelScreenTest, LevelFourWaitsForTheReviewGate) {
  namespace fs = std::filesystem;
  // A small script takes the place of the system's URL opener and appends the address it is given
  // to a file, so the test can see what was opened without starting a browser.
  const fs::path opener = root / "opener";
  const fs::path opened = root / "opened";
  {
    // The inner block closes the stream, so the script is completely written before anything runs
    // it.
    std::ofstream script(opener);
    script << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  // The opener is a setting outside the fixture, so the old value is kept and put back in the last
  // line of the test.
  const std::string savedOpener = engine::UrlOpener();
  engine::SetUrlOpener(opener.string());

  for (int level : {0, 1, 2, 3, 4}) LevelViewController::UnlockNextQuizLevel(level);

  // The server has not asked for reviews: the card gives the level message.
  Open();
  EXPECT_EQ(server.RequestsFor("/ref.py").size(), 1u);
  ASSERT_TRUE(Playable(4));
  // The tap succeeds because the card is open; the gate works behind the button, so the player
  // gets a message and stays on this screen.
  ASSERT_TRUE(TapCard(4).ok);
  EXPECT_EQ(Scene(), "Level");
  EXPECT_EQ(Message(), vexilora::Popup::NotRequiredLevelMessage);
  EXPECT_EQ(DemoManager::GetAppReviewState(), vexilora::GO_CHECK_TO_SERVER);

  // Now it asks: the next visit opens the review question.
  AnswerRef(R"({"ret":1,"data":"1"})");
  // The server is asked while the screen loads, so the new answer takes effect with this second
  // visit.
  Open();
  EXPECT_EQ(DemoManager::GetAppReviewState(), vexilora::SHOW_APP_REVIEW_POPUP);
  TapCard(4);
  ASSERT_TRUE(Shown("YesNoPopup"));
  EXPECT_EQ(TextOf("YesNoPopup/Panel/TitleText"), LevelViewController::REVIEW_POPUP_TITLE);

  // No changes nothing and the next press asks again.
  ASSERT_TRUE(Tap("YesNoPopup/Panel/NoButton"));
  Advance(0.6);
  EXPECT_FALSE(Shown("YesNoPopup"));
  // The state still calls for the question, which is why the next press can ask again without
  // loading the screen anew.
  EXPECT_EQ(DemoManager::GetAppReviewState(), vexilora::SHOW_APP_REVIEW_POPUP);
  EXPECT_EQ(Scene(), "Level");
  TapCard(4);
  ASSERT_TRUE(Shown("YesNoPopup"));

  // Yes opens the store page and lets the level be played.
  ASSERT_TRUE(Tap("YesNoPopup/Panel/YesButton"));
  Advance(0.6);
  EXPECT_EQ(DemoManager::GetAppReviewState(), vexilora::APP_REVIEWED);
  std::string lines;
  // The opener runs as a process of its own and may finish later than the tap. The file is polled
  // up to 500 times with 10 ms between, about 5 seconds, and the loop ends as soon as something
  // was written.
  for (int i = 0; i < 500 && lines.empty(); ++i) {
    std::ifstream in(opened);
    lines.assign(std::istreambuf_iterator<char>(in), {});
    if (lines.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(lines.find("details?id=com.quorbafelt.quiz.vexilora"), std::string::npos) << lines;
  EXPECT_EQ(Scene(), "Level");

  // Past the gate the server is no longer asked.
  Open();
  // Two requests in three visits: one for each visit before the review, none for this one.
  EXPECT_EQ(server.RequestsFor("/ref.py").size(), 2u);
  TapCard(4);
  EXPECT_EQ(Scene(), "Start");
  EXPECT_EQ(Play().GetPlayLevel(), 4);
  engine::SetUrlOpener(savedOpener);
}

TEST_F(LevelScreenTest, AnythingButYesFromTheReviewGateChangesNothing) {
  // A yes needs both ret 1 and data "1". The first two answers lack one of them, the third is
  // cut-off JSON and the last an empty body; each must leave the state waiting for the server,
  // without an error popup.
  for (const char* answer : {R"({"ret":1,"data":"0"})", R"({"ret":0,"data":"1"})", "{", ""}) {
    SCOPED_TRACE(answer);
    AnswerRef(answer);
    Open();
    EXPECT_EQ(DemoManager::GetAppReviewState(), vexilora::GO_CHECK_TO_SERVER);
    EXPECT_FALSE(Shown("YesPopup"));
  }
}

TEST_F(LevelScreenTest, BackLeadsToTheTopScreen) {
  Open();
  EXPECT_FALSE(IsActive("Header/ProfileButton"));
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
  // Going back plays a different sound from the click of opening a card.
  EXPECT_TRUE(Played("sounds/off"));
}

TEST_F(LevelScreenTest, Screenshots) {
  UseRenderer();
  // Opens levels 0 to 3, so the first picture has four coloured arrows and card 4 as the first one
  // with a lock.
  for (int level : {0, 1, 2}) LevelViewController::UnlockNextQuizLevel(level);
  Open();
  Advance(0.5);
  Screenshot("level", "top_of_list");
  // The open cards' arrows in their level's colour, a lock on the first
  // closed card.
  ExpectPicture("top_of_list",
                {vextest::On(Find(Card(0) + "/Arrow"), "初級's green arrow", "#6FD6A8", 30),
                 vextest::On(Find(Card(1) + "/Arrow"), "中級's blue arrow", "#7CC8FF", 30),
                 vextest::On(Find(Card(2) + "/Arrow"), "上級's yellow arrow", "#FFC861", 30),
                 vextest::On(Find(Card(3) + "/Arrow"), "超上級's pink arrow", "#FF8FB1", 30),
                 vextest::On(Find(Card(4) + "/LockImage"), "画像クイズ's lilac lock badge", "#C4AEFF", 24, 0.93f, 0.4f),
                 vextest::On(Find(Card(4) + "/LockImage"), "its gold padlock", "#FFCC51", 30, 0.92f, 0.6f)},
                {Find("TitleBar/TitleText"), Find("HintCard/HintText")});
  Find("LevelList")->scrollList()->SetNormalizedPosition(0.0f);
  Advance(0.1);
  Screenshot("level", "end_of_list");
  ExpectPicture("end_of_list",
                {vextest::On(Find(Card(6) + "/LockImage"), "the weekly card's lilac lock badge", "#C4AEFF", 24, 0.93f,
                             0.4f)});
  ASSERT_TRUE(Command("tap " + Card(5) + "/LockImage").ok);
  // Half a second is enough for the swing to end while the tip is still showing, so the card
  // stands still in the picture.
  Advance(0.5);
  Screenshot("level", "locked_tip");
  {
    const engine::Rect tip = Find(Card(5) + "/LockImage/Tip")->CanvasRect();
    const engine::Rect lock = Find(Card(5) + "/LockImage")->CanvasRect();
    // The pixels are read straight from the renderer here, so the present state is drawn once more
    // before they are sampled.
    renderer->Render(engine::SceneManager::World());
    vextest::ExpectShows([this](int x, int y) { return renderer->Pixel(x, y); }, "locked_tip",
                         {{"the tip's dark pill", static_cast<int>(tip.x) + 14, static_cast<int>(tip.Centre().y), "#554769", 30},
                          {"the veil beside it", static_cast<int>(lock.x) + 30, static_cast<int>(lock.y) + 30, "#F6EEF8", 30}});
  }
  // Finishing level 3 opens card 4. The server has not asked for reviews, so tapping it brings the
  // level message.
  LevelViewController::UnlockNextQuizLevel(3);
  Open();
  ASSERT_TRUE(TapCard(4).ok);
  Screenshot("level", "level_message");
  // Stops here if the popup is missing, because the next check dereferences its panel.
  ASSERT_NE(Find("YesPopup"), nullptr);
  ExpectPicture("level_message",
                {vextest::On(Find("YesPopup/Panel/Button"), "the OK button", "#FF6FA5", 30, 0.5f, 0.85f)},
                vextest::LabelsUnder(*Find("YesPopup/Panel")));

  // Setting the state by hand brings up the review question without changing the server's answer.
  // It must happen before the screen is opened again.
  DemoManager::SetAppReview(vexilora::SHOW_APP_REVIEW_POPUP);
  Open();
  ASSERT_TRUE(TapCard(4).ok);
  Screenshot("level", "review_question");
  ASSERT_NE(Find("YesNoPopup"), nullptr);
  ExpectPicture("review_question",
                {vextest::On(Find("YesNoPopup/Panel/YesButton"), "the yes button", "#FF6FA5", 30, 0.15f, 0.8f),
                 vextest::On(Find("YesNoPopup/Panel/NoButton"), "the no button", "#B79CFF", 30, 0.15f, 0.8f)},
                vextest::LabelsUnder(*Find("YesNoPopup/Panel")));
}

}  // namespace

// Pictures of the header, the two exchanges, the login bonus card with its
// reward popup and the heart gift popup, drawn as the window backend draws
// them, written to BUILD/screenshots/ for a person to look at. Each also
// checks a few pixels that show the widget really was drawn.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/progression/DailyHeartGiftPopupPresenter.h"
#include "game/progression/ExchangeCoinScreen.h"
#include "game/progression/ExchangeHeartScreen.h"
#include "game/progression/LoginBonusModel.h"
#include "game/progression/LoginBonusScreen.h"
#include "game/progression/UserLevel.h"
#include "game/progression/UserModel.h"
#include "tests/fixtures/Screenshots.h"
#include "tests/screens/progression/WidgetScreenTest.h"

namespace {

using namespace vexilora;

class ProgressionScreenshotTest : public vextest::WidgetScreenTest {
 protected:
  void SetUp() override {
    WidgetScreenTest::SetUp();
    UseRenderer();
    UserModel().Load();
    auto& user = UserModel().Entity();
    user.levelId = 12;
    user.expNum = UserModel().GetLevelInfo().needExpNum * 3 / 4;
    user.coinNum = 128450;
    user.gemNum = 85;
    user.heartNum = 4;
    LoadScene("Top", {{{"name", "Bg"}, {"size", {750, 1334}}, {"image", {{"sprite", "bg/main"}}}},
                      Placed("Header", 0, 607)});
  }
  engine::Node& canvas() { return engine::SceneManager::Canvas(); }
  engine::Color Pixel(int x, int y) {
    renderer->Render(engine::SceneManager::World());
    return renderer->Pixel(x, y);
  }
};

TEST_F(ProgressionScreenshotTest, Header) {
  Advance(0.2);
  Screenshot("header");
  // The gauge is filled at its left end and empty at its right, the level
  // badge is pink; the level, title, percent, coins and gems are written.
  ExpectPicture("header",
                {vextest::On(Find("Header/LevelBadge"), "the level badge", "#FF6FA5", 40, 0.5f, 0.8f),
                 vextest::On(Find("Header/Gauge"), "the gauge's filled end", "#7CC8FF", 30, 0.1f, 0.5f),
                 vextest::On(Find("Header/Gauge"), "the gauge's empty end", "#EDE4F7", 24, 0.93f, 0.5f)},
                vextest::LabelsUnder(*Find("Header")));
}

TEST_F(ProgressionScreenshotTest, ExchangeCoinScreen) {
  ExchangeCoinScreen::Open(canvas(), nullptr);
  Advance(0.6);
  Screenshot("exchange_coin");
  ExpectPicture("exchange_coin", {}, vextest::LabelsUnder(*Find("ExchangeCoinScreen/Panel")));
  const engine::Color button = Pixel(375 + 160, 667 - 240);  // the first row's price button: green
  EXPECT_GT(button.g, button.r);
  // 85 gems: the 120 and 250 rows are out of reach, pale and faded over the
  // white row; the 60 row is as green as the first.
  const engine::Color reached = Pixel(375 + 230, 667 + 133);
  const engine::Color shortRow = Pixel(375 + 230, 667 + 257);
  EXPECT_GT(reached.g - reached.r, 100);
  EXPECT_LT(shortRow.g - shortRow.r, 50);
  EXPECT_GT(shortRow.r, reached.r + 60) << "faded towards the white row";
}

TEST_F(ProgressionScreenshotTest, ExchangeHeartScreen) {
  ExchangeHeartScreen::Open(canvas(), nullptr, nullptr);
  Advance(0.6);
  Screenshot("exchange_heart");
  ExpectPicture("exchange_heart", {}, vextest::LabelsUnder(*Find("ExchangeHeartScreen/Panel")));
  const engine::Color video = Pixel(375 - 200, 667 + 410);  // the video button: blue
  EXPECT_GT(video.b, video.r);
}

TEST_F(ProgressionScreenshotTest, NotEnoughGems) {
  UserModel().Entity().gemNum = 5;
  auto& screen = ExchangeCoinScreen::Open(canvas(), nullptr);
  Advance(0.6);
  screen.Get<ExchangeCoinScreen>()->ExchangeCoin(6000, 10);
  Advance(0.6);
  Screenshot("exchange_coin_no_gem");
  ASSERT_NE(Find("NoGemPopup"), nullptr);
  ExpectPicture("exchange_coin_no_gem",
                {vextest::On(Find("NoGemPopup/Panel/YesButton"), "the OK button", "#FF6FA5", 30, 0.15f, 0.8f),
                 vextest::On(Find("NoGemPopup/Panel"), "the card", "#FFFFFF", 4, 0.06f, 0.94f),
                 vextest::On(Find("NoGemPopup/Panel/Picture"), "the gem's light blue", "#8EDBF9", 24, 0.5f, 0.5f)},
                vextest::LabelsUnder(*Find("NoGemPopup/Panel")));
}

TEST_F(ProgressionScreenshotTest, LoginBonusCardAndPopup) {
  engine::Node& card = engine::Templates::Instantiate("LoginBonusScreen", canvas());
  LoginBonusModel model;
  model.Entity().bonusItemId = 7;
  card.Get<LoginBonusScreen>()->ScreenStart(model.Entity());
  Advance(0.6);
  Screenshot("login_bonus_card");
  // Slot centres are 105 + 120 c, 260 + 120 r from the card's top left, at
  // (30, 87) on the canvas.
  renderer->Render(engine::SceneManager::World());
  vextest::ExpectShows([this](int x, int y) { return renderer->Pixel(x, y); }, "login_bonus_card",
                       {{"day 1 stamped", 30 + 105, 87 + 260 + 20, "#FF6FA5", 40},
                        {"day 8, today, stamped once it landed", 30 + 345, 87 + 380 + 20, "#FF6FA5", 40},
                        {"day 13's coin", 30 + 345, 87 + 500 + 4, "#FFC53D", 40},
                        {"day 9's gold ring", 30 + 465 - 53, 87 + 380, "#FFC53D", 40},
                        {"day 10's ticket", 30 + 585, 87 + 384, "#B79CFF", 40},
                        {"OK button inside the card", 375 + 110, 1087, "#FF6FA5"},
                        {"card below the OK button", 375, 1160, "#FFFFFF"}});
  ASSERT_TRUE(Tap("LoginBonusScreen/Card/DoneButton"));
  Advance(0.6);
  Screenshot("login_bonus_popup");
  // The card stepped back and one dim stays: the sky at the edge is dimmed
  // once, as under the card.
  renderer->Render(engine::SceneManager::World());
  vextest::ExpectShows([this](int x, int y) { return renderer->Pixel(x, y); }, "login_bonus_popup",
                       {{"reward card", 200, 870, "#FFFFFF"}, {"card gone from its corner", 60, 1150, "#9483A1", 40}});
}

TEST_F(ProgressionScreenshotTest, DailyHeartGiftPopup) {
  DailyHeartGiftPopupPresenter::Show(canvas());
  Advance(0.6);
  Screenshot("daily_heart_gift");
  ExpectPicture("daily_heart_gift",
                {vextest::On(Find("DailyHeartGiftPopup/Panel/DoneButton"), "the OK button", "#FF6FA5", 30, 0.15f, 0.7f),
                 vextest::On(Find("DailyHeartGiftPopup/Panel/BonusImage"), "the heart", "#FF5A7E", 40, 0.5f, 0.5f)},
                vextest::LabelsUnder(*Find("DailyHeartGiftPopup/Panel")));
}

}  // namespace

// The coin and heart exchanges: every rate affordable and not, the
// not-enough-gems popup, hearts beyond the recovery ceiling, the video
// button, the throttle and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Components.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/progression/ExchangeCoinScreen.h"
#include "game/progression/ExchangeHeartScreen.h"
#include "game/progression/UserModel.h"
#include "tests/screens/progression/WidgetScreenTest.h"

namespace {

using vexilora::ExchangeCoinScreen;
using vexilora::ExchangeHeartScreen;
using vexilora::UserModel;

// The digits of a label ("195,600枚" → 195600).
int Digits(const std::string& text) {
  // Keeps ASCII digits only, so thousands separators and the bytes of a multi-byte unit such as 枚
  // all drop out.
  std::string d;
  for (char c : text)
    if (c >= '0' && c <= '9') d += c;
  // A label without digits gives -1, which cannot be mistaken for an amount. std::stoi throws on a
  // number beyond int.
  return d.empty() ? -1 : std::stoi(d);
}

// Opens either exchange on an otherwise empty scene. The callbacks handed to the screens only
// count, so a test can tell a completed exchange or a video request from a tap that did nothing.
class ExchangeTest : public vextest::WidgetScreenTest {
 protected:
  void SetUp() override {
    // The base class must run first: it creates the assets folder that LoadScene writes the scene
    // file into.
    WidgetScreenTest::SetUp();
    LoadScene("Top");
  }
  // Asks the model again on each call instead of keeping a reference, so it also works after a
  // test has reset the model.
  auto& user() { return UserModel().Entity(); }
  engine::Node& canvas() { return engine::SceneManager::Canvas(); }

  ExchangeCoinScreen& OpenCoin() {
    auto& node = ExchangeCoinScreen::Open(canvas(), [this] { ++exchanged; });
    Advance(0.5);  // the panel has grown
    return *node.Get<ExchangeCoinScreen>();
  }
  ExchangeHeartScreen& OpenHeart() {
    auto& node = ExchangeHeartScreen::Open(canvas(), [this] { ++exchanged; }, [this] { ++videos; });
    Advance(0.5);
    return *node.Get<ExchangeHeartScreen>();
  }
  // The popup is looked up by its own name, not under the exchange screen's path, so either
  // screen's refusal is found the same way.
  bool NoGemPopupShown() { return Find("NoGemPopup") != nullptr; }

  int exchanged = 0;
  int videos = 0;
};

TEST_F(ExchangeTest, CoinScreenShowsHoldingsPricesAndAmountsThatAgreeWithItsRates) {
  user().coinNum = 1500;
  user().gemNum = 42;
  auto& screen = OpenCoin();
  EXPECT_TRUE(IsActive("ExchangeCoinScreen/Panel"));
  EXPECT_EQ(TextOf("ExchangeCoinScreen/Panel/Holdings/CoinNumText"), "1500");
  EXPECT_EQ(TextOf("ExchangeCoinScreen/Panel/Holdings/GemNumText"), "42");
  // Stops the test here if the sizes differ, since the loop below indexes the rates by button
  // number.
  ASSERT_EQ(screen.COIN_NUMS.size(), std::size_t(ExchangeCoinScreen::EXCHANGE_BUTTON_NUM));
  for (int i = 0; i < ExchangeCoinScreen::EXCHANGE_BUTTON_NUM; ++i) {
    // Rows are named from 1 and rates indexed from 0: i = 0 compares Row1 with GEM_NUMS[0].
    const std::string row = "ExchangeCoinScreen/Panel/Row" + std::to_string(i + 1);
    EXPECT_EQ(TextOf(row + "/ExchangeButton/GemNumText"), std::to_string(screen.GEM_NUMS[i]));
    // The amount label carries separators and a unit, so it goes through Digits, while the price
    // above is compared as plain text.
    EXPECT_EQ(Digits(TextOf(row + "/AmountText")), screen.COIN_NUMS[i]) << row;
  }
}

TEST_F(ExchangeTest, HeartScreenAmountsAgreeWithItsRates) {
  auto& screen = OpenHeart();
  for (int i = 0; i < ExchangeHeartScreen::EXCHANGE_BUTTON_NUM; ++i) {
    const std::string row = "ExchangeHeartScreen/Panel/Row" + std::to_string(i + 1);
    EXPECT_EQ(TextOf(row + "/ExchangeButton/GemNumText"), std::to_string(screen.GEM_NUMS[i]));
    EXPECT_EQ(Digits(TextOf(row + "/AmountText")), screen.HEART_NUMS[i]) << row;
  }
  // The loop would pass even if the layout had a row too many, so the absence of a sixth is
  // checked by itself.
  EXPECT_EQ(Find("ExchangeHeartScreen/Panel/Row6"), nullptr);
}

TEST_F(ExchangeTest, EveryCoinRateWithJustEnoughGemsAndOneGemShort) {
  auto& screen = OpenCoin();
  for (int i = 0; i < ExchangeCoinScreen::EXCHANGE_BUTTON_NUM; ++i) {
    SCOPED_TRACE(i);
    const std::string button = "ExchangeCoinScreen/Panel/Row" + std::to_string(i + 1) + "/ExchangeButton";
    user().coinNum = 100;
    // Each rate is tried at its edge. The second row costs 20 gems, so 19 must be refused with
    // nothing changed and 20 must go through and leave 0.
    user().gemNum = screen.GEM_NUMS[i] - 1;
    // The counter runs on through all the rows, so each pass compares with its value at the start.
    const int before = exchanged;
    ASSERT_TRUE(Tap(button));
    EXPECT_EQ(user().coinNum, 100);
    EXPECT_EQ(user().gemNum, screen.GEM_NUMS[i] - 1);
    EXPECT_EQ(exchanged, before);
    EXPECT_TRUE(NoGemPopupShown());
    // Gives the popup time to open before its button is tapped.
    Advance(0.5);
    ASSERT_TRUE(Tap("NoGemPopup/Panel/YesButton"));
    Advance(1.1);  // the popup has gone and the row's throttle window passed
    EXPECT_FALSE(NoGemPopupShown());

    // Only the gems are set again; the coins are still 100 because the refused tap left them
    // alone.
    user().gemNum = screen.GEM_NUMS[i];
    ASSERT_TRUE(Tap(button));
    EXPECT_EQ(user().coinNum, 100 + screen.COIN_NUMS[i]);
    EXPECT_EQ(user().gemNum, 0);
    EXPECT_EQ(exchanged, before + 1);
    EXPECT_EQ(TextOf("ExchangeCoinScreen/Panel/Holdings/CoinNumText"), std::to_string(100 + screen.COIN_NUMS[i]));
    EXPECT_EQ(TextOf("ExchangeCoinScreen/Panel/Holdings/GemNumText"), "0");
    EXPECT_FALSE(NoGemPopupShown());
    Advance(1.1);
  }
}

TEST_F(ExchangeTest, TwentyFiveGemsBuyOneSecondRowAndTheSecondTapIsRefused) {
  user().gemNum = 25;
  OpenCoin();
  // The sound list is compared whole below, so anything played while opening must be cleared
  // first.
  ClearSounds();
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/Row2/ExchangeButton"));
  EXPECT_EQ(user().coinNum, 12600);
  // 25 - 20 = 5 gems are left, too few for the same row again.
  EXPECT_EQ(user().gemNum, 5);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"sounds/coin"});
  // The record on disk has the exchange too.
  vexilora::UserModel::Reset();
  // The model was reset just above, so these values come from what the purchase saved and not from
  // the object in memory.
  EXPECT_EQ(UserModel().Entity().coinNum, 12600);
  EXPECT_EQ(UserModel().Entity().gemNum, 5);

  // Within the throttle window a tap does nothing at all.
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/Row2/ExchangeButton"));
  // Five gems are short of the price, so a tap that got through would raise the popup. Its absence
  // shows that the throttle comes before the gem check.
  EXPECT_FALSE(NoGemPopupShown());
  Advance(1.0);
  ClearSounds();
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/Row2/ExchangeButton"));
  EXPECT_TRUE(NoGemPopupShown());
  EXPECT_TRUE(Played("sounds/wrong"));
  EXPECT_EQ(user().gemNum, 5);
  EXPECT_EQ(exchanged, 1);
  // The screen stays open under the notice.
  EXPECT_TRUE(IsActive("ExchangeCoinScreen"));
}

TEST_F(ExchangeTest, RatesTheGemsDoNotReachLookDisabledAndStillAnswer) {
  // Which rows the gems held reach, on both screens, before and after a
  // purchase; a short row is dimmed and paler but takes its tap.
  const auto reached = [this](const std::string& screen, int rows) {
    std::string out;
    for (int r = 1; r <= rows; ++r) {
      engine::Node* b = Find(screen + "/Panel/Row" + std::to_string(r) + "/ExchangeButton");
      // Dimming must not switch the button off, or a short row could not answer with the popup.
      EXPECT_TRUE(b && b->button() && b->button()->interactable) << screen << r;
      // One letter per row: 'o' at full opacity, '-' when dimmed below 0.7, '?' for anything
      // between or a missing button, which matches no expected string.
      out += b && b->opacity() == 1.0f ? 'o' : b && b->opacity() < 0.7f ? '-' : '?';
    }
    return out;
  };
  user().gemNum = 25;
  OpenCoin();
  EXPECT_EQ(reached("ExchangeCoinScreen", 6), "oo----");
  // Compared before the purchase, while row 1 is affordable and row 3 is not; afterwards both are
  // dimmed.
  const auto* rich = Find("ExchangeCoinScreen/Panel/Row1/ExchangeButton")->panel();
  const auto* poor = Find("ExchangeCoinScreen/Panel/Row3/ExchangeButton")->panel();
  ASSERT_TRUE(rich && poor && rich->gradientTop && poor->gradientTop);
  // The gap between the strongest and weakest channel stands for saturation: a grey gives 0.
  const auto spread = [](engine::Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
  EXPECT_LT(spread(*poor->gradientBottom), spread(*rich->gradientBottom) * 0.6) << "half the saturation";
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/Row2/ExchangeButton"));
  // The 5 gems left are below even the first row's price, so the open screen must dim the rows it
  // showed as reachable.
  EXPECT_EQ(reached("ExchangeCoinScreen", 6), "------");
  Advance(1.0);
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/Row1/ExchangeButton"));
  EXPECT_TRUE(NoGemPopupShown()) << "a short row still answers";
  Find("ExchangeCoinScreen")->Destroy();
  Find("NoGemPopup")->Destroy();
  Advance(0.1);

  user().gemNum = 0;
  OpenHeart();
  EXPECT_EQ(reached("ExchangeHeartScreen", 5), "-----");
}

TEST_F(ExchangeTest, EveryHeartRateAndHeartsAreNotCapped) {
  auto& screen = OpenHeart();
  for (int i = 0; i < ExchangeHeartScreen::EXCHANGE_BUTTON_NUM; ++i) {
    SCOPED_TRACE(i);
    const std::string button = "ExchangeHeartScreen/Panel/Row" + std::to_string(i + 1) + "/ExchangeButton";
    // Hearts go back to 5 on each pass, so every row is checked from the same start instead of on
    // a growing sum.
    user().heartNum = 5;
    user().gemNum = screen.GEM_NUMS[i] - 1;
    ASSERT_TRUE(Tap(button));
    EXPECT_EQ(user().heartNum, 5);
    EXPECT_TRUE(NoGemPopupShown());
    Advance(0.5);
    ASSERT_TRUE(Tap("NoGemPopup/Panel/YesButton"));
    Advance(1.1);

    user().gemNum = screen.GEM_NUMS[i];
    ASSERT_TRUE(Tap(button));
    // The exact sum is expected, so a clamp to a ceiling would fail here.
    EXPECT_EQ(user().heartNum, 5 + screen.HEART_NUMS[i]);
    EXPECT_EQ(user().gemNum, 0);
    EXPECT_EQ(TextOf("ExchangeHeartScreen/Panel/Holdings/GemNumText"), "0");
    Advance(1.1);
  }
}

TEST_F(ExchangeTest, SixtyGemsBuyTheLargestHeartRowBeyondTheCeiling) {
  user().heartNum = 3;
  user().gemNum = 60;
  user().coinNum = 70;
  OpenHeart();
  ASSERT_TRUE(Tap("ExchangeHeartScreen/Panel/Row5/ExchangeButton"));
  // 3 + 110 = 113: the row's full amount is added to what was held.
  EXPECT_EQ(user().heartNum, 113);
  EXPECT_EQ(user().gemNum, 0);
  EXPECT_EQ(exchanged, 1);
  EXPECT_EQ(TextOf("ExchangeHeartScreen/Panel/Holdings/CoinNumText"), "70");
}

TEST_F(ExchangeTest, VideoButtonCallsItsCallbackAndTheScreenStaysOpen) {
  OpenHeart();
  ASSERT_TRUE(Tap("ExchangeHeartScreen/Panel/CMButton"));
  EXPECT_EQ(videos, 1);
  // Tap returns true even when the throttle swallows the press, so the count has to show that
  // nothing happened.
  ASSERT_TRUE(Tap("ExchangeHeartScreen/Panel/CMButton"));  // throttled
  EXPECT_EQ(videos, 1);
  Advance(1.1);
  EXPECT_TRUE(IsActive("ExchangeHeartScreen"));
  ASSERT_TRUE(Tap("ExchangeHeartScreen/Panel/CMButton"));
  EXPECT_EQ(videos, 2);
}

TEST_F(ExchangeTest, CloseButtonPlaysTheCloseSoundAndDestroysTheScreen) {
  // With 500 gems the first row is affordable, so the purchase that fails during closing cannot be
  // put down to a lack of gems.
  user().gemNum = 500;
  OpenCoin();
  ClearSounds();
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/CloseButton"));
  EXPECT_TRUE(Played("sounds/popup_close"));
  // While it closes nothing more can be bought.
  EXPECT_FALSE(Tap("ExchangeCoinScreen/Panel/Row1/ExchangeButton"));
  Advance(0.5);
  EXPECT_EQ(Find("ExchangeCoinScreen"), nullptr);
  EXPECT_EQ(user().gemNum, 500);
  EXPECT_EQ(exchanged, 0);
}

TEST_F(ExchangeTest, EachOpeningBuildsANewScreen) {
  // Built but not started, a screen stays hidden.
  engine::Templates::Instantiate("ExchangeCoinScreen", canvas()).SetName("Unstarted");
  EXPECT_FALSE(IsActive("Unstarted"));
  Find("Unstarted")->Destroy();
  // Exits through the screen's own method instead of the close button, then opens the same kind
  // again to show that the first one left nothing in the way.
  OpenCoin().ScreenExit();
  Advance(0.5);
  OpenCoin();
  OpenHeart().ScreenExit();
  Advance(0.5);
  // Closing the heart screen must leave the coin screen opened before it alone.
  EXPECT_NE(Find("ExchangeCoinScreen"), nullptr);
  EXPECT_EQ(Find("ExchangeHeartScreen"), nullptr);
}

}  // namespace

// The header strip: its texts and gauge from the user record, the profile
// button of the top screen and the coin button that opens the exchange.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "game/foundation/AppManager.h"
#include "game/progression/FavoriteSettingButton.h"
#include "game/progression/Header.h"
#include "game/progression/UserLevel.h"
#include "game/progression/UserModel.h"
#include "tests/screens/progression/WidgetScreenTest.h"

namespace {

using vexilora::Header;
using vexilora::LevelInfo;
using vexilora::UserLevel;
using vexilora::UserModel;

// Checks that the header strip mirrors the shared user record and that its two buttons lead where
// they should. Tests change the record through the model's entity and then either load a scene,
// whose start draws the header, or call UpdateParams on a header that already stands. SetUp
// replaces the static level table before the user is loaded, so the expected percentages follow
// from three small known levels and not from game data.
class HeaderTest : public vextest::WidgetScreenTest {
 protected:
  void SetUp() override {
    WidgetScreenTest::SetUp();
    // Three levels: 60, 0 and 200 experience to fill.
    UserLevel::levelInfoList = {{"1", 60, 0, "はじめてのファン★"},
                                {"2", 0, 100, "ふつうのファン"},
                                {"3", 200, 300, "すごいファン"}};
    UserModel().Load();
  }
  void LoadOn(const std::string& scene) { LoadScene(scene, {Placed("Header", 0, 607)}); }
  // Looked up at each call, since LoadOn builds a header with each scene and a kept reference
  // would belong to the one before.
  Header& header() { return *Find("Header")->Get<Header>(); }
};

TEST_F(HeaderTest, ShowsLevelGaugeTitleAndWalletOfTheRecord) {
  struct Case {
    int level, exp, coins, gems;
    const char* percent;
    float fill;
    const char* title;
  };
  // The bar takes the exact share, the text the whole per cent below it: 133 of 200 fills 0.665
  // and reads 66%. The last row guards the division, because its level needs 0 experience.
  const Case cases[] = {
      {1, 45, 1234, 7, "75%", 0.75f, "はじめてのファン★"},    // 45 of 60
      {1, 60, 0, 0, "100%", 1.0f, "はじめてのファン★"},       // full
      {1, 90, 0, 0, "100%", 1.0f, "はじめてのファン★"},       // more than the need: capped
      {3, 1, 5, 250, "0%", 0.005f, "すごいファン"},            // 0.5 % is shown truncated
      {3, 133, 0, 0, "66%", 0.665f, "すごいファン"},
      {2, 0, 0, 0, "100%", 1.0f, "ふつうのファン"},            // a level needing nothing reads full
  };
  LoadOn("Top");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.exp));
    auto& user = UserModel().Entity();
    user.levelId = c.level;
    user.expNum = c.exp;
    user.coinNum = c.coins;
    user.gemNum = c.gems;
    // Changing the entity alone draws nothing; the header reads the record again in this call.
    header().UpdateParams();
    EXPECT_EQ(TextOf("Header/LevelBadge/LevelText"), "Lv " + std::to_string(c.level));
    EXPECT_EQ(TextOf("Header/Gauge/PercentText"), c.percent);
    // The amount is a float, so it is compared within a small tolerance and not for equality.
    EXPECT_NEAR(Find("Header/Gauge/Fill")->fillBar()->amount(), c.fill, 1e-4);
    EXPECT_EQ(TextOf("Header/TitleText"), c.title);
    EXPECT_EQ(TextOf("Header/Coin/CoinText"), std::to_string(c.coins));
    EXPECT_EQ(TextOf("Header/Gem/GemText"), std::to_string(c.gems));
  }
}

TEST_F(HeaderTest, DrawsTheRecordWhenItsScreenStarts) {
  // The record is filled before the scene loads, and UpdateParams is not called, so the texts can
  // only come from the header's own start.
  auto& user = UserModel().Entity();
  user.levelId = 1;
  user.expNum = 45;
  user.coinNum = 300;
  LoadOn("Level");
  EXPECT_EQ(TextOf("Header/Gauge/PercentText"), "75%");
  EXPECT_EQ(TextOf("Header/Coin/CoinText"), "300");
}

TEST_F(HeaderTest, ProfileButtonOnlyOnTheTopScreenAndItOpensTheProfile) {
  LoadScene("Profile");
  LoadOn("Level");
  EXPECT_FALSE(IsActive("Header/ProfileButton"));

  LoadOn("Top");
  ASSERT_TRUE(IsActive("Header/ProfileButton"));
  ClearSounds();
  ASSERT_TRUE(Tap("Header/ProfileButton"));
  // The scene change is completed in a later step and not within the tap.
  Advance(0.1);
  EXPECT_EQ(Scene(), "Profile");
  EXPECT_EQ(vexilora::AppManager::GetPrevSceneName(), "Top");
  EXPECT_TRUE(Played("sounds/click"));
}

TEST_F(HeaderTest, CoinButtonOpensTheCoinExchangeAndEachExchangeRedrawsTheHeader) {
  // The first row costs 10 gems and gives 6000 coins, so 25 gems leave 15.
  UserModel().Entity().gemNum = 25;
  LoadOn("Level");
  EXPECT_EQ(TextOf("Header/Coin/CoinText"), "0");
  ClearSounds();
  ASSERT_TRUE(Tap("Header/Coin"));
  EXPECT_TRUE(Played("sounds/popup_open"));
  ASSERT_TRUE(IsActive("ExchangeCoinScreen"));
  Advance(0.5);
  ASSERT_TRUE(Tap("ExchangeCoinScreen/Panel/Row1/ExchangeButton"));
  // Read straight after the tap, with no time passed and no call to UpdateParams: the exchange has
  // to tell the header by itself.
  EXPECT_EQ(TextOf("Header/Coin/CoinText"), "6000");
  EXPECT_EQ(TextOf("Header/Gem/GemText"), "15");
}

class FavoriteSettingButtonTest : public vextest::WidgetScreenTest {};

TEST_F(FavoriteSettingButtonTest, ShowsTheMembersPictureAndKeepsItsOwnOtherwise) {
  LoadScene("Top", {Placed("FavoriteSettingButton")});
  auto* widget = Find("FavoriteSettingButton")->Get<vexilora::FavoriteSettingButton>();
  auto* icon = Find("FavoriteSettingButton/IconImage")->image();
  ASSERT_TRUE(widget && icon);

  // An empty name stands for no favourite. This and the unknown name come before the known one,
  // because a picture once set would stay and the null checks would fail.
  widget->UpdateImage("");
  EXPECT_EQ(icon->texture, nullptr);
  widget->UpdateImage("知らない人");  // no photo and no built-in picture
  EXPECT_EQ(icon->texture, nullptr);
  // The sprite is still the default one; a member's picture goes into the texture and does not
  // replace it.
  EXPECT_EQ(icon->sprite, "icons/member_default");

  widget->UpdateImage("柚木 ななせ");
  ASSERT_NE(icon->texture, nullptr);
  // Keeps the picture for the comparison below: an empty name leaves the last picture in place and
  // does not bring back the default.
  auto shown = icon->texture;
  widget->UpdateImage("");
  EXPECT_EQ(icon->texture, shown);
}

}  // namespace

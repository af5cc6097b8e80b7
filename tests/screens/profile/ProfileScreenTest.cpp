// The "Profile" screen: the player's totals, the favourite member, the way to
// the member screen and back, and the two sound switches, which are stored
// and reach the sound player at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/media/AudioSource.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/foundation/AppManager.h"
#include "game/common/SoundManager.h"
#include "game/common/SoundModel.h"
#include "game/progression/UserModel.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/Screenshots.h"
#include "tests/screens/member/StandInScenes.h"

namespace {

using vexilora::AppManager;
using vexilora::SoundManager;
using vexilora::SoundModel;
using vexilora::UserModel;

// Drives the profile screen with taps and the back key, and checks its texts, the sound player and
// the stored settings against each other. Totals, favourite and switches that a test needs
// beforehand are stored before the screen is opened, because the screen takes them up when it
// loads. A sound switch has three states that must agree after a tap: the toggle, SoundManager's
// flag and the "0" or "1" in the repository. Leaving for the member screen and coming back shows
// that they survive a reload.
const std::string kSe = "SoundCard/SeRow/Toggle";
const std::string kBgm = "SoundCard/BgmRow/Toggle";

class ProfileScreenTest : public vextest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    vextest::UseStandInScenes(root);
  }

  // Can be called more than once in a test: it loads the scene anew, whatever scene the last step
  // ended on.
  void Open() {
    Load("Profile");
    Advance(0.1);
  }
  bool IsOn(const std::string& path) { return Find(path)->toggle()->isOn(); }
  // Casting to a reference throws std::bad_cast when the source is of another type, so a wrong
  // audio source fails here and not through a null pointer later.
  engine::SilentAudio& Audio() { return dynamic_cast<engine::SilentAudio&>(SoundManager::Instance()->Source()); }
};

TEST_F(ProfileScreenTest, ShowsThePlayersTotalsAndFavourite) {
  {
    UserModel user;
    user.Entity().pointNum = 1234;
    user.Entity().playCount = 56;
    user.Save();
    user.SetFavorite("月見里 しずく");
  }
  Open();
  EXPECT_EQ(TextOf("TotalsCard/PointRow/Value"), "1234 pt");
  EXPECT_EQ(TextOf("TotalsCard/PlayRow/Value"), "56 回");
  EXPECT_EQ(TextOf("FavoriteCard/FavoriteNameText"), "月見里 しずく");
  auto* icon = Find("FavoriteCard/Favorite/IconImage");
  ASSERT_TRUE(icon && icon->image()->texture);
  // Compares the pixels and not the handles, so the check holds whether or not the icon shares its
  // texture object with the lookup. The ASSERT before it keeps a null texture from being
  // dereferenced.
  EXPECT_EQ(icon->image()->texture->rgba, AppManager::GetMemberIconImage("月見里 しずく")->rgba);
  EXPECT_EQ(SoundManager::CurrentBgmName(), "Top");
  EXPECT_TRUE(Audio().IsPlaying());
}

TEST_F(ProfileScreenTest, WithNoFavouriteTheIconKeepsItsDefaultPicture) {
  Open();
  EXPECT_EQ(TextOf("FavoriteCard/FavoriteNameText"), "未設定");
  EXPECT_EQ(Find("FavoriteCard/Favorite/IconImage")->image()->texture, nullptr);
  EXPECT_EQ(TextOf("TotalsCard/PointRow/Value"), "0 pt");
}

TEST_F(ProfileScreenTest, TheMemberButtonLeadsToTheMemberScreenWhoseBackReturnsHere) {
  Open();
  ASSERT_TRUE(Tap("FavoriteCard/MemberButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Member");
  EXPECT_EQ(AppManager::GetPrevSceneName(), "Profile");
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Profile");
  // Drops the sounds of the trip to the member screen and back; the exact comparison below is
  // meant for this one tap.
  Audio().ClearOneShots();
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
  EXPECT_EQ(Audio().OneShots(), (std::vector<std::string>{"sounds/off"}));
  // The back key does the same.
  Open();
  // The first Back has left for "Top", so the profile was opened again for the key to act on.
  ASSERT_TRUE(Command("key back").ok);
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
}

TEST_F(ProfileScreenTest, TheEffectsSwitchSilencesEffectsAtOnceAndIsStored) {
  Open();
  EXPECT_TRUE(IsOn(kSe));
  EXPECT_TRUE(IsOn(kBgm));
  ASSERT_TRUE(Tap(kSe));
  // No time is advanced between the tap and these checks: toggle, player and store must all have
  // changed within the tap.
  EXPECT_FALSE(IsOn(kSe));
  EXPECT_FALSE(SoundManager::IsPlaySe());
  EXPECT_FALSE(SoundModel().IsSeOn());
  EXPECT_EQ(SoundModel().repository.GetSe(), "0");
  // The music goes on; clicks and the back sound are silent from now on.
  EXPECT_TRUE(Audio().IsPlaying());
  Audio().ClearOneShots();
  ASSERT_TRUE(Tap("FavoriteCard/MemberButton"));
  Advance(0.1);
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_TRUE(Audio().OneShots().empty());

  // Back on the profile the switch shows what was stored; on again.
  EXPECT_EQ(Scene(), "Profile");
  // The trip rebuilt the screen, so an off toggle can't be left over from the tap; it has to come
  // from the stored "0".
  EXPECT_FALSE(IsOn(kSe));
  ASSERT_TRUE(Tap(kSe));
  EXPECT_TRUE(SoundManager::IsPlaySe());
  EXPECT_EQ(SoundModel().repository.GetSe(), "1");
}

TEST_F(ProfileScreenTest, TheMusicSwitchStopsTheMusicUntilItIsTurnedOnAgain) {
  Open();
  ASSERT_TRUE(Tap(kBgm));
  EXPECT_FALSE(Audio().IsPlaying());
  // Switching off also empties the current name, so the player no longer knows what was on.
  EXPECT_EQ(SoundManager::CurrentBgmName(), "");
  EXPECT_FALSE(SoundManager::IsPlayBgm());
  EXPECT_EQ(SoundModel().repository.GetBgm(), "0");

  // The member screen starts "Top" when it loads: it stays silent.
  ASSERT_TRUE(Tap("FavoriteCard/MemberButton"));
  Advance(0.1);
  EXPECT_EQ(Scene(), "Member");
  EXPECT_FALSE(Audio().IsPlaying());
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  EXPECT_FALSE(IsOn(kBgm));
  EXPECT_FALSE(Audio().IsPlaying());

  // With the name emptied, switching on has to name a track again and start it, not resume one:
  // "Top", which is the clip "music/Top".
  ASSERT_TRUE(Tap(kBgm));
  EXPECT_TRUE(Audio().IsPlaying());
  EXPECT_EQ(SoundManager::CurrentBgmName(), "Top");
  EXPECT_EQ(Audio().Clip().name, "music/Top");
  EXPECT_EQ(SoundModel().repository.GetBgm(), "1");
}

// Switches stored off (an earlier run) show off and reach the sound player
// when the screen loads, even where nothing applied them before.
TEST_F(ProfileScreenTest, StoredSwitchesShowAndApplyWhenTheScreenLoads) {
  SoundModel().SetSeOn(false);
  SoundModel().SetBgmOn(false);
  Open();
  EXPECT_FALSE(IsOn(kSe));
  EXPECT_FALSE(IsOn(kBgm));
  EXPECT_FALSE(SoundManager::IsPlaySe());
  EXPECT_FALSE(SoundManager::IsPlayBgm());
  EXPECT_FALSE(Audio().IsPlaying());
  // Read again after the load, since setting a toggle to its stored state must not be taken for a
  // tap that flips or rewrites the setting.
  EXPECT_EQ(SoundModel().repository.GetSe(), "0");
  EXPECT_EQ(SoundModel().repository.GetBgm(), "0");
}

TEST_F(ProfileScreenTest, Screenshot) {
  engine::OffscreenRenderer renderer;
  engine::Engine::Instance().SetRenderer(&renderer);
  {
    UserModel user;
    user.Entity().pointNum = 1234;
    user.Entity().playCount = 56;
    user.Save();
    user.SetFavorite("朝凪 ひより");
  }
  // One switch off and the other left on puts both looks into a single picture.
  SoundModel().SetBgmOn(false);
  Open();
  Advance(0.5);
  const auto file = vextest::ScreenshotDraft("profile", "profile");
  auto shot = Command("screenshot " + file.string());
  EXPECT_TRUE(shot.ok) << shot.error;
  vextest::PublishScreenshot(file, "profile");
  // The effects' switch on in green, the music's off in lilac; the totals,
  // the favourite and every card's heading written.
  auto labels = vextest::LabelsUnder(*Find("TotalsCard"));
  for (const char* label : {"UserSettings/Heading", "UserSettings/UserNameText", "FavoriteCard/FavoriteNameText",
                            "SoundCard/Heading", "SoundCard/SeRow/Label", "SoundCard/BgmRow/Label"})
    labels.push_back(Find(label));
  vextest::ExpectPicture(renderer, engine::SceneManager::World(), "profile",
                         {vextest::On(Find("SoundCard/SeRow/Toggle"), "the effects switched on", "#3CCB7F", 40, 0.25f,
                                      0.5f),
                          vextest::On(Find("SoundCard/BgmRow/Toggle"), "the music switched off", "#E3D6EC", 24, 0.75f,
                                      0.5f),
                          vextest::On(Find("UserSettings/UserNameButton"), "the rename button", "#FF6FA5", 30, 0.1f,
                                      0.75f)},
                         labels);
  // The renderer lives on this test's stack, so the engine must let go of it before the test
  // returns. The checks written above are EXPECTs, which carry on after a failure and so still
  // reach this line; an ASSERT there could skip it.
  engine::Engine::Instance().SetRenderer(nullptr);
}

}  // namespace

/*
 * Checks the stored sound switches, the music and effect player, and the silent audio source that
 * stands in for real output. A test moves the engine clock by hand and reads the source's clip,
 * position and one-shot list, so nothing is heard and nothing waits. The current track name, the
 * remembered positions and the on/off switches belong to the SoundManager class and not to one
 * object, so they outlive a player, and the tests count on them being at their defaults when they
 * begin. The scene tests build players from layout files to see which one survives a load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/media/AudioSource.h"
#include "game/common/SoundManager.h"
#include "game/common/SoundModel.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;

namespace {

// A missing file gives an empty string, so a comparison with "0" or "1" fails cleanly. Binary mode
// keeps the bytes exactly as stored.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Advance(double seconds) { engine::Clock::Instance().Advance(seconds); }

// audio must stay declared before manager: members are initialised in that order, and manager is
// built from it. Sharing the pointer lets a test look at the very source the manager drives.
struct Player {
  std::shared_ptr<engine::SilentAudio> audio = std::make_shared<engine::SilentAudio>();
  SoundManager manager{audio};
};

}  // namespace

TEST(SoundModel, SwitchesAreOnUntilStoredAndStoredAsOneOrZero) {
  SoundModel model;
  EXPECT_TRUE(model.IsSeOn());
  EXPECT_TRUE(model.IsBgmOn());

  model.SetSeOn(false);
  EXPECT_FALSE(model.IsSeOn());
  EXPECT_TRUE(model.IsBgmOn());
  EXPECT_EQ(ReadFile(vextest::DataFile("sound_se.txt")), "0");
  model.SetBgmOn(false);
  model.SetSeOn(true);
  EXPECT_EQ(ReadFile(vextest::DataFile("sound_se.txt")), "1");
  EXPECT_EQ(ReadFile(vextest::DataFile("sound_bgm.txt")), "0");

  // A new model (a restart) reads what was stored.
  SoundModel later;
  EXPECT_TRUE(later.IsSeOn());
  EXPECT_FALSE(later.IsBgmOn());

  // An empty value is on; any other text than "1" is off.
  later.repository.UpdateBgm("");
  // The same object now answers differently, so the getters ask the repository at each call and
  // keep no value from construction.
  EXPECT_TRUE(later.IsBgmOn());
  later.repository.UpdateSe("yes");
  EXPECT_FALSE(later.IsSeOn());
}

// Switching tracks saves the source's time for the track being left, then seeks to the time saved
// for the new one. Top is left at 12.5, resumes there, plays 1 s more and is saved as 13.5.
TEST(SoundManager, TracksResumeWhereTheyWereLeft) {
  Player p;
  p.manager.StartBgm("Top");
  EXPECT_EQ(p.audio->Clip().name, "music/Top");
  EXPECT_TRUE(p.audio->IsPlaying());
  Advance(12.5);
  p.manager.StartBgm("Select");  // top → level select
  EXPECT_EQ(p.audio->Clip().name, "music/Select");
  EXPECT_NEAR(p.audio->Time(), 0.0, 1e-6);  // never started: from 0
  EXPECT_NEAR(SoundManager::topBgmTime, 12.5, 1e-4);
  Advance(3.0);
  p.manager.StartBgm("Top");  // back to top
  EXPECT_NEAR(p.audio->Time(), 12.5, 1e-4);
  EXPECT_NEAR(SoundManager::selectBgmTime, 3.0, 1e-4);
  Advance(1.0);
  p.manager.StartBgm("Select");
  EXPECT_NEAR(p.audio->Time(), 3.0, 1e-4);
  EXPECT_NEAR(SoundManager::topBgmTime, 13.5, 1e-4);
  EXPECT_EQ(SoundManager::CurrentBgmName(), "Select");
}

// A position is saved only on leaving a track, so rankingBgmTime stays 0 here. A repeated start
// that was not ignored would seek back to that 0 and lose the 4 s.
TEST(SoundManager, StartingThePlayingTrackChangesNothing) {
  Player p;
  p.manager.StartBgm("Ranking");
  Advance(4.0);
  p.manager.StartBgm("Ranking");
  EXPECT_NEAR(p.audio->Time(), 4.0, 1e-6);
  EXPECT_NEAR(SoundManager::rankingBgmTime, 0.0, 1e-6);
}

TEST(SoundManager, StopForgetsThePositionReachedSinceTheTrackStarted) {
  Player p;
  p.manager.StartBgm("Play");
  Advance(5.0);
  p.manager.StartBgm("Clear");
  Advance(2.0);
  p.manager.StartBgm("Play");  // resumes at 5, then plays 7 more seconds
  Advance(7.0);
  // The source stands at 5 + 7 = 12 here, but a stop does not save it; the 5 saved when Clear took
  // over remains.
  p.manager.StopBgm();
  EXPECT_FALSE(p.audio->IsPlaying());
  EXPECT_EQ(SoundManager::CurrentBgmName(), "");
  p.manager.StartBgm("Play");
  EXPECT_NEAR(p.audio->Time(), 5.0, 1e-4);  // the last remembered position, not 12
  p.manager.StopBgm();
  p.manager.StopBgm();  // stopping twice is harmless
  p.manager.StartBgm("Clear");
  // Clear's 2 s were saved when Play replaced it, and neither stop erased them.
  EXPECT_NEAR(p.audio->Time(), 2.0, 1e-4);
}

TEST(SoundManager, MusicOffKeepsScreensSilentUntilSwitchedOn) {
  Player p;
  p.manager.StartBgm("Top");
  // The profile screen's music switch: off, then stop.
  SoundManager::SetPlayBgm(false);
  EXPECT_TRUE(p.audio->IsPlaying());  // switching alone does not stop the music
  p.manager.StopBgm();
  p.manager.StartBgm("Ranking");
  p.manager.StartBgm("Select");
  EXPECT_FALSE(p.audio->IsPlaying());
  // A start refused by the switch must not record its name, or a later start of that track could
  // pass for one already playing.
  EXPECT_EQ(SoundManager::CurrentBgmName(), "");
  SoundManager::SetPlayBgm(true);
  p.manager.StartBgm("Top");
  EXPECT_TRUE(p.audio->IsPlaying());
  EXPECT_EQ(p.audio->Clip().name, "music/Top");
}

TEST(SoundManager, AnUnknownTrackPlaysTheClipTheSourceHolds) {
  Player p;
  p.manager.StartBgm("Top");
  Advance(2.0);
  p.manager.StopBgm();
  p.manager.StartBgm("Elsewhere");
  EXPECT_TRUE(p.audio->IsPlaying());
  // Only the name changes, the clip stays. Since the names differ, the later start of "Top" counts
  // as a change of track although its clip is already loaded.
  EXPECT_EQ(p.audio->Clip().name, "music/Top");
  EXPECT_EQ(SoundManager::CurrentBgmName(), "Elsewhere");
  Advance(1.0);
  // Leaving an unknown track stores nothing, and the stop forgot the 2 s.
  p.manager.StartBgm("Top");
  EXPECT_NEAR(SoundManager::topBgmTime, 0.0, 1e-6);
  EXPECT_NEAR(p.audio->Time(), 0.0, 1e-6);
}

TEST(SoundManager, EffectsFollowTheSwitchAtTheMomentOfTheCall) {
  Player p;
  p.manager.StartBgm("Top");
  p.manager.PlayClickSound();
  p.manager.PlaySeOn();
  p.manager.PlaySeOff();
  p.manager.PlayPopupOpen();
  p.manager.PlayPopupClose();
  EXPECT_EQ(p.audio->OneShots(),
            (std::vector<std::string>{"sounds/click", "sounds/on", "sounds/off",
                                      "sounds/popup_open", "sounds/popup_close"}));
  SoundManager::SetPlaySe(false);
  EXPECT_FALSE(SoundManager::IsPlaySe());
  p.manager.PlayClickSound();
  p.manager.PlayPopupOpen();
  p.manager.PlaySe(engine::AudioClip{"dialog_own"});
  // Still the five from before the switch: the three later calls add nothing, not even the one
  // that brings its own clip.
  EXPECT_EQ(p.audio->OneShots().size(), 5u);
  EXPECT_TRUE(p.audio->IsPlaying());  // music untouched
  EXPECT_EQ(p.audio->Clip().name, "music/Top");
}

// The stored values are copied to the class-wide switches before the first sound. Only the effects
// switch was stored, so music falls back to on.
TEST(SoundManager, StartUpAppliesTheStoredSwitches) {
  SoundModel().SetSeOn(false);  // turned off before the last exit
  Player p;
  SoundModel model;
  SoundManager::SetPlaySe(model.IsSeOn());
  SoundManager::SetPlayBgm(model.IsBgmOn());
  p.manager.StartBgm("Top");
  p.manager.PlayClickSound();
  EXPECT_TRUE(p.audio->OneShots().empty());
  EXPECT_TRUE(p.audio->IsPlaying());
}

TEST(SoundManager, OnlyTheFirstPlayerStays) {
  auto first = std::make_unique<SoundManager>();
  EXPECT_TRUE(first->ClaimInstance());
  auto second = std::make_unique<SoundManager>();  // brought by a later screen
  EXPECT_FALSE(second->ClaimInstance());
  // Destroying a player that was refused must leave the holder's claim alone; only the holder's
  // own end, below, clears Instance().
  second.reset();
  EXPECT_EQ(SoundManager::Instance(), first.get());

  // The state is class-wide: a replacement player continues it.
  first->StartBgm("Top");
  Advance(6.0);
  first->StartBgm("Select");
  first.reset();
  EXPECT_EQ(SoundManager::Instance(), nullptr);
  SoundManager replacement;
  EXPECT_TRUE(replacement.ClaimInstance());
  EXPECT_EQ(SoundManager::CurrentBgmName(), "Select");
  EXPECT_NEAR(SoundManager::topBgmTime, 6.0, 1e-4);
}

// Scenes built from real layout files, each carrying a sound player.
class SoundPlayerScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    mAssets = fs::path(vextest::CurrentDataDir()) / "assets";
    fs::create_directories(mAssets / "layouts" / "scenes");
    // Only two clips are set, so the others show whether defaults survive a layout. Both scenes
    // get the same text, so the second load brings a rival player.
    const char* scene = R"({
      "name": "Canvas", "size": [750, 1334],
      "children": [
        {"name": "Sound", "behaviours": [
          {"type": "SoundManager", "props": {"click": "sounds/tick", "topBgmClip": "music/Top2"}}
        ]},
        {"name": "Title"}
      ]
    })";
    for (const char* name : {"First", "Second"}) {
      // The temporary stream closes at the end of the statement, so the file is complete before a
      // scene is loaded from it.
      std::ofstream(mAssets / "layouts" / "scenes" / (std::string(name) + ".json")) << scene;
    }
    engine::Resources::SetAssetsRoot(mAssets);
    // The name must equal the "type" in the layout text above.
    engine::BehaviourRegistry::Register<SoundManager>("SoundManager");
  }
  void TearDown() override {
    engine::SceneManager::Reset();
    engine::LayoutBuilder::Reset();
    engine::BehaviourRegistry::Reset();
    engine::Resources::Reset();
  }
  // Searches the whole world, because the surviving player is no longer under the canvas after the
  // second load.
  static std::vector<SoundManager*> Players() {
    return engine::SceneManager::World().FindBehavioursInChildren<SoundManager>();
  }

  std::filesystem::path mAssets;
};

TEST_F(SoundPlayerScenes, TheFirstPlayerSurvivesLoadsAndLaterOnesGo) {
  engine::SceneManager::LoadNow("First");
  ASSERT_EQ(Players().size(), 1u);
  SoundManager* first = Players().front();
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_EQ(first->click.name, "sounds/tick");  // clips from the layout
  EXPECT_EQ(first->topBgmClip.name, "music/Top2");
  EXPECT_EQ(first->offClip.name, "sounds/off");
  EXPECT_TRUE(first->Source().Loop());
  first->StartBgm("Top");

  engine::SceneManager::LoadNow("Second");
  // Collects destroyed nodes first, so that the count below sees only living players.
  engine::SceneManager::CollectDestroyed();
  ASSERT_EQ(Players().size(), 1u);
  EXPECT_EQ(Players().front(), first);
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_EQ(SoundManager::CurrentBgmName(), "Top");
  EXPECT_TRUE(first->Source().IsPlaying());  // the music went on across the load
  EXPECT_EQ(engine::SceneManager::Canvas().Find("Sound"), nullptr);
}

TEST(SilentAudio, PositionsRunOnTheClockAndLoopOrStopAtTheEnd) {
  engine::SilentAudio audio;
  audio.Play();
  EXPECT_FALSE(audio.IsPlaying());  // no clip
  audio.SetClip({"music", 10.0});
  audio.SetTime(4.0);
  EXPECT_NEAR(audio.Time(), 4.0, 1e-9);
  Advance(3.0);
  EXPECT_NEAR(audio.Time(), 4.0, 1e-9);  // stopped: time stands
  audio.Play();
  Advance(3.0);
  EXPECT_NEAR(audio.Time(), 7.0, 1e-9);
  Advance(5.0);
  // 7 + 5 would be 12, past the 10 s clip: without looping the time is held at the end and
  // playback stops.
  EXPECT_NEAR(audio.Time(), 10.0, 1e-9);
  EXPECT_FALSE(audio.IsPlaying());

  audio.SetLoop(true);
  audio.SetTime(8.0);
  audio.Play();
  Advance(5.0);
  // With looping, 8 + 5 = 13 wraps round the 10 s clip to 3.
  EXPECT_NEAR(audio.Time(), 3.0, 1e-9);
  EXPECT_TRUE(audio.IsPlaying());
  audio.Stop();
  // The source itself rewinds on Stop, so resuming a track depends on the positions SoundManager
  // keeps.
  EXPECT_NEAR(audio.Time(), 0.0, 1e-9);
  audio.SetClip({"other", 0.0});
  EXPECT_FALSE(audio.IsPlaying());
}

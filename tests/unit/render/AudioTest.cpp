// The SDL2_mixer audio source on SDL's "dummy" sound driver (a device that
// plays into nothing, in real time), and the silent fallback without a device.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/render/sdl/MixerAudio.h"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit sine of `seconds` at 22050 Hz.
void WriteWav(const fs::path& file, double seconds) {
  fs::create_directories(file.parent_path());
  const std::uint32_t rate = 22050, n = static_cast<std::uint32_t>(seconds * rate);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + n * 2);
  out.write("WAVEfmt ", 8);
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out.write("data", 4);
  u32(n * 2);
  for (std::uint32_t i = 0; i < n; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(3000 * std::sin(i * 0.05))));
}

class MixerAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(VEX_BINARY_DIR) / "test_render_audio";
    WriteWav(dir / "music" / "Loop.wav", 3.0);
    WriteWav(dir / "sounds" / "click.wav", 0.1);
    engine::Resources::SetGeneratedRoot(dir);
  }
  void TearDown() override { engine::Resources::Reset(); }
  fs::path dir;
};

TEST_F(MixerAudioTest, PlaysSeeksAndStopsOnTheSoundDevice) {
  if (!engine::MixerAudio::DeviceOpen()) setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Handed out at once; music asked for while the device may still be
  // opening starts on the device once it is open.
  auto source = engine::MixerAudio::Create();
  ASSERT_NE(dynamic_cast<engine::MixerAudio*>(source.get()), nullptr);
  source->SetClip({"music/Loop"});
  source->SetLoop(true);
  EXPECT_FALSE(source->IsPlaying());
  source->SetTime(1.5);  // stopped: where the next play starts
  source->Play();
  source->PlayOneShot({"sounds/click"});  // dropped while the device opens
  if (!engine::MixerAudio::WaitForDevice()) GTEST_SKIP() << "no dummy sound driver in this SDL";
  engine::MainThreadQueue::Instance().Drain();  // the next frame takes the device into use
  EXPECT_NE(Mix_PlayingMusic(), 0);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 1.5, 0.25);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NEAR(source->Time(), 1.8, 0.3);
  source->SetTime(0.5);
  EXPECT_NEAR(source->Time(), 0.5, 0.25);
  source->PlayOneShot({"sounds/click"});
  source->PlayOneShot({"sounds/missing"});  // silent, not a failure
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_DOUBLE_EQ(source->Time(), 0.0);

  // A missing music file still keeps the play state and the position.
  source->SetClip({"music/Missing", 10.0});
  source->SetTime(2.0);
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 2.0, 0.1);
  source->Stop();
}

// The device opens on its own thread: the source is handed out at once and
// keeps its state silently until then (effects asked for meanwhile are
// dropped); without a device it stays silent, and later sources are
// SilentAudio.
TEST_F(MixerAudioTest, WithoutASoundDeviceTheSourceIsSilent) {
  if (engine::MixerAudio::DeviceOpen()) GTEST_SKIP() << "the device was opened by an earlier test";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto source = engine::MixerAudio::Create();
  source->SetClip({"music/Loop", 3.0});
  source->Play();
  source->PlayOneShot({"sounds/click"});
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FALSE(engine::MixerAudio::WaitForDevice());
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_TRUE(source->IsPlaying());
  source->PlayOneShot({"sounds/click"});
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  source.reset();
  auto later = engine::MixerAudio::Create();
  auto* silent = dynamic_cast<engine::SilentAudio*>(later.get());
  ASSERT_NE(silent, nullptr);
  later->PlayOneShot({"sounds/click"});
  EXPECT_EQ(silent->OneShots().size(), 1u);
}

}  // namespace

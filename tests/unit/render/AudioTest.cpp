// The SDL2_mixer audio source on SDL's "dummy" sound driver (a device that
// plays into nothing, in real time), and the silent fallback without a device.
// The device is opened once per process and its outcome kept, and the driver
// is chosen by the environment: so each case runs again in a process of its
// own (this binary for that case alone), which leaves this process's device
// and environment as they were, whatever the order of the cases.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/render/sdl/MixerAudio.h"
#include "tests/fixtures/TempDir.h"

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
    WriteWav(dir / "music" / "Loop.wav", 3.0);
    WriteWav(dir / "sounds" / "click.wav", 0.1);
    engine::Resources::SetGeneratedRoot(dir.Path());
  }
  void TearDown() override { engine::Resources::Reset(); }

  static std::string CaseName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
  }
  // Whether this is the process that runs the case.
  static bool InOwnProcess() {
    const char* running = std::getenv("VEX_AUDIO_CASE");
    return running && CaseName() == running;
  }
  // Runs this binary for the running case alone with SDL_AUDIODRIVER=`driver`
  // and takes its outcome (its failures, or its skip) as this test's.
  static void RunInOwnProcess(const char* driver) {
    const std::string name = CaseName();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string filter = "--gtest_filter=" + name;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(out[0]);
      ::setenv("VEX_AUDIO_CASE", name.c_str(), 1);
      ::setenv("SDL_AUDIODRIVER", driver, 1);
      ::execl("/proc/self/exe", "test_render", filter.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << "the case in its own process failed:\n" << output;
    } else if (output.find("[  SKIPPED ]") != std::string::npos) {
      GTEST_SKIP() << output;
    }
  }

  vextest::TempDir dir{"vex-render-audio"};
};

TEST_F(MixerAudioTest, PlaysSeeksAndStopsOnTheSoundDevice) {
  if (!InOwnProcess()) return RunInOwnProcess("dummy");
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
  // The position runs on with real time, however long this thread sleeps.
  const double before = source->Time();
  const auto slept = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double after = source->Time();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - slept).count();
  EXPECT_GT(after, before + 0.15);
  EXPECT_LT(after, before + elapsed + 0.15);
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
  if (!InOwnProcess()) return RunInOwnProcess("no-such-driver");
  auto source = engine::MixerAudio::Create();
  source->SetClip({"music/Loop", 3.0});
  source->Play();
  source->PlayOneShot({"sounds/click"});
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FALSE(engine::MixerAudio::WaitForDevice());
  unsetenv("SDL_AUDIODRIVER");  // a driver that would work now changes nothing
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

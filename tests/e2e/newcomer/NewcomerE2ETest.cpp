// What a newcomer sees in the terminal. scripts/play on a build with nothing
// to do says each step in one line, says there is nothing to build and starts
// the game at once; the build's progress lines become a figure; and the game
// started without a sound device says once, in its own words, that it plays
// silently, with none of the sound library's own error lines.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/TempDir.h"

#ifndef VEXILORA_BIN
#define VEXILORA_BIN VEX_BINARY_DIR "/app/vexilora"
#endif

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// Runs `command` through the shell on the standard input `input`, standard
// output and error into `dir`/out.txt and `dir`/err.txt, ended after
// `seconds`. The exit code, or -1 when it did not exit normally.
int RunShell(const std::string& command, const fs::path& dir, const fs::path& input = "/dev/null",
             int seconds = 240) {
  const std::string line = "timeout " + std::to_string(seconds) + " " + command + " <'" + input.string() + "' >'" +
                           (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

const std::string kSourceDir = VEX_SOURCE_DIR;
const std::string kBuildDir = VEX_BINARY_DIR;

TEST(PlayCommand, OnABuiltTreeSaysEachStepAndStartsTheGameAtOnce) {
  // scripts/play configures its tree as RelWithDebInfo: on a tree of another
  // type it would change the type and build everything again.
  std::ifstream cache(kBuildDir + "/CMakeCache.txt");
  std::stringstream settings;
  settings << cache.rdbuf();
  if (settings.str().find("\nCMAKE_BUILD_TYPE:STRING=RelWithDebInfo\n") == std::string::npos)
    GTEST_SKIP() << "the build tree is not a RelWithDebInfo one, as scripts/play makes";
  const fs::path dir = vextest::TestDir("newcomer");
  Write(dir / "play.txt", "wait-scene Top 60\nquit\n");
  const int code = RunShell("env VEX_BUILD_DIR=" + Quoted(kBuildDir) + " " + Quoted(kSourceDir + "/scripts/play") +
                           " --headless --seed 3 --now '2027-01-04 09:00:00' --data-dir " + Quoted(dir / "data") +
                           " --cache-dir " + Quoted(dir / "cache") + " --script " + Quoted(dir / "play.txt"),
                       dir);
  const auto out = Lines(dir / "out.txt");
  ASSERT_EQ(code, 0) << Joined(out) << Joined(Lines(dir / "err.txt"));
  const std::vector<std::string> expected = {
      "play: setting up (system packages; only the missing ones are installed)",
      "play: building the game in " + kBuildDir + " (the first build takes several minutes)",
      "play: nothing to build",
      "play: starting the game headless (" + kBuildDir + "/app/vexilora); Ctrl-C stops it",
  };
  ASSERT_GE(out.size(), expected.size()) << Joined(out);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + expected.size()), expected) << Joined(out);
  // Nothing of the build tool's own lines is left.
  for (const auto& line : out) EXPECT_EQ(line.rfind("ninja", 0), std::string::npos) << line;
}

TEST(PlayCommand, TurnsTheBuildToolsStepsIntoAProgressFigure) {
  struct Case {
    const char* what;
    std::string input;
    std::string output;
  };
  std::string twenty;
  for (int i = 1; i <= 20; ++i)
    twenty += "[" + std::to_string(i) + "/20] Building CXX object x" + std::to_string(i) + ".o\n";
  const std::vector<Case> cases = {
      {"a line at each tenth of the work", twenty,
       "t: building 1 of 20 (5%)\nt: building 2 of 20 (10%)\nt: building 4 of 20 (20%)\nt: building 6 of 20 (30%)\n"
       "t: building 8 of 20 (40%)\nt: building 10 of 20 (50%)\nt: building 12 of 20 (60%)\n"
       "t: building 14 of 20 (70%)\nt: building 16 of 20 (80%)\nt: building 18 of 20 (90%)\n"
       "t: building 20 of 20 (100%)\n"},
      {"nothing to do", "ninja: no work to do.\n", "t: nothing to build\n"},
      {"a compiler's message and a failure pass through",
       "[1/2] Building CXX object a.o\nFAILED: b.o\nb.cpp:3:1: error: expected ';'\n"
       "ninja: build stopped: subcommand failed.\n",
       "t: building 1 of 2 (50%)\nFAILED: b.o\nb.cpp:3:1: error: expected ';'\n"
       "ninja: build stopped: subcommand failed.\n"},
      {"the check before any step is no figure", "[0/2] Re-checking globbed directories...\nninja: no work to do.\n",
       "t: nothing to build\n"},
  };
  for (const auto& c : cases) {
    const fs::path dir = vextest::TestDir("newcomer");
    Write(dir / "in.txt", c.input);
    ASSERT_EQ(RunShell(Quoted(kSourceDir + "/scripts/progress") + " t", dir, dir / "in.txt", 30), 0) << c.what;
    std::ifstream in(dir / "out.txt");
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), c.output) << c.what;
  }
}

TEST(GameWithoutSound, SaysOnceItPlaysSilentlyWithNoLineOfTheSoundLibrary) {
  const fs::path dir = vextest::TestDir("newcomer");
  Write(dir / "play.txt", "wait-scene Top 60\nwait 1\nquit\n");
  // A window on SDL's dummy video driver; ALSA asked for a device and a
  // configuration that do not exist, as on a machine without a sound card.
  const int code = RunShell("env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=vex_no_such_device " +
                           std::string("ALSA_CONFIG_PATH=") + Quoted(dir / "no-such-alsa.conf") + " " +
                           Quoted(VEXILORA_BIN) +
                           " --seed 3 --now '2027-01-04 09:00:00' --data-dir " + Quoted(dir / "data") +
                           " --cache-dir " + Quoted(dir / "cache") + " --script " + Quoted(dir / "play.txt"),
                       dir);
  const std::string err = Joined(Lines(dir / "err.txt"));
  ASSERT_EQ(code, 0) << err;
  // Neither the library's own lines nor their words under another prefix.
  for (const char* line : {"ALSA lib", "snd_pcm_open", "snd_config_update", "Unknown PCM"})
    EXPECT_EQ(err.find(line), std::string::npos) << line << " in\n" << err;
  const auto first = err.find("playing silently");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("playing silently", first + 1), std::string::npos) << err;
}

}  // namespace

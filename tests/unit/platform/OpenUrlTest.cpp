#include "engine/platform/OpenUrl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/platform/Files.h"
#include "tests/unit/platform/TempFolder.h"

namespace engine {
namespace {

class OpenUrlTest : public ::testing::Test {
 protected:
  // The opener setting outlives the fixture, so it is set again before dir, and the script in it,
  // are removed.
  void TearDown() override { SetUrlOpener(""); }

  // A stand-in opener that writes its argument count and arguments, one a
  // line, to a file.
  std::string FakeOpener() {
    const std::string script = dir / "opener.sh";
    // The script writes to args.part and then renames it, so that a reader who finds args finds it
    // complete.
    Files::WriteText(script, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" +
                                 (dir / "args.part") + "\"\nmv \"" + (dir / "args.part") + "\" \"" +
                                 (dir / "args") + "\"\n");
    ::chmod(script.c_str(), 0755);
    return script;
  }

  // Waits until every process this one started has ended (and was reaped),
  // so that whatever an opener would write is written.
  static bool WaitForChildren() {
    for (int i = 0; i < 1000; ++i) {
      bool any = false;
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        const auto children = Files::ReadText((entry.path() / "children").string());
        any = any || (children && !children->empty());
      }
      if (!any) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::optional<std::string> WaitForArgs() {
    // Waits at most 500 * 10 ms = 5 s, so an opener that does not run fails the test instead of
    // hanging it.
    for (int i = 0; i < 500; ++i) {
      if (auto text = Files::ReadText(dir / "args")) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  TempFolder dir;
};

TEST_F(OpenUrlTest, TheAddressIsOneArgumentAndNoShellSeesIt) {
  SetUrlOpener(FakeOpener());
  // The space, ";", "&", "$(id)" and the backquotes would each split the address or start a
  // command in a shell, and "touch" would leave a visible file.
  const std::string url = "https://example.com/a b;touch " + (dir / "hacked") + "&x=$(id)`id`";
  ASSERT_TRUE(OpenUrl(url));
  const auto args = WaitForArgs();
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, "1\n" + url + "\n");
  EXPECT_FALSE(Files::Exists(dir / "hacked"));
}

TEST_F(OpenUrlTest, RefusesOtherSchemesAndSurvivesAMissingOpener) {
  SetUrlOpener(FakeOpener());
  EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
  EXPECT_FALSE(OpenUrl("--help"));
  EXPECT_FALSE(OpenUrl(""));
  // No opener was started: none runs, and none ran.
  ASSERT_TRUE(WaitForChildren());
  EXPECT_FALSE(Files::Exists(dir / "args"));

  SetUrlOpener(dir / "no-such-opener");
  EXPECT_FALSE(OpenUrl("https://example.com/"));
  SetUrlOpener("vex-no-such-opener-on-path");
  EXPECT_FALSE(OpenUrl("http://example.com/"));
}

}  // namespace
}  // namespace engine

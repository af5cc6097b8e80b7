// Runs the real `vexilora` binary headless with scripts and with the stdio
// control channel, on the demo scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/fixtures/TempDir.h"

#ifndef VEXILORA_BIN
// Adjacent string literals join into one path, so VEX_BINARY_DIR must itself be a literal; a build
// that defines VEXILORA_BIN overrides this.
#define VEXILORA_BIN VEX_BINARY_DIR "/app/vexilora"
#endif

namespace {

namespace fs = std::filesystem;

// `code` stays -1 unless the process exited normally, so it can't be mistaken for a real exit
// status.
struct GameRun {
  int code = -1;
  std::string out;
  std::string err;
};

// A file that does not exist reads as an empty string, so callers notice it through their own
// checks on the content.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class AutomationE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = vextest::TestDir("e2e-automation");
  }

  fs::path WriteFile(const std::string& name, const std::string& text) {
    fs::path p = mDir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // Runs the game on the demo scene (unless `args` names another) with
  // `args`; `input` goes to its standard input.
  GameRun Game(std::string args, const std::string& input = "") {
    // A plain substring test: a test that names its own scene keeps it, as the start-up test does
    // with NoSuchScene.
    if (args.find("--scene") == std::string::npos) args += " --scene Demo";
    // Standard input always comes from a file, so a run without `input` meets end of file at once
    // instead of waiting on a terminal.
    fs::path in = WriteFile("stdin.txt", input), out = mDir / "stdout.txt", err = mDir / "stderr.txt";
    // The paths are quoted, but `args` is left for the shell to split into options. Runs within
    // one test share the data and cache folders.
    std::string cmd = std::string("'") + VEXILORA_BIN + "' " + args + " --data-dir '" + (mDir / "data").string() +
                      "' --cache-dir '" + (mDir / "cache").string() + "' <'" + in.string() + "' >'" + out.string() +
                      "' 2>'" + err.string() + "'";
    int status = std::system(cmd.c_str());
    GameRun r;
    // std::system returns a wait status, and its exit code may be read only when WIFEXITED holds.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }

  fs::path mDir;
};

TEST_F(AutomationE2E, ScriptTapsTheDemoButtonWaitsAndChecksTheTexts) {
  // The line after quit would fail if it ran, so exit code 0 also proves that quit ends the
  // script.
  auto script = WriteFile("demo.txt", R"(# open the popup, close it, count
wait-scene Demo
expect-text Status 待機中
tap OpenButton
expect-text Status ひらいています…
wait 0.6
wait-for DemoPopup/Panel/CloseButton 1
expect-text DemoPopup/Panel/Message "デモのポップアップです。\nとじるで閉じます。"
tap DemoPopup/Panel/CloseButton
wait 0.5
expect-text Status "閉じた回数: 1"
screenshot SHOT
dump TREE
quit
expect-text Status never-reached
)");
  {
    std::string text = Slurp(script);
    // Only the first match is replaced, so neither placeholder may appear earlier in the script
    // text.
    text.replace(text.find("TREE"), 4, (mDir / "tree.json").string());
    text.replace(text.find("SHOT"), 4, (mDir / "demo.png").string());
    WriteFile("demo.txt", text);
  }
  GameRun r = Game("--headless --script '" + script.string() + "'");
  EXPECT_EQ(r.code, 0) << r.err;
  // The screenshot is a PNG of the whole 750 x 1334 canvas.
  const std::string png = Slurp(mDir / "demo.png");
  // The signature takes 8 bytes, the first chunk's length and type 8 more, then width and height 4
  // each: the reads below go up to byte 23.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // PNG stores integers with the high byte first; 00 00 02 EE gives 2 * 256 + 238 = 750. The
  // uint8_t casts keep bytes above 127 from turning negative.
  auto be32 = [&](size_t at) {
    return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
           (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 750u);
  EXPECT_EQ(be32(20), 1334u);
  // With exceptions off, malformed JSON becomes a discarded value, which fails the is_object check
  // instead of throwing.
  auto tree = nlohmann::json::parse(Slurp(mDir / "tree.json"), nullptr, false);
  ASSERT_TRUE(tree.is_object());
  EXPECT_EQ(tree["scene"], "Demo");
  bool sawButton = false;
  // Looks at the top-level nodes only; a missing button leaves sawButton false.
  for (auto& c : tree["nodes"]["children"])
    if (c["path"] == "OpenButton") sawButton = c["interactable"] == true;
  EXPECT_TRUE(sawButton);
}

TEST_F(AutomationE2E, TypingKeysAndPhotoPicksReachTheScreen) {
  auto photo = WriteFile("photo.png", "not really a picture");
  // Backspace must remove one whole character, not one byte: ちゃん becomes ちゃ, and the greeting
  // after enter shows the shortened name. The typed text also holds a space, so `type` has to take
  // the rest of its line.
  auto script = WriteFile("demo.txt", "tap NameInput\n"
                                      "type ひより ちゃん\n"
                                      "expect-text NameInput ひより ちゃん\n"
                                      "key backspace\n"
                                      "key enter\n"
                                      "expect-text Status こんにちは、ひより ちゃ\n"
                                      "key back\n"
                                      "expect-text Status 戻るキー\n"
                                      "tap OpenButton\n"
                                      "wait 1\n"
                                      "key escape\n"
                                      "wait 0.5\n"
                                      "expect-text Status \"閉じた回数: 1\"\n"
                                      "pick " + photo.string() + "\n"
                                      "tap PickButton\n"
                                      "expect-text Status 写真: " + photo.string() + "\n");
  GameRun r = Game("--headless --script '" + script.string() + "'");
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(AutomationE2E, FailingCommandsExitNonZeroNamingWhatWasNotFound) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Each script runs in its own process and must fail with its own message. The first one fails on
  // its second line, hence "demo.txt:2". /proc/version is a file, so no screenshot can be created
  // beneath it whatever rights the test has.
  const Case cases[] = {
      {"tap OpenButton\ntap Nowhere/Button\n", "demo.txt:2: tap: Nowhere/Button not found"},
      {"wait-for DemoPopup/Panel 0.2\n", "wait-for: DemoPopup/Panel not found within the time-out"},
      {"expect-text Status 開いた\n", "expect-text: Status: expected \"開いた\", found \"待機中\""},
      {"wait-scene Top 0.5\n", "scene \"Top\" not reached"},
      {"type hello\n", "no text input has the focus"},
      {"screenshot /proc/version/shot.png\n", "screenshot"},
      {"fly away\n", "fly: unknown command"},
      {"pick /no/such/photo.png\n", "pick: /no/such/photo.png not found"},
      {"key home\n", "unknown key \"home\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto script = WriteFile("demo.txt", c.script);
    GameRun r = Game("--headless --script '" + script.string() + "'");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(AutomationE2E, TapOnAButtonCoveredByThePopupFails) {
  // The wait lets the popup open over the button, so the second tap finds its target but must
  // refuse it, naming what covers it.
  auto script = WriteFile("demo.txt", "tap OpenButton\nwait 0.6\ntap OpenButton\n");
  GameRun r = Game("--headless --script '" + script.string() + "'");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("tap: OpenButton is covered by DemoPopup/"), std::string::npos) << r.err;
}

TEST_F(AutomationE2E, ControlChannelAnswersEachCommandWithOneJsonLine) {
  GameRun r = Game("--headless --control stdio",
               "wait-scene Demo\n"
               "tap Missing\n"
               "pause\nwait 2\nresume\n"
               "dump\n"
               "quit\n"
               "tap OpenButton\n");
  std::vector<nlohmann::json> replies;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "not JSON: " << line;
    replies.push_back(j);
  }
  // Replies come in command order, and pause, wait and resume each get one: index 1 is the failed
  // tap, 5 the dump and 6 the quit.
  ASSERT_EQ(replies.size(), 7u) << r.out;  // nothing after quit
  EXPECT_EQ(replies[0]["ok"], true);
  EXPECT_EQ(replies[1]["ok"], false);
  EXPECT_EQ(replies[1]["error"], "tap: Missing not found");
  EXPECT_EQ(replies[5]["dump"]["scene"], "Demo");
  EXPECT_EQ(replies[5]["dump"]["nodes"]["children"][0]["name"], "Title");
  EXPECT_EQ(replies[6]["ok"], true);
  EXPECT_NE(r.code, 0);  // one command failed
}

TEST_F(AutomationE2E, StartUpProblemsAreReportedClearly) {
  auto script = WriteFile("empty.txt", "");
  // A scene that can't be found exits with 1, while the option values refused below exit with 2.
  // The script is empty, so none of its commands can cause the failure.
  GameRun noScene = Game("--headless --scene NoSuchScene --script '" + script.string() + "'");
  EXPECT_EQ(noScene.code, 1);
  EXPECT_NE(noScene.err.find("NoSuchScene"), std::string::npos) << noScene.err;

  // Month 13 has the right shape but is no date, so the option's value has to be checked and not
  // just its format.
  GameRun badNow = Game("--headless --now 2026-13-01 --script '" + script.string() + "'");
  EXPECT_EQ(badNow.code, 2);
  EXPECT_NE(badNow.err.find("--now"), std::string::npos) << badNow.err;

  GameRun badAds = Game("--headless --ads maybe --script '" + script.string() + "'");
  EXPECT_EQ(badAds.code, 2);
}

}  // namespace

// The desktop photo picker: the system chooser run as a child process from an
// argument vector, and the in-game list of the pictures folder when there is
// no chooser.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/PhotoPickerRequests.h"
#include "engine/media/PictureCodec.h"
#include "engine/platform/Files.h"
#include "engine/platform/PhotoPicker.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/Screenshots.h"

namespace {

using engine::PhotoPicker;
namespace fs = std::filesystem;

// Each test gets a folder with known pictures, a fake chooser script and one recorded answer. Pick
// clears the record and asks; the callback fills it in during later frames, so a test has to
// advance frames until the answer or the list appears.
class PhotoPickerTest : public vextest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    pictures = root / "Pictures";
    // Makes Pictures itself as well as a directory whose name ends like a picture's, which the
    // listing has to leave out.
    fs::create_directories(pictures / "folder.png");
    // Three of these five count as pictures; the dot file and the text file do not. The content is
    // a plain "x", so the listing has to go by name.
    for (const char* name : {"b_stage.png", "a_selfie.JPG", "c_live.jpeg", ".hidden.png", "notes.txt"})
      std::ofstream(pictures / name) << "x";
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // returned. The optional stays empty when the variable was not set, so TearDown can unset it
    // again instead of leaving it blank.
    if (const char* d = std::getenv("DISPLAY")) savedDisplay = d;
    ::setenv("DISPLAY", ":77", 1);
  }
  void TearDown() override {
    // Comes first because a pending request's callback holds `this`: no answer may arrive once the
    // fixture is being taken down.
    PhotoPicker::Uninstall();
    if (savedDisplay)
      ::setenv("DISPLAY", savedDisplay->c_str(), 1);
    else
      ::unsetenv("DISPLAY");
    ScreenTest::TearDown();
  }

  // A stand-in for the system chooser: records its arguments, one a line,
  // prints `output` and exits with `code`.
  std::string FakeChooser(const std::string& output, int code) {
    const fs::path script = root / "chooser.sh";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is made executable and run. `output` stands inside single quotes in the script, so it
    // must not contain one itself. A second call overwrites the same script.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (root / "args.txt").string()
                          << "\"\nprintf '%s\\n' '" << output << "'\nexit " << code << "\n";
    ::chmod(script.c_str(), 0755);
    return script.string();
  }

  void Pick(const std::string& title = "Select a PNG image") {
    // Both are cleared before asking, so an answer from an earlier Pick in the same test cannot
    // pass for this one.
    answered = false;
    answer.reset();
    PhotoPicker::Pick(title, "image/png", [this](std::optional<std::string> path) {
      answered = true;
      answer = std::move(path);
    });
    Advance(1.0 / 60);
  }

  // Runs frames on real time until the answer arrived.
  bool WaitForAnswer() {
    // The chooser is a real child process, so the limit is measured on the steady clock and not in
    // game time. The short sleep in the loop leaves the child time to run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      Advance(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return answered;
  }

  // Gives an empty list when the chooser never ran, since the file then does not exist. An
  // argument containing a line break would come back as two.
  std::vector<std::string> RecordedArguments() {
    std::vector<std::string> lines;
    std::ifstream in(root / "args.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path pictures;
  bool answered = false;
  // Empty both before an answer and after a cancel; `answered` tells the two apart.
  std::optional<std::string> answer;
  std::optional<std::string> savedDisplay;
};

TEST_F(PhotoPickerTest, ListsThePictureFilesOfTheFolderByName) {
  const auto found = PhotoPicker::ListPictures(pictures.string());
  std::vector<std::string> names;
  for (const auto& p : found) names.push_back(fs::path(p).filename().string());
  // Directory iteration has no fixed order, so this order has to come from sorting. The upper-case
  // .JPG is accepted too.
  EXPECT_EQ(names, (std::vector<std::string>{"a_selfie.JPG", "b_stage.png", "c_live.jpeg"}));
  EXPECT_EQ(found[0], (pictures / "a_selfie.JPG").string());
  // A folder that does not exist gives an empty list instead of an error.
  EXPECT_TRUE(PhotoPicker::ListPictures((root / "none").string()).empty());
}

TEST_F(PhotoPickerTest, TheChooserGetsTheTitleAsOneArgumentThatNoShellReads) {
  const std::string marker = (root / "touched").string();
  // Holds a command separator and a command substitution. Had a shell read the title, either would
  // create the marker file, and the recorded argument would differ from the title.
  const std::string title = "Select a PNG image; touch " + marker + " $(touch " + marker + ")";
  const std::string picked = (pictures / "b_stage.png").string();
  PhotoPicker::Install({.useSystemChooser = true, .chooserProgram = FakeChooser(picked, 0), .folder = pictures.string()});
  Pick(title);
  ASSERT_TRUE(WaitForAnswer());
  // The script ends its output with a line break, so equality also shows that the break is removed
  // from the path.
  EXPECT_EQ(answer, picked);
  EXPECT_FALSE(fs::exists(marker));
  const auto args = RecordedArguments();
  // An assertion that stops the test, because the lines below index the first four arguments.
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[0], "--file-selection");
  EXPECT_EQ(args[1], "--title=" + title);
  EXPECT_EQ(args[2], "--filename=" + pictures.string() + "/");
  EXPECT_EQ(args[3], "--file-filter=PNG | *.png *.PNG");
  EXPECT_FALSE(PhotoPicker::ListOpen());
}

TEST_F(PhotoPickerTest, ACancelledChooserAnswersNothingAndABrokenOneFallsBackToTheList) {
  // Exit code 1 means the player cancelled: the callback runs with no path, and the list is not
  // needed.
  PhotoPicker::Install({.useSystemChooser = true, .chooserProgram = FakeChooser("", 1), .folder = pictures.string()});
  Pick();
  ASSERT_TRUE(WaitForAnswer());
  EXPECT_FALSE(answer);

  // The chooser exists but cannot work here (no display it can open).
  PhotoPicker::Install({.useSystemChooser = true, .chooserProgram = FakeChooser("", 255), .folder = pictures.string()});
  Pick();
  // Waits for the list and not with WaitForAnswer: after exit code 255 the request stays open
  // until someone uses the list, so waiting for an answer would run out the ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!PhotoPicker::ListOpen() && std::chrono::steady_clock::now() < deadline) {
    Advance(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(PhotoPicker::ListOpen());
  EXPECT_FALSE(answered);
}

TEST_F(PhotoPickerTest, UninstallEndsAChooserStillOpenAndDropsItsAnswer) {
  const fs::path script = root / "slow.sh";
  // Sleeps far longer than the five seconds allowed below, so an Uninstall that waited for the
  // script to finish by itself would fail the test.
  std::ofstream(script) << "#!/bin/sh\nsleep 30\necho /late.png\n";
  ::chmod(script.c_str(), 0755);
  PhotoPicker::Install({.useSystemChooser = true, .chooserProgram = script.string(), .folder = pictures.string()});
  Pick();
  // Without this check the rest would also pass if the chooser had never started.
  EXPECT_TRUE(PhotoPicker::ChooserRunning());
  const auto started = std::chrono::steady_clock::now();
  PhotoPicker::Uninstall();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_FALSE(PhotoPicker::ChooserRunning());
  // Gives a wrongly kept answer some frames in which to arrive.
  Advance(0.2);
  EXPECT_FALSE(answered);
}

TEST_F(PhotoPickerTest, WithoutAChooserTheInGameListAnswers) {
  ::unsetenv("DISPLAY");
  // The fake would answer /x.png, a path the folder does not hold, so an answer from it could not
  // be mistaken for a choice from the list.
  PhotoPicker::Install({.useSystemChooser = true, .chooserProgram = FakeChooser("/x.png", 0), .folder = pictures.string()});
  Pick("写真をえらぶ");
  ASSERT_TRUE(PhotoPicker::ListOpen());
  EXPECT_EQ(TextOf("PhotoPickerList/Card/TitleText"), "写真をえらぶ");
  EXPECT_EQ(TextOf("PhotoPickerList/Card/List/Content/Row1/NameText"), "b_stage.png");
  // Rows count from 0 in name order: Row0 is a_selfie.JPG, Row1 is b_stage.png.
  ASSERT_TRUE(Tap("PhotoPickerList/Card/List/Content/Row1"));
  Advance(0.1);
  EXPECT_TRUE(answered);
  EXPECT_EQ(answer, (pictures / "b_stage.png").string());
  EXPECT_FALSE(PhotoPicker::ListOpen());
  EXPECT_FALSE(fs::exists(root / "args.txt")) << "no display: the chooser is not started";

  Pick();
  ASSERT_TRUE(Tap("PhotoPickerList/Card/CancelButton"));
  Advance(0.1);
  // Cancelling still answers, with no path, so whoever asked is not left waiting.
  EXPECT_TRUE(answered);
  EXPECT_FALSE(answer);
  EXPECT_EQ(Find("PhotoPickerList"), nullptr);
}

TEST_F(PhotoPickerTest, AnAutomationAnswerClosesTheListAndAnEmptyFolderSaysSo) {
  // The folder "empty" is never created, so this also covers a missing folder. DISPLAY is set
  // here; the list opens because the system chooser is switched off.
  PhotoPicker::Install({.useSystemChooser = false, .chooserProgram = "", .folder = (root / "empty").string()});
  Pick();
  ASSERT_TRUE(PhotoPicker::ListOpen());
  EXPECT_EQ(TextOf("PhotoPickerList/Card/EmptyText"), "画像が見つかりません");
  const std::string file = (pictures / "c_live.jpeg").string();
  // The command answers the pending request from outside the list, which then has to close
  // although no row was tapped.
  ASSERT_TRUE(Command("pick " + file).ok);
  Advance(0.1);
  EXPECT_EQ(answer, file);
  EXPECT_FALSE(PhotoPicker::ListOpen());
  // The next request opens a fresh list, not answered by the old one.
  Pick();
  EXPECT_TRUE(PhotoPicker::ListOpen());
  EXPECT_FALSE(answered);
}

TEST_F(PhotoPickerTest, ListScreenshot) {
  engine::OffscreenRenderer renderer;
  engine::Engine::Instance().SetRenderer(&renderer);
  // Puts a real screen behind the list for the picture.
  Load("Member");
  PhotoPicker::Install({.useSystemChooser = false, .chooserProgram = "", .folder = pictures.string()});
  Pick();
  Advance(0.2);
  const auto file = vextest::ScreenshotDraft("member", "photo_picker_list");
  auto shot = Command("screenshot " + file.string());
  EXPECT_TRUE(shot.ok) << shot.error;
  vextest::PublishScreenshot(file, "member");
  // A white card over the dimmed screen: the folder, the three pictures'
  // names on their pink rows, the lilac cancel button.
  const std::string card = "PhotoPickerList/Card/";
  vextest::ExpectPicture(renderer, engine::SceneManager::World(), "photo_picker_list",
                         {vextest::On(Find(card + "List/Content/Row1"), "the second row", "#FFF4F9", 6, 0.9f, 0.5f),
                          vextest::On(Find(card + "CancelButton"), "the cancel button", "#B79CFF", 24, 0.1f, 0.5f),
                          vextest::On(Find("PhotoPickerList/Card"), "the card", "#FFFFFF", 4, 0.5f, 0.7f)},
                         vextest::LabelsUnder(*Find("PhotoPickerList/Card")));
  // The renderer is local to this test, so the engine must let go of it before it is destroyed.
  engine::Engine::Instance().SetRenderer(nullptr);
}

}  // namespace

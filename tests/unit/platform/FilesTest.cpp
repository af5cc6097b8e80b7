/*
 * Tries the file helpers on real files, folders, FIFOs, links and procfs entries. Each test has a
 * TempFolder of its own, so a whole folder listing can be compared with an exact list. Where a
 * writer must die part-way or a read might hang, a forked child does the work and the parent
 * judges by the file left behind or the exit status. Content and Whole go together: a file of one
 * repeated character gives away a mix of two saves.
 */
#include "engine/platform/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>

#include "tests/unit/platform/TempFolder.h"

namespace engine {
namespace {

TEST(Files, MissingEmptyAndUnreadableReads) {
  TempFolder dir;
  EXPECT_EQ(Files::ReadText(dir / "missing.txt"), std::nullopt);
  EXPECT_EQ(Files::ReadBytes(dir / "missing.bin"), std::nullopt);
  EXPECT_EQ(Files::ReadText(dir.Path()), std::nullopt) << "a folder is not a file";

  ASSERT_TRUE(Files::WriteText(dir / "empty.txt", ""));
  // An empty file gives an optional that holds an empty string, which callers can tell from the
  // nullopt of a missing one.
  EXPECT_EQ(Files::ReadText(dir / "empty.txt"), std::string());
  EXPECT_FALSE(Files::WriteText(dir / "no/such/folder.txt", "x"));
}

TEST(Files, TextAndBytesRoundTrip) {
  TempFolder dir;
  const std::string name = R"({"name":"ミク","id":"1"})";
  ASSERT_TRUE(Files::WriteText(dir / "user.txt", name));
  EXPECT_EQ(Files::ReadText(dir / "user.txt"), name);
  ASSERT_TRUE(Files::WriteText(dir / "user.txt", "1"));  // shorter: the rest is gone
  EXPECT_EQ(Files::ReadText(dir / "user.txt"), "1");

  // 31 is odd, so i * 31 cut to eight bits passes through all 256 values before it repeats. Zero
  // bytes and line breaks are among them, and a read that stopped at one or translated it would
  // show.
  std::vector<std::uint8_t> bytes(200000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  ASSERT_TRUE(Files::WriteBytes(dir / "p.jpg", bytes));
  EXPECT_EQ(Files::ReadBytes(dir / "p.jpg"), bytes);
  ASSERT_TRUE(Files::ReplaceAtomically(dir / "p.jpg", std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(Files::ReadBytes(dir / "p.jpg"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(Files::List(dir.Path()), (std::vector<std::string>{"p.jpg", "user.txt"}))
      << "no temporary file is left behind";
}

TEST(Files, FolderOperations) {
  TempFolder dir;
  ASSERT_TRUE(Files::CreateFolders(dir / "image_cache/deeper"));
  ASSERT_TRUE(Files::WriteText(dir / "image_cache/b", "b"));
  ASSERT_TRUE(Files::WriteText(dir / "image_cache/a", "a"));
  EXPECT_EQ(Files::List(dir / "image_cache"), (std::vector<std::string>{"a", "b", "deeper"}));
  EXPECT_TRUE(Files::List(dir / "missing").empty());

  ASSERT_TRUE(Files::Move(dir / "image_cache/a", dir / "image_cache/b"));
  EXPECT_FALSE(Files::Exists(dir / "image_cache/a"));
  EXPECT_EQ(Files::ReadText(dir / "image_cache/b"), "a");

  EXPECT_TRUE(Files::Delete(dir / "image_cache/b"));
  EXPECT_FALSE(Files::Exists(dir / "image_cache/b"));
  EXPECT_TRUE(Files::Delete(dir / "image_cache/b")) << "deleting what is gone succeeds";

  EXPECT_TRUE(Files::DeleteTree(dir / "image_cache"));
  EXPECT_FALSE(Files::Exists(dir / "image_cache"));
  EXPECT_TRUE(Files::DeleteTree(dir / "image_cache"));
}

// Two contents that cannot be confused with a mix of both.
std::string Content(char fill, size_t size) { return std::string(size, fill); }

// True when the text has the full length and every character equals the first: "AAB" with size 3
// fails at index 2. The size must be above zero, because front() needs a character to read.
bool Whole(const std::optional<std::string>& text, size_t size) {
  if (!text || text->size() != size) return false;
  return text->find_first_not_of(text->front()) == std::string::npos;
}

TEST(Files, AtomicReplaceSurvivesAWriterKilledAtAnyPoint) {
  TempFolder dir;
  const std::string target = dir / "record.txt";
  const size_t size = 1 << 20;
  // A whole file is in place before the first fork, so a child killed before it finishes one save
  // still leaves something valid to read.
  ASSERT_TRUE(Files::ReplaceAtomically(target, Content('0', size)));

  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot run on into the parent's checks or remove
      // the shared folder. Neighbouring saves differ in letter: i = 25 writes Z, i = 26 writes A
      // again.
      for (unsigned i = 0;; ++i) Files::ReplaceAtomically(target, Content('A' + i % 26, size));
    }
    // The wait grows from 3 ms to 80 ms over the twelve rounds, so that the kills land at
    // different points of a save.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + round * 7));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto text = Files::ReadText(target);
    ASSERT_TRUE(Whole(text, size)) << "round " << round << ": the file holds a mix or a part";
  }
}

TEST(Files, ReaderOnlyEverSeesWholeContents) {
  TempFolder dir;
  const std::string target = dir / "record.txt";
  const size_t size = 256 * 1024;
  ASSERT_TRUE(Files::ReplaceAtomically(target, Content('A', size)));

  std::atomic<bool> stop{false};
  std::atomic<int> broken{0}, reads{0};
  std::thread reader([&] {
    while (!stop) {
      // A missing file counts as broken too, so a replace may not leave even a short gap without
      // the target.
      if (!Whole(Files::ReadText(target), size)) ++broken;
      ++reads;
    }
  });
  for (int i = 0; i < 200; ++i) {
    // The file starts as A and i = 0 writes B, so each save changes every byte and a read across
    // two saves would hold both letters.
    ASSERT_TRUE(Files::ReplaceAtomically(target, Content(i % 2 ? 'A' : 'B', size)));
  }
  stop = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(broken.load(), 0);
}

TEST(Files, AtomicReplaceKeepsPermissions) {
  TempFolder dir;
  const std::string target = dir / "secret.txt";
  ASSERT_TRUE(Files::WriteText(target, "old"));
  // Set by hand, the mode does not depend on the umask, and a replacement that brought default
  // permissions instead would show.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_TRUE(Files::ReplaceAtomically(target, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(Files::ReadText(target), "new");
}

// A FIFO with no writer in a file's place would hold an ordinary open for
// ever; the read must refuse it at once. Run in a child under an alarm so
// that a blocking read fails the test instead of hanging it.
TEST(Files, AFifoIsRefusedWithoutBlocking) {
  TempFolder dir;
  const std::string fifo = dir / "record.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The alarm's default action ends the child by a signal, so a blocked read shows after 5 seconds
  // as WIFEXITED being false. _exit skips the destructors, so the child does not remove the folder
  // that the parent still owns.
  if (child == 0) {
    ::alarm(5);
    ::_exit(Files::ReadText(fifo) == std::nullopt && Files::ReadBytes(fifo) == std::nullopt ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the read blocked";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The bounded read tells each way a value file can be wrong apart, and the
// whole read shares its loop: files past any first guess of their size
// (procfs reports 0) are read whole, a link is followed only by the
// unbounded read.
TEST(Files, BoundedReadsTellWhatIsThere) {
  using Status = Files::BoundedText::Status;
  TempFolder dir;
  ASSERT_TRUE(Files::WriteText(dir / "ten.txt", "0123456789"));
  ASSERT_EQ(::symlink((dir / "ten.txt").c_str(), (dir / "link.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The bound is inclusive: ten bytes fit in 10 but not in 9, and a refused read hands back no
  // text at all. A path below a regular file counts as missing, and a link is refused even though
  // its target would fit.
  const struct {
    std::string path;
    std::size_t bound;
    Status status;
    std::string text;
  } cases[] = {
      {dir / "ten.txt", 10, Status::Read, "0123456789"},
      {dir / "ten.txt", 9, Status::TooLarge, ""},
      {dir / "ten.txt", 0, Status::TooLarge, ""},
      {dir / "missing.txt", 10, Status::Missing, ""},
      {dir / "ten.txt/below", 10, Status::Missing, ""},
      {dir / "link.txt", 10, Status::NotAFile, ""},
      {dir.Path(), 10, Status::NotAFile, ""},
      {dir / "fifo", 10, Status::NotAFile, ""},
      {"/proc/self/status", 16, Status::TooLarge, ""},
  };
  for (const auto& c : cases) {
    const auto read = Files::ReadTextBounded(c.path, c.bound);
    EXPECT_EQ(read.status, c.status) << c.path << " within " << c.bound;
    EXPECT_EQ(read.text, c.text) << c.path << " within " << c.bound;
  }
  EXPECT_EQ(Files::ReadText(dir / "link.txt"), "0123456789");
  const auto status = Files::ReadText("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_GT(status->size(), 200u);
  EXPECT_NE(status->find("\nPid:"), std::string::npos);
  EXPECT_EQ(status->back(), '\n') << "read to its end";
  EXPECT_EQ(Files::ReadTextBounded("/proc/self/status", 1u << 20).status, Status::Read);
}

// Leftovers of earlier runs, under every name that a process with this id
// would once have chosen, neither block a save nor stay after the start-up
// clean-up; files that only look alike stay.
TEST(Files, LeftoverTemporariesNeitherBlockSavesNorSurviveTheCleanUp) {
  TempFolder dir;
  const std::string target = dir / "record.txt";
  for (int n = 0; n < 256; ++n) {
    ASSERT_TRUE(Files::WriteText(target + ".tmp-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(n), "left"));
  }
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(Files::ReplaceAtomically(target, std::to_string(i)));
  EXPECT_EQ(Files::ReadText(target), "9");

  // A writer killed part-way leaves one of its own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (;;) Files::ReplaceAtomically(target, Content('K', 1 << 20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  // A word or nothing after the ".tmp-" part does not make a name a temporary, and a folder is
  // kept even when digits follow.
  for (const auto& name : {"notes.tmp-draft", "x.tmp-"}) ASSERT_TRUE(Files::WriteText(dir / name, "x"));
  ASSERT_TRUE(Files::CreateFolders(dir / "folder.tmp-00"));

  // The child may have been killed between two saves, with nothing of its own left, so 256 is the
  // least and not the exact count.
  EXPECT_GE(Files::RemoveLeftoverTemporaries(dir.Path()), 256);
  EXPECT_EQ(Files::List(dir.Path()),
            (std::vector<std::string>{"folder.tmp-00", "notes.tmp-draft", "record.txt", "x.tmp-"}));
}

}  // namespace
}  // namespace engine

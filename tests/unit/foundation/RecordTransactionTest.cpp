#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/platform/Files.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/FileUtils.h"
#include "game/foundation/LocalFileRepository.h"
#include "game/foundation/RecordTransaction.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;
namespace fs = std::filesystem;

namespace {

std::string Value(const std::string& key) { return FileUtils::ReadText(vextest::DataFile(key + ".txt")); }

bool JournalThere() { return fs::exists(vextest::DataFile(RecordTransaction::JOURNAL_NAME)); }

void PlantJournal(const std::map<std::string, std::string>& values) {
  ASSERT_TRUE(FileUtils::WriteTextAtomic(vextest::DataFile(RecordTransaction::JOURNAL_NAME),
                                         RecordTransaction::EncodeJournal(values)));
}

TEST(RecordTransaction, CommitWritesEveryKeyAsItsPlainValueAndLeavesNoJournal) {
  LocalFileRepository store;
  store.SaveData("wallet", "old wallet");
  {
    RecordTransaction transaction;
    store.SaveData("wallet", "first");
    store.SaveData("wallet", "{\"coins\":7}");
    store.SaveData("bonus", "line one\nline two");
    store.SaveData("empty", "");
    // Nothing is written before the commit, but the store answers what was saved.
    EXPECT_EQ(Value("wallet"), "old wallet");
    EXPECT_FALSE(fs::exists(vextest::DataFile("bonus.txt")));
    EXPECT_EQ(store.LoadData("wallet"), "{\"coins\":7}");
    EXPECT_TRUE(transaction.Commit());
  }
  EXPECT_EQ(Value("wallet"), "{\"coins\":7}");
  EXPECT_EQ(Value("bonus"), "line one\nline two");
  EXPECT_TRUE(fs::exists(vextest::DataFile("empty.txt")));
  EXPECT_EQ(Value("empty"), "");
  EXPECT_FALSE(JournalThere());
  EXPECT_EQ(engine::Files::List(vextest::CurrentDataDir()).size(), 3u);
  // Saving is back to write-through once the commit is done.
  store.SaveData("wallet", "later");
  EXPECT_EQ(Value("wallet"), "later");
}

TEST(RecordTransaction, InnerTransactionsJoinAndAnUncommittedOneCommitsWhenItEnds) {
  LocalFileRepository store;
  {
    RecordTransaction outer;
    {
      RecordTransaction inner;
      store.SaveData("a", "1");
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_FALSE(fs::exists(vextest::DataFile("a.txt")));
    store.SaveData("b", "2");
  }
  EXPECT_EQ(Value("a"), "1");
  EXPECT_EQ(Value("b"), "2");
  EXPECT_FALSE(JournalThere());
}

// A journal at start holds a commit that became durable and was cut short
// somewhere while its files were replaced: whatever the files hold, replaying
// it gives every key its committed value, again and again.
TEST(RecordTransaction, RecoverReplaysAJournalWhateverTheFilesHold) {
  const std::map<std::string, std::string> committed = {
      {"user", "{\"coins\":6000,\"gems\":0}"}, {"login_bonus", "{\"day\":2}"}, {"pending", "{}"}};
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // before the replay; "" is no file
  };
  const Case cases[] = {
      {"no file replaced yet", {{"user", "{\"coins\":0,\"gems\":30}"}, {"login_bonus", "{\"day\":1}"}}},
      {"one file replaced", {{"user", "{\"coins\":6000,\"gems\":0}"}, {"login_bonus", "{\"day\":1}"}}},
      {"every file replaced", committed},
      {"a key's file deleted meanwhile", {{"login_bonus", "{\"day\":1}"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(vextest::CurrentDataDir());
    fs::create_directories(vextest::CurrentDataDir());
    for (const auto& [key, text] : c.files) ASSERT_TRUE(FileUtils::WriteTextAtomic(vextest::DataFile(key + ".txt"), text));
    PlantJournal(committed);
    for (int run = 0; run < 2; ++run) {
      EXPECT_TRUE(RecordTransaction::Recover());
      for (const auto& [key, text] : committed) EXPECT_EQ(Value(key), text) << key;
      EXPECT_FALSE(JournalThere());
      EXPECT_FALSE(RecordTransaction::RecoveryPending());
    }
  }
}

// The journal becomes current only by a rename of the whole file, so a torn
// one means damage from outside: it is set aside and nothing is applied.
TEST(RecordTransaction, AJournalThatIsNotWholeIsSetAsideUnapplied) {
  const std::string whole = RecordTransaction::EncodeJournal({{"user", "{\"coins\":1}"}, {"bonus", "{\"day\":3}"}});
  ASSERT_TRUE(RecordTransaction::DecodeJournal(whole));
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"cut in the header", whole.substr(0, 8)},
      {"cut inside a value", whole.substr(0, whole.size() / 2)},
      {"cut before the end mark", whole.substr(0, whole.size() - 4)},
      {"bytes after the end mark", whole + "x"},
      {"another format", "{\"user\":\"{}\"}"},
      {"a count larger than the values", "records journal 1\n3\n4 1\nuserx\nend\n"},
      {"a length past the end", "records journal 1\n1\n4 99\nuserx\nend\n"},
      {"a key leaving the folder", "records journal 1\n1\n5 1\n../abx\nend\n"},
      {"a length that is not a number", "records journal 1\n1\n4 -1\nuserx\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(vextest::CurrentDataDir());
    fs::create_directories(vextest::CurrentDataDir());
    ASSERT_TRUE(FileUtils::WriteTextAtomic(vextest::DataFile("user.txt"), "{\"coins\":0}"));
    ASSERT_TRUE(FileUtils::WriteTextAtomic(vextest::DataFile(RecordTransaction::JOURNAL_NAME), c.text));
    EXPECT_FALSE(RecordTransaction::DecodeJournal(c.text));
    EXPECT_TRUE(RecordTransaction::Recover());
    EXPECT_EQ(Value("user"), "{\"coins\":0}");
    EXPECT_FALSE(fs::exists(vextest::DataFile("bonus.txt")));
    EXPECT_FALSE(JournalThere());
    EXPECT_EQ(FileUtils::ReadText(vextest::DataFile(std::string(RecordTransaction::JOURNAL_NAME) + ".damaged")),
              c.text);
  }
  // An empty journal is one whose commit stopped before writing it: it goes quietly.
  fs::remove_all(vextest::CurrentDataDir());
  fs::create_directories(vextest::CurrentDataDir());
  ASSERT_TRUE(FileUtils::WriteTextAtomic(vextest::DataFile(RecordTransaction::JOURNAL_NAME), ""));
  EXPECT_TRUE(RecordTransaction::Recover());
  EXPECT_TRUE(engine::Files::List(vextest::CurrentDataDir()).empty());
}

TEST(RecordTransaction, JournalTextsRoundTripWhateverTheValuesHold) {
  const std::map<std::string, std::string> values = {
      {"a", ""}, {"b c", "end\n"}, {"d", std::string("\0\n12 3\n", 7)}, {"ユーザー", "値\r\n"}};
  EXPECT_EQ(RecordTransaction::DecodeJournal(RecordTransaction::EncodeJournal(values)), values);
  EXPECT_EQ(RecordTransaction::DecodeJournal(RecordTransaction::EncodeJournal({})),
            (std::map<std::string, std::string>{}));
}

TEST(RecordTransaction, KilledAtEveryDurableStepLeavesAllOldOrAllNew) {
  const char* const keys[] = {"user", "challenge", "pending"};
  // The journal, three files, the folder's flush, the journal's deletion;
  // one more step than there are lets the commit finish.
  const int steps = 6;
  for (int step = 1; step <= steps + 1; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    const std::string dir = vextest::CurrentDataDir() + "/run" + std::to_string(step);
    fs::create_directories(dir);
    for (const char* key : keys) ASSERT_TRUE(FileUtils::WriteTextAtomic(dir + "/" + key + ".txt", std::string("old ") + key));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("VEX_TEST_COMMIT_DIR", dir.c_str(), 1);
      ::setenv("VEXILORA_KILL_AT_STEP", std::to_string(step).c_str(), 1);
      const std::string self = fs::read_symlink("/proc/self/exe").string();
      ::execl(self.c_str(), self.c_str(), nullptr);
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (step <= steps) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // The next start.
    engine::Files::RemoveLeftoverTemporaries(dir);
    DataDirectory::Set(dir);
    EXPECT_TRUE(RecordTransaction::Recover());
    const std::string first = FileUtils::ReadText(dir + "/user.txt");
    const std::string state = first.substr(0, first.find(' '));
    ASSERT_TRUE(state == "old" || state == "new") << first;
    for (const char* key : keys) EXPECT_EQ(FileUtils::ReadText(dir + "/" + key + ".txt"), state + " " + key);
    // Once the journal is durable (step 1 done), the commit always wins.
    EXPECT_EQ(state, step == 1 ? "old" : "new");
    EXPECT_EQ(engine::Files::List(dir).size(), 3u);
  }
}

}  // namespace

namespace vextest {

// The child of the kill test: commits three keys over their old values in
// `dir`, with the store set to stop dead at one of its durable steps.
int CommitThreeKeysIn(const char* dir) {
  DataDirectory::Set(dir);
  LocalFileRepository store;
  RecordTransaction transaction;
  for (const char* key : {"user", "challenge", "pending"}) store.SaveData(key, std::string("new ") + key);
  return transaction.Commit() ? 0 : 1;
}

}  // namespace vextest

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "game/foundation/DataDirectory.h"
#include "game/foundation/FileUtils.h"
#include "game/foundation/LocalFileRepository.h"
#include "game/foundation/RecordStore.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;
namespace fs = std::filesystem;

namespace {

struct Sample {
  int count = 3;
  std::string label;
  nlohmann::ordered_json ToJson() const { return {{"count", count}, {"label", label}}; }
  void FromJson(const nlohmann::json& json) {
    RecordStore::Read(json, "count", count);
    RecordStore::Read(json, "label", label);
  }
};

TEST(RecordStore, UnreadableRecordsAreMovedAsideAndStartFresh) {
  LocalFileRepository repository;
  // Not JSON, not an object, a field of the wrong kind: each is kept aside.
  const char* damaged[] = {"{\"count\":", "[1,2]", "{\"count\":\"many\"}"};
  for (size_t i = 0; i < 3; ++i) {
    repository.SaveData("sample", damaged[i]);
    const Sample loaded = RecordStore::Load<Sample>(repository, "sample");
    EXPECT_EQ(loaded.count, 3) << damaged[i];
    EXPECT_FALSE(fs::exists(vextest::DataFile("sample.txt")));
  }
  EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("sample.txt.damaged")), damaged[0]);
  EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("sample.txt.damaged.1")), damaged[1]);
  EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("sample.txt.damaged.2")), damaged[2]);
}

// What can be found in a record's place in a damaged data folder. Each is
// read without blocking, moved aside and replaced by a fresh record that can
// be saved and read back.
TEST(RecordStore, DamagedDataFolderCasesStartFreshAndSaveAgain) {
  const std::string file = vextest::DataFile("sample.txt");
  auto text = [&](const std::string& json) {
    return [&file, json] { ASSERT_TRUE(FileUtils::WriteTextAtomic(file, json)); };
  };
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a folder", [&] { ASSERT_TRUE(fs::create_directory(file)); }},
      {"an int past its range", text(R"({"count":99999999999})")},
      {"an int just past its range", text(R"({"count":2147483648})")},
      {"an int below its range", text(R"({"count":-2147483649})")},
      {"a huge float for an int", text(R"({"count":1e300})")},
      // A link is not followed: what it points at is neither read nor
      // replaced.
      {"a link to another file",
       [&] {
         ASSERT_TRUE(FileUtils::WriteTextAtomic(vextest::DataFile("other"), R"({"count":9})"));
         fs::create_symlink(vextest::DataFile("other"), file);
       }},
      {"a dangling link", [&] { fs::create_symlink(vextest::DataFile("nowhere"), file); }},
      // Never read whole: a record is a few hundred bytes.
      {"a file of 100 MB",
       [&] {
         ASSERT_TRUE(FileUtils::WriteTextAtomic(file, R"({"count":9})"));
         fs::resize_file(file, 100u << 20);
       }},
      {"a record one byte past the bound",
       text(R"({"count":9})" + std::string(LocalFileRepository::MAX_VALUE_BYTES - 10, ' '))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(vextest::CurrentDataDir());
    fs::create_directories(vextest::CurrentDataDir());
    c.plant();
    LocalFileRepository repository;
    EXPECT_EQ(RecordStore::Load<Sample>(repository, "sample").count, 3);
    EXPECT_TRUE(fs::exists(fs::symlink_status(vextest::DataFile("sample.txt.damaged"))));
    RecordStore::Save(repository, "sample", Sample{7, "saved"});
    EXPECT_EQ(RecordStore::Load<Sample>(repository, "sample").count, 7);
    if (fs::exists(vextest::DataFile("other"))) {
      EXPECT_EQ(FileUtils::ReadText(vextest::DataFile("other")), R"({"count":9})");
    }
  }
}

TEST(RecordStore, ARecordUpToTheBoundIsRead) {
  LocalFileRepository repository;
  repository.SaveData("sample", R"({"count":9})" + std::string(LocalFileRepository::MAX_VALUE_BYTES - 11, ' '));
  EXPECT_EQ(RecordStore::Load<Sample>(repository, "sample").count, 9);
  EXPECT_FALSE(fs::exists(vextest::DataFile("sample.txt.damaged")));
}

// A data folder that cannot be written (here: one whose path runs through a
// file, which stops root as well as anyone): saves fail, and the game learns
// it once when they start failing and again only after one has succeeded.
TEST(RecordStore, SavesIntoAFolderThatCannotBeWrittenAreReportedAsFailing) {
  const std::string blocker = vextest::CurrentDataDir() + "/blocker";
  ASSERT_TRUE(FileUtils::WriteTextAtomic(blocker, "a file, not a folder"));
  int failures = 0;
  DataDirectory::SetOnSavesFailing([&] { ++failures; });
  LocalFileRepository repository;

  DataDirectory::Set(blocker + "/data");
  EXPECT_FALSE(DataDirectory::CheckWritable());
  RecordStore::Save(repository, "sample", Sample{7, "lost"});
  EXPECT_TRUE(DataDirectory::SavesFailing());
  EXPECT_EQ(RecordStore::Load<Sample>(repository, "sample").count, 3);
  EXPECT_EQ(failures, 1);

  DataDirectory::Set(vextest::CurrentDataDir());
  RecordStore::Save(repository, "sample", Sample{7, "kept"});
  EXPECT_FALSE(DataDirectory::SavesFailing());
  DataDirectory::Set(blocker + "/data");
  RecordStore::Save(repository, "sample", Sample{8, "lost"});
  EXPECT_EQ(failures, 2);
  DataDirectory::SetOnSavesFailing(nullptr);
}

TEST(RecordStore, NumbersAtTheEdgesOfTheirRangeAreRead) {
  LocalFileRepository repository;
  for (const auto& [json, count] : {std::pair{R"({"count":2147483647})", 2147483647},
                                    std::pair{R"({"count":-2147483648})", -2147483647 - 1},
                                    std::pair{R"({"count":12.0})", 12}}) {
    repository.SaveData("sample", json);
    EXPECT_EQ(RecordStore::Load<Sample>(repository, "sample").count, count) << json;
    EXPECT_FALSE(fs::exists(vextest::DataFile("sample.txt.damaged"))) << json;
  }
}

TEST(RecordStore, SavesCompactOrderedJsonAndReplacesBadUtf8) {
  LocalFileRepository repository;
  Sample sample;
  sample.label = "ok\xff";
  RecordStore::Save(repository, "sample", sample);
  EXPECT_EQ(repository.LoadData("sample"), "{\"count\":3,\"label\":\"ok\xEF\xBF\xBD\"}");
}

}  // namespace

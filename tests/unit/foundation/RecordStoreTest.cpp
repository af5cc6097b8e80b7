#include <gtest/gtest.h>

#include <filesystem>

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

TEST(RecordStore, SavesCompactOrderedJsonAndReplacesBadUtf8) {
  LocalFileRepository repository;
  Sample sample;
  sample.label = "ok\xff";
  RecordStore::Save(repository, "sample", sample);
  EXPECT_EQ(repository.LoadData("sample"), "{\"count\":3,\"label\":\"ok\xEF\xBF\xBD\"}");
}

}  // namespace

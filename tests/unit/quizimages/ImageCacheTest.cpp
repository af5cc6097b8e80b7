// The picture cache: entries named after names the server sent stay inside
// the cache folder, one file per name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/platform/Paths.h"
#include "game/quiz/ImageCache.h"
#include "tests/unit/foundation/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using vexilora::ImageCache;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(vextest::CurrentDataDir()) / "cache";
    engine::Paths::SetCacheDir(root.string());
  }
  fs::path root;
};

TEST_F(ImageCacheTest, StoresReadsReplacesAndClears) {
  EXPECT_EQ(ImageCache::CacheDirectory(), (root / "image_cache").string());
  EXPECT_FALSE(ImageCache::HasCache("朝凪 ひより"));

  ASSERT_TRUE(ImageCache::CreateCache("朝凪 ひより", std::string("\xFF\xD8 first", 8)));
  EXPECT_TRUE(ImageCache::HasCache("朝凪 ひより"));
  // Ordinary names keep their readable form.
  EXPECT_EQ(ImageCache::GetCacheFilePath("朝凪 ひより"), (root / "image_cache" / "朝凪 ひより").string());
  EXPECT_EQ(Read(ImageCache::GetCacheFilePath("朝凪 ひより")), std::string("\xFF\xD8 first", 8));

  ASSERT_TRUE(ImageCache::CreateCache("朝凪 ひより", std::vector<std::uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(Read(ImageCache::GetCacheFilePath("朝凪 ひより")), "new");
  // No temporary file is left beside the entries.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "image_cache"), fs::directory_iterator()), 1);

  ImageCache::ClearCache();
  EXPECT_FALSE(fs::exists(root / "image_cache"));
  EXPECT_FALSE(ImageCache::HasCache("朝凪 ひより"));
  ImageCache::ClearCache();  // a missing folder is fine
  ImageCache::CreateCacheDirectory();
  EXPECT_TRUE(fs::is_directory(root / "image_cache"));
}

TEST_F(ImageCacheTest, NamesFromTheServerCannotLeaveTheFolder) {
  // A file beside the folder that a hostile name would aim at.
  fs::create_directories(root);
  std::ofstream(root / "victim") << "keep";

  const std::vector<std::string> names = {
      "../victim", "..", ".", "a/b", "/etc/passwd", "a\\b", "..\\..\\x", "line\nbreak",
      std::string("nul\0byte", 8), "tab\there", "%2F", "/", "%", "a..b", "a.b", ".hidden", "",
  };
  std::set<std::string> files;
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const fs::path path = ImageCache::GetCacheFilePath(name);
    EXPECT_EQ(path.parent_path(), root / "image_cache");
    EXPECT_NE(path.filename(), "..");
    EXPECT_NE(path.filename(), ".");
    ASSERT_TRUE(ImageCache::CreateCache(name, "bytes of " + name));
    EXPECT_TRUE(ImageCache::HasCache(name));
    EXPECT_EQ(Read(path.string()), "bytes of " + name);
    files.insert(path.filename().string());
  }
  // One file per name: no two names share an entry.
  EXPECT_EQ(files.size(), names.size());
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "image_cache"), fs::directory_iterator()),
            static_cast<long>(names.size()));
  EXPECT_EQ(Read((root / "victim").string()), "keep");
  EXPECT_EQ(ImageCache::SafeFileName("../victim"), "%2E%2E%2Fvictim");
  EXPECT_EQ(ImageCache::SafeFileName("a.b"), "a.b");
}

TEST_F(ImageCacheTest, WriteFailureIsReportedAndKeepsTheOldEntry) {
  ASSERT_TRUE(ImageCache::CreateCache("icon", "old"));
  // A name longer than a file name may be cannot be stored.
  EXPECT_FALSE(ImageCache::CreateCache(std::string(300, 'x'), "new"));
  EXPECT_FALSE(ImageCache::HasCache(std::string(300, 'x')));
  EXPECT_EQ(Read(ImageCache::GetCacheFilePath("icon")), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "image_cache"), fs::directory_iterator()), 1);
}

}  // namespace

/*
 * Checks where Paths puts the data, cache and pictures folders, and which source wins: an
 * override, an XDG variable, the user-dirs file or the fallback under HOME. Environment variables
 * and overrides belong to the whole process, so the fixture sets them to a known state before each
 * test and undoes them afterwards. HOME points to a temporary folder, which keeps the folders that
 * are created away from the real one.
 */
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/platform/Files.h"
#include "tests/unit/platform/TempFolder.h"

namespace engine {
namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
 public:
  ~Environment() {
    // A saved nullopt means that the variable did not exist, which is not the same as an empty
    // value, so it is unset again.
    for (const auto& [name, value] : mSaved) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const char* value) {
    // Only the first Set of a name saves the old value. SetUp already clears XDG_DATA_HOME, and a
    // later Set in a test must not record that as the original.
    if (!mSaved.count(name)) {
      const char* old = std::getenv(name.c_str());
      mSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> mSaved;
};

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Paths::Reset();
    env.Set("HOME", home.Path().c_str());
    // Variables from the environment of whoever runs the tests would otherwise take the place of
    // the fallbacks.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) {
      env.Set(name, nullptr);
    }
  }
  void TearDown() override { Paths::Reset(); }

  TempFolder home;
  // Declared after home, so it is destroyed first and HOME is restored before the folder goes.
  Environment env;
};

TEST_F(PathsTest, HomeFallbacksAreCreatedOnDemand) {
  EXPECT_EQ(Paths::DataDir(), home / ".local/share/vexilora");
  EXPECT_EQ(Paths::CacheDir(), home / ".cache/vexilora");
  // The folders exist only because DataDir and CacheDir were called above.
  EXPECT_TRUE(Files::IsFolder(home / ".local/share/vexilora"));
  EXPECT_TRUE(Files::IsFolder(home / ".cache/vexilora"));
  EXPECT_EQ(Paths::PicturesDir(), home / "Pictures");
}

TEST_F(PathsTest, XdgVariablesCountOnlyWhenAbsolute) {
  env.Set("XDG_DATA_HOME", (home / "data").c_str());
  // A relative value is passed over as if unset, so the cache falls back to HOME.
  env.Set("XDG_CACHE_HOME", "relative/cache");
  EXPECT_EQ(Paths::DataDir(), home / "data/vexilora");
  EXPECT_EQ(Paths::CacheDir(), home / ".cache/vexilora");
}

TEST_F(PathsTest, OverridesWinAndRelativeOnesAreFixedWhenSet) {
  // The trailing slash is expected to be gone from the result.
  Paths::SetDataDir(home / "given/data/");
  Paths::SetCacheDir("rel-cache");
  const std::string expectedCache =
      (std::filesystem::current_path() / "rel-cache").lexically_normal().string();
  EXPECT_EQ(Paths::DataDir(), home / "given/data");
  EXPECT_EQ(Paths::CacheDir(), expectedCache);
  EXPECT_TRUE(Files::IsFolder(home / "given/data"));
  // This folder lies under the working directory, outside the temporary home, so the test has to
  // remove it itself.
  std::filesystem::remove_all(expectedCache);
  Paths::Reset();
  EXPECT_EQ(Paths::DataDir(), home / ".local/share/vexilora");
}

TEST_F(PathsTest, PicturesFolderFromUserDirsFile) {
  Files::CreateFolders(home / ".config");
  // The comment and the desktop entry must be skipped, and $HOME replaced by the HOME set in
  // SetUp.
  Files::WriteText(home / ".config/user-dirs.dirs",
                   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                   "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(Paths::PicturesDir(), home / "Bilder");
  // The variable takes precedence over the file, which is still there.
  env.Set("XDG_PICTURES_DIR", "/srv/pictures");
  EXPECT_EQ(Paths::PicturesDir(), "/srv/pictures");
}

}  // namespace
}  // namespace engine

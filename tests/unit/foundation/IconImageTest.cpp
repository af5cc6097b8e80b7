/*
 * Writes real image files and checks which one is chosen as the picture of the user or a member.
 * Each source gets its own size, so the width of the result tells where it came from: 40 for a
 * member's photo, 16 for the built-in picture. A picture that cannot be had is a null pointer and
 * not an error, which is what lets the member lookup move on to its next source.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/media/PictureCodec.h"
#include "engine/platform/Files.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/AppUtils.h"
#include "tests/unit/foundation/TestEnvironment.h"

using namespace vexilora;
namespace fs = std::filesystem;

namespace {

// The flag picks the encoding and the path's extension plays no part, which matters for member
// photos because their paths have none. A failed assertion in here ends only this helper, so the
// calling test runs on.
void WritePicture(const std::string& path, int w, int h, bool jpeg) {
  const engine::Picture picture(w, h, {200, 40, 90, 255});
  const auto bytes = jpeg ? engine::PictureCodec::EncodeJpeg(picture) : engine::PictureCodec::EncodePng(picture);
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(engine::Files::WriteBytes(path, bytes));
}

class IconImages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The built-in member pictures, as the build generates them: named in NFD.
    generated = vextest::DataFile("generated");
    engine::Resources::SetGeneratedRoot(generated);
    WritePicture(generated + "/sprites/members/月見里 しす\u3099く.png", 16, 16, false);
  }
  // The generated root is shared by the whole process, so leaving it set would point later tests
  // at this test's folder.
  void TearDown() override { engine::Resources::Reset(); }
  std::string generated;
};

TEST_F(IconImages, UserIconIsReadFromItsFileWhenPresent) {
  EXPECT_EQ(AppManager::GetUserIconImage(), nullptr);
  WritePicture(AppManager::GetUserIconPath(), 24, 12, true);
  const auto icon = AppManager::GetUserIconImage();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width, 24);
  EXPECT_EQ(icon->height, 12);
  // Four bytes per pixel even though the JPEG holds no alpha: 24 * 12 * 4 = 1152.
  EXPECT_EQ(icon->rgba.size(), 24u * 12u * 4u);
}

TEST_F(IconImages, MemberPhotoThenTheBuiltInPictureUnderItsDecomposedName) {
  const std::string name = "月見里 しずく";  // precomposed ず
  WritePicture(AppManager::GetMemberIconPath(name), 40, 30, true);
  auto photo = AppManager::GetMemberIconImage(name);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->width, 40);

  fs::remove(AppManager::GetMemberIconPath(name));
  auto builtin = AppManager::GetMemberIconImage(name);
  ASSERT_NE(builtin, nullptr);
  EXPECT_EQ(builtin->width, 16);

  // A photo file that does not decode also leaves the built-in picture.
  ASSERT_TRUE(engine::Files::WriteText(AppManager::GetMemberIconPath(name), "not a picture"));
  ASSERT_NE(AppManager::GetMemberIconImage(name), nullptr);
  EXPECT_EQ(AppManager::GetMemberIconImage(name)->width, 16);

  // Neither a photo nor a built-in picture: none.
  EXPECT_EQ(AppManager::GetMemberIconImage("朝凪 ひより"), nullptr);
}

TEST_F(IconImages, MemberNamesCannotLeaveTheDataDirectory) {
  // A real picture is placed at the outside path, so a null result below means the name was
  // refused and not that the file was missing.
  WritePicture(vextest::CurrentDataDir() + "/../outside.png", 8, 8, false);
  // The explicit length 3 keeps the zero byte inside the name; built from a plain literal it would
  // end after "x".
  for (const std::string& name : std::vector<std::string>{"../outside.png", "a/b", "..", "", std::string("x\0y", 3)}) {
    EXPECT_EQ(AppManager::GetMemberIconPath(name), "") << name;
    EXPECT_EQ(AppManager::GetMemberIconImage(name), nullptr) << name;
  }
  // It lies beside the data directory, where the cleanup after the test does not reach.
  fs::remove(vextest::CurrentDataDir() + "/../outside.png");
  EXPECT_EQ(AppUtils::GetTextureFrom(""), nullptr);
  EXPECT_EQ(AppUtils::GetTextureFrom(vextest::CurrentDataDir()), nullptr);  // a folder
}

}  // namespace

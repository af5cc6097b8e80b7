// The player ranking against the reference server in the same process: the
// players it ranks, the player's own row and line, and the fans' list.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/PhotoPickerRequests.h"
#include "game/profile/IconPictures.h"
#include "game/quiz/ImageCache.h"
#include "tests/fixtures/ReferenceServer.h"
#include "tests/fixtures/TestPhotos.h"
#include "tests/screens/userranking/UserRankingScreenTest.h"

namespace {

using vexilora::AppManager;
using vexilora::AppSettings::kMemberNames;

class ReferenceServerTest : public vextest::UserRankingScreenTest {};

TEST_F(ReferenceServerTest, TheServersPlayersFillTheListAndTheOwnLine) {
  vextest::ReferenceServer backend(root, startTime);
  vexilora::AppSettings::kServerUrl = backend.BaseUrl();
  // Three players: this player (a fan of the first member, with a
  // nickname), a nameless fan of the same member, a fan of another member.
  auto player = [&](const std::string& member, int points) {
    const std::string id = backend.Get("/add_user.py", {{"point", "0"}})["user_id"].get<std::string>();
    EXPECT_EQ(backend.Get("/edit_user_member.py", {{"user_id", id}, {"user_member", member}})["ret"], 1);
    const std::string p = std::to_string(points);
    EXPECT_EQ(backend.Get("/add_point.py", {{"name", member}, {"point", p}, {"user_id", id}, {"user_point", p}})["ret"], 1);
    return id;
  };
  const std::string own = player(kMemberNames[0], 50);
  const std::string nameless = player(kMemberNames[0], 80);
  player(kMemberNames[1], 120);
  ASSERT_EQ(backend.Get("/edit_user_name.py", {{"user_id", own}, {"user_name", "ゆい"}})["ret"], 1);
  vexilora::UserModel().SetId(own, backend.SecretOf(own));

  Load("UserRanking");
  Settle();
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(RowText(rows[0], "PointText"), "120 pt");
  EXPECT_EQ(RowText(rows[1], "NameText"), "ファン" + nameless + "番さん");
  EXPECT_EQ(RowText(rows[2], "NameText"), "ゆい");
  EXPECT_EQ(rows[2]->Find("UserPanel")->image()->sprite, "ranking/row_favorite");
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/PointText"), "50pt");
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/RankingText"), "全国3位 / 3人中");

  // Among the fans of the first member.
  AppManager::userRankingType = 1;
  Load("UserRanking");
  Settle();
  rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(RowText(rows[1], "NameText"), "ゆい");
  EXPECT_EQ(TextOf(std::string(kOwnLine) + "/RankingText"), "全国2位 / 2人中");
  backend.Stop();
}

// A photo chosen in the settings goes to the server, and the other players
// see it in the list, fetched from the image store.
TEST_F(ReferenceServerTest, AnUploadedIconIsListedForTheOtherPlayers) {
  vextest::ReferenceServer backend(root, startTime);
  vexilora::AppSettings::kServerUrl = backend.BaseUrl();
  vexilora::AppSettings::kS3Path = backend.ImagesUrl();
  auto player = [&](const std::string& name, int points) {
    const std::string id = backend.Get("/add_user.py", {{"point", "0"}})["user_id"].get<std::string>();
    EXPECT_EQ(backend.Get("/edit_user_member.py", {{"user_id", id}, {"user_member", kMemberNames[0]}})["ret"], 1);
    EXPECT_EQ(backend.Get("/edit_user_name.py", {{"user_id", id}, {"user_name", name}})["ret"], 1);
    const std::string p = std::to_string(points);
    EXPECT_EQ(backend.Get("/add_point.py", {{"name", kMemberNames[0]}, {"point", p}, {"user_id", id}, {"user_point", p}})["ret"], 1);
    return id;
  };
  const std::string own = player("ゆい", 90);
  const std::string other = player("みお", 40);

  // This player picks a photo in the settings; the upload is accepted.
  vexilora::UserModel().SetId(own, backend.SecretOf(own));
  Load("UserRanking");
  Settle();
  ASSERT_TRUE(Tap("TitleBar/SettingsButton"));
  Advance(1.0);
  ASSERT_TRUE(Tap("UserSettingsPopup/Panel/UserIconButton"));
  ASSERT_TRUE(engine::PhotoPickerRequests::HasPending());
  const auto photo = vextest::WritePhoto(root / "photo.png", 600, 400, false);
  ASSERT_TRUE(Command("pick " + photo.string()).ok);
  Settle();
  ASSERT_TRUE(engine::Files::Exists(vexilora::AppManager::GetUserIconPath()));
  const auto listed = backend.Get("/get_user_ranking.py", {{"user_id", other}, {"user_member", ""}, {"ranking_type", "1"}});
  ASSERT_EQ(listed["ranking"].size(), 2u);
  const std::string image = listed["ranking"][0]["image"].get<std::string>();
  ASSERT_FALSE(image.empty());

  // Another player's phone lists it with that icon, downloaded and cached.
  vexilora::UserModel().SetId(other, backend.SecretOf(other));
  Load("UserRanking");
  Settle();
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(RowText(rows[0], "NameText"), "ゆい");
  const auto* icon = rows[0]->Find("UserPanel/IconImage")->image();
  ASSERT_NE(icon->texture, nullptr);
  EXPECT_EQ(icon->texture->width, vexilora::AppUtils::USER_ICON_SIZE);
  EXPECT_TRUE(vexilora::ImageCache::HasCache(image));
  backend.Stop();
}

}  // namespace

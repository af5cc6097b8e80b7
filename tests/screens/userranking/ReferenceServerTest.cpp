// The player ranking against the reference server in the same process: the
// players it ranks, the player's own row and line, and the fans' list.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "backend/Server.h"
#include "tests/screens/userranking/UserRankingScreenTest.h"

namespace {

using vexilora::AppManager;
using vexilora::AppSettings::kMemberNames;

class ReferenceServerTest : public vextest::UserRankingScreenTest {};

TEST_F(ReferenceServerTest, TheServersPlayersFillTheListAndTheOwnLine) {
  vexilora::backend::Server backend;
  vexilora::backend::ServerOptions options;
  options.dataDir = root / "server";
  options.contentDir = vexilora::backend::DefaultContentDir();
  options.contentImagesDir = root / "no-pictures";
  options.now = startTime;
  const int port = backend.Start(options);
  vexilora::AppSettings::kServerUrl = "http://127.0.0.1:" + std::to_string(port);

  httplib::Client client("127.0.0.1", port);
  auto get = [&](const std::string& path, httplib::Params params) {
    params.emplace("app_id", "vexilora");
    auto res = client.Get(path, params, httplib::Headers{});
    return res ? nlohmann::json::parse(res->body) : nlohmann::json();
  };
  // Three players: this player (a fan of the first member, with a
  // nickname), a nameless fan of the same member, a fan of another member.
  auto player = [&](const std::string& member, int points) {
    const std::string id = get("/add_user.py", {{"point", "0"}})["user_id"].get<std::string>();
    EXPECT_EQ(get("/edit_user_member.py", {{"user_id", id}, {"user_member", member}})["ret"], 1);
    const std::string p = std::to_string(points);
    EXPECT_EQ(get("/add_point.py", {{"name", member}, {"point", p}, {"user_id", id}, {"user_point", p}})["ret"], 1);
    return id;
  };
  const std::string own = player(kMemberNames[0], 50);
  const std::string nameless = player(kMemberNames[0], 80);
  player(kMemberNames[1], 120);
  ASSERT_EQ(get("/edit_user_name.py", {{"user_id", own}, {"user_name", "ゆい"}})["ret"], 1);
  vexilora::UserModel().SetId(own);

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

}  // namespace

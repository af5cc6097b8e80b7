// The player's secret on the wire: kept beside the id it was issued for,
// sent as X-User-Secret with each request that names that player and with
// no other, and a refusal of it (ret 150) ends the call in its failure path.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/Http.h"
#include "engine/platform/Paths.h"
#include "game/foundation/UserSecretRepository.h"
#include "game/progression/UserModel.h"
#include "game/server/Endpoints.h"
#include "game/server/NetworUtils.h"
#include "game/server/ServerSettings.h"
#include "tests/fixtures/DrainUntil.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/TempDir.h"

namespace vexilora {
namespace {

using vextest::DrainUntil;

class PlayerSecretHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = vextest::TestDir("unit-server");
    engine::Paths::SetDataDir(root.string());
    server.Answer("/refused.py", 200, R"({"ret":150,"data":""})");
    server.Get(".*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"ret":1,"data":"1"})", "application/json");
    });
    server.Post("/upload_user_image.py", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"ret":1,"data":"x"})", "application/json");
    });
    server.Start();
    savedServer = AppSettings::kServerUrl;
    AppSettings::kServerUrl = server.BaseUrl();
  }
  void TearDown() override {
    AppSettings::kServerUrl = savedServer;
    engine::Http::Instance().Reset();
    engine::MainThreadQueue::Instance().Clear();
  }

  // The X-User-Secret header the server received for a GET of url ("" for none).
  std::string HeaderOf(const std::string& url) {
    server.ClearRequests();
    bool finished = false;
    NetworUtils().Get(url, [&](const std::string&) { finished = true; }, [&](const std::string&) { finished = true; });
    EXPECT_TRUE(DrainUntil([&] { return finished; })) << url;
    return server.LastRequest().Header("X-User-Secret");
  }

  std::filesystem::path root;
  vextest::LoopbackServer server;
  std::string savedServer;
};

TEST_F(PlayerSecretHeaderTest, OnlyRequestsNamingThePlayerCarryTheirSecret) {
  const std::string secret = std::string(64, 'a');
  UserModel().SetId("1234", secret);
  EXPECT_EQ(UserModel().GetSecret(), secret);

  const struct {
    std::string url;
    bool carries;
  } cases[] = {
      {Endpoints::AddPoint("朝凪 ひより", 10, std::string("1234")), true},
      {Endpoints::AddLevel("1234"), true},
      {Endpoints::EditUserName("1234", "ゆい"), true},
      {Endpoints::EditUserMember("1234", "朝凪 ひより"), true},
      {Endpoints::ReportMistake("1234", 7), true},
      {Endpoints::GetUser("1234"), true},
      {Endpoints::UserRanking("1234", "", 1), true},
      {Endpoints::AddPoint("朝凪 ひより", 10, std::nullopt), false},  // names no player
      {Endpoints::AddLevel("12345"), false},                           // another player
      {Endpoints::GetUser("123"), false},
      {Endpoints::CheckUpdate(), false},
      {Endpoints::AddUser(), false},
      {Endpoints::ElectionNow(), false},
      {Endpoints::DateTime(), false},
      {Endpoints::EditUserName("999", "1234"), false},  // "1234" only as another value
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderOf(c.url), c.carries ? secret : "") << c.url;

  // The upload names the player in its form.
  for (const std::string id : {"1234", "999"}) {
    server.ClearRequests();
    bool finished = false;
    NetworUtils().PostUserImage(id, {0xff, 0xd8, 0xff, 0xd9}, [&](const std::string&) { finished = true; },
                                [&](const std::string&) { finished = true; });
    ASSERT_TRUE(DrainUntil([&] { return finished; }));
    EXPECT_EQ(server.LastRequest().Header("X-User-Secret"), id == "1234" ? secret : "") << id;
  }
}

TEST_F(PlayerSecretHeaderTest, ASecretGoesOnlyWithTheIdItWasIssuedFor) {
  // An id stored by a game from before secrets: none is sent.
  UserModel().SetId("77");
  EXPECT_EQ(HeaderOf(Endpoints::AddLevel("77")), "");
  // A secret kept for another id than the stored one is not this player's.
  UserSecretRepository().Set("78", "bbbb");
  EXPECT_EQ(UserModel().GetSecret(), "");
  // A damaged record reads as none, and is set aside.
  UserSecretRepository().SaveData(UserSecretRepository::key, "{\"user_id\":\"77\",\"user_secret\":");
  EXPECT_EQ(UserModel().GetSecret(), "");
  EXPECT_TRUE(std::filesystem::exists(root / "user_secret.txt.damaged"));

  // A secret that could change the request's header lines is refused and nothing is stored.
  for (const std::string& bad : {std::string("ab\r\nX-Other: 1"), std::string("a b"), std::string(300, 'a')}) {
    EXPECT_THROW(UserModel().SetId("80", bad), std::invalid_argument);
    EXPECT_EQ(UserModel().GetId(), "77");
  }
  // The record is the player's alone.
  UserModel().SetId("81", "cccc");
  EXPECT_EQ(std::filesystem::status(root / "user_secret.txt").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PlayerSecretHeaderTest, ARefusedSecretEndsTheCallInItsFailurePath) {
  bool applied = false, failed = false;
  NetworUtils().Request<ResponseData>(
      "add_level", server.BaseUrl() + "/refused.py?app_id=vexilora&user_id=1",
      [&](const ResponseData&) { applied = true; }, [&] { failed = true; });
  ASSERT_TRUE(DrainUntil([&] { return applied || failed; }));
  EXPECT_TRUE(failed);
  EXPECT_FALSE(applied);
}

}  // namespace
}  // namespace vexilora

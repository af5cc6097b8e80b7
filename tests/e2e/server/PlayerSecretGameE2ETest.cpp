// The real game against a vexilora-server that requires every player's
// secret: a first start creates the player and keeps the secret beside the
// id with no step of its own, the player's next call (choosing a favourite)
// is accepted, and once the kept secret is wrong the same call takes its
// failure path and neither the server nor the game changes the favourite.
// The secret shows in no log.

#include <gtest/gtest.h>

#include "ServerProcess.h"
#include "tests/fixtures/GameScript.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace e2eserver {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using vextest::Slurp;

class PlayerSecretGameE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vex-e2e-secret-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    server_.Stop();
    fs::remove_all(dir_);
  }

  int RunGame(const std::string& script) {
    const fs::path file = dir_ / "script.txt";
    std::ofstream(file) << script;
    const std::string cmd = std::string("'") + VEXILORA_BIN +
                            "' --headless --scene Top --now '2026-12-23 10:00:00' --seed 7 --data-dir '" +
                            (dir_ / "game").string() + "' --cache-dir '" + (dir_ / "cache").string() +
                            "' --server '" + server_.BaseUrl() + "' --images '" + server_.BaseUrl() +
                            "/images/' --script '" + file.string() + "' >>'" + (dir_ / "game-out.txt").string() +
                            "' 2>>'" + (dir_ / "game-err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
  ServerProcess server_;
};

TEST_F(PlayerSecretGameE2E, APlayerCreatedByTheGameActsWithItsSecretAndAWrongOneFails) {
  const std::string data = (dir_ / "server").string();
  ASSERT_EQ(RunServerCommand({"admin", "--data", data, "set", "require_secret", "1"}, dir_ / "server.log"), 0);
  ASSERT_TRUE(server_.Start({"--data", data, "--now", "2026-12-23 10:00:00", "--content-images", "/nonexistent"},
                            dir_ / "server.log"));

  ASSERT_EQ(RunGame(std::string(vextest::kCollectBonuses) +
                    "tap UserMemberButton\n"
                    "wait-scene Member 10\n"
                    "wait 1\n"
                    "tap MemberList/Content/MemberRow3/Button\n"
                    "wait-scene Top 30\n"
                    "wait 2\n"
                    "expect-text FavoriteCard/FavoriteNameText \"氷室 あおい\"\n"
                    "quit\n"),
            0)
      << Slurp(dir_ / "game-err.txt");

  const std::string id = Slurp(dir_ / "game/user_id.txt");
  ASSERT_FALSE(id.empty());
  const fs::path secretFile = dir_ / "game/user_secret.txt";
  const json record = json::parse(Slurp(secretFile));
  EXPECT_EQ(record["user_id"], id);
  const std::string secret = record["user_secret"];
  EXPECT_EQ(secret.size(), 64u);
  struct stat st {};
  ASSERT_EQ(::stat(secretFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The server took the call: it acted for this player with their secret.
  EXPECT_EQ(server_.Get("/get_user.py?app_id=vexilora&user_id=" + id)["favorite_member"], "氷室 あおい");

  // A kept secret that is no longer the right one: the favourite call takes
  // its failure path (the member screen has already gone back to the top
  // screen, so it is logged and the favourite stays as it was).
  std::string wrong = secret;
  wrong.front() = wrong.front() == 'a' ? 'b' : 'a';
  std::ofstream(secretFile, std::ios::trunc) << json{{"user_id", id}, {"user_secret", wrong}}.dump();
  ASSERT_EQ(RunGame("wait-scene Top 10\n"
                    "wait 2\n"
                    "tap UserMemberButton\n"
                    "wait-scene Member 10\n"
                    "wait 1\n"
                    "tap MemberList/Content/MemberRow1/Button\n"
                    "wait-scene Top 30\n"
                    "wait 2\n"
                    "expect-text FavoriteCard/FavoriteNameText \"氷室 あおい\"\n"
                    "quit\n"),
            0)
      << Slurp(dir_ / "game-err.txt");
  EXPECT_EQ(server_.Get("/get_user.py?app_id=vexilora&user_id=" + id)["favorite_member"], "氷室 あおい");
  const std::string log = Slurp(dir_ / "game-out.txt") + Slurp(dir_ / "game-err.txt");
  EXPECT_NE(log.find("edit_user_member failed"), std::string::npos);

  for (const char* log : {"game-out.txt", "game-err.txt", "server.log"}) {
    const std::string text = Slurp(dir_ / log);
    EXPECT_EQ(text.find(secret), std::string::npos) << log;
    EXPECT_EQ(text.find(wrong), std::string::npos) << log;
  }
  EXPECT_EQ(server_.Stop(), 0);
}

}  // namespace
}  // namespace e2eserver

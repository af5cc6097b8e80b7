// The real `vexilora` binary, headless under a script, through a first start
// on a fresh data folder against the real reference server: the player is
// created, the login bonus card and the heart gift popup show and pay out,
// the top screen fills in, and the back key ends the game. Screenshots of
// each step go to BUILD/screenshots/firststart/.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef VEXILORA_BIN
#define VEXILORA_BIN VEX_BINARY_DIR "/app/vexilora"
#endif
#ifndef VEXILORA_SERVER_BIN
#define VEXILORA_SERVER_BIN VEX_BINARY_DIR "/backend/vexilora-server"
#endif

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `vexilora-server serve` on a free loopback port, stopped with the test.
class ReferenceServer {
 public:
  bool Start(const fs::path& dir, const std::string& now) {
    fs::create_directories(dir);
    mOut = dir / "server-out.txt";
    const fs::path err = dir / "server-err.txt";
    mPid = fork();
    if (mPid == 0) {
      std::freopen(mOut.c_str(), "w", stdout);
      std::freopen(err.c_str(), "w", stderr);
      const std::string data = (dir / "server-data").string();
      execl(VEXILORA_SERVER_BIN, VEXILORA_SERVER_BIN, "serve", "--listen", "127.0.0.1:0", "--data", data.c_str(),
            "--now", now.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (mPid < 0) return false;
    // It prints "serving http://HOST:PORT (images http://HOST:PORT/images/)".
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string out = Slurp(mOut);
      const auto at = out.find("serving ");
      const auto space = at == std::string::npos ? at : out.find(' ', at + 8);
      if (space != std::string::npos) {
        mUrl = out.substr(at + 8, space - at - 8);
        return true;
      }
      int status = 0;
      if (waitpid(mPid, &status, WNOHANG) == mPid) {
        mPid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  ~ReferenceServer() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      int status = 0;
      waitpid(mPid, &status, 0);
    }
  }

  const std::string& Url() const { return mUrl; }

 private:
  pid_t mPid = -1;
  fs::path mOut;
  std::string mUrl;
};

class FirstStartE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = fs::path(VEX_BINARY_DIR) / "test-e2e-firststart";
    mShots = fs::path(VEX_BINARY_DIR) / "screenshots" / "firststart";
    fs::remove_all(mDir);
    fs::create_directories(mDir);
    fs::create_directories(mShots);
    for (const char* shot : {"top.png", "login_bonus.png", "login_bonus_popup.png", "heart_gift.png"})
      fs::remove(mShots / shot);
  }

  int RunGame(const std::string& serverArgs, const fs::path& script) {
    const std::string cmd = std::string("'") + VEXILORA_BIN + "' --headless --scene Top " + serverArgs +
                            " --now '2026-12-23 10:00:00' --seed 7 --data-dir '" + (mDir / "data").string() +
                            "' --cache-dir '" + (mDir / "cache").string() + "' --script '" + script.string() +
                            "' >'" + (mDir / "game-out.txt").string() + "' 2>'" +
                            (mDir / "game-err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path mDir, mShots;
};

TEST_F(FirstStartE2E, FirstStartGrantsBothBonusesAndTheBackKeyQuits) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;
  ASSERT_TRUE(fs::exists(VEXILORA_SERVER_BIN)) << VEXILORA_SERVER_BIN;
  ReferenceServer server;
  ASSERT_TRUE(server.Start(mDir, "2026-12-23 09:30:00")) << Slurp(mDir / "server-err.txt");
  const std::string serverArgs = "--server " + server.Url() + " --images " + server.Url() + "/images/";

  const fs::path script = mDir / "firststart.txt";
  std::ofstream(script) << "wait-scene Top 10\n"
                           "# the update check's answer starts the stamp card, the heart gift follows\n"
                           "wait-for LoginBonusScreen/Card/DoneButton 60\n"
                           "wait-for DailyHeartGiftPopup/Panel/DoneButton 60\n"
                           "wait 1\n"
                           "screenshot "
                        << (mShots / "heart_gift.png").string()
                        << "\n"
                           "tap DailyHeartGiftPopup/Panel/DoneButton\n"
                           "wait 1\n"
                           "screenshot "
                        << (mShots / "login_bonus.png").string()
                        << "\n"
                           "tap LoginBonusScreen/Card/DoneButton\n"
                           "wait-for LoginBonusPopup/Panel/DoneButton 10\n"
                           "wait 1\n"
                           "screenshot "
                        << (mShots / "login_bonus_popup.png").string()
                        << "\n"
                           "expect-text LoginBonusPopup/Panel/BonusText コインを1000枚GET!!\n"
                           "tap LoginBonusPopup/Panel/DoneButton\n"
                           "wait 2\n"
                           "expect-text Header/Coin/CoinText 1000\n"
                           "wait 3\n"
                           "screenshot "
                        << (mShots / "top.png").string()
                        << "\n"
                           "key back\n"
                           "# never reached: the back key ended the run\n"
                           "expect-text Header/Coin/CoinText never\n";

  const int code = RunGame(serverArgs, script);
  EXPECT_EQ(code, 0) << Slurp(mDir / "game-err.txt");

  // The server issued an id and the game kept it; both bonuses were paid.
  EXPECT_FALSE(Slurp(mDir / "data" / "user_id.txt").empty());
  const std::string user = Slurp(mDir / "data" / "user.txt");
  EXPECT_NE(user.find("\"heartNum\":15"), std::string::npos) << user;
  EXPECT_NE(user.find("\"coinNum\":1000"), std::string::npos) << user;
  const std::string bonus = Slurp(mDir / "data" / "login_bonus.txt");
  EXPECT_NE(bonus.find("\"bonusItemId\":1"), std::string::npos) << bonus;
  EXPECT_NE(Slurp(mDir / "data" / "analytics.jsonl").find("did_receive_daily_heart_gift"), std::string::npos);
  for (const char* shot : {"top.png", "login_bonus.png", "login_bonus_popup.png", "heart_gift.png"})
    EXPECT_GT(fs::exists(mShots / shot) ? fs::file_size(mShots / shot) : 0u, 10000u) << shot;
}

}  // namespace

#pragma once

// A vexilora-server process serving on a free loopback port, its output in a
// log file, stopped with SIGTERM when the object goes.

#include "tests/fixtures/QueryEscape.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace e2eserver {

inline const std::string kFixtureContent = std::string(VEX_SOURCE_DIR) + "/tests/unit/backend/fixtures/content";

// Runs vexilora-server with args, waits for it and answers its exit code.
inline int RunServerCommand(const std::vector<std::string>& args, const std::filesystem::path& log) {
  std::vector<std::string> all{VEXILORA_SERVER_BIN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execv(VEXILORA_SERVER_BIN, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }

  // Starts `serve` with the given options (beside --listen) on a free port;
  // false when it never answered.
  bool Start(const std::vector<std::string>& options, const std::filesystem::path& log) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = 20000 + static_cast<int>(std::random_device{}() % 30000);
      std::vector<std::string> args = {VEXILORA_SERVER_BIN, "serve", "--listen", "127.0.0.1:" + std::to_string(port_)};
      args.insert(args.end(), options.begin(), options.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      pid_ = ::fork();
      if (pid_ == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execv(VEXILORA_SERVER_BIN, argv.data());
        ::_exit(127);
      }
      if (WaitUntilAnswering()) return true;
      Stop();
    }
    return false;
  }

  // Waits (up to 10 s) for the server to answer; false when it exited.
  bool WaitUntilAnswering() {
    httplib::Client client("127.0.0.1", port_);
    for (int i = 0; i < 400; ++i) {
      if (auto res = client.Get("/get_datetime.py"); res && res->status == 200) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  int Stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // A client of its own (one per thread).
  std::unique_ptr<httplib::Client> Client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_url_encode(false);
    client->set_tcp_nodelay(true);
    return client;
  }
  nlohmann::json Get(const std::string& target, const httplib::Headers& headers = {}) const {
    auto res = Client()->Get(target.c_str(), headers);
    return res && res->status == 200 ? nlohmann::json::parse(res->body) : nlohmann::json();
  }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

using vextest::Escape;

}  // namespace e2eserver

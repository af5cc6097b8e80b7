#pragma once

// A vexilora-server process serving on a loopback port of its choosing (port
// 0), its output in a log file, stopped with SIGTERM when the object goes.

#include "tests/fixtures/QueryEscape.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

  // Starts `serve` with the given options (beside --listen) on port 0 and
  // takes the port it bound from the line it announces it with; false when
  // it never answered.
  bool Start(const std::vector<std::string>& options, const std::filesystem::path& log) {
    std::error_code ec;
    const auto logged = std::filesystem::exists(log, ec) ? std::filesystem::file_size(log, ec) : 0;
    std::vector<std::string> args = {VEXILORA_SERVER_BIN, "serve", "--listen", "127.0.0.1:0"};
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
    if (AnnouncedPort(log, logged) && WaitUntilAnswering()) return true;
    Stop();
    return false;
  }

  // Waits (up to 10 s) for the server to answer; false when it exited.
  bool WaitUntilAnswering() {
    httplib::Client client("127.0.0.1", port_);
    for (int i = 0; i < 400; ++i) {
      if (auto res = client.Get("/get_datetime.py"); res && res->status == 200) return true;
      if (Exited()) return false;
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
  bool Exited() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = 0;
    return true;
  }

  // Reads the log past `from` (up to 10 s) for the line "serving
  // http://127.0.0.1:PORT ..." and keeps PORT; false when the server exited
  // or never said it.
  bool AnnouncedPort(const std::filesystem::path& log, std::uintmax_t from) {
    const std::string mark = "serving http://127.0.0.1:";
    for (int i = 0; i < 400; ++i) {
      std::ifstream in(log, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(from));
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (const auto at = text.find(mark); at != std::string::npos && text.find('\n', at) != std::string::npos) {
        port_ = std::atoi(text.c_str() + at + mark.size());
        return port_ > 0;
      }
      if (Exited()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  pid_t pid_ = 0;
  int port_ = 0;
};

using vextest::Escape;

}  // namespace e2eserver

#pragma once

// The real `vexilora` binary run headless under `--control stdio`: one
// command a line on its standard input, one JSON reply a line read back from
// its standard output, each with a time-out in real seconds so that a game
// that hangs fails the caller instead of blocking it. Standard error goes to
// a file. The process is ended (and reaped) when the object goes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexplay {

class GameProcess {
 public:
  GameProcess() = default;
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  ~GameProcess() { Stop(); }

  // Starts `exe` with `args` (no shell). Returns false with `error` set when
  // the process cannot be started.
  bool Start(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& errFile,
             std::string& error) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      error = std::string("pipe: ") + std::strerror(errno);
      return false;
    }
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = errFile.string();
    mPid = fork();
    if (mPid < 0) {
      error = std::string("fork: ") + std::strerror(errno);
      return false;
    }
    if (mPid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    mIn = in[1];
    mOut = out[0];
    signal(SIGPIPE, SIG_IGN);
    return true;
  }

  // Sends one command and waits up to `timeout` real seconds for its reply.
  // Nothing when the game did not answer in time, closed its output or
  // answered something that is not a JSON object.
  std::optional<nlohmann::json> Send(const std::string& command, double timeout = 120.0) {
    const std::string line = command + "\n";
    for (std::size_t done = 0; done < line.size();) {
      const ssize_t n = write(mIn, line.data() + done, line.size() - done);
      if (n <= 0) return std::nullopt;
      done += static_cast<std::size_t>(n);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
      const auto nl = mBuffer.find('\n');
      if (nl != std::string::npos) {
        std::string reply = mBuffer.substr(0, nl);
        mBuffer.erase(0, nl + 1);
        auto j = nlohmann::json::parse(reply, nullptr, false);
        if (j.is_object()) return j;
        continue;  // not a reply line
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{mOut, POLLIN, 0};
      const int r = poll(&p, 1, static_cast<int>(left.count()));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return std::nullopt;
      char chunk[65536];
      const ssize_t n = read(mOut, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      mBuffer.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Closes the game's input and waits up to `timeout` seconds for it to end;
  // kills it after that. The exit code, or -1 when it had to be killed or
  // did not exit normally.
  int Stop(double timeout = 10.0) {
    if (mPid <= 0) return mExit;
    if (mIn >= 0) close(mIn);
    mIn = -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    pid_t r = 0;
    while ((r = waitpid(mPid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      usleep(20000);
    if (r == 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, &status, 0);
      mExit = -1;
    } else {
      mExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (mOut >= 0) close(mOut);
    mOut = -1;
    mPid = -1;
    return mExit;
  }

 private:
  pid_t mPid = -1;
  int mIn = -1, mOut = -1;
  int mExit = -1;
  std::string mBuffer;
};

}  // namespace vexplay

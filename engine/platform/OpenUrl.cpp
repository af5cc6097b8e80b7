#include "engine/platform/OpenUrl.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/WebAddress.h"

extern char** environ;

namespace engine {

namespace {

std::mutex gMutex;
std::string gOpener = "xdg-open";

}  // namespace

void SetUrlOpener(const std::string& program) {
  std::lock_guard lock(gMutex);
  gOpener = program.empty() ? "xdg-open" : program;
}

std::string UrlOpener() {
  std::lock_guard lock(gMutex);
  return gOpener;
}

bool OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Warn("not opening {}: only http and https addresses are opened", url);
    return false;
  }
  const std::string opener = UrlOpener();
  Log::Get().info("{} {}", opener, url);

  // The opener's output must not mix with ours (the control channel of the
  // automation runner is standard output): it reads nothing and its standard
  // output goes nowhere; its errors stay visible.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

  std::string program = opener;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, opener.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    Log::Warn("cannot open {}: {} could not be started ({})", url, opener, std::strerror(failed));
    return false;
  }
  // Reap the opener when it ends, without waiting for it here.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace engine

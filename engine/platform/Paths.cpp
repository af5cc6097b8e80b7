/*
 * Works out where saved data, cache and pictures live, from overrides, XDG environment variables
 * and the home folder. The overrides sit in one mutex-guarded state shared by the setters, the
 * getters and Reset. An empty override means that the default is worked out afresh on each call.
 * The data and cache getters also create their folder before returning it.
 */
#include "engine/platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* kAppFolder = "vexilora";

struct Overrides {
  std::mutex mutex;
  std::string data;
  std::string cache;
};

Overrides& State() {
  static Overrides state;
  return state;
}

// An XDG base variable counts only when it is set to an absolute path.
std::string XdgBase(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return Paths::HomeDir() + "/" + fallbackBelowHome;
}

// Stops at one character so that "/" stays the root instead of becoming empty; "/a//" becomes
// "/a".
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A failure is only logged: the path is returned either way, so the result does not tell a caller
// that the folder is missing.
std::string Ensure(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) Log::Warn("cannot create folder {}: {}", path, ec.message());
  return path;
}

// Reads XDG_PICTURES_DIR="$HOME/Pictures" from a user-dirs.dirs file.
std::string PicturesFromUserDirs(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (!line.starts_with(key)) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // With home "/home/ann", the value "$HOME/Pictures" loses its first five characters and
    // becomes "/home/ann/Pictures". A value that is still not absolute is passed over and the
    // search goes on.
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return Trimmed(value);
  }
  return {};
}

// A relative override is taken against the working folder of the moment it
// is set, so that a later change of folder does not move the game's files.
std::string Absolute(const std::string& path) {
  // Empty must stay empty, because that is how the getters recognise that there is no override.
  if (path.empty()) return path;
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

std::string Paths::HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && home[0]) return Trimmed(home);
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return Trimmed(entry->pw_dir);
  return "/tmp";
}

std::string Paths::DataDir() {
  std::string path;
  {
    // The lock covers only the copy, so it is not held while folders are created or a warning is
    // logged.
    std::lock_guard lock(State().mutex);
    path = State().data;
  }
  if (path.empty()) path = XdgBase("XDG_DATA_HOME", ".local/share") + "/" + kAppFolder;
  return Ensure(Trimmed(path));
}

std::string Paths::CacheDir() {
  std::string path;
  {
    std::lock_guard lock(State().mutex);
    path = State().cache;
  }
  if (path.empty()) path = XdgBase("XDG_CACHE_HOME", ".cache") + "/" + kAppFolder;
  return Ensure(Trimmed(path));
}

std::string Paths::PicturesDir() {
  const std::string home = HomeDir();
  if (const char* value = std::getenv("XDG_PICTURES_DIR"); value && value[0] == '/') {
    return Trimmed(value);
  }
  const std::string config = XdgBase("XDG_CONFIG_HOME", ".config");
  // An empty result means no usable entry, which leads to the default below.
  if (std::string fromFile = PicturesFromUserDirs(config + "/user-dirs.dirs", home);
      !fromFile.empty()) {
    return fromFile;
  }
  return home + "/Pictures";
}

void Paths::SetDataDir(const std::string& path) {
  const std::string absolute = Absolute(path);
  std::lock_guard lock(State().mutex);
  State().data = absolute;
}

void Paths::SetCacheDir(const std::string& path) {
  const std::string absolute = Absolute(path);
  std::lock_guard lock(State().mutex);
  State().cache = absolute;
}

void Paths::Reset() {
  std::lock_guard lock(State().mutex);
  State().data.clear();
  State().cache.clear();
}

}  // namespace engine

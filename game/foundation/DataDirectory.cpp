#include "game/foundation/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vexilora {

namespace {

std::string& Override() {
  static std::string path;
  return path;
}

std::string DefaultDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::string(xdg) + "/vexilora";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.local/share/vexilora";
  }
  return "vexilora-data";
}

}  // namespace

std::string DataDirectory::Get() {
  std::string dir = Override().empty() ? DefaultDir() : Override();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

void DataDirectory::Set(const std::string& path) { Override() = path; }

void DataDirectory::Reset() { Override().clear(); }

}  // namespace vexilora

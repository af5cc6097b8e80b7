#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Clock.h"

namespace vexilora {

// The scene the game starts on unless --scene says otherwise.
inline constexpr const char* kDefaultStartScene = "Top";

// The command line of the `vexilora` executable, parsed.
struct AppOptions {
  bool headless = false;               // --headless: no window, virtual time
  bool draw = false;                   // --draw: headless, every frame drawn as a window would
  std::string script;                  // --script FILE
  bool controlStdio = false;           // --control stdio
  std::string serverUrl;               // --server URL (empty: embedded server)
  std::string imagesUrl;               // --images URL (empty: the server's image store)
  std::string dataDir;                 // --data-dir DIR (empty: the platform default)
  std::string cacheDir;                // --cache-dir DIR (empty: the platform default)
  std::string scene = kDefaultStartScene;  // --scene NAME
  std::optional<std::uint32_t> seed;   // --seed N
  std::optional<engine::LocalDateTime> now;  // --now "yyyy-MM-dd HH:mm:ss"
  bool offline = false;                // --offline
  bool ads = true;                     // --ads on|off
};

// Reads "yyyy-MM-dd HH:mm:ss"; nothing when the text is not such a moment.
std::optional<engine::LocalDateTime> ParseLocalDateTime(const std::string& text);

// Parses the command line. Returns -1 to go on, or the exit code to end
// with (0 after --help, 2 after a usage error, which is printed).
int ParseAppOptions(int argc, char** argv, AppOptions& options);

}  // namespace vexilora

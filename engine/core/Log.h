#pragma once

#include <spdlog/spdlog.h>

#include <string_view>

namespace engine {

// The one logger of the process. Debug lines are written only while the
// display switch is on; info lines, warnings and errors always are.
class Log {
 public:
  static spdlog::logger& Get();

  static void SetDisplayLog(bool on);
  static bool DisplayLog();

  template <typename... Args>
  static void Debug(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    if (DisplayLog()) Get().info(fmt, std::forward<Args>(args)...);
  }
  static void Debug(std::string_view text) {
    if (DisplayLog()) Get().info(text);
  }
  template <typename... Args>
  static void Info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Get().info(fmt, std::forward<Args>(args)...);
  }
  static void Info(std::string_view text) { Get().info(text); }
  template <typename... Args>
  static void Warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Get().warn(fmt, std::forward<Args>(args)...);
  }
  static void Warn(std::string_view text) { Get().warn(text); }
  template <typename... Args>
  static void Error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Get().error(fmt, std::forward<Args>(args)...);
  }
  static void Error(std::string_view text) { Get().error(text); }
};

}  // namespace engine

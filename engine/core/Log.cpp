#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>

namespace engine {

namespace {
std::atomic<bool> gDisplayLog{true};
}

spdlog::logger& Log::Get() {
  // Log lines go to standard error so that standard output stays free for
  // the automation protocol.
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_mt("vexilora");
    l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

void Log::SetDisplayLog(bool on) { gDisplayLog = on; }
bool Log::DisplayLog() { return gDisplayLog; }

}  // namespace engine

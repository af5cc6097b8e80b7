/*
 * Turns an event into one line of JSON and appends it to a size-limited log. SendEvent stamps the
 * time, serialises, measures the open file, swaps in a fresh one if the line would overflow it,
 * then writes and closes. No descriptor is kept between events, so the path is asked for anew each
 * time.
 */
#include "game/foundation/AnalyticsClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/foundation/DataDirectory.h"

namespace vexilora {

namespace {

// Local time as ISO 8601 with milliseconds: "yyyy-MM-ddTHH:mm:ss.mmm".
std::string NowText() {
  using namespace std::chrono;
  // Splitting at midnight gives the date from the whole days and the clock fields from the
  // remainder; 42 ms past 09:05:07 ends in "T09:05:07.042".
  const auto now = engine::Clock::Instance().LocalNow();
  const auto day = date::floor<date::days>(now);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<milliseconds> hms{now - day};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03d",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                static_cast<int>(hms.subseconds().count()));
  return buf;
}

int OpenForAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace

AnalyticsClient& AnalyticsClient::Shared() {
  static AnalyticsClient client;
  return client;
}

std::string AnalyticsClient::LogPath() { return DataDirectory::Get() + "/analytics.jsonl"; }

std::string AnalyticsClient::OldLogPath() { return DataDirectory::Get() + "/analytics.1.jsonl"; }

void AnalyticsClient::SendEvent(const std::string& eventName,
                                const std::map<std::string, std::string>& parameters) {
  if (!mEnabled) return;
  try {
    nlohmann::ordered_json line;
    line["time"] = NowText();
    line["event"] = eventName;
    line["parameters"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) line["parameters"][key] = value;
    // Line breaks inside values are escaped, so the only raw one is the final "\n"; invalid UTF-8
    // is replaced instead of throwing.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    engine::Log::Debug("analytics: {}", text.substr(0, text.size() - 1));

    const std::string path = LogPath();
    int fd = OpenForAppend(path);
    struct stat st{};
    // A file of 1048500 bytes takes a 76-byte line, reaching the limit exactly, while 77 bytes
    // move it aside. An empty file stays, so even an oversized line gets written.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<std::uintmax_t>(st.st_size) + text.size() > MAX_LOG_BYTES) {
      // Full: it becomes the old file (replacing the one before) and the line
      // starts a new one.
      ::close(fd);
      if (std::rename(path.c_str(), OldLogPath().c_str()) != 0)
        engine::Log::Warn("analytics: cannot move {} aside", path);
      // After a failed rename this reopens the same full file, and the line goes past the limit
      // rather than being lost.
      fd = OpenForAppend(path);
    }
    if (fd < 0) {
      engine::Log::Warn("analytics: cannot open {}", path);
      return;
    }
    // One write per line, so concurrent appenders never interleave a line.
    ssize_t n;
    // A write that fails with EINTR has stored nothing, so repeating it cannot duplicate the line.
    do {
      n = ::write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(text.size())) engine::Log::Warn("analytics: short write to {}", path);
    ::close(fd);
  } catch (const std::exception& e) {
    engine::Log::Warn("analytics: event \"{}\" not sent: {}", eventName, e.what());
  }
}

}  // namespace vexilora

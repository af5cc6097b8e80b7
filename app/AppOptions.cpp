/*
 * Turns the command line into an AppOptions and tells the caller whether to go on or which exit
 * code to end with. Options that need converting or checking first are read into local variables
 * and copied over after CLI11 has accepted the whole line; the rest are bound straight to the
 * caller's struct. The clock text then goes through ParseLocalDateTime, and its failure ends as a
 * usage error, like those CLI11 finds itself.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

namespace vexilora {

std::optional<engine::LocalDateTime> ParseLocalDateTime(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  // %n stores how many characters were consumed and is not counted in the result, so comparing it
  // with the length rejects trailing text: "2024-01-02 03:04:05x" fills six fields but uses 19 of
  // 20 characters.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
      used != static_cast<int>(text.size()))
    return std::nullopt;
  date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(mo)}, date::day{static_cast<unsigned>(d)}};
  // ok() refuses days the month lacks, such as February 30. The lower bounds matter because %2d
  // also accepts a sign, as in "-1".
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return std::nullopt;
  using namespace std::chrono;
  return engine::LocalDateTime{date::local_days{ymd}.time_since_epoch()} + hours{h} + minutes{mi} + seconds{s};
}

int ParseAppOptions(int argc, char** argv, AppOptions& o) {
  CLI::App app{"Vexilora, the idol quiz game"};
  std::string control, now, ads = "on";
  std::uint32_t seed = 0;
  app.add_flag("--headless", o.headless, "run without a window, on virtual time");
  app.add_flag("--draw", o.draw,
               "headless: draw every frame with the software renderer, as a window would (benchmarks)");
  auto* script = app.add_option("--script", o.script, "run the automation commands of FILE")->check(CLI::ExistingFile);
  auto* ctl = app.add_option("--control", control, "read automation commands on standard input")
                  ->check(CLI::IsMember({"stdio"}));
  script->excludes(ctl);
  app.add_option("--server", o.serverUrl, "base URL of the game server (default: the embedded server)");
  app.add_option("--images", o.imagesUrl, "base URL of the image store");
  app.add_option("--data-dir", o.dataDir, "directory of the saved data");
  app.add_option("--cache-dir", o.cacheDir, "directory of the picture cache");
  app.add_option("--scene", o.scene, "scene to start on");
  auto* seedOpt = app.add_option("--seed", seed, "seed of the random source");
  app.add_option("--now", now, "local clock start, \"yyyy-MM-dd HH:mm:ss\"");
  app.add_flag("--offline", o.offline, "behave as if there were no network");
  app.add_option("--ads", ads, "rewarded videos on or off")->check(CLI::IsMember({"on", "off"}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  o.controlStdio = control == "stdio";
  o.ads = ads == "on";
  // The option object tests true when it was given, so "--seed 0" still counts as a seed.
  if (*seedOpt) o.seed = seed;
  if (!now.empty()) {
    o.now = ParseLocalDateTime(now);
    if (!o.now) {
      std::cerr << "--now: expected \"yyyy-MM-dd HH:mm:ss\", got \"" << now << "\"\n";
      return 2;
    }
  }
  if (o.scene.empty()) {
    std::cerr << "--scene: a scene name is needed\n";
    return 2;
  }
  return -1;
}

}  // namespace vexilora

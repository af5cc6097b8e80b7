/*
 * Turns the command line into an AppOptions in two stages. CLI11 writes most values straight into
 * the struct while it parses; the control mode, the ads switch, the seed and the start moment land
 * in locals and are converted once the parse has succeeded. A refusal can therefore leave the
 * struct half filled, and a caller should go on only after -1.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

namespace vexilora {

std::optional<engine::LocalDateTime> ParseLocalDateTime(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  // %n stores the number of characters read and is not counted among the six fields. Comparing it
  // with the length refuses trailing text: "2027-01-04 09:00:00x" fills six fields but uses 19 of
  // 20 characters. The widths are upper limits, so "2027-1-4 9:0:0" passes.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
      used != static_cast<int>(text.size()))
    return std::nullopt;
  date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(mo)}, date::day{static_cast<unsigned>(d)}};
  // ok() refuses days the calendar lacks, such as 2027-02-30. The lower bounds matter because %2d
  // also reads a sign, as in "-1".
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return std::nullopt;
  using namespace std::chrono;
  // No time zone is applied: 1970-01-02 01:00:00 becomes one day plus one hour, 25 hours after the
  // local epoch.
  return engine::LocalDateTime{date::local_days{ymd}.time_since_epoch()} + hours{h} + minutes{mi} + seconds{s};
}

int ParseAppOptions(int argc, char** argv, AppOptions& o) {
  CLI::App app{"Vexilora, the idol quiz game. Without --server it starts its own game server on 127.0.0.1."};
  std::string control, now, ads = "on";
  std::uint32_t seed = 0;
  app.add_option("--server", o.serverUrl, "play against another game server, e.g. --server http://127.0.0.1:8610");
  app.add_option("--images", o.imagesUrl,
                 "and its image store (default: the server's), e.g. --images http://127.0.0.1:8610/images/");
  app.add_option("--data-dir", o.dataDir,
                 "where the player's records live (default ~/.local/share/vexilora), "
                 "e.g. --data-dir /tmp/player2");
  app.add_option("--cache-dir", o.cacheDir,
                 "where the picture cache lives (default ~/.cache/vexilora), e.g. --cache-dir /tmp/cache2");
  app.add_option("--scene", o.scene,
                 "start on that scene (Gallery shows every sprite and the seven picture effects), "
                 "e.g. --scene Gallery");
  app.add_option("--now", now,
                 "start the local clock (and the embedded server's) at that moment, "
                 "e.g. --now \"2027-01-04 09:00:00\"");
  auto* seedOpt = app.add_option("--seed", seed, "fix the random source, e.g. --seed 7");
  app.add_flag("--offline", o.offline, "report no network, e.g. --offline");
  app.add_option("--ads", ads, "off: the rewarded video is never ready, e.g. --ads off")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_flag("--headless", o.headless,
               "no window, virtual time, driven by --script or --control, e.g. --headless --script play.txt");
  auto* script = app.add_option("--script", o.script, "run the automation commands of FILE, e.g. --script play.txt")
                     ->check(CLI::ExistingFile);
  auto* ctl = app.add_option("--control", control,
                             "read automation commands on standard input, one JSON answer a line, e.g. --control stdio")
                  ->check(CLI::IsMember({"stdio"}));
  // Giving both is a parse error, so at most one source of commands is set.
  script->excludes(ctl);
  app.add_flag("--draw", o.draw,
               "headless: every frame drawn by the software renderer at 750 x 1334, as a window would "
               "(benchmarks), e.g. --headless --draw --script play.txt");
  app.footer(
      "Examples:\n"
      "  vexilora                                   play in a window against the embedded server\n"
      "  vexilora --data-dir /tmp/fresh             start over as a new player, the old one kept\n"
      "  vexilora --headless --script play.txt      run an automation script without a window\n"
      "To quit: close the window, press Escape (the back key) on the top screen, or Ctrl-C in the terminal.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help too. exit() prints the help or the error and returns 0 for help; its
    // various error codes are folded into 2.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  o.controlStdio = control == "stdio";
  o.ads = ads == "on";
  // The option object tells whether --seed was given, so --seed 0 is a real seed and not the same
  // as none.
  if (*seedOpt) o.seed = seed;
  if (!now.empty()) {
    o.now = ParseLocalDateTime(now);
    if (!o.now) {
      std::cerr << "--now: expected \"yyyy-MM-dd HH:mm:ss\", got \"" << now << "\"\n";
      return 2;
    }
  }
  // The scene has a default, so it is empty only when the command line set it so.
  if (o.scene.empty()) {
    std::cerr << "--scene: a scene name is needed\n";
    return 2;
  }
  return -1;
}

}  // namespace vexilora

#pragma once

#include <filesystem>
#include <functional>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

// Drives the game as a player would, from a script file or from commands on
// a stream, one a line:
//   wait SECONDS | wait-scene NAME [TIMEOUT] | wait-for PATH [TIMEOUT] |
//   tap PATH | wheel PATH NOTCHES | type TEXT | compose [TEXT] |
//   key back|escape|enter|backspace | pick FILE |
//   pause | resume | screenshot FILE | dump [FILE] | expect-text PATH TEXT |
//   quit
// A PATH is a "/"-joined chain of node names from the scene root; `wheel`
// turns the mouse wheel over the node (positive away from the player);
// `compose` shows TEXT as an input method's composition in the focused field
// (its cursor at the end), and ends the composition without TEXT. Empty
// lines and lines starting with "#" are skipped. With virtual time (headless)
// waiting advances the clock at 1/60 s a frame; with real time it runs
// frames through the supplied frame function.
class AutomationRunner {
 public:
  struct Result {
    bool ok = true;
    bool quit = false;
    std::string error;      // what failed, for the log line
    nlohmann::ordered_json data;    // extra reply fields (dump, scene)
  };

  // Default wait timeout for wait-scene and wait-for, in seconds.
  static constexpr double kDefaultTimeout = 10.0;

  AutomationRunner();
  ~AutomationRunner();

  // How one frame passes while a command waits. Unset: on virtual time the
  // engine advances 1/60 s; on real time a frame runs every 1/60 s. The
  // window backend installs its own (poll events, run a frame, present).
  static void SetFramePump(std::function<void()> pump);

  // Runs one command line; a command that waits runs frames through the
  // frame pump until it is done.
  Result Execute(const std::string& line);

  // The same without ever waiting, for a host that owns the frame loop and
  // must not be held up (the browser page): the command acts at once, and
  // `done` gets its result then or, for a command that waits, from Step()
  // after a later frame. Commands submitted while one waits run after it,
  // in order.
  void Submit(const std::string& line, std::function<void(const Result&)> done);
  // Called by such a host after each frame it runs.
  void Step();
  // A submitted command has not completed yet.
  bool Busy() const;

  // Runs a script; stops at the first failure. Returns the exit code:
  // 0 on success or quit, 1 on a failed command (its line, naming what was
  // not found, goes to `err`).
  int RunScript(const std::filesystem::path& file, std::ostream& err);
  // One command a line from `in`, one JSON reply a line to `out`
  // ({"ok":true,...} or {"ok":false,"error":"..."}); ends at quit or end of
  // input. Returns 0, or 1 when the last command failed.
  int RunControl(std::istream& in, std::ostream& out);
  // The JSON reply RunControl writes for a result (a failure is logged).
  static nlohmann::ordered_json Reply(const Result& result);

  // The node tree under `root` as JSON: name, path, active, `rect` (the
  // node's rectangle on the 750 × 1334 canvas after every transform:
  // [x, y, width, height], top-left origin, y down), and where present text,
  // `lines` (the text's lines as drawn: wrapped, fitted and cut), sprite,
  // interactable, isOn, children.
  static nlohmann::ordered_json Dump(const class Node& root);

 private:
  struct Wait;
  // Acts on the line, filling `result`; what it still waits for, if anything
  // (the result then lives in the wait).
  std::unique_ptr<Wait> Begin(const std::string& line, Result& result);
  void StartQueued();
  void FinishWaitIfOver();

  std::deque<std::pair<std::string, std::function<void(const Result&)>>> mQueued;
  std::unique_ptr<Wait> mWaiting;
  std::function<void(const Result&)> mWaitingDone;
  int mWaitingFrames = 0;
};

}  // namespace engine

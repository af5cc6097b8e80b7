/*
 * Turns one line of text into an action on the running game and a Result. Begin splits and
 * dispatches the line: a command that is finished at once returns null, and one that needs frames
 * returns a Wait which from then on owns the result. Execute blocks, running frames until that
 * Wait is over. Submit and Step do the same for a host with its own frame loop, keeping a queue
 * and at most one current Wait in the runner. RunScript and RunControl are loops over Execute,
 * while the frame pump is shared by all runners.
 */
#include "engine/automation/AutomationRunner.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/LineBreaker.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/PhotoPickerRequests.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Utf8.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/TextEngine.h"

namespace engine {

namespace {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

// Splits a command line into words. A word in double quotes is read as a
// JSON string (so it may hold spaces and escapes such as \n).
bool Tokenise(const std::string& line, std::vector<std::string>& out, std::string& error) {
  // Quotes matter at the start of a word: ab"c d" splits into ab"c and d", while "a"b gives the
  // two words a and b.
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      // A backslash skips the character after it, so an escaped quote does not end the word. The
      // skip can carry j past the end of the line, hence the >= test below.
      std::size_t j = i + 1;
      while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
      if (j >= line.size()) {
        error = "unterminated quoted text";
        return false;
      }
      // With exceptions turned off, a parse failure yields a discarded value, which is not a
      // string, so bad escapes end in the error below instead of a throw.
      json s = json::parse(line.substr(i, j - i + 1), nullptr, false);
      if (!s.is_string()) {
        error = "bad quoted text " + line.substr(i, j - i + 1);
        return false;
      }
      out.push_back(s.get<std::string>());
      i = j + 1;
    } else {
      std::size_t j = i;
      while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
      out.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return true;
}

// The text after the first `words` words of the line, trimmed; read as a
// JSON string when it is quoted.
std::string RestOfLine(const std::string& line, int words) {
  // Steps over words by the same rules as Tokenise but on the raw line, so inner spacing survives:
  // for "expect-text A/B  Hi  there " and words = 2 the result is "Hi  there". Begin has tokenised
  // the line first, so its quoted words are known to be closed.
  std::size_t i = 0;
  for (int w = 0; w < words; ++w) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      ++i;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    }
  }
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  std::string rest = i < line.size() ? line.substr(i) : std::string{};
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
  // Text that merely starts and ends with quotes, such as "a" and "b", is not one JSON string; it
  // fails to parse and is returned as written, quotes included.
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
    json s = json::parse(rest, nullptr, false);
    if (s.is_string()) return s.get<std::string>();
  }
  return rest;
}

// The whole text as a finite decimal number.
bool ParseNumber(const std::string& text, double& out) {
  try {
    // stod stops at the first character it cannot use: "1.5s" gives used = 3 against a size of 4
    // and is refused. out has been written by then, so callers must go by the return value.
    std::size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// Zero is accepted, which makes a wait that can end before any frame runs.
bool ParseSeconds(const std::string& text, double& out) { return ParseNumber(text, out) && out >= 0; }

// The scene canvas is searched before the persistent root, so a path present in both means the
// canvas node. A match on either root itself counts as not found.
Node* FindPath(const std::string& path) {
  if (Node* n = SceneManager::Canvas().Find(path); n && n != &SceneManager::Canvas()) return n;
  if (Node* n = SceneManager::PersistentRoot().Find(path); n && n != &SceneManager::PersistentRoot()) return n;
  return nullptr;
}

// Climbs the parents to learn which tree holds the node, then gives the path relative to that
// tree's root, the form FindPath takes.
std::string PathOf(const Node& n) {
  const Node* canvas = &SceneManager::Canvas();
  for (const Node* p = &n; p; p = p->parent())
    if (p == canvas) return n.PathFrom(*canvas);
  return n.PathFrom(SceneManager::PersistentRoot());
}

// One function for the whole process, held in a function-local static; while it is empty, OneFrame
// falls back to the clock-based steps.
std::function<void()>& Pump() {
  static std::function<void()> pump;
  return pump;
}

// One frame of time: the installed pump (the window backend's frame), or a
// fixed step on virtual time, or a frame after a real 1/60 s.
void OneFrame() {
  if (Pump()) {
    Pump()();
  } else if (Clock::Instance().IsVirtual()) {
    Engine::Instance().Advance(Engine::kFixedStep);
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
    Engine::Instance().Frame(Engine::kFixedStep);
  }
}

}  // namespace

// What a command waits for once it has acted: at least `frames` frames,
// then until `until` holds or `timeout` seconds of clock time have passed
// since it began; `after` then completes the result (`met`: whether `until`
// held).
struct AutomationRunner::Wait {
  int frames = 0;
  std::function<bool()> until = [] { return true; };
  // Without a time-out the default `until`, which is true at once, ends the wait as soon as the
  // frame minimum is reached.
  double timeout = std::numeric_limits<double>::infinity();
  std::function<void(Result&, bool met)> after = [](Result&, bool) {};
  // Read when the Wait is built, which Begin's commands do after acting, so the time-out does not
  // include the action itself.
  double start = Clock::Instance().RealTimeSinceStartup();
  Result result;

  // Whether the wait is over, after `framesRun` frames.
  bool Over(int framesRun, bool& met) const {
    // The frame minimum comes first: before it is reached neither the condition nor the time-out
    // can end the wait. The 1e-9 absorbs rounding, as sixty steps of 1/60 s may sum to slightly
    // under 1 and would otherwise cost a 61st frame.
    met = false;
    if (framesRun < frames) return false;
    met = until();
    return met || Clock::Instance().RealTimeSinceStartup() - start >= timeout - 1e-9;
  }
};

namespace {

// A text input takes precedence over a plain text on the same node, as in Dump. The pointer refers
// into the node's own component, so use it before the node can change; null means the node shows
// no text.
const std::string* ShownText(const Node& n) {
  if (n.textInput()) return &n.textInput()->text();
  if (n.text()) return &n.text()->value;
  return nullptr;
}

// A canvas coordinate rounded to a tenth, so that dumps stay readable.
double Tenths(float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; }

// The lines a text is drawn as: laid out with the real fonts as the renderer
// draws it, or, without the fonts, broken as the engine's estimate measures it.
std::vector<std::string> DrawnLines(const Text& text) {
  TextEngine& engine = TextEngine::Instance();
  if (engine.Available()) return engine.Fit(text).lines;
  // Wrap reports its lines as ranges of code points, not bytes, so the text is decoded first and
  // each range encoded again. The estimate counts half the font size for ASCII and the full size
  // otherwise: at size 20, two ASCII letters and one wide character measure 10 + 10 + 20 = 40.
  const std::vector<char32_t> cps = utf8::Decode(text.LaidOutValue());
  const float size = text.fontSize;
  std::vector<std::string> lines;
  for (const auto& line : LineBreaker::Wrap(cps, text.EffectiveWrapWidth(),
                                            [size](char32_t cp) { return cp < 0x80 ? size * 0.5f : size; }))
    lines.push_back(utf8::Encode({cps.begin() + static_cast<long>(line.begin), cps.begin() + static_cast<long>(line.end)}));
  return lines;
}

}  // namespace

// The constructor and destructor are defined here because Wait is complete at this point; the
// unique_ptr member could not delete it from the header, where it is just declared.
AutomationRunner::AutomationRunner() = default;
AutomationRunner::~AutomationRunner() = default;

void AutomationRunner::SetFramePump(std::function<void()> pump) { Pump() = std::move(pump); }

ojson AutomationRunner::Dump(const Node& root) {
  // A std::function so that the lambda can call itself for the children. Inactive nodes are dumped
  // too, marked by `active`, and keys keep the order in which they are set.
  std::function<ojson(const Node&)> one = [&](const Node& n) {
    ojson j;
    j["name"] = n.name();
    j["path"] = PathOf(n);
    j["active"] = n.ActiveInHierarchy();
    const Rect rect = n.CanvasRect();
    j["rect"] = {Tenths(rect.x), Tenths(rect.y), Tenths(rect.w), Tenths(rect.h)};
    if (n.textInput()) {
      j["text"] = n.textInput()->text();
      if (n.textInput()->composing()) j["composition"] = n.textInput()->composition();
    } else if (n.text()) {
      j["text"] = n.text()->value;
      j["lines"] = DrawnLines(*n.text());
    }
    if (n.image() && !n.image()->sprite.empty()) j["sprite"] = n.image()->sprite;
    if (n.button()) j["interactable"] = n.button()->interactable;
    if (n.toggle()) {
      j["interactable"] = n.toggle()->interactable;
      j["isOn"] = n.toggle()->isOn();
    }
    // A leaf has no "children" key at all, rather than an empty array.
    if (!n.children().empty()) {
      ojson kids = ojson::array();
      for (auto& c : n.children()) kids.push_back(one(*c));
      j["children"] = std::move(kids);
    }
    return j;
  };
  return one(root);
}

// Uses none of the queue's state, so it neither waits for submitted commands nor completes them.
AutomationRunner::Result AutomationRunner::Execute(const std::string& line) {
  Result r;
  std::unique_ptr<Wait> wait = Begin(line, r);
  if (!wait) return r;
  // Frame by frame through the pump, so that the time a wait covers is the
  // time frames (and the transfers they wait for) get.
  bool met = false;
  // Over is asked before the first frame, so a condition that already holds costs no frame.
  for (int frames = 0; !wait->Over(frames, met); ++frames) OneFrame();
  wait->after(wait->result, met);
  return std::move(wait->result);
}

// If nothing is waiting, the command runs inside this call and `done` may be called before Submit
// returns. Otherwise it stays queued until Step finishes the current wait.
void AutomationRunner::Submit(const std::string& line, std::function<void(const Result&)> done) {
  mQueued.emplace_back(line, std::move(done));
  if (!mWaiting) StartQueued();
}

// Runs queued commands until one has to wait or the queue is empty. Outside these calls,
// therefore, no current wait means nothing is queued.
void AutomationRunner::StartQueued() {
  while (!mWaiting && !mQueued.empty()) {
    // The entry is moved out and popped before it runs, so a `done` that calls Submit finds a
    // consistent queue.
    auto [line, done] = std::move(mQueued.front());
    mQueued.pop_front();
    Result r;
    mWaiting = Begin(line, r);
    if (!mWaiting) {
      if (done) done(r);
      continue;
    }
    mWaitingDone = std::move(done);
    mWaitingFrames = 0;
    // A wait with no frame minimum may be over already; finishing it here lets the loop go on to
    // the next command without a Step.
    FinishWaitIfOver();
  }
}

void AutomationRunner::Step() {
  // Nothing to do without a wait, since the queue is then empty as well.
  if (!mWaiting) return;
  // A tap needs one frame: the count starts at 0 on Submit, and the first Step makes it 1 and
  // completes it.
  ++mWaitingFrames;
  FinishWaitIfOver();
  StartQueued();
}

// Needs a current wait; callers check or set it first.
void AutomationRunner::FinishWaitIfOver() {
  bool met = false;
  if (!mWaiting->Over(mWaitingFrames, met)) return;
  // Both members are emptied before the callback runs, so a `done` that submits another command
  // can start it at once without overwriting anything still in use here.
  std::unique_ptr<Wait> wait = std::move(mWaiting);
  auto done = std::move(mWaitingDone);
  wait->after(wait->result, met);
  if (done) done(wait->result);
}

bool AutomationRunner::Busy() const { return mWaiting != nullptr || !mQueued.empty(); }

// Null means the command is complete and `r` holds its result; otherwise the result has moved into
// the returned Wait and `r` must no longer be read.
std::unique_ptr<AutomationRunner::Wait> AutomationRunner::Begin(const std::string& rawLine, Result& r) {
  std::string line = rawLine;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> words;
  std::string tokError;
  if (!Tokenise(line, words, tokError)) {
    r.ok = false;
    r.error = tokError;
    return nullptr;
  }
  // Blank and comment lines leave the default result, so they count as successes and RunControl
  // answers them with {"ok":true}.
  if (words.empty() || words[0][0] == '#') return nullptr;
  const std::string& cmd = words[0];
  auto fail = [&](std::string message) -> std::unique_ptr<Wait> {
    r.ok = false;
    r.error = cmd + ": " + message;
    return nullptr;
  };
  // The command acted; its result is ready once `frames` frames have run.
  auto afterFrames = [&](int frames) {
    auto wait = std::make_unique<Wait>();
    wait->frames = frames;
    // Takes the result out of `r`, so any call to fail must come before this one.
    wait->result = std::move(r);
    return wait;
  };
  // Counts arguments without the command word: need(1, 2) accepts lines of two or three words.
  auto need = [&](std::size_t min, std::size_t max) { return words.size() >= min + 1 && words.size() <= max + 1; };

  if (cmd == "wait") {
    double s = 0;
    if (!need(1, 1) || !ParseSeconds(words[1], s)) return fail("usage: wait SECONDS");
    auto wait = afterFrames(0);
    // The condition never holds, so the time-out is what ends the wait. The default `after`
    // ignores `met`, and the result stays ok: "wait 0.5" at 1/60 s a frame ends after 30 frames.
    wait->until = [] { return false; };
    wait->timeout = s;
    return wait;
  }
  if (cmd == "wait-scene") {
    double timeout = kDefaultTimeout;
    if (!need(1, 2) || (words.size() == 3 && !ParseSeconds(words[2], timeout)))
      return fail("usage: wait-scene NAME [TIMEOUT]");
    const std::string name = words[1];
    // Keeps the time-out as typed for the error message; the "10" has to follow kDefaultTimeout if
    // that changes.
    const std::string within = words.size() == 3 ? words[2] : "10";
    auto wait = afterFrames(0);
    // The name alone is not enough: the wait goes on while a scene change is still pending.
    wait->until = [name] { return SceneManager::CurrentName() == name && !SceneManager::HasPending(); };
    wait->timeout = timeout;
    // Captured by value, because the wait outlives Begin's local words and the `cmd` reference
    // into them.
    wait->after = [name, within, cmd](Result& result, bool met) {
      if (met) {
        result.data["scene"] = name;
        return;
      }
      result.ok = false;
      result.error = cmd + ": scene \"" + name + "\" not reached within " + within +
                     " s (current scene: \"" + SceneManager::CurrentName() + "\")";
    };
    return wait;
  }
  if (cmd == "wait-for") {
    double timeout = kDefaultTimeout;
    if (!need(1, 2) || (words.size() == 3 && !ParseSeconds(words[2], timeout)))
      return fail("usage: wait-for PATH [TIMEOUT]");
    const std::string path = words[1];
    auto wait = afterFrames(0);
    // Looks the path up afresh on each check instead of keeping a node pointer, as the node may
    // appear, or be replaced, while frames run.
    wait->until = [path] {
      Node* n = FindPath(path);
      return n && n->ActiveInHierarchy();
    };
    wait->timeout = timeout;
    wait->after = [path, cmd](Result& result, bool met) {
      if (met) return;
      result.ok = false;
      result.error = cmd + ": " + path + " not found within the time-out";
    };
    return wait;
  }
  if (cmd == "tap") {
    if (!need(1, 1)) return fail("usage: tap PATH");
    const std::string& path = words[1];
    Node* n = FindPath(path);
    if (!n) return fail(path + " not found");
    if (!n->ActiveInHierarchy()) return fail(path + " is not active");
    Node* handler = Input::HandlerFor(n);
    if (!handler) return fail(path + " has no button, toggle or text input");
    if (handler->button() && !handler->button()->interactable) return fail(path + " is not interactable");
    // A button decides first when a node has both, so the toggle's flag counts just where there is
    // no button.
    if (handler->toggle() && !handler->button() && !handler->toggle()->interactable)
      return fail(path + " is not interactable");
    Vec2 p = n->CanvasRect().Centre();
    Node* hit = Input::HitTest(p);
    // Compares handlers, not nodes: a label inside a button may be named or hit, as long as both
    // lead to the same handler. A popup over the centre point gives another handler, and the tap
    // fails instead of pressing the popup.
    if (Input::HandlerFor(hit) != handler)
      return fail(path + " is covered by " + (hit ? PathOf(*hit) : std::string("nothing that takes taps")));
    // Down and up go to the same point with no frame in between; the frame that follows runs
    // before the result is ready.
    Input::PointerDown(p);
    Input::PointerUp(p);
    return afterFrames(1);
  }
  if (cmd == "wheel") {
    if (!need(2, 2)) return fail("usage: wheel PATH NOTCHES");
    const std::string& path = words[1];
    Node* n = FindPath(path);
    if (!n) return fail(path + " not found");
    if (!n->ActiveInHierarchy()) return fail(path + " is not active");
    double notches = 0;
    if (!ParseNumber(words[2], notches)) return fail("\"" + words[2] + "\" is not a number of notches");
    // Unlike tap, this does not check whether another node covers the centre. Fractions and
    // negative notches are accepted.
    Input::Wheel(n->CanvasRect().Centre(), static_cast<float>(notches));
    return afterFrames(1);
  }
  if (cmd == "type") {
    // Taken from the raw line rather than the words, so "type Hello  world" keeps both spaces
    // without quotes.
    std::string text = RestOfLine(line, 1);
    if (text.empty()) return fail("usage: type TEXT");
    if (!Input::TypeText(text)) return fail("no text input has the focus");
    return afterFrames(1);
  }
  if (cmd == "compose") {
    // What an input method sends while the player composes: shown in the
    // field, not typed until committed (`type`) or the field loses the focus.
    std::string text = RestOfLine(line, 1);
    // Empty text is passed on here, unlike in `type`, because it ends the composition.
    if (!Input::EditText(text, static_cast<int>(utf8::Length(text)))) return fail("no text input has the focus");
    return afterFrames(1);
  }
  if (cmd == "key") {
    if (!need(1, 1)) return fail("usage: key back|escape|enter|backspace");
    const std::string& k = words[1];
    if (k == "back" || k == "escape")
      Input::KeyPress(Key::Back);
    else if (k == "enter")
      Input::KeyPress(Key::Enter);
    else if (k == "backspace")
      Input::KeyPress(Key::Backspace);
    else
      return fail("unknown key \"" + k + "\" (back, escape, enter, backspace)");
    return afterFrames(1);
  }
  if (cmd == "pick") {
    std::string file = RestOfLine(line, 1);
    if (file.empty()) return fail("usage: pick FILE");
    // Checked before answering, so a mistyped file name fails the command and no answer is sent.
    if (!std::filesystem::is_regular_file(file)) return fail(file + " not found");
    bool waiting = PhotoPickerRequests::Answer(file);
    // A false value is reported in the reply but does not make the command fail.
    r.data["answered"] = waiting;
    return nullptr;
  }
  if (cmd == "pause") {
    Engine::Instance().Pause();
    return nullptr;
  }
  if (cmd == "resume") {
    Engine::Instance().Resume();
    return nullptr;
  }
  if (cmd == "screenshot") {
    std::string file = RestOfLine(line, 1);
    if (file.empty()) return fail("usage: screenshot FILE");
    Renderer* renderer = Engine::Instance().renderer();
    if (!renderer) return fail("no renderer");
    std::string error;
    if (!renderer->Screenshot(SceneManager::World(), file, error)) return fail(error);
    return nullptr;
  }
  if (cmd == "dump") {
    ojson d;
    d["scene"] = SceneManager::CurrentName();
    d["nodes"] = Dump(SceneManager::Canvas());
    d["persistent"] = Dump(SceneManager::PersistentRoot());
    std::string file = RestOfLine(line, 1);
    // Without a file the tree travels in the result: RunScript prints it to standard output and
    // RunControl includes it in the reply.
    if (file.empty()) {
      r.data["dump"] = std::move(d);
    } else {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << d.dump(2) << "\n";
      // A failed open leaves the stream in a failed state and turns the write into a no-op, so
      // this check covers that case too.
      if (!out) return fail("cannot write " + file);
    }
    return nullptr;
  }
  if (cmd == "expect-text") {
    // The text may be left out: "expect-text PATH" then expects an empty text. The node does not
    // have to be active.
    if (words.size() < 2) return fail("usage: expect-text PATH TEXT");
    const std::string& path = words[1];
    std::string expected = RestOfLine(line, 2);
    Node* n = FindPath(path);
    if (!n) return fail(path + " not found");
    const std::string* shown = ShownText(*n);
    if (!shown) return fail(path + " has no text");
    // Both texts are printed as JSON strings, which makes line breaks and trailing spaces visible
    // in the message.
    if (*shown != expected) return fail(path + ": expected " + json(expected).dump() + ", found " + json(*shown).dump());
    return nullptr;
  }
  if (cmd == "quit") {
    // Just sets a flag; ending the run is up to whoever reads the result.
    r.quit = true;
    return nullptr;
  }
  return fail("unknown command");
}

int AutomationRunner::RunScript(const std::filesystem::path& file, std::ostream& err) {
  std::ifstream in(file);
  if (!in) {
    err << file.string() << ": cannot open the script\n";
    return 1;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so the number in an error matches the line in the script
    // file.
    ++number;
    Result r = Execute(line);
    if (!r.ok) {
      err << file.string() << ":" << number << ": " << r.error << "\n";
      return 1;
    }
    if (r.data.contains("dump")) std::cout << r.data["dump"].dump(2) << "\n";
    // The game itself may end the run (the top screen's back key).
    if (r.quit || Engine::Instance().QuitRequested()) return 0;
  }
  return 0;
}

ojson AutomationRunner::Reply(const Result& r) {
  ojson reply = ojson::object();
  reply["ok"] = r.ok;
  // `data` is null unless a command set a field. Its fields go beside "ok" at the top level, as in
  // {"ok":true,"answered":false}.
  if (r.data.is_object())
    for (auto& [k, v] : r.data.items()) reply[k] = v;
  if (!r.ok) {
    reply["error"] = r.error;
    Log::Error("automation: {}", r.error);
  }
  return reply;
}

int AutomationRunner::RunControl(std::istream& in, std::ostream& out) {
  std::string line;
  bool failed = false;
  while (std::getline(in, line)) {
    Result r = Execute(line);
    // Failures do not stop the loop, unlike in RunScript, and one failure keeps the flag set
    // whatever succeeds later.
    failed = failed || !r.ok;
    // dump() without an indent escapes line breaks, which keeps the reply on one line. The flush
    // lets a peer that waits for each reply before sending its next command go on.
    out << Reply(r).dump() << "\n" << std::flush;
    if (r.quit || Engine::Instance().QuitRequested()) break;
  }
  return failed ? 1 : 0;
}

}  // namespace engine

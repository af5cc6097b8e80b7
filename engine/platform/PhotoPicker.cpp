/*
 * Answers picture requests either through a chooser child process or through a list built from
 * scene nodes. OnRequest leaves an open list or chooser in place, and otherwise starts the chooser
 * on a worker thread or opens the list. The worker's result goes through the main-thread queue to
 * ChooserDone, which answers the request or, after a failure, opens the list. Both ways share one
 * static state, of which the worker touches only the atomics. Install must come first, and
 * Uninstall ends and joins whatever is still running.
 */
#include "engine/platform/PhotoPicker.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"

extern char** environ;

namespace engine {

namespace {

namespace fs = std::filesystem;

// What the chooser process ended with.
enum class ChooserEnd { Picked, Cancelled, Failed, Stopped };

// Failed is the default, so each plain `return {}` in RunChooser reports a chooser that did not
// work.
struct ChooserResult {
  ChooserEnd end = ChooserEnd::Failed;
  std::string path;
};

struct State {
  bool installed = false;
  PhotoPicker::Options options;
  std::string title = "Select a PNG image";
  std::string mimeType = "image/png";

  // The running chooser (one at a time; it answers whichever request is
  // pending when it returns).
  std::thread chooser;
  // The child's process id, also its group id; 0 while there is nothing to signal. The worker
  // writes it and StopChooser reads it from another thread.
  std::atomic<pid_t> chooserPid{0};
  // Cleared only after the worker has been joined, so it stays true while a finished result still
  // waits in the queue.
  std::atomic<bool> chooserRunning{false};
  // Makes RunChooser report Stopped however the child ended; the next StartChooser clears it.
  std::atomic<bool> chooserStopped{false};
  std::atomic<bool> shuttingDown{false};

  // The in-game list, while on screen.
  Node* list = nullptr;
  LifeToken listToken;

  // Destroying a joinable std::thread would terminate the program, so the worker is joined first.
  // With shuttingDown set it ends without posting to the main-thread queue.
  ~State() {
    shuttingDown = true;
    StopChooser();
  }

  void StopChooser() {
    // The flag is raised before the pid is read, while RunChooser stores the pid before it reads
    // the flag. Whichever thread gets there first, at least one of them sends the signal; swapping
    // either pair could leave the join below waiting for the player.
    chooserStopped = true;
    // The chooser runs in a process group of its own: ending the group ends
    // whatever it started too, which might otherwise hold its output open.
    if (pid_t pid = chooserPid.load(); pid > 0) ::kill(-pid, SIGTERM);
    if (chooser.joinable()) chooser.join();
    chooserRunning = false;
    chooserPid = 0;
  }
};

State& S() {
  static State s;
  return s;
}

bool ListAlive() {
  auto& s = S();
  // The token is checked before the node is touched, since the scene may have deleted the node and
  // left `list` dangling.
  return s.list && !IsExpired(s.listToken) && !s.list->IsDestroyed();
}

std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of UTF-8 names can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsPictureName(const std::string& name) {
  const std::string ext = Lower(fs::path(name).extension().string());
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// Without an X11 or Wayland display a chooser could not open its window, so OnRequest goes
// straight to the list.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::string PickerFolder() {
  auto& s = S();
  return s.options.folder.empty() ? Paths::PicturesDir() : s.options.folder;
}

// --- the in-game list ---

void OpenList();

// Takes the list down and clears the state before answering, so that a request made from the
// answer starts afresh. `path` is taken by value because the clicked row, whose handler holds the
// original, is destroyed here.
void AnswerFromList(std::optional<std::string> path) {
  auto& s = S();
  if (ListAlive()) s.list->Destroy();
  s.list = nullptr;
  s.listToken.reset();
  if (PhotoPickerRequests::HasPending()) PhotoPickerRequests::Answer(std::move(path));
}

// Closes the list once its request has been answered some other way
// (automation's `pick`), so that it never answers a later request by mistake.
class PickerListView : public Behaviour {
 public:
  void OnFrame(double) override {
    // The shared `list` pointer is left as it is; ListAlive no longer counts a destroyed node.
    if (!PhotoPickerRequests::HasPending() && !node().IsDestroyed()) node().Destroy();
  }
};

Node& AddLabel(Node& parent, const std::string& name, const std::string& value, Vec2 pos, Vec2 size,
               float fontSize, bool bold, Color color, TextAlign align = TextAlign::Center) {
  Node& n = parent.CreateChild(name);
  n.SetPosition(pos);
  n.SetSize(size);
  Text& t = n.AddText();
  t.value = value;
  t.fontSize = fontSize;
  t.bold = bold;
  t.color = color;
  t.align = align;
  return n;
}

void OpenList() {
  auto& s = S();
  if (ListAlive()) {
    // An open list only takes the new title. Its rows stay as they were when the folder was read.
    if (auto* title = s.list->Find("Card/TitleText"); title && title->text()) title->text()->value = s.title;
    return;
  }
  const Color ink{0x4A, 0x3B, 0x5C, 0xFF};
  const Color soft{0x8A, 0x7A, 0x9C, 0xFF};
  Node& canvas = SceneManager::Canvas();
  Node& root = canvas.CreateChild("PhotoPickerList");
  root.SetSize(canvas.size());
  root.AddPanel().fill = Color{0x2E, 0x25, 0x40, 0x8C};

  Node& card = root.CreateChild("Card");
  card.SetSize({660, 1000});
  PanelStyle& cardStyle = card.AddPanel();
  cardStyle.cornerRadius = 28;
  cardStyle.shadowOffset = {0, 6};
  cardStyle.shadowBlur = 16;
  cardStyle.shadowColor = Color{120, 60, 140, 46};

  const std::string folder = PickerFolder();
  AddLabel(card, "TitleText", s.title, {0, 440}, {600, 64}, 36, true, ink);
  Node& folderText = AddLabel(card, "FolderText", folder, {0, 384}, {600, 40}, 22, false, soft);
  Text& folderLabel = *folderText.text();
  folderLabel.wrapWidth = -1;
  // A long path keeps its last folders, the ones that say where this is.
  const std::string home = Paths::HomeDir();
  // Matching with the slash keeps home "/home/ann" from claiming "/home/anna/x";
  // "/home/ann/Pictures" is shown as "~/Pictures".
  if (!home.empty() && folder.rfind(home + "/", 0) == 0) folderLabel.value = "~" + folder.substr(home.size());
  // Each round cuts one more leading folder from the full path until the text fits.
  // "/data/photos/2024" becomes "…/photos/2024", then "…/2024"; with no slash left the loop ends,
  // even if the text is still too wide.
  for (std::size_t cut = 0; folderLabel.PreferredWidth() > 600.0f;) {
    cut = folder.find('/', cut + 1);
    if (cut == std::string::npos) break;
    folderLabel.value = "…" + folder.substr(cut);
  }

  const auto pictures = PhotoPicker::ListPictures(folder);
  Node& listNode = card.CreateChild("List");
  listNode.SetPosition({0, -10});
  listNode.SetSize({600, 720});
  ScrollList& scroll = listNode.AddScrollList();
  Node& content = listNode.CreateChild("Content");
  const float rowHeight = 88, gap = 12;
  // Ten pictures need 10 * (88 + 12) = 1000. With seven or fewer the height stays at 720, the
  // height of the list, so the rows still begin at its top.
  const float contentHeight = std::max(720.0f, pictures.size() * (rowHeight + gap));
  content.SetSize({600, contentHeight});
  content.SetBlocksPointer(false);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    Node& row = content.CreateChild("Row" + std::to_string(i));
    row.SetSize({600, rowHeight});
    // Positions are offsets between centres with y pointing up. At height 1000 the first row sits
    // at 500 - 44 = 456, the next at 356, and so on down.
    row.SetPosition({0, contentHeight * 0.5f - rowHeight * 0.5f - i * (rowHeight + gap)});
    PanelStyle& rowStyle = row.AddPanel();
    rowStyle.fill = Color{0xFF, 0xF4, 0xF9, 0xFF};
    rowStyle.cornerRadius = 20;
    rowStyle.borderColor = Color{0xFF, 0xD0, 0xE4, 0xFF};
    rowStyle.borderWidth = 2;
    // Copied into the click handler, which outlives the local `pictures`.
    const std::string path = pictures[i];
    row.AddButton().OnClick([path] { AnswerFromList(path); });
    Node& name = AddLabel(row, "NameText", fs::path(path).filename().string(), {0, 0}, {552, rowHeight}, 28,
                          false, ink, TextAlign::Left);
    name.text()->wrapWidth = -1;
  }
  scroll.SetContent(&content);
  if (pictures.empty())
    AddLabel(card, "EmptyText", "画像が見つかりません", {0, 40}, {600, 60}, 30, false, soft);

  Node& cancel = card.CreateChild("CancelButton");
  cancel.SetPosition({0, -430});
  cancel.SetSize({320, 88});
  PanelStyle& cancelStyle = cancel.AddPanel();
  cancelStyle.fill = Color{0xB7, 0x9C, 0xFF, 0xFF};
  cancelStyle.cornerRadius = 44;
  cancelStyle.borderColor = Color::White();
  cancelStyle.borderWidth = 2;
  cancel.AddButton().OnClick([] { AnswerFromList(std::nullopt); });
  AddLabel(cancel, "Label", "キャンセル", {0, 0}, {320, 88}, 34, true, Color::White());

  root.AddBehaviour<PickerListView>();
  s.list = &root;
  s.listToken = root.Token();
}

// --- the system chooser ---

ChooserResult RunChooser(const std::vector<std::string>& args) {
  // Runs on the worker thread and blocks there: it starts the child, reads its standard output to
  // the end, reaps it and turns the exit status into a result.
  auto& s = S();
  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of programs started elsewhere at the same
  // time; a stray copy of the write end would delay end of file. The dup2 copy made for the
  // child's standard output does not carry the flag.
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child's own pid, which is what kill(-pid) relies
  // on.
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  // The pointers lead into `args`, which must stay unchanged until the spawn call returns.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, args[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    Log::Warn("photo picker: cannot start {}: {}", args[0], std::system_category().message(spawned));
    return {};
  }
  s.chooserPid = pid;
  // Stopped while it was being started: end it at once.
  if (s.chooserStopped) ::kill(-pid, SIGTERM);
  std::string output;
  char buffer[4096];
  // End of file comes only when no write end is open any more: neither the parent's, closed above,
  // nor those of the child and whatever inherited its output.
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Once reaped, the pid may be given to an unrelated process, so it must not stay here for
  // StopChooser to signal.
  s.chooserPid = 0;
  // Tested before the exit status, because a chooser ended by SIGTERM would otherwise count as
  // failed.
  if (s.chooserStopped) return {ChooserEnd::Stopped, {}};
  if (!WIFEXITED(status)) return {};
  const int code = WEXITSTATUS(status);
  if (code == 1) return {ChooserEnd::Cancelled, {}};
  if (code != 0) {
    Log::Warn("photo picker: {} ended with status {}", args[0], code);
    return {};
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  // Success without a path is treated as a cancel, so no empty path is given as an answer.
  if (output.empty()) return {ChooserEnd::Cancelled, {}};
  return {ChooserEnd::Picked, output};
}

void ChooserDone(const ChooserResult& result) {
  auto& s = S();
  // Posting was the worker's last step, so this join hardly waits.
  if (s.chooser.joinable()) s.chooser.join();
  s.chooserRunning = false;
  // A result queued before Uninstall can still arrive after it, and is then dropped here.
  if (!s.installed || result.end == ChooserEnd::Stopped) return;
  // Answered meanwhile by someone else (automation): nothing is waiting.
  if (!PhotoPickerRequests::HasPending()) return;
  switch (result.end) {
    case ChooserEnd::Picked:
      PhotoPickerRequests::Answer(result.path);
      break;
    case ChooserEnd::Cancelled:
      PhotoPickerRequests::Answer(std::nullopt);
      break;
    default:
      // The chooser is there but does not work here: fall back to the list.
      OpenList();
      break;
  }
}

void StartChooser(const std::string& program) {
  auto& s = S();
  // Assigning over a joinable std::thread would terminate the program, so a finished worker is
  // joined first.
  if (s.chooser.joinable()) s.chooser.join();
  s.chooserStopped = false;
  s.chooserRunning = true;
  // Title, type and folder are read here, before the thread starts, so the worker gets its own
  // copy and needs none of the unguarded fields.
  auto args = PhotoPicker::ChooserArguments(program, s.title, s.mimeType, PickerFolder());
  s.chooser = std::thread([args = std::move(args)] {
    ChooserResult result = RunChooser(args);
    if (S().shuttingDown) return;
    MainThreadQueue::Instance().Post([result] { ChooserDone(result); });
  });
}

// Runs on the main thread for every request that is left waiting.
void OnRequest() {
  auto& s = S();
  if (!s.installed) return;
  if (ListAlive()) {
    OpenList();  // the list already shown answers the newest request
    return;
  }
  if (s.chooserRunning) return;  // likewise the chooser already open
  if (s.options.useSystemChooser && HasDisplay()) {
    const std::string program =
        PhotoPicker::FindChooser(s.options.chooserProgram.empty() ? "zenity" : s.options.chooserProgram);
    if (!program.empty()) {
      StartChooser(program);
      return;
    }
  }
  OpenList();
}

}  // namespace

// Installing again replaces the options; they apply from the next chooser or list that is opened.
void PhotoPicker::Install(Options options) {
  auto& s = S();
  s.options = std::move(options);
  s.installed = true;
  PhotoPickerRequests::SetHandler(OnRequest);
}

void PhotoPicker::Uninstall() {
  auto& s = S();
  // Cleared before the chooser is stopped, so that neither a new request nor a late result opens
  // anything again.
  s.installed = false;
  PhotoPickerRequests::SetHandler(nullptr);
  s.StopChooser();
  if (ListAlive()) s.list->Destroy();
  s.list = nullptr;
  s.listToken.reset();
}

void PhotoPicker::Pick(const std::string& title, const std::string& mimeType, PhotoPickerRequests::Callback onPicked,
                       LifeToken owner) {
  auto& s = S();
  // Stored before the request is made, because OnRequest reads them for the chooser's arguments or
  // the list's heading.
  s.title = title;
  s.mimeType = mimeType;
  PhotoPickerRequests::Request(std::move(onPicked), std::move(owner));
}

std::string PhotoPicker::FindChooser(const std::string& program) {
  if (program.empty()) return {};
  auto executable = [](const fs::path& p) {
    std::error_code ec;
    // A folder can pass the X_OK test too, hence the check for a regular file.
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) return executable(program) ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // Walks the pieces between colons and skips empty ones: "/a::/b" tries "/a" and then "/b", and
  // the working folder is not searched.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      fs::path candidate = fs::path(dir) / program;
      if (executable(candidate)) return candidate.string();
    }
    start = end + 1;
  }
  return {};
}

std::vector<std::string> PhotoPicker::ChooserArguments(const std::string& program, const std::string& title,
                                                       const std::string& mimeType, const std::string& folder) {
  std::vector<std::string> args = {program, "--file-selection", "--title=" + title};
  // The closing slash makes the chooser open inside the folder instead of taking its last part as
  // a file name.
  if (!folder.empty()) args.push_back("--filename=" + folder + "/");
  const std::string mime = Lower(mimeType);
  if (mime == "image/png")
    args.push_back("--file-filter=PNG | *.png *.PNG");
  else if (mime == "image/jpeg")
    args.push_back("--file-filter=JPEG | *.jpg *.jpeg *.JPG *.JPEG");
  // Photos are often JPEG whatever the caller prefers; the decoder reads both.
  args.push_back("--file-filter=Pictures | *.png *.jpg *.jpeg *.PNG *.JPG *.JPEG");
  return args;
}

std::vector<std::string> PhotoPicker::ListPictures(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return out;
  // An error while stepping ends the walk but keeps the pictures found so far.
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    // A separate error code, so that one unreadable entry is skipped without ending the walk.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] != '.' && IsPictureName(name)) out.push_back(it->path().string());
  }
  // Directory order is unspecified. Names compare byte by byte, so "B.png" comes before "a.png".
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return fs::path(a).filename().string() < fs::path(b).filename().string();
  });
  return out;
}

bool PhotoPicker::ListOpen() { return ListAlive(); }

bool PhotoPicker::ChooserRunning() { return S().chooserRunning; }

}  // namespace engine

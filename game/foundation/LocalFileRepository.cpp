#include "game/foundation/LocalFileRepository.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/platform/Files.h"

#include "engine/core/Log.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/FileUtils.h"
#include "game/foundation/RecordTransaction.h"

namespace vexilora {

namespace {

// Kill tests set VEXILORA_KILL_AT_STEP=N to have the process stop dead
// (SIGKILL) before the N-th durable step of the store, read once at start;
// unset, each step costs one comparison.
const long gKillAtStep = [] {
  const char* value = std::getenv("VEXILORA_KILL_AT_STEP");
  return value ? std::strtol(value, nullptr, 10) : 0L;
}();
std::atomic<long> gSteps{0};

}  // namespace

void LocalFileRepository::DurableStep() {
  if (gKillAtStep > 0 && ++gSteps == gKillAtStep) std::raise(SIGKILL);
}

bool LocalFileRepository::WriteValue(const std::string& dataName, const std::string& text, bool flushFolder) {
  SetAsideIfNotAFile(dataName);
  DurableStep();
  const std::string path = FilePath(dataName);
  const bool saved = flushFolder ? FileUtils::WriteTextAtomic(path, text)
                                 : engine::Files::ReplaceAtomicallyUnflushed(path, text);
  if (!saved) engine::Log::Warn("LocalFileRepository: could not write \"{}\"", dataName);
  return saved;
}

bool LocalFileRepository::IsValidKey(const std::string& dataName) {
  if (dataName.empty() || dataName == "." || dataName == "..") return false;
  for (const char c : dataName) {
    // A NUL would end the path early once it reaches the system as a C string, dropping the ".txt"
    // ending.
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

std::string LocalFileRepository::GetPath() const { return DataDirectory::Get() + "/"; }

// Does not check the key itself, so callers handling a key from elsewhere must pass it through
// IsValidKey first.
std::string LocalFileRepository::FilePath(const std::string& dataName) {
  return DataDirectory::Get() + "/" + dataName + ".txt";
}

std::string LocalFileRepository::MoveAside(const std::string& dataName, const std::string& reason) {
  namespace fs = std::filesystem;
  const std::string path = FilePath(dataName);
  // With ".damaged" and ".damaged.1" both taken, the loop settles on ".damaged.2". Links are not
  // followed in the test, so a dangling link also counts as taken.
  std::string target = path + ".damaged";
  std::error_code ec;
  // An earlier damaged copy is kept too.
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n) {
    target = path + ".damaged." + std::to_string(n);
  }
  fs::rename(path, target, ec);
  if (ec) {
    engine::Log::Error("LocalFileRepository: \"{}\" is damaged ({}) and could not be moved aside: {}",
                       dataName, reason, ec.message());
    return "";
  }
  engine::Log::Error("LocalFileRepository: \"{}\" is damaged ({}); moved to {} and started afresh",
                     dataName, reason, target);
  return target;
}

// A folder, a FIFO or a device where the value's file belongs can be neither
// read nor replaced: it is moved aside so that the value starts afresh and
// can be saved again.
void LocalFileRepository::SetAsideIfNotAFile(const std::string& dataName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto status = fs::status(FilePath(dataName), ec);
  // The status follows links, so a link to a regular file stays in place. A missing file is the
  // normal case before the first save.
  if (ec || !fs::exists(status) || fs::is_regular_file(status)) return;
  MoveAside(dataName, "not a regular file");
}

void LocalFileRepository::SaveData(const std::string& dataName, const std::string& text) const {
  if (!IsValidKey(dataName)) {
    engine::Log::Error("LocalFileRepository: refused key \"{}\"", dataName);
    return;
  }
  if (auto* transaction = RecordTransaction::Current()) {
    transaction->Collect(dataName, text);
    return;
  }
  // A commit whose values could not all be written is finished first: a
  // newer value saved before it would be overwritten by it later.
  if (RecordTransaction::RecoveryPending() && !RecordTransaction::Recover()) {
    DataDirectory::NoteSave(false);
    return;
  }
  DataDirectory::NoteSave(WriteValue(dataName, text, true));
}

std::string LocalFileRepository::LoadData(const std::string& dataName) const {
  if (!IsValidKey(dataName)) {
    engine::Log::Error("LocalFileRepository: refused key \"{}\"", dataName);
    return "";
  }
  if (const auto* transaction = RecordTransaction::Current()) {
    if (auto collected = transaction->Collected(dataName)) return *collected;
  }
  using Status = engine::Files::BoundedText::Status;
  auto read = engine::Files::ReadTextBounded(FilePath(dataName), MAX_VALUE_BYTES);
  switch (read.status) {
    case Status::Read: return std::move(read.text);
    // Nothing this store writes looks like these: another file, a link put
    // in the value's place, or one grown past any record. Set aside, they
    // are neither read nor sent anywhere, and the value starts afresh.
    case Status::NotAFile: MoveAside(dataName, "not a regular file"); break;
    case Status::TooLarge:
      MoveAside(dataName, "longer than " + std::to_string(MAX_VALUE_BYTES) + " bytes");
      break;
    // A socket cannot even be opened.
    case Status::Unreadable: SetAsideIfNotAFile(dataName); break;
    case Status::Missing: break;
  }
  return "";
}

std::string LocalFileRepository::LoadDataWithDefault(const std::string& dataName,
                                                     const std::string& defaultValue) const {
  std::string value = LoadData(dataName);
  // A value saved as "" looks the same as one never saved, so both give the default.
  return value.empty() ? defaultValue : value;
}

}  // namespace vexilora

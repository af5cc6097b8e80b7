#include "game/foundation/RecordTransaction.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

namespace {

thread_local RecordTransaction* tOpen = nullptr;
std::atomic<bool> gRecoveryPending{false};

// "records journal 1\n", the count of values, then per value its key's and
// its text's lengths in bytes, the key and the text, and "end\n" last: a
// journal that does not end so, or says more or less than it holds, is not
// whole.
constexpr std::string_view HEADER = "records journal 1\n";
constexpr std::string_view TRAILER = "end\n";

std::string JournalPath() { return DataDirectory::Get() + "/" + RecordTransaction::JOURNAL_NAME; }

// Reads a decimal number up to `end` (a space or a newline) at `pos`.
std::optional<std::size_t> ReadNumber(std::string_view text, std::size_t& pos, char end) {
  std::size_t value = 0;
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  const auto [stop, error] = std::from_chars(first, last, value);
  if (error != std::errc() || stop == first || stop == last || *stop != end) return std::nullopt;
  pos = static_cast<std::size_t>(stop - text.data()) + 1;
  return value;
}

// Writes every value's file, flushes the folder once and deletes the
// journal; false when a value could not be written (the journal stays).
bool WriteOut(const std::map<std::string, std::string>& values) {
  for (const auto& [key, text] : values) {
    if (!LocalFileRepository::WriteValue(key, text, false)) return false;
  }
  LocalFileRepository::DurableStep();
  engine::Files::SyncFolder(DataDirectory::Get());
  // The deletion needs no flush of its own: the next save's flush carries
  // it, and a journal that comes back before then only writes again what
  // the files already hold.
  LocalFileRepository::DurableStep();
  return engine::Files::Delete(JournalPath());
}

}  // namespace

RecordTransaction::RecordTransaction() : mOuter(tOpen) {
  if (!mOuter) tOpen = this;
}

RecordTransaction::~RecordTransaction() {
  if (mOpen) Commit();
}

RecordTransaction* RecordTransaction::Current() { return tOpen; }

void RecordTransaction::Collect(const std::string& key, const std::string& text) { mValues[key] = text; }

std::optional<std::string> RecordTransaction::Collected(const std::string& key) const {
  const auto it = mValues.find(key);
  if (it == mValues.end()) return std::nullopt;
  return it->second;
}

bool RecordTransaction::Commit() {
  if (!mOpen) return true;
  mOpen = false;
  if (mOuter) return true;
  tOpen = nullptr;
  if (mValues.empty()) return true;
  if (mValues.size() == 1) {
    const auto& [key, text] = *mValues.begin();
    LocalFileRepository().SaveData(key, text);
    return !DataDirectory::SavesFailing();
  }
  if (gRecoveryPending && !Recover()) {
    DataDirectory::NoteSave(false);
    return false;
  }
  // The journal is the player's data as much as the records: owner-only,
  // as a new record file would be if it were private. The replace keeps the
  // mode of the file it replaces.
  const std::string journal = JournalPath();
  const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  LocalFileRepository::DurableStep();
  if (!engine::Files::ReplaceAtomically(journal, EncodeJournal(mValues))) {
    engine::Log::Warn("RecordTransaction: the journal could not be written; nothing of the commit was saved");
    engine::Files::Delete(journal);
    DataDirectory::NoteSave(false);
    return false;
  }
  const bool saved = WriteOut(mValues);
  // From here on the journal holds the commit: a later start, or the next
  // save, finishes it.
  if (!saved) gRecoveryPending = true;
  DataDirectory::NoteSave(saved);
  return saved;
}

bool RecordTransaction::Recover() {
  const std::string journal = JournalPath();
  if (!engine::Files::Exists(journal)) {
    gRecoveryPending = false;
    return true;
  }
  const auto text = engine::Files::ReadText(journal);
  if (text && text->empty()) {
    // Made owner-only for a commit that stopped before its journal was written.
    gRecoveryPending = false;
    return engine::Files::Delete(journal);
  }
  const auto values = text ? DecodeJournal(*text) : std::nullopt;
  if (!values) {
    // The journal only becomes current by a rename of the whole file, so
    // this is damage from outside: it is kept for inspection, not applied.
    std::string aside = journal + ".damaged";
    for (int n = 1; engine::Files::Exists(aside) && n < 1000; ++n) aside = journal + ".damaged." + std::to_string(n);
    engine::Log::Error("RecordTransaction: the journal cannot be read; moved to {} unapplied", aside);
    if (!engine::Files::Move(journal, aside)) engine::Files::Delete(journal);
    gRecoveryPending = false;
    return true;
  }
  const bool saved = WriteOut(*values);
  gRecoveryPending = !saved;
  if (saved) {
    engine::Log::Info("RecordTransaction: finished a commit of {} records that a stop had cut short",
                      values->size());
  } else {
    engine::Log::Warn("RecordTransaction: a commit cut short could not be finished yet");
  }
  return saved;
}

bool RecordTransaction::RecoveryPending() { return gRecoveryPending; }

void RecordTransaction::Reset() { gRecoveryPending = false; }

std::string RecordTransaction::EncodeJournal(const std::map<std::string, std::string>& values) {
  std::string out(HEADER);
  out += std::to_string(values.size()) + "\n";
  for (const auto& [key, text] : values) {
    out += std::to_string(key.size()) + " " + std::to_string(text.size()) + "\n";
    out += key;
    out += text;
    out += "\n";
  }
  out += TRAILER;
  return out;
}

std::optional<std::map<std::string, std::string>> RecordTransaction::DecodeJournal(const std::string& text) {
  const std::string_view all(text);
  if (all.substr(0, HEADER.size()) != HEADER) return std::nullopt;
  std::size_t pos = HEADER.size();
  const auto count = ReadNumber(all, pos, '\n');
  if (!count) return std::nullopt;
  std::map<std::string, std::string> values;
  for (std::size_t i = 0; i < *count; ++i) {
    const auto keySize = ReadNumber(all, pos, ' ');
    const auto textSize = keySize ? ReadNumber(all, pos, '\n') : std::nullopt;
    if (!textSize || all.size() - pos < *keySize + *textSize + 1) return std::nullopt;
    std::string key(all.substr(pos, *keySize));
    pos += *keySize;
    std::string value(all.substr(pos, *textSize));
    pos += *textSize;
    if (all[pos] != '\n' || !LocalFileRepository::IsValidKey(key)) return std::nullopt;
    ++pos;
    values[std::move(key)] = std::move(value);
  }
  if (values.size() != *count || all.substr(pos) != TRAILER) return std::nullopt;
  return values;
}

}  // namespace vexilora

#pragma once

#include <map>
#include <optional>
#include <string>

namespace vexilora {

// One operation's changes to the key-value store, made durable together: a
// kill or a power loss at any moment leaves every key as it was before or
// every key as the operation left it, never a mix.
//
// While one is open on a thread, every LocalFileRepository::SaveData of that
// thread is collected instead of written (the last value of a key wins) and
// LoadData answers the collected value, so models keep their write-through
// saves and an operation that calls several of them is simply wrapped:
//
//   RecordTransaction transaction;
//   user.IncrementCoins(coins);
//   user.DecrementGems(gems);
//   transaction.Commit();
//
// A transaction opened inside another one joins it: the outer one commits.
// One that goes out of scope uncommitted commits what it collected, since the
// models in memory already hold those values.
//
// The commit: a single key is saved as any save is (its file replaced
// atomically). Several keys are first written together into the journal file
// "records.journal" in the data folder (atomically: temporary file, flush,
// rename, flush of the folder); then each key's file is replaced, the folder
// flushed once, and the journal deleted. Each key's file keeps its format:
// the value text alone. A journal found at start (Recover) belongs to a commit
// that was cut short after it became durable: its values are written again
// and it is deleted, which is safe however often it happens.
class RecordTransaction {
 public:
  // The journal's name in the data folder.
  static constexpr const char* JOURNAL_NAME = "records.journal";

  RecordTransaction();
  ~RecordTransaction();
  RecordTransaction(const RecordTransaction&) = delete;
  RecordTransaction& operator=(const RecordTransaction&) = delete;

  // Makes the collected values durable together; true when they all landed
  // (also for a joined or an empty transaction). Saving stops being
  // collected here. On failure the save failure is noted as for any save.
  bool Commit();

  // The transaction collecting this thread's saves, or nullptr.
  static RecordTransaction* Current();
  // Collects a save of `key` (called by LocalFileRepository::SaveData).
  void Collect(const std::string& key, const std::string& text);
  // The value collected for `key`, if any.
  std::optional<std::string> Collected(const std::string& key) const;

  // Finishes a commit that a stop cut short: a journal in the data folder is
  // written out and deleted. A journal that cannot be read whole is set aside
  // as "records.journal.damaged" (logged) and changes nothing. Call it at
  // start, before any record is read. False when the journal's values could
  // not be written; saves are refused until they are (each save tries again).
  static bool Recover();
  // True while a journal's values still wait to be written.
  static bool RecoveryPending();
  // Forgets a pending recovery (a new data folder).
  static void Reset();

  // The journal's text for `values`, and back; nullopt for a text that is
  // not a whole journal.
  static std::string EncodeJournal(const std::map<std::string, std::string>& values);
  static std::optional<std::map<std::string, std::string>> DecodeJournal(const std::string& text);

 private:
  RecordTransaction* mOuter = nullptr;
  std::map<std::string, std::string> mValues;
  bool mOpen = true;
};

}  // namespace vexilora

#pragma once

#include <cstddef>
#include <string>

namespace vexilora {

// The phone's key-value store: one "<key>.txt" file per key in the data
// directory, holding the value text exactly (UTF-8, no BOM, no trailing
// newline). A missing or unreadable file reads as "", the store's empty value;
// anything but a regular file in a value's place (a folder, a FIFO, and when
// read, a symbolic link) and a file longer than MAX_VALUE_BYTES are moved
// aside as "<key>.txt.damaged" when the value is read (the first also when
// it is saved).
// Base of the typed repositories and the `repository` of every model that
// keeps a record.
class LocalFileRepository {
 public:
  // The longest value read: records are a few hundred bytes, so a file of
  // a megabyte is damage, not data, and is never read into memory whole.
  static constexpr std::size_t MAX_VALUE_BYTES = 1u << 20;

  LocalFileRepository() = default;
  virtual ~LocalFileRepository() = default;

  // Replaces the whole value of `dataName` (atomically); inside an open
  // RecordTransaction, the value is collected for its commit instead.
  void SaveData(const std::string& dataName, const std::string& text) const;
  // The stored value, or "" when there is none or it cannot be read.
  std::string LoadData(const std::string& dataName) const;
  // The stored value, or `defaultValue` when it is "".
  std::string LoadDataWithDefault(const std::string& dataName,
                                  const std::string& defaultValue) const;
  // The store directory followed by "/".
  std::string GetPath() const;

  // The file that holds `dataName`.
  static std::string FilePath(const std::string& dataName);
  // Keys are plain words: anything that could leave the store directory
  // (a separator, "..", a NUL) is refused.
  static bool IsValidKey(const std::string& dataName);
  // Moves the file of `dataName` aside as "<key>.txt.damaged" (or
  // ".damaged.<n>" when one is there already), logging `reason`; returns the
  // path it now has ("" on failure).
  static std::string MoveAside(const std::string& dataName, const std::string& reason);

  // Writes the value's file at once, atomically; with `flushFolder` false
  // its new name becomes durable with the next flush of the data folder.
  // False (logged) when it could not be written.
  static bool WriteValue(const std::string& dataName, const std::string& text, bool flushFolder);
  // Marks each durable step of the store (a file replaced, the folder
  // flushed, the journal deleted), where a kill test may stop the process.
  static void DurableStep();

 private:
  static void SetAsideIfNotAFile(const std::string& dataName);
};

}  // namespace vexilora

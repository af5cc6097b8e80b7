#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whole-file access on the local disk. Nothing here throws: reads report a
// missing or unreadable file, or anything but a regular file (a folder, a
// FIFO...), as std::nullopt (or an empty list), without blocking; writes and
// folder operations report failure as false and log a warning.
class Files {
 public:
  static std::optional<std::string> ReadText(const std::string& path);
  static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path);

  // A small file's text, read with a bound, for values that outside hands
  // may have replaced: no more than `maxBytes` + 1 bytes are ever read or
  // held, and a symbolic link in the file's place is not followed.
  struct BoundedText {
    enum class Status {
      Read,        // `text` holds the whole file
      Missing,     // no file there
      NotAFile,    // a symbolic link, a folder, a FIFO, a device...
      TooLarge,    // longer than the bound
      Unreadable,  // any other failure (permissions, I/O)
    };
    Status status = Status::Missing;
    std::string text;
  };
  static BoundedText ReadTextBounded(const std::string& path, std::size_t maxBytes);

  // Creates or truncates the file and writes the data. A crash part-way can
  // leave a truncated file; use ReplaceAtomically where that matters.
  static bool WriteText(const std::string& path, std::string_view text);
  static bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

  // Replaces the file's content in one step: the data goes to a temporary
  // file in the same folder, which is flushed to disk and then renamed over
  // the target. Whenever it stops, the target holds the old content or the
  // new, never a mix or a truncated file. The temporary file has a random
  // name, so that no other writer, in this process or another, shares it.
  static bool ReplaceAtomically(const std::string& path, std::string_view data);
  static bool ReplaceAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);
  // ReplaceAtomically without the flush of the folder: the new content is on
  // disk, and the rename becomes durable with the next SyncFolder of that
  // folder, so that a batch of replaces in one folder pays that flush once.
  static bool ReplaceAtomicallyUnflushed(const std::string& path, std::string_view data);
  // Flushes the folder's entries (renames, new and deleted names) to disk.
  static bool SyncFolder(const std::string& folder);

  static bool Exists(const std::string& path);
  static bool IsFolder(const std::string& path);
  // Deletes a file (or an empty folder). A path that does not exist counts as
  // deleted.
  static bool Delete(const std::string& path);
  // Deletes a folder with everything in it. A missing folder counts as deleted.
  static bool DeleteTree(const std::string& path);
  // Moves or renames, replacing a file already at `to`.
  static bool Move(const std::string& from, const std::string& to);
  // The names (not paths) of the entries of a folder, sorted; empty when the
  // folder is missing or unreadable.
  static std::vector<std::string> List(const std::string& folder);
  // Deletes the temporary files that ReplaceAtomically left in `folder` when
  // a process stopped part-way; returns how many. Call it at start, before
  // anything in the process writes there.
  static int RemoveLeftoverTemporaries(const std::string& folder);
  // Creates the folder and its missing parents; true when it exists after.
  static bool CreateFolders(const std::string& path);
  // Whether a new file can be made in the folder now (a read-only mount or
  // folder, or one that cannot be created, answers false): creates the folder
  // when missing, then makes and deletes a file named as a temporary, so
  // that a kill in between leaves only what RemoveLeftoverTemporaries clears.
  static bool CanWriteIn(const std::string& folder);
};

}  // namespace engine

#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/StorageSync.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

using ReadStatus = Files::BoundedText::Status;
constexpr std::size_t NO_BOUND = std::numeric_limits<std::size_t>::max();

// Reads the whole file into `out`, holding no more than `maxBytes` + 1 bytes
// of it at any time (NO_BOUND: no limit); `out` is left empty unless the
// file was read. Only regular files are read: a FIFO, a device or a folder
// in a file's place is refused, and opening without blocking keeps a FIFO
// with no writer from stalling the caller for ever. `openFlags` adds to the
// flags of the open (O_NOFOLLOW, which refuses a link in the last place of
// the path with ELOOP).
template <typename Buffer>
ReadStatus ReadAll(const std::string& path, std::size_t maxBytes, int openFlags, Buffer& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | openFlags);
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing
           : errno == ELOOP                    ? ReadStatus::NotAFile
                                               : ReadStatus::Unreadable;
  }
  ReadStatus status = ReadStatus::Read;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    status = ReadStatus::Unreadable;
  } else if (!S_ISREG(info.st_mode)) {
    status = ReadStatus::NotAFile;
  } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    status = ReadStatus::TooLarge;
  } else {
    // The file may grow while it is read: one byte past the bound is
    // enough to tell, and one past the size it had tells that it did not.
    const std::size_t most = maxBytes == NO_BOUND ? NO_BOUND : maxBytes + 1;
    out.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t got = 0;
    while (got < most) {
      if (got == out.size()) out.resize(std::min(most, got > (NO_BOUND - 64) / 2 ? NO_BOUND : got * 2 + 64));
      const ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) status = ReadStatus::Unreadable;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (status == ReadStatus::Read && got > maxBytes) status = ReadStatus::TooLarge;
    if (status == ReadStatus::Read) out.resize(got);
  }
  ::close(fd);
  if (status != ReadStatus::Read) Buffer().swap(out);
  return status;
}

// Loops because write may take fewer bytes than asked: if 60 of 100 are taken, data moves on by 60
// and size drops to 40. A call interrupted by a signal is repeated; on other errors errno is left
// for the caller's message.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool WriteFile(const std::string& path, const char* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    Log::Warn("cannot write {}: {}", path, std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, data, size);
  if (!ok) Log::Warn("cannot write {}: {}", path, std::strerror(errno));
  // Closing can report a delayed write error, so it also decides the result; testing ok avoids a
  // second warning after a failed write.
  if (::close(fd) != 0 && ok) {
    Log::Warn("cannot write {}: {}", path, std::strerror(errno));
    ok = false;
  }
  return ok;
}

// Gives "." for "a", "/" for "/a" and "/x" for "/x/a", so the result can always be opened as a
// folder.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Temporary files are "<target>.tmp-" and 16 random hex digits. Random
// rather than the process id: in a PID namespace every launch has the same id.
constexpr std::string_view TEMPORARY_MARK = ".tmp-";
constexpr size_t TEMPORARY_DIGITS = 16;

std::string RandomHex() {
  std::uint64_t value = 0;
  if (::getentropy(&value, sizeof value) != 0) {
    // Without the kernel's generator, the clock, the address space and the
    // process still tell two writers apart.
    value = std::random_device{}() ^
            (static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
             << 16) ^
            static_cast<std::uint64_t>(::getpid());
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex(TEMPORARY_DIGITS, '0');
  for (auto& digit : hex) {
    digit = digits[value & 0xF];
    value >>= 4;
  }
  return hex;
}

// Searches from the right, so a target whose own name contains the mark is still handled.
// "save.tmp-12ab" matches; "save.tmp-old" does not, as "o" is no hex digit, and neither does a
// name that starts with its only mark.
bool IsTemporaryName(std::string_view name) {
  const auto mark = name.rfind(TEMPORARY_MARK);
  if (mark == std::string_view::npos || mark == 0) return false;
  const auto tail = name.substr(mark + TEMPORARY_MARK.size());
  // Also the "<pid>-<counter>" names that earlier versions left behind.
  return !tail.empty() && std::all_of(tail.begin(), tail.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == '-';
  });
}

bool Replace(const std::string& path, const char* data, size_t size, bool flushFolder) {
  std::string temporary;
  int fd = -1;
  // A clash of 64 random bits means a broken generator; a few tries suffice.
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    temporary = path + std::string(TEMPORARY_MARK) + RandomHex();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Log::Warn("cannot write {}: {}", temporary, std::strerror(errno));
    return false;
  }
  // The new file keeps the permissions of the one it replaces.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  const char* step = nullptr;
  if (!WriteAll(fd, data, size)) step = "write";
  else if (::fsync(fd) != 0) step = "flush";
  int error = step ? errno : 0;
  if (::close(fd) != 0 && !step) {
    step = "close";
    error = errno;
  }
  if (!step && ::rename(temporary.c_str(), path.c_str()) != 0) {
    step = "rename";
    error = errno;
  }
  if (step) {
    Log::Warn("cannot replace {} ({}): {}", path, step, std::strerror(error));
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable.
  if (flushFolder) Files::SyncFolder(FolderOf(path));
  return true;
}

// Tells the storage under the files about a change that succeeded.
bool Noted(const std::string& path, bool changed) {
  if (changed) StorageSync::Changed(path);
  return changed;
}

}  // namespace

std::optional<std::string> Files::ReadText(const std::string& path) {
  std::string text;
  if (ReadAll(path, NO_BOUND, 0, text) != ReadStatus::Read) return std::nullopt;
  return text;
}

Files::BoundedText Files::ReadTextBounded(const std::string& path, std::size_t maxBytes) {
  BoundedText result;
  result.status = ReadAll(path, maxBytes, O_NOFOLLOW, result.text);
  return result;
}

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (ReadAll(path, NO_BOUND, 0, bytes) != ReadStatus::Read) return std::nullopt;
  return bytes;
}

bool Files::WriteText(const std::string& path, std::string_view text) {
  return Noted(path, WriteFile(path, text.data(), text.size()));
}

bool Files::WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return Noted(path, WriteFile(path, reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool Files::ReplaceAtomically(const std::string& path, std::string_view data) {
  return Noted(path, Replace(path, data.data(), data.size(), true));
}

bool Files::ReplaceAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return Noted(path, Replace(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), true));
}

bool Files::ReplaceAtomicallyUnflushed(const std::string& path, std::string_view data) {
  return Noted(path, Replace(path, data.data(), data.size(), false));
}

bool Files::SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  // With an error code, a path that cannot be examined answers false instead of throwing.
  return fs::exists(path, ec);
}

bool Files::IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Files::Delete(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) Log::Warn("cannot delete {}: {}", path, ec.message());
  return Noted(path, !ec);
}

bool Files::DeleteTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) Log::Warn("cannot delete {}: {}", path, ec.message());
  return Noted(path, !ec);
}

bool Files::Move(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) Log::Warn("cannot move {} to {}: {}", from, to, ec.message());
  Noted(from, !ec);
  return Noted(to, !ec);
}

std::vector<std::string> Files::List(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error while advancing ends the walk, and the names gathered so far are returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

int Files::RemoveLeftoverTemporaries(const std::string& folder) {
  int removed = 0;
  for (const auto& name : List(folder)) {
    if (!IsTemporaryName(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) {
      ++removed;
    } else {
      Log::Warn("cannot delete {}: {}", path, std::strerror(errno));
    }
  }
  Noted(folder, removed > 0);
  return removed;
}

bool Files::CreateFolders(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) Log::Warn("cannot create folder {}: {}", path, ec.message());
  // Looks at the path afresh, so a folder that already existed counts as success and a file in its
  // place does not.
  return IsFolder(path);
}

bool Files::CanWriteIn(const std::string& folder) {
  if (!CreateFolders(folder)) return false;
  const std::string probe = folder + "/.write-check" + std::string(TEMPORARY_MARK) + RandomHex();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    Log::Warn("cannot write in {}: {}", folder, std::strerror(errno));
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace engine

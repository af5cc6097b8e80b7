#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Reads the whole file into `out`; false when it cannot be opened or read.
template <typename Buffer>
bool ReadAll(const std::string& path, Buffer& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  out.clear();
  if (info.st_size > 0) out.reserve(static_cast<size_t>(info.st_size));
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    out.insert(out.end(), chunk, chunk + got);
  }
  ::close(fd);
  return true;
}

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
  if (::close(fd) != 0 && ok) {
    Log::Warn("cannot write {}: {}", path, std::strerror(errno));
    ok = false;
  }
  return ok;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool Replace(const std::string& path, const char* data, size_t size) {
  static std::atomic<unsigned> counter{0};
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                                std::to_string(counter.fetch_add(1));
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0666);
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
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace

std::optional<std::string> Files::ReadText(const std::string& path) {
  std::string text;
  if (!ReadAll(path, text)) return std::nullopt;
  return text;
}

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadAll(path, bytes)) return std::nullopt;
  return bytes;
}

bool Files::WriteText(const std::string& path, std::string_view text) {
  return WriteFile(path, text.data(), text.size());
}

bool Files::WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return WriteFile(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool Files::ReplaceAtomically(const std::string& path, std::string_view data) {
  return Replace(path, data.data(), data.size());
}

bool Files::ReplaceAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return Replace(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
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
  return !ec;
}

bool Files::DeleteTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) Log::Warn("cannot delete {}: {}", path, ec.message());
  return !ec;
}

bool Files::Move(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) Log::Warn("cannot move {} to {}: {}", from, to, ec.message());
  return !ec;
}

std::vector<std::string> Files::List(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Files::CreateFolders(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) Log::Warn("cannot create folder {}: {}", path, ec.message());
  return IsFolder(path);
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexilora::backend {

// The browser build's page folder, served under /play/: which file answers a
// request path, in which encoding, and the headers that say how long a
// browser may keep it. A request path is only ever looked up inside the
// folder, and only regular files are served.
class WebFiles {
 public:
  // Throws std::runtime_error when dir is not a folder.
  explicit WebFiles(const std::filesystem::path& dir);

  const std::filesystem::path& Root() const { return root_; }

  struct File {
    std::filesystem::path path;    // what to send: the file, or its precompressed copy
    std::uintmax_t size = 0;       // of what is sent
    std::string contentType;       // of the file itself
    std::string contentEncoding;   // "br", "gzip", or "" for the file as it is
    bool varies = false;           // a precompressed copy exists: the answer depends on Accept-Encoding
    std::string cacheControl;
    std::string etag;              // of what is sent, so each encoding has its own
    std::string lastModified;      // an HTTP date
  };

  // The file for a request path below /play/ (percent-decoded; "" is the page,
  // index.html), sent as NAME.br or NAME.gz when that exists and acceptEncoding
  // (the request's Accept-Encoding) takes it; nothing for a name that is not a
  // regular file of the folder.
  std::optional<File> Find(std::string_view relative, std::string_view acceptEncoding) const;

  // Whether a conditional request (its If-None-Match and If-Modified-Since)
  // already holds what Find answered: the answer is then 304.
  static bool NotModified(const File& file, std::string_view ifNoneMatch, std::string_view ifModifiedSince);

 private:
  std::filesystem::path root_;
};

}  // namespace vexilora::backend

/*
 * Picks the file to send for a request path, and the headers that go with it. Find resolves the
 * name through ResolveInTree, takes the type and cache rule from the plain file, then looks for
 * precompressed copies and reads size, ETag and date from whichever file will be sent. NotModified
 * compares those validators with what a browser sends back, so both must keep to the same text.
 * Beyond the root set at construction, no state is kept.
 */
#include "backend/WebFiles.h"

#include "backend/TreePath.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace vexilora::backend {

namespace fs = std::filesystem;

namespace {

// A browser may keep a file whose name carries its content's hash for good:
// new content comes under a new name. Everything else (index.html, the
// manifest, the icons) is asked again every time, and answered 304 when it
// has not changed.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";
constexpr const char* kRevalidate = "no-cache";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A name such as "vexilora.0123abcd.wasm": a dot-separated part between the
// first and the last of 8 or more lower-case hex digits.
bool IsHashedName(std::string_view name) {
  const auto first = name.find('.');
  const auto last = name.rfind('.');
  if (first == std::string_view::npos || first == last) return false;
  // "vexilora.0123abcd.wasm" leaves "0123abcd", which passes; "index.html" has a single dot and
  // was turned away above. With several middle parts, one that fits is enough.
  std::string_view middle = name.substr(first + 1, last - first - 1);
  for (;;) {
    const auto dot = middle.find('.');
    const std::string_view part = middle.substr(0, dot);
    if (part.size() >= 8 && part.find_first_not_of("0123456789abcdef") == std::string_view::npos) return true;
    if (dot == std::string_view::npos) return false;
    middle.remove_prefix(dot + 1);
  }
}

std::string ContentTypeOf(const fs::path& file) {
  static const std::array<std::pair<const char*, const char*>, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".webmanifest", "application/manifest+json"},
      {".json", "application/json"},
      {".css", "text/css; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".map", "application/json"},
  }};
  const std::string ext = file.extension().string();
  // The comparison is exact, so an upper-case ".PNG" falls through to the general binary type.
  for (const auto& [suffix, type] : kTypes) {
    if (ext == suffix) return type;
  }
  return "application/octet-stream";
}

// Whether an Accept-Encoding value takes the coding: named with a q above 0,
// or "*" with one and the coding not named at all.
bool Accepts(std::string_view acceptEncoding, std::string_view coding) {
  // Both stay empty until the header mentions them, which keeps "not named" apart from "refused":
  // for "br;q=0, *" the coding br ends as false although the star would take it.
  std::optional<bool> named;
  std::optional<bool> any;
  while (!acceptEncoding.empty()) {
    const auto comma = acceptEncoding.find(',');
    std::string_view item = acceptEncoding.substr(0, comma);
    acceptEncoding = comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
    const auto semicolon = item.find(';');
    const std::string_view token = Trim(item.substr(0, semicolon));
    bool wanted = true;
    if (semicolon != std::string_view::npos) {
      const std::string_view param = Trim(item.substr(semicolon + 1));
      if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
        // "q=0", "q=0.0", "q=0.000": refused; any other digit makes it wanted.
        const std::string_view value = param.substr(2);
        // "0.5" holds a 5 and is wanted; an empty value holds no such digit and counts as refused.
        wanted = value.find_first_not_of("0.") != std::string_view::npos;
      }
    }
    if (token.size() == coding.size() && std::equal(token.begin(), token.end(), coding.begin(), [](char a, char b) {
          // Setting bit 0x20 folds ASCII upper and lower case together, so "GZIP" matches "gzip".
          return (a | 0x20) == (b | 0x20);
        }))
      named = wanted;
    else if (token == "*")
      any = wanted;
  }
  return named ? *named : any.value_or(false);
}

std::string HttpDate(fs::file_time_type time) {
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The file clock may count from another epoch than the system clock, so the time is converted
  // first. HTTP dates carry whole seconds.
  const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(time));
  const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

}  // namespace

WebFiles::WebFiles(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw std::runtime_error("the page folder " + dir.string() + " is not a folder");
  // ResolveInTree needs a canonical root: its climb for links stops when it meets exactly this
  // path.
  root_ = fs::canonical(dir);
}

std::optional<WebFiles::File> WebFiles::Find(std::string_view relative, std::string_view acceptEncoding) const {
  if (relative.empty()) relative = "index.html";
  const auto path = ResolveInTree(root_, relative);
  if (!path) return std::nullopt;
  File file;
  // Type and cache rule come from the plain file's name, before path may switch to a copy ending
  // in ".br" or ".gz".
  file.contentType = ContentTypeOf(*path);
  file.cacheControl = IsHashedName(path->filename().string()) ? kImmutable : kRevalidate;
  file.path = *path;
  for (const auto& [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
    const auto copy = ResolveInTree(root_, std::string(relative) + suffix);
    if (!copy) continue;
    // Set even when this request does not take the copy, since another request for the same
    // address could get a different body. The loop therefore goes on after a match.
    file.varies = true;
    // Brotli comes first, so it wins when both codings are accepted; gzip fills in only while no
    // encoding has been chosen.
    if (file.contentEncoding.empty() && Accepts(acceptEncoding, coding)) {
      file.path = *copy;
      file.contentEncoding = coding;
    }
  }
  std::error_code sizeError, timeError;
  file.size = fs::file_size(file.path, sizeError);
  const auto modified = fs::last_write_time(file.path, timeError);
  if (sizeError || timeError) return std::nullopt;  // gone meanwhile
  char etag[48];
  // Size and modification time in hex, between the quotes an ETag needs. Two numbers of up to 16
  // digits, the dash, the quotes and the final NUL take 36 bytes, within the 48.
  std::snprintf(etag, sizeof etag, "\"%jx-%jx\"", static_cast<std::uintmax_t>(file.size),
                static_cast<std::uintmax_t>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count()));
  file.etag = etag;
  file.lastModified = HttpDate(modified);
  return file;
}

bool WebFiles::NotModified(const File& file, std::string_view ifNoneMatch, std::string_view ifModifiedSince) {
  // If-None-Match decides when it is there; its tags compare weakly.
  if (!Trim(ifNoneMatch).empty()) {
    while (!ifNoneMatch.empty()) {
      const auto comma = ifNoneMatch.find(',');
      std::string_view tag = Trim(ifNoneMatch.substr(0, comma));
      ifNoneMatch = comma == std::string_view::npos ? std::string_view() : ifNoneMatch.substr(comma + 1);
      // Dropping the weak mark lets W/"x" match "x", for instance when a proxy has weakened the
      // tag on the way.
      if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
      if (tag == "*" || tag == file.etag) return true;
    }
    return false;
  }
  // Browsers send back the Last-Modified they were given.
  return Trim(ifModifiedSince) == file.lastModified;
}

}  // namespace vexilora::backend

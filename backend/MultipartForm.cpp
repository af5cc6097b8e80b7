/*
 * Takes a form body apart in one forward pass, with no decoding or unescaping. The boundary drawn
 * from the Content-Type gives the delimiter; what lies between two delimiters is split at its
 * first blank line into header lines, which are searched for a name, and content, which is copied
 * byte for byte. A break in this framing discards the parts already gathered, so a caller gets the
 * whole form or nothing.
 */
#include "backend/MultipartForm.h"

#include <boost/beast/core/string.hpp>

namespace vexilora::backend {

namespace {

using boost::beast::iequals;

// The boundary= parameter of a multipart Content-Type, without its quotes;
// "" when the type is not multipart/form-data or names none.
std::string BoundaryOf(std::string_view type) {
  const auto semicolon = type.find(';');
  if (!iequals(type.substr(0, semicolon), "multipart/form-data")) return {};
  std::string boundary;
  // rest begins at a semicolon on every turn, which the loop's first step drops; a type without
  // one leaves it empty and skips the loop.
  for (std::string_view rest = type.substr(semicolon == std::string_view::npos ? type.size() : semicolon);
       !rest.empty();) {
    rest.remove_prefix(1);
    const auto next = rest.find(';');
    std::string_view item = rest.substr(0, next);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    // An empty value does not count, and the last boundary given wins.
    if (item.size() > 9 && iequals(item.substr(0, 9), "boundary=")) {
      item.remove_prefix(9);
      if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
      boundary = std::string(item);
    }
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
  }
  return boundary;
}

// The part's name from its Content-Disposition line ("" for none).
std::string PartName(std::string_view headers) {
  std::string name;
  for (std::string_view rest = headers; !rest.empty();) {
    const auto eol = rest.find("\r\n");
    const std::string_view line = rest.substr(0, eol);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && iequals(line.substr(0, colon), "content-disposition")) {
      const auto key = line.find("name=\"", colon);
      // "filename=" also holds name="; the part's own name is the one
      // not preceded by "file".
      for (auto k = key; k != std::string_view::npos; k = line.find("name=\"", k + 1)) {
        if (k >= 4 && line.substr(k - 4, 4) == "file") continue;
        // The match is six characters long, so the value starts at k + 6; a value with no closing
        // quote leaves the name as it was.
        const auto close = line.find('"', k + 6);
        if (close != std::string_view::npos) name = std::string(line.substr(k + 6, close - k - 6));
        break;
      }
    }
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 2);
  }
  return name;
}

}  // namespace

std::optional<std::map<std::string, std::string>> ParseMultipartForm(std::string_view contentType,
                                                                     std::string_view body) {
  const std::string boundary = BoundaryOf(contentType);
  if (boundary.empty() || boundary.size() > 200) return std::nullopt;
  const std::string delimiter = "--" + boundary;
  // Text ahead of the first delimiter is ignored.
  auto pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  std::map<std::string, std::string> parts;
  for (;;) {
    pos += delimiter.size();
    if (body.substr(pos, 2) == "--") return parts;  // the closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    const auto headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    const auto contentStart = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, not to the content. With
    // contentStart at 40 and "hi" as content, end is 42 and two bytes are kept.
    const auto end = body.find("\r\n" + delimiter, contentStart);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string name = PartName(body.substr(pos, headersEnd - pos));
    if (!name.empty()) parts.emplace(name, std::string(body.substr(contentStart, end - contentStart)));
    // Steps over that line break only, since the loop expects pos at the delimiter's dashes.
    pos = end + 2;
  }
}

}  // namespace vexilora::backend

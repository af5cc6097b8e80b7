#pragma once

#include <string>
#include <vector>

#include "engine/net/Http.h"

namespace engine {

// A multipart/form-data body (RFC 7578) built in memory, for a transport that
// takes the request body whole (the browser's fetch). Names and file names
// are quoted as browsers quote them: '"', CR and LF percent-encoded.
class MultipartForm {
 public:
  // A boundary of random letters and digits, long enough that no part's
  // content holds it by chance.
  static std::string NewBoundary();
  // The Content-Type header's value for `boundary`.
  static std::string ContentType(const std::string& boundary);
  // The body: the parts in the given order, then the closing delimiter.
  static std::string Encode(const std::vector<FormPart>& parts, const std::string& boundary);
  // `text` as a quoted header parameter value, without the quotes.
  static std::string QuoteParameter(const std::string& text);
};

}  // namespace engine

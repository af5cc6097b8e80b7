#pragma once

#include <string>

#include "engine/net/Http.h"

namespace engine {

// What a transfer ended with, as a transport sees it, before the client
// turns it into the result a continuation receives.
struct HttpTransfer {
  // Empty when an answer arrived; else what kept it from arriving
  // (connection refused, time-out, the browser refused the request...).
  std::string transportError;
  long status = 0;
  // The status line's reason phrase ("Not Found"); may be empty (HTTP/2).
  std::string reason;
  std::string body;
  // The answer (as declared or as received) went past Http::MAX_BODY_BYTES.
  bool tooLarge = false;
};

// The rules by which a finished transfer becomes an Http result, kept apart
// from any transport so that every client fails the same way: a transport
// error or an answer above the size limit fails any request; an error status
// (400 and above) fails a GET, whose error body is never handed out, while
// the multipart POST hands out whatever status came; a picture that does
// not decode fails its download but keeps its bytes.
class HttpCompletion {
 public:
  // The failure of the transfer itself, "" when there is none. `anyStatus`:
  // every status counts as an answer (the multipart POST).
  static std::string TransferError(const HttpTransfer& transfer, bool anyStatus);
  // "HTTP 404 Not Found", or "HTTP 404" without a reason phrase.
  static std::string StatusError(long status, const std::string& reason);

  // A GET of text (`work`, when set, runs on the body first; what it throws
  // fails the request with its text), or the multipart POST (`anyStatus`).
  static HttpTextResult Text(HttpTransfer transfer, bool anyStatus, const Http::TextWork& work = nullptr);
  static HttpBytesResult Bytes(HttpTransfer transfer);
  // The body decoded into a picture (on the calling thread).
  static HttpPictureResult Picture(HttpTransfer transfer);
};

}  // namespace engine

#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/media/Picture.h"
#include "engine/media/PictureDecodeWorkers.h"

namespace engine {

// Request headers, sent in this order.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The outcome of one request as the caller receives it on the main thread.
//  - success: for a GET, the transfer completed with a status below 400; for
//    the multipart POST, the transfer completed whatever the status.
//  - status: the HTTP status of the answer, 0 when none arrived.
//  - body: the answer's body; left empty when a GET failed (an error answer's
//    body is never handed out).
//  - error: what went wrong, empty on success: the transport's error text
//    (connection refused, time-out...) or, for an error status, "HTTP " and
//    the status line's code and reason. A body longer than
//    Http::MAX_BODY_BYTES makes any request fail.
template <typename Body>
struct HttpResultOf {
  bool success = false;
  long status = 0;
  Body body;
  std::string error;
};
using HttpTextResult = HttpResultOf<std::string>;
using HttpBytesResult = HttpResultOf<std::vector<std::uint8_t>>;

// A picture download: the raw bytes (for a file cache) and the picture
// decoded from them on a decode worker. success also needs the bytes to
// decode within PictureCodec's bounds (JPEG or PNG, at most
// PictureCodec::MAX_PIXELS pixels, scans and time); when they do not, the
// bytes are still handed out, picture is empty and error says so.
struct HttpPictureResult : HttpBytesResult {
  std::optional<Picture> picture;
};

// Per-request settings.
struct HttpOptions {
  HttpHeaders headers;
  // Whole-transfer limit in seconds; none by default (the transport's own
  // connection behaviour only).
  std::optional<double> timeLimit;
  // When set, the continuation is dropped if this owner has died by the time
  // the result reaches the main thread.
  LifeToken owner;
};

// One part of a multipart/form-data body. Text parts carry a value; a file
// part also carries a file name and a content type.
struct FormPart {
  std::string name;
  std::string content;
  std::string fileName;
  std::string contentType;
  bool isFile = false;

  static FormPart Text(std::string name, std::string value);
  static FormPart File(std::string name, std::string fileName, std::string contentType,
                       std::string bytes);
  static FormPart File(std::string name, std::string fileName, std::string contentType,
                       const std::vector<std::uint8_t>& bytes);
};

struct HttpCall;

// The HTTP client: every transfer runs on one background thread driving
// libcurl's multi interface; every result comes back through the main-thread
// queue, so continuations run at the start of a later frame, in the order the
// transfers ended, except that a picture's continuation follows its decode
// on a decode worker (DECODE_THREADS of them): no picture, however slow to
// decode, holds up another transfer. Redirects are not followed and proxies
// from the environment are not used. The thread starts with the first
// request and stops when the process exits (or on Shutdown/Reset).
//
// In the browser the transfers are the page's own (Emscripten's fetch, on
// the page's main thread, which never waits for them); the background thread
// reads their answers (text work, picture decoding) and posts the results the
// same way. The browser decides what it may: it follows redirects, sends its
// own User-Agent and refuses headers a page may not set.
class Http {
 public:
  using TextDone = std::function<void(const HttpTextResult&)>;
  using BytesDone = std::function<void(const HttpBytesResult&)>;
  // The continuation owns the result it is handed and may take from it (the
  // decoded pixels, say).
  using PictureDone = std::function<void(HttpPictureResult&)>;
  // Work on a GET's body done on the background thread, after a successful
  // transfer and before the continuation is posted: the place to read a
  // large answer into records away from the frame, as GetPicture decodes its
  // pictures there. It may change or take the body, and must touch no state
  // of the main thread. When it throws, the request fails with the
  // exception's text as its error (and no body).
  using TextWork = std::function<void(std::string& body)>;

  static Http& Instance();
  // Connections open to one host at a time; further transfers wait for one.
  static constexpr long MAX_HOST_CONNECTIONS = 8;
  // The largest answer body accepted (64 MB, room for a catalogue of some
  // 200,000 quizzes); a longer answer is cut off and its request fails, so
  // that a server cannot make the game hold gigabytes.
  static constexpr size_t MAX_BODY_BYTES = 64u << 20;
  // Pictures are decoded this many at once, away from the network thread.
  static constexpr std::size_t DECODE_THREADS = 4;

  Http();
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // GET, the body as text.
  void GetText(const std::string& url, HttpOptions options, TextDone done);
  // The same, with `work` run on the body on the background thread first.
  void GetText(const std::string& url, HttpOptions options, TextWork work, TextDone done);
  // GET, the body as bytes (pictures).
  void GetBytes(const std::string& url, HttpOptions options, BytesDone done);
  // GET of a JPEG or PNG picture, decoded off the main thread.
  void GetPicture(const std::string& url, HttpOptions options, PictureDone done);
  // POST of a multipart form whose parts are sent in the given order.
  void PostMultipart(const std::string& url, std::vector<FormPart> parts, HttpOptions options,
                     TextDone done);

  // Requests queued, under way or being decoded (not yet handed to the
  // main-thread queue).
  int Pending() const;

  // Stops the background thread and the decode workers. Transfers under way
  // are abandoned and their continuations never run; a decode under way is
  // waited for (it is bounded in time). A later request starts again.
  void Shutdown();
  // For tests: Shutdown, leaving the client as new.
  void Reset() { Shutdown(); }

  // A request with the transfer state of the transport that defines it
  // (Http.cpp, HttpFetch.cpp).
  struct Request;

 private:
  // Hands the request to the transport (its thread starts with the first).
  void Submit(HttpCall call);
  void Run();

  mutable std::mutex mMutex;
  std::deque<std::unique_ptr<Request>> mIncoming;  // guarded by mMutex
  bool mStopping = false;                          // guarded by mMutex
  int mPending = 0;                                // guarded by mMutex
#ifdef __EMSCRIPTEN__
  friend struct HttpFetchAccess;
  // Counts stops: an answer that arrives after a stop belongs to an older
  // count and is dropped.
  std::uint64_t mGeneration = 0;  // guarded by mMutex
  std::condition_variable mWork;  // mIncoming holds answers to read
#else
  // Transfers dropped by a stop, handed back so that their continuations are
  // destroyed on the thread that stopped the client, not on the background one.
  std::vector<std::unique_ptr<Request>> mAbandoned;  // guarded by mMutex
  void* mMulti = nullptr;  // CURLM*, created and used on the background thread only
  PictureDecodeWorkers mDecoders;
#endif
  std::thread mThread;
  std::mutex mLifecycle;  // serialises thread start and stop
};

}  // namespace engine

#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpCall.h"
#include "engine/net/HttpCompletion.h"

namespace engine {

struct Http::Request : HttpCall {
  explicit Request(HttpCall call) : HttpCall(std::move(call)) {}

  // Transfer state, touched only on the background thread.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  std::string body;
  std::string reason;        // the last status line's reason phrase
  bool discardBody = false;  // an error answer of a GET: its body is not kept
  size_t received = 0;       // body bytes seen, kept or not
  bool tooLarge = false;     // the body went past MAX_BODY_BYTES
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Each handle may be null, either because Prepare never made it or because Run released it while
  // stopping. The easy handle must have left the multi handle before this runs.
  ~Request() {
    if (mime) curl_mime_free(mime);
    if (headerList) curl_slist_free_all(headerList);
    if (easy) curl_easy_cleanup(easy);
  }
};

namespace {

// curl calls this for each piece of the body; returning anything but the full byte count makes the
// transfer fail.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Http::Request*>(user);
  const size_t bytes = size * count;
  request->received += bytes;
  // An answer need not declare its length, so the running count enforces the limit too. It is
  // checked before the append, which keeps the stored body within the limit.
  if (request->received > Http::MAX_BODY_BYTES) {
    request->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  // A POST keeps the body of an error answer, because Deliver hands it to the caller whatever the
  // status. A GET with status 400 or above reports only its status line.
  if (request->kind != HttpKind::PostMultipart && !request->discardBody) {
    long status = 0;
    curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) request->discardBody = true;
  }
  if (!request->discardBody) request->body.append(data, bytes);
  return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Http::Request*>(user);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  // Every new answer (after a 100 Continue, say) starts with its status
  // line: "HTTP/1.1 404 Not Found", or "HTTP/2 404" without a reason.
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    const auto code = line.find(' ');
    const auto reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
    request->reason = reason == std::string_view::npos ? std::string() : std::string(line.substr(reason + 1));
  }
  return bytes;
}

// Header names are compared without regard to case, as HTTP defines them. The casts are needed
// because tolower is undefined for negative char values.
bool HasHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(key[i])) ==
             std::tolower(static_cast<unsigned char>(name[i]));
    }
    if (same) return true;
  }
  return false;
}

// Sets up the curl handle on the background thread. False means that no handle could be made; Run
// then delivers a failure at once.
bool Prepare(Http::Request& request) {
  request.easy = curl_easy_init();
  if (!request.easy) return false;
  CURL* easy = request.easy;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorBuffer);
  // Keeps curl from using signals for timeouts, which do not work reliably outside the main
  // thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Redirects are not followed: a 302 comes back as the answer itself and, being below 400, does
  // not count as an HTTP error.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // An empty proxy turns off every proxy, including those named by the
  // environment: the game talks to its server directly.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
  // An answer that declares a longer body fails before any of it is read.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(Http::MAX_BODY_BYTES));
  if (request.options.timeLimit) {
    // Rounds up to whole milliseconds, at least 1, because curl reads 0 as no limit: 0.0004 s
    // becomes 1 ms and 2.5 s becomes 2500.
    const double ms = std::max(1.0, std::ceil(*request.options.timeLimit * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(ms));
  }

  for (const auto& [name, value] : request.options.headers) {
    // In curl's header syntax "Name;" sends the header with an empty value, whereas "Name:" with
    // nothing after it would remove the header.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    request.headerList = curl_slist_append(request.headerList, line.c_str());
  }

  if (request.kind == HttpKind::PostMultipart) {
    // No "Expect: 100-continue" round trip before larger uploads.
    if (!HasHeader(request.options.headers, "Expect")) {
      request.headerList = curl_slist_append(request.headerList, "Expect:");
    }
    request.mime = curl_mime_init(easy);
    for (const auto& part : request.parts) {
      curl_mimepart* field = curl_mime_addpart(request.mime);
      curl_mime_name(field, part.name.c_str());
      // The explicit length keeps zero bytes in file contents; without it curl would take the data
      // as a C string.
      curl_mime_data(field, part.content.data(), part.content.size());
      if (part.isFile) {
        curl_mime_filename(field, part.fileName.c_str());
        if (!part.contentType.empty()) curl_mime_type(field, part.contentType.c_str());
      }
    }
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, request.mime);
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  // curl does not copy this list, so the request keeps it until the transfer is over.
  if (request.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.headerList);
  return true;
}

// What a finished transfer ended with; the rules of HttpCompletion make it
// the request's result, as for every transport.
HttpTransfer Ended(Http::Request& request, CURLcode code) {
  HttpTransfer transfer;
  if (request.easy) curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &transfer.status);
  transfer.reason = std::move(request.reason);
  transfer.tooLarge = request.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
  if (code != CURLE_OK) transfer.transportError = request.errorBuffer[0] ? request.errorBuffer : curl_easy_strerror(code);
  transfer.body = std::move(request.body);
  return transfer;
}

// A picture that arrived, on its way to a decode worker: the decode and the
// post of its continuation happen there, not on the network thread, where a
// picture made to decode slowly would hold up every other transfer.
struct PictureDelivery {
  HttpTransfer transfer;
  HttpPictureResult result;
  Http::PictureDone done;
  LifeToken owner;

  void Decode() { result = HttpCompletion::Picture(std::move(transfer)); }
  void Post() {
    MainThreadQueue::Instance().Post(
        [done = std::move(done), result = std::move(result)]() mutable { done(result); }, owner);
  }
};

// Turns a finished transfer into its result and posts the continuation; a
// picture to decode is handed back instead.
std::unique_ptr<PictureDelivery> Deliver(std::unique_ptr<Http::Request> request, CURLcode code) {
  HttpTransfer transfer = Ended(*request, code);
  const LifeToken owner = request->options.owner;
  switch (request->kind) {
    case HttpKind::GetPicture: {
      auto delivery = std::make_unique<PictureDelivery>();
      delivery->done = std::move(request->pictureDone);
      delivery->owner = owner;
      request.reset();
      if (!delivery->done) return nullptr;
      const bool arrived = HttpCompletion::TransferError(transfer, false).empty();
      delivery->transfer = std::move(transfer);
      if (arrived) return delivery;
      delivery->Decode();  // a failed transfer: nothing to decode, only its result
      delivery->Post();
      return nullptr;
    }
    case HttpKind::GetBytes: {
      auto done = std::move(request->bytesDone);
      request.reset();
      if (!done) return nullptr;
      MainThreadQueue::Instance().Post(
          [done = std::move(done), result = HttpCompletion::Bytes(std::move(transfer))]() { done(result); }, owner);
      return nullptr;
    }
    case HttpKind::GetText:
    case HttpKind::PostMultipart: {
      HttpTextResult result =
          HttpCompletion::Text(std::move(transfer), request->kind == HttpKind::PostMultipart, request->textWork);
      auto done = std::move(request->textDone);
      request.reset();
      if (!done) return nullptr;
      MainThreadQueue::Instance().Post(
          [done = std::move(done), result = std::move(result)]() { done(result); }, owner);
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

Http::Http() : mDecoders(DECODE_THREADS) {
  // The queue must outlive this client, which posts to it until it stops.
  MainThreadQueue::Instance();
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

Http::~Http() {
  // The thread and its curl handles have to be gone before curl's global cleanup.
  Shutdown();
  curl_global_cleanup();
}

void Http::Submit(HttpCall call) {
  auto request = std::make_unique<Request>(std::move(call));
  std::lock_guard life(mLifecycle);
  if (!mThread.joinable()) {
    mMulti = curl_multi_init();
    // A screen may ask for a hundred pictures at once; a burst of new
    // connections overflows a server's accept queue and the lost ones wait
    // a whole SYN retransmit. A few connections a host, reused, serve the
    // same burst without that stall.
    curl_multi_setopt(static_cast<CURLM*>(mMulti), CURLMOPT_MAX_HOST_CONNECTIONS, MAX_HOST_CONNECTIONS);
    {
      std::lock_guard lock(mMutex);
      mStopping = false;
    }
    mThread = std::thread([this] { Run(); });
  }
  std::lock_guard lock(mMutex);
  mIncoming.push_back(std::move(request));
  ++mPending;
  curl_multi_wakeup(static_cast<CURLM*>(mMulti));
}

void Http::Shutdown() {
  std::deque<std::unique_ptr<Request>> incoming;
  std::vector<std::unique_ptr<Request>> abandoned;
  {
    std::lock_guard life(mLifecycle);
    if (!mThread.joinable()) return;
    {
      std::lock_guard lock(mMutex);
      mStopping = true;
      curl_multi_wakeup(static_cast<CURLM*>(mMulti));
    }
    mThread.join();
    // Decodes under way end (within their time bound) without posting.
    mDecoders.Stop();
    curl_multi_cleanup(static_cast<CURLM*>(mMulti));
    mMulti = nullptr;
    std::lock_guard lock(mMutex);
    incoming.swap(mIncoming);
    abandoned.swap(mAbandoned);
    mPending = 0;
  }
  // The dropped requests are destroyed here, with no lock held: their
  // continuations may own anything, even something that makes a request.
}

void Http::Run() {
  auto* multi = static_cast<CURLM*>(mMulti);
  std::map<CURL*, std::unique_ptr<Request>> active;

  for (;;) {
    std::deque<std::unique_ptr<Request>> incoming;
    {
      std::lock_guard lock(mMutex);
      if (mStopping) break;
      incoming.swap(mIncoming);
    }
    for (auto& request : incoming) {
      if (!Prepare(*request)) {
        Deliver(std::move(request), CURLE_FAILED_INIT);  // a failure: nothing to decode
        std::lock_guard lock(mMutex);
        --mPending;
        continue;
      }
      CURL* easy = request->easy;
      curl_multi_add_handle(multi, easy);
      active.emplace(easy, std::move(request));
    }

    int running = 0;
    curl_multi_perform(multi, &running);

    int left = 0;
    std::vector<std::pair<std::unique_ptr<Request>, CURLcode>> finished;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode code = message->data.result;
      curl_multi_remove_handle(multi, easy);
      auto found = active.find(easy);
      if (found == active.end()) continue;
      finished.emplace_back(std::move(found->second), code);
      active.erase(found);
    }
    for (auto& [request, code] : finished) {
      if (auto picture = Deliver(std::move(request), code)) {
        // Still pending until its continuation is posted.
        mDecoders.Submit([this, picture = std::shared_ptr<PictureDelivery>(std::move(picture))] {
          picture->Decode();
          std::lock_guard lock(mMutex);
          if (!mStopping) picture->Post();
          --mPending;
        });
        continue;
      }
      std::lock_guard lock(mMutex);
      --mPending;
    }

    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  // Stopping: transfers under way are dropped without a result. Their curl
  // handles go here; the rest is handed back to the stopping thread.
  std::vector<std::unique_ptr<Request>> abandoned;
  for (auto& [easy, request] : active) {
    curl_multi_remove_handle(multi, easy);
    if (request->mime) curl_mime_free(request->mime);
    if (request->headerList) curl_slist_free_all(request->headerList);
    curl_easy_cleanup(easy);
    request->mime = nullptr;
    request->headerList = nullptr;
    request->easy = nullptr;
    abandoned.push_back(std::move(request));
  }
  std::lock_guard lock(mMutex);
  for (auto& request : abandoned) mAbandoned.push_back(std::move(request));
}

}  // namespace engine

#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/media/PictureCodec.h"

namespace engine {

enum class HttpKind { GetText, GetBytes, GetPicture, PostMultipart };

struct Http::Request {
  HttpKind kind = HttpKind::GetText;
  std::string url;
  HttpOptions options;
  std::vector<FormPart> parts;
  TextDone textDone;
  TextWork textWork;
  BytesDone bytesDone;
  PictureDone pictureDone;

  // Transfer state, touched only on the background thread.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  std::string body;
  std::string statusLine;
  bool discardBody = false;  // an error answer of a GET: its body is not kept
  size_t received = 0;       // body bytes seen, kept or not
  bool tooLarge = false;     // the body went past MAX_BODY_BYTES
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Request() {
    if (mime) curl_mime_free(mime);
    if (headerList) curl_slist_free_all(headerList);
    if (easy) curl_easy_cleanup(easy);
  }
};

namespace {

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Http::Request*>(user);
  const size_t bytes = size * count;
  request->received += bytes;
  if (request->received > Http::MAX_BODY_BYTES) {
    request->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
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
  // Every new answer (after a 100 Continue, say) starts with its status line.
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    request->statusLine = std::string(line);
  }
  return bytes;
}

// "HTTP 404 Not Found" from "HTTP/1.1 404 Not Found".
std::string StatusError(const std::string& statusLine, long status) {
  const auto space = statusLine.find(' ');
  if (space != std::string::npos && space + 1 < statusLine.size()) {
    return "HTTP " + statusLine.substr(space + 1);
  }
  return "HTTP " + std::to_string(status);
}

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

bool Prepare(Http::Request& request) {
  request.easy = curl_easy_init();
  if (!request.easy) return false;
  CURL* easy = request.easy;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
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
    const double ms = std::max(1.0, std::ceil(*request.options.timeLimit * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(ms));
  }

  for (const auto& [name, value] : request.options.headers) {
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
  if (request.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.headerList);
  return true;
}

// A picture that arrived, on its way to a decode worker: the decode and the
// post of its continuation happen there, not on the network thread, where a
// picture made to decode slowly would hold up every other transfer.
struct PictureDelivery {
  HttpPictureResult result;
  Http::PictureDone done;
  LifeToken owner;

  void Decode() {
    result.picture = PictureCodec::Decode(result.body);
    if (!result.picture) {
      result.success = false;
      result.error = "the answer is not a picture of at most " + std::to_string(PictureCodec::MAX_PIXELS) +
                     " pixels that can be decoded in time";
    }
  }
  void Post() {
    MainThreadQueue::Instance().Post(
        [done = std::move(done), result = std::move(result)]() mutable { done(result); }, owner);
  }
};

// Turns a finished transfer into its result and posts the continuation; a
// picture to decode is handed back instead.
std::unique_ptr<PictureDelivery> Deliver(std::unique_ptr<Http::Request> request, CURLcode code) {
  long status = 0;
  if (request->easy) curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &status);

  bool success = false;
  std::string error;
  if (request->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    error = "the answer is larger than " + std::to_string(Http::MAX_BODY_BYTES) + " bytes";
  } else if (code != CURLE_OK) {
    error = request->errorBuffer[0] ? request->errorBuffer : curl_easy_strerror(code);
  } else if (request->kind != HttpKind::PostMultipart && status >= 400) {
    error = StatusError(request->statusLine, status);
  } else {
    success = true;
  }

  const LifeToken owner = request->options.owner;
  if (request->kind == HttpKind::GetPicture) {
    auto delivery = std::make_unique<PictureDelivery>();
    delivery->result.status = status;
    delivery->result.success = success;
    delivery->result.error = std::move(error);
    if (success) delivery->result.body.assign(request->body.begin(), request->body.end());
    delivery->done = std::move(request->pictureDone);
    delivery->owner = owner;
    request.reset();
    if (!delivery->done) return nullptr;
    if (success) return delivery;
    delivery->Post();
  } else if (request->kind == HttpKind::GetBytes) {
    HttpBytesResult result;
    result.success = success;
    result.status = status;
    result.error = std::move(error);
    if (success) result.body.assign(request->body.begin(), request->body.end());
    auto done = std::move(request->bytesDone);
    request.reset();
    if (!done) return nullptr;
    MainThreadQueue::Instance().Post(
        [done = std::move(done), result = std::move(result)]() { done(result); }, owner);
  } else {
    HttpTextResult result;
    if (success && request->textWork) {
      try {
        request->textWork(request->body);
      } catch (const std::exception& e) {
        success = false;
        error = e.what();
      }
    }
    result.success = success;
    result.status = status;
    result.error = std::move(error);
    if (success) result.body = std::move(request->body);
    auto done = std::move(request->textDone);
    request.reset();
    if (!done) return nullptr;
    MainThreadQueue::Instance().Post(
        [done = std::move(done), result = std::move(result)]() { done(result); }, owner);
  }
  return nullptr;
}

}  // namespace

Http& Http::Instance() {
  static Http instance;
  return instance;
}

Http::Http() : mDecoders(DECODE_THREADS) {
  // The queue must outlive this client, which posts to it until it stops.
  MainThreadQueue::Instance();
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

Http::~Http() {
  Shutdown();
  curl_global_cleanup();
}

void Http::GetText(const std::string& url, HttpOptions options, TextDone done) {
  GetText(url, std::move(options), nullptr, std::move(done));
}

void Http::GetText(const std::string& url, HttpOptions options, TextWork work, TextDone done) {
  auto request = std::make_unique<Request>();
  request->kind = HttpKind::GetText;
  request->url = url;
  request->options = std::move(options);
  request->textWork = std::move(work);
  request->textDone = std::move(done);
  Submit(std::move(request));
}

void Http::GetBytes(const std::string& url, HttpOptions options, BytesDone done) {
  auto request = std::make_unique<Request>();
  request->kind = HttpKind::GetBytes;
  request->url = url;
  request->options = std::move(options);
  request->bytesDone = std::move(done);
  Submit(std::move(request));
}

void Http::GetPicture(const std::string& url, HttpOptions options, PictureDone done) {
  auto request = std::make_unique<Request>();
  request->kind = HttpKind::GetPicture;
  request->url = url;
  request->options = std::move(options);
  request->pictureDone = std::move(done);
  Submit(std::move(request));
}

void Http::PostMultipart(const std::string& url, std::vector<FormPart> parts,
                         HttpOptions options, TextDone done) {
  auto request = std::make_unique<Request>();
  request->kind = HttpKind::PostMultipart;
  request->url = url;
  request->parts = std::move(parts);
  request->options = std::move(options);
  request->textDone = std::move(done);
  Submit(std::move(request));
}

int Http::Pending() const {
  std::lock_guard lock(mMutex);
  return mPending;
}

void Http::Submit(std::unique_ptr<Request> request) {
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

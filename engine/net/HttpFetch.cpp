// The browser's transport behind Http: Emscripten's fetch API. Transfers are
// started and end on the page's main thread, which never waits for them; the
// client's background thread reads each answer (text work, picture decoding)
// and posts the continuation to the main-thread queue, as the desktop's
// transport does.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/Http.h"
#include "engine/net/HttpCall.h"
#include "engine/net/HttpCompletion.h"
#include "engine/net/MultipartForm.h"

namespace engine {

struct Http::Request : HttpCall {
  explicit Request(HttpCall call) : HttpCall(std::move(call)) {}

  Http* client = nullptr;
  std::uint64_t generation = 0;
  // What the transfer sends, kept until it has been handed to the browser.
  std::string requestBody;
  std::vector<std::string> headerText;
  // What it ended with.
  HttpTransfer transfer;
};

struct HttpFetchAccess {
  // Hands a finished transfer to the background thread, unless the client
  // was stopped since it began.
  static void Finished(std::unique_ptr<Http::Request> request) {
    Http& client = *request->client;
    std::lock_guard lock(client.mMutex);
    if (request->generation != client.mGeneration) return;
    client.mIncoming.push_back(std::move(request));
    client.mWork.notify_one();
  }
  static std::uint64_t Generation(Http& client) {
    std::lock_guard lock(client.mMutex);
    return client.mGeneration;
  }
};

namespace {

// Headers a page may not set (the browser refuses them, or sets its own).
bool BrowserRefusesHeader(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr const char* kRefused[] = {
      "accept-charset", "accept-encoding", "access-control-request-headers", "access-control-request-method",
      "connection", "content-length", "cookie", "cookie2", "date", "dnt", "expect", "host", "keep-alive",
      "origin", "referer", "te", "trailer", "transfer-encoding", "upgrade", "user-agent", "via"};
  for (const char* refused : kRefused)
    if (name == refused) return true;
  return name.starts_with("proxy-") || name.starts_with("sec-");
}

bool TooLarge(const emscripten_fetch_t* fetch) {
  return fetch->totalBytes > Http::MAX_BODY_BYTES || fetch->dataOffset + fetch->numBytes > Http::MAX_BODY_BYTES;
}

std::unique_ptr<Http::Request> TakeRequest(emscripten_fetch_t* fetch) {
  return std::unique_ptr<Http::Request>(static_cast<Http::Request*>(fetch->userData));
}

// The answer (or its absence) into the request's transfer, then the fetch
// is closed and the request handed on.
void Ended(emscripten_fetch_t* fetch) {
  std::unique_ptr<Http::Request> request = TakeRequest(fetch);
  HttpTransfer& t = request->transfer;
  t.status = fetch->status;
  t.reason = fetch->statusText;
  if (t.status == 0) {
    t.transportError = "no answer from the server (it cannot be reached, refused the request or took too long)";
  } else if (TooLarge(fetch)) {
    t.tooLarge = true;
  } else if (fetch->data && (t.status < 400 || request->kind == HttpKind::PostMultipart)) {
    // An error answer's body is never handed out by a GET.
    t.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  }
  emscripten_fetch_close(fetch);
  HttpFetchAccess::Finished(std::move(request));
}

// An answer that grows past the limit is cut off as soon as that is known.
void Progress(emscripten_fetch_t* fetch) {
  if (!TooLarge(fetch)) return;
  EM_ASM({
    var xhr = Fetch.xhrs[$0 - 1];
    if (xhr) xhr.abort();
  }, fetch->id);
  std::unique_ptr<Http::Request> request = TakeRequest(fetch);
  request->transfer.status = fetch->status;
  request->transfer.tooLarge = true;
  // The aborted request ends no other way: closing it must not report it again.
  fetch->__attributes.onerror = nullptr;
  emscripten_fetch_close(fetch);
  HttpFetchAccess::Finished(std::move(request));
}

void Start(Http::Request* raw) {
  std::unique_ptr<Http::Request> request(raw);
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, request->kind == HttpKind::PostMultipart ? "POST" : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = Ended;
  attr.onerror = Ended;
  attr.onprogress = Progress;
  if (request->options.timeLimit)
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1.0, std::ceil(*request->options.timeLimit * 1000.0)));

  for (const auto& [name, value] : request->options.headers) {
    if (BrowserRefusesHeader(name)) continue;
    request->headerText.push_back(name);
    request->headerText.push_back(value);
  }
  if (request->kind == HttpKind::PostMultipart) {
    const std::string boundary = MultipartForm::NewBoundary();
    request->requestBody = MultipartForm::Encode(request->parts, boundary);
    request->headerText.push_back("Content-Type");
    request->headerText.push_back(MultipartForm::ContentType(boundary));
    attr.requestData = request->requestBody.data();
    attr.requestDataSize = request->requestBody.size();
  }
  std::vector<const char*> headers;
  for (const std::string& text : request->headerText) headers.push_back(text.c_str());
  headers.push_back(nullptr);
  attr.requestHeaders = headers.data();

  request->generation = HttpFetchAccess::Generation(*request->client);
  attr.userData = request.get();
  const std::string url = request->url;
  Http::Request* inFlight = request.release();
  if (!emscripten_fetch(&attr, url.c_str())) {
    // The fetch could not even be made: it fails as a transport error.
    std::unique_ptr<Http::Request> failed(inFlight);
    failed->transfer.transportError = "the request could not be made";
    HttpFetchAccess::Finished(std::move(failed));
  }
}

void StartOnMainThread(void* request) { Start(static_cast<Http::Request*>(request)); }

}  // namespace

Http::Http() {
  // The queue must outlive this client, which posts to it until it stops.
  MainThreadQueue::Instance();
}

Http::~Http() {
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
    mWork.notify_all();
  }
  if (mThread.joinable()) mThread.join();
}

void Http::Submit(HttpCall call) {
  auto request = std::make_unique<Request>(std::move(call));
  {
    std::lock_guard life(mLifecycle);
    if (!mThread.joinable()) mThread = std::thread([this] { Run(); });
  }
  {
    std::lock_guard lock(mMutex);
    ++mPending;
  }
  request->client = this;
  // Fetches belong to the page's main thread; a request made elsewhere is
  // started there, without waiting for it.
  if (emscripten_is_main_runtime_thread()) {
    Start(request.release());
  } else {
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, reinterpret_cast<void*>(StartOnMainThread),
                                                request.release());
  }
}

void Http::Shutdown() {
  std::deque<std::unique_ptr<Request>> dropped;
  {
    std::lock_guard lock(mMutex);
    ++mGeneration;
    dropped.swap(mIncoming);
    mPending = 0;
  }
  // Fetches under way run to their end and are dropped then; the answers
  // not yet read are destroyed here, with no lock held: their continuations
  // may own anything, even something that makes a request.
}

void Http::Run() {
  for (;;) {
    std::unique_ptr<Request> request;
    std::function<void()> post;
    std::uint64_t generation = 0;
    {
      std::unique_lock lock(mMutex);
      mWork.wait(lock, [this] { return mStopping || !mIncoming.empty(); });
      if (mStopping) return;
      request = std::move(mIncoming.front());
      mIncoming.pop_front();
      generation = mGeneration;
    }
    const LifeToken owner = request->options.owner;
    switch (request->kind) {
      case HttpKind::GetPicture:
        if (auto done = std::move(request->pictureDone)) {
          post = [done = std::move(done), result = HttpCompletion::Picture(std::move(request->transfer))]() mutable {
            done(result);
          };
        }
        break;
      case HttpKind::GetBytes:
        if (auto done = std::move(request->bytesDone)) {
          post = [done = std::move(done), result = HttpCompletion::Bytes(std::move(request->transfer))] {
            done(result);
          };
        }
        break;
      case HttpKind::GetText:
      case HttpKind::PostMultipart:
        if (auto done = std::move(request->textDone)) {
          post = [done = std::move(done),
                  result = HttpCompletion::Text(std::move(request->transfer),
                                                request->kind == HttpKind::PostMultipart, request->textWork)] {
            done(result);
          };
        }
        break;
    }
    request.reset();
    std::unique_lock lock(mMutex);
    // A stop while the answer was read drops it; the continuation is then
    // destroyed at the end of this pass, after the lock.
    if (generation != mGeneration) {
      lock.unlock();
      continue;
    }
    if (post) MainThreadQueue::Instance().Post(std::move(post), owner);
    --mPending;
  }
}

}  // namespace engine

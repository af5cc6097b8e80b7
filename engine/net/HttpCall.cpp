// The requests of Http as every transport takes them: each becomes an
// HttpCall handed to the transport's Submit (Http.cpp, HttpFetch.cpp).
#include "engine/net/HttpCall.h"

#include <utility>

namespace engine {

namespace {

// What every kind of request starts from.
HttpCall CallOf(HttpKind kind, const std::string& url, HttpOptions options) {
  // The kind must match the continuation filled in afterwards: the browser's transport switches on
  // it and looks only at that kind's field, so a mismatch would lose the result.
  HttpCall call;
  call.kind = kind;
  call.url = url;
  call.options = std::move(options);
  return call;
}

}  // namespace

Http& Http::Instance() {
  static Http instance;
  return instance;
}

void Http::GetText(const std::string& url, HttpOptions options, TextDone done) {
  // The null work becomes an empty TextWork, which HttpCompletion::Text tests before calling, so
  // the body reaches the continuation unchanged.
  GetText(url, std::move(options), nullptr, std::move(done));
}

void Http::GetText(const std::string& url, HttpOptions options, TextWork work, TextDone done) {
  HttpCall call = CallOf(HttpKind::GetText, url, std::move(options));
  call.textWork = std::move(work);
  call.textDone = std::move(done);
  Submit(std::move(call));
}

void Http::GetBytes(const std::string& url, HttpOptions options, BytesDone done) {
  HttpCall call = CallOf(HttpKind::GetBytes, url, std::move(options));
  call.bytesDone = std::move(done);
  Submit(std::move(call));
}

void Http::GetPicture(const std::string& url, HttpOptions options, PictureDone done) {
  HttpCall call = CallOf(HttpKind::GetPicture, url, std::move(options));
  call.pictureDone = std::move(done);
  Submit(std::move(call));
}

void Http::PostMultipart(const std::string& url, std::vector<FormPart> parts, HttpOptions options,
                         TextDone done) {
  HttpCall call = CallOf(HttpKind::PostMultipart, url, std::move(options));
  call.parts = std::move(parts);
  // GetText fills this same field; it is the kind that lets an answer with status 500 still come
  // back here with its body.
  call.textDone = std::move(done);
  Submit(std::move(call));
}

int Http::Pending() const {
  // The background thread lowers the count, hence the lock; the number may be out of date once
  // returned.
  std::lock_guard lock(mMutex);
  return mPending;
}

}  // namespace engine

/*
 * Pairs one waiting request with one early answer, both kept in a single static record. Whichever
 * of Request and Answer comes second takes what the other left and hands it to Deliver, which
 * posts the callback to the main-thread queue with the owner's token instead of calling it
 * directly.
 */
#include "engine/core/PhotoPickerRequests.h"

#include "engine/core/MainThreadQueue.h"

namespace engine {

namespace {

struct Requests {
  bool pending = false;
  PhotoPickerRequests::Callback callback;
  LifeToken owner;
  bool hasAnswer = false;
  std::optional<std::string> answer;
  PhotoPickerRequests::Handler handler;
};

Requests& Get() {
  static Requests r;
  return r;
}

void Deliver(PhotoPickerRequests::Callback cb, LifeToken owner, std::optional<std::string> path) {
  if (!cb) return;
  MainThreadQueue::Instance().Post([cb = std::move(cb), path = std::move(path)] { cb(path); }, owner);
}

}  // namespace

void PhotoPickerRequests::Request(Callback onPicked, LifeToken owner) {
  auto& r = Get();
  if (r.hasAnswer) {
    r.hasAnswer = false;
    Deliver(std::move(onPicked), std::move(owner), std::move(r.answer));
    // A moved-from optional still counts as holding a value, so it has to be emptied explicitly.
    r.answer.reset();
    return;
  }
  // A newer request replaces an unanswered one (the player opened the
  // picker again); the old one is never answered.
  r.pending = true;
  r.callback = std::move(onPicked);
  r.owner = std::move(owner);
  // Runs last, so a handler that answers at once finds the request already stored.
  if (r.handler) r.handler();
}

bool PhotoPickerRequests::HasPending() { return Get().pending; }

bool PhotoPickerRequests::Answer(std::optional<std::string> path) {
  auto& r = Get();
  if (!r.pending) {
    r.hasAnswer = true;
    r.answer = std::move(path);
    return false;
  }
  r.pending = false;
  Deliver(std::move(r.callback), std::move(r.owner), std::move(path));
  r.callback = nullptr;
  r.owner.reset();
  return true;
}

void PhotoPickerRequests::SetHandler(Handler handler) { Get().handler = std::move(handler); }

void PhotoPickerRequests::Reset() { Get() = Requests{}; }

}  // namespace engine

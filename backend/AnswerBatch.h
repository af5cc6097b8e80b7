#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace vexilora::backend {

// Answers given together on one thread, such as a vote group's: while a batch
// is open on a thread, the wake-ups its answers make of other threads (an
// event loop told that its outbox holds answers) wait until the batch closes,
// so that each woken thread is woken once for all of them rather than once
// per answer. Batches opened inside one join it.
class AnswerBatch {
 public:
  AnswerBatch() : outer_(std::exchange(Current(), this)) {}
  ~AnswerBatch() {
    Current() = outer_;
    if (outer_) {
      for (auto& wake : wakes_) outer_->wakes_.push_back(std::move(wake));
      return;
    }
    for (auto& wake : wakes_) wake();
  }
  AnswerBatch(const AnswerBatch&) = delete;
  AnswerBatch& operator=(const AnswerBatch&) = delete;

  // Wakes now when no batch is open on this thread, else when it closes.
  static void Wake(std::function<void()> wake) {
    if (AnswerBatch* batch = Current()) {
      batch->wakes_.push_back(std::move(wake));
    } else {
      wake();
    }
  }

 private:
  static AnswerBatch*& Current() {
    thread_local AnswerBatch* open = nullptr;
    return open;
  }

  AnswerBatch* outer_;
  std::vector<std::function<void()>> wakes_;
};

}  // namespace vexilora::backend

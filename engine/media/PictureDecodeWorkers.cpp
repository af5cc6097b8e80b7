/*
 * Runs jobs on a fixed number of threads that share one queue. The first Submit starts them and
 * Stop joins them; both take mLifecycle before mMutex, while workers take only mMutex and release
 * it before running a job.
 */
#include "engine/media/PictureDecodeWorkers.h"

#include <algorithm>
#include <utility>

namespace engine {

PictureDecodeWorkers::PictureDecodeWorkers(std::size_t threads)
    : mThreadCount(std::max<std::size_t>(threads, 1)) {}

PictureDecodeWorkers::~PictureDecodeWorkers() { Stop(); }

void PictureDecodeWorkers::Submit(Job job) {
  std::lock_guard life(mLifecycle);
  if (mThreads.empty()) {
    {
      std::lock_guard lock(mMutex);
      mStopping = false;
    }
    for (std::size_t i = 0; i < mThreadCount; ++i) mThreads.emplace_back([this] { Work(); });
  }
  {
    std::lock_guard lock(mMutex);
    mJobs.push_back(std::move(job));
  }
  mWake.notify_one();
}

void PictureDecodeWorkers::Stop() {
  // Declared before the lock so that it is destroyed after mLifecycle is released: destroying a
  // job may run code of whatever it captured.
  std::deque<Job> dropped;
  std::lock_guard life(mLifecycle);
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
    dropped.swap(mJobs);
  }
  mWake.notify_all();
  for (auto& thread : mThreads) thread.join();
  mThreads.clear();
}

void PictureDecodeWorkers::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mMutex);
      mWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
      if (mStopping) return;
      job = std::move(mJobs.front());
      mJobs.pop_front();
    }
    job();
  }
}

}  // namespace engine

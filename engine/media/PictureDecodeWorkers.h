#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A few threads of their own for picture decodes, so that a slow decode
// holds up neither the thread that hands it over (the network's) nor the
// decodes queued behind it while another worker is free. Jobs run in the
// order they were handed over, as many at once as there are workers.
class PictureDecodeWorkers {
 public:
  using Job = std::function<void()>;

  explicit PictureDecodeWorkers(std::size_t threads);
  ~PictureDecodeWorkers();
  PictureDecodeWorkers(const PictureDecodeWorkers&) = delete;
  PictureDecodeWorkers& operator=(const PictureDecodeWorkers&) = delete;

  // Queues a job; the workers start with the first one.
  void Submit(Job job);
  // Drops the queued jobs (they never run; they are destroyed on this
  // thread) and waits for those under way. A later Submit starts again.
  void Stop();

 private:
  void Work();

  const std::size_t mThreadCount;
  std::mutex mMutex;
  std::condition_variable mWake;
  std::deque<Job> mJobs;  // guarded by mMutex
  bool mStopping = false;  // guarded by mMutex
  std::vector<std::thread> mThreads;
  std::mutex mLifecycle;  // serialises start and stop
};

}  // namespace engine

#pragma once

#include <string>

namespace engine {

// Keeps the platform's lasting storage in step with the files written.
// Files calls Changed() after every change that succeeded (a file written,
// replaced, moved or deleted). On the desktop the files are the storage and
// nothing more is done; in the browser the data folder is a copy of the
// page's IndexedDB storage, which a change under it schedules to be brought
// up to date (one update at a time, the changes meanwhile gathered into the
// next one).
class StorageSync {
 public:
  static void Changed(const std::string& path);
};

}  // namespace engine

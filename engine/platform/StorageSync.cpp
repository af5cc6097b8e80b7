#include "engine/platform/StorageSync.h"

namespace engine {

// The desktop's files are their own lasting storage.
void StorageSync::Changed(const std::string&) {}

}  // namespace engine

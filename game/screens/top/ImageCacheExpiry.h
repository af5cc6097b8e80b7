#pragma once

#include <cstdint>

namespace vexilora {

// The picture cache kept for a few days: the top screen empties it once it
// is IMAGE_CACHE_DAYS old by the local calendar, and dates a new one.
class ImageCacheExpiry {
 public:
  // Days after which the picture cache is emptied.
  static constexpr std::int64_t IMAGE_CACHE_DAYS = 2;

  // Makes the cache folder on the first run, empties an old cache, and
  // stores the date of a new one.
  static void Run();
};

}  // namespace vexilora

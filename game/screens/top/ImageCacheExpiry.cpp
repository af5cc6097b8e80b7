#include "game/screens/top/ImageCacheExpiry.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/foundation/LocalStorage.h"
#include "game/quiz/ImageCache.h"

namespace vexilora {

void ImageCacheExpiry::Run() {
  LocalStorage storage;
  const engine::LocalDateTime now = engine::Clock::Instance().LocalNow();
  const std::string created = storage.Load(LocalStorage::ImageCacheCreatedDate);
  if (created.empty()) {
    ImageCache::CreateCacheDirectory();
  } else {
    // A date that no longer reads counts as an old cache: emptying it is
    // harmless, and keeping it would keep it for ever.
    const auto createdDate = DateTimeUtils::TryParse(created);
    if (createdDate && DateTimeUtils::DaysBetween(*createdDate, now) < IMAGE_CACHE_DAYS) {
      engine::Log::Debug("IMAGE CACHE WILL EXPIRE---------------------------------------- in 1 days...");
      return;
    }
    engine::Log::Debug("IMAGE CACHE EXPIRED----------------------------------------");
    ImageCache::ClearCache();
  }
  storage.Save(LocalStorage::ImageCacheCreatedDate, DateTimeUtils::FormatDate(now));
}

}  // namespace vexilora

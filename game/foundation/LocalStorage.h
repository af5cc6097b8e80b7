#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

// The key-value store as the top, level and quiz screens reach it, with the
// keys those screens use. Same files and read rules as LocalFileRepository.
// A behaviour, so that a screen's layout can attach it to its root; it can
// equally be constructed on its own.
class LocalStorage : public engine::Behaviour {
 public:
  static constexpr const char* UnlockedLevelId = "unlocked_level_id";
  static constexpr const char* UnlockedWeekChallenge = "unlocked_weekchallenge";
  // Declared for completeness; the loaded quiz set is kept in memory only.
  static constexpr const char* QuizUpdateId = "quiz_update_id";
  static constexpr const char* ImageCacheCreatedDate = "image_cache_created_date";

  void Save(const std::string& dataName, const std::string& text) const;
  std::string Load(const std::string& dataName) const;
  std::string LoadWithDefault(const std::string& dataName, const std::string& defaultValue) const;
  std::string GetPath() const;

 private:
  LocalFileRepository mRepository;
};

}  // namespace vexilora

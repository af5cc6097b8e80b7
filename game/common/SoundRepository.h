#pragma once

#include <string>

#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

// The two sound switches in the key-value store: "1" on, "0" off, "" (never
// written or unreadable) meaning on.
class SoundRepository : public LocalFileRepository {
 public:
  static constexpr const char* keySe = "sound_se";
  static constexpr const char* keyBgm = "sound_bgm";

  std::string GetSe() const { return LoadData(keySe); }
  void UpdateSe(const std::string& newValue) const { SaveData(keySe, newValue); }
  std::string GetBgm() const { return LoadData(keyBgm); }
  void UpdateBgm(const std::string& newValue) const { SaveData(keyBgm, newValue); }
};

}  // namespace vexilora

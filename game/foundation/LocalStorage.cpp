/*
 * Passes each call straight to the repository it owns, with no cache or checks of its own, so
 * values saved here are also visible through other LocalFileRepository objects on the same
 * directory.
 */
#include "game/foundation/LocalStorage.h"

namespace vexilora {

void LocalStorage::Save(const std::string& dataName, const std::string& text) const {
  mRepository.SaveData(dataName, text);
}

std::string LocalStorage::Load(const std::string& dataName) const {
  return mRepository.LoadData(dataName);
}

std::string LocalStorage::LoadWithDefault(const std::string& dataName,
                                          const std::string& defaultValue) const {
  return mRepository.LoadDataWithDefault(dataName, defaultValue);
}

std::string LocalStorage::GetPath() const { return mRepository.GetPath(); }

}  // namespace vexilora

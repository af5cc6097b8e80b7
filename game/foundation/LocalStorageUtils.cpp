/*
 * Builds a temporary repository for each call, which is enough because that class has no data
 * members and asks DataDirectory for the folder each time; nothing needs to be kept between calls.
 */
#include "game/foundation/LocalStorageUtils.h"

#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

void LocalStorageUtils::Save(const std::string& dataName, const std::string& text) {
  LocalFileRepository().SaveData(dataName, text);
}

std::string LocalStorageUtils::Load(const std::string& dataName) {
  return LocalFileRepository().LoadData(dataName);
}

std::string LocalStorageUtils::LoadWithDefault(const std::string& dataName,
                                               const std::string& defaultValue) {
  return LocalFileRepository().LoadDataWithDefault(dataName, defaultValue);
}

std::string LocalStorageUtils::GetPath() { return LocalFileRepository().GetPath(); }

}  // namespace vexilora

#include "game/foundation/LocalFileRepository.h"

#include "engine/core/Log.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/FileUtils.h"

namespace vexilora {

bool LocalFileRepository::IsValidKey(const std::string& dataName) {
  if (dataName.empty() || dataName == "." || dataName == "..") return false;
  for (const char c : dataName) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

std::string LocalFileRepository::GetPath() const { return DataDirectory::Get() + "/"; }

std::string LocalFileRepository::FilePath(const std::string& dataName) {
  return DataDirectory::Get() + "/" + dataName + ".txt";
}

void LocalFileRepository::SaveData(const std::string& dataName, const std::string& text) const {
  if (!IsValidKey(dataName)) {
    engine::Log::Error("LocalFileRepository: refused key \"{}\"", dataName);
    return;
  }
  if (!FileUtils::WriteTextAtomic(FilePath(dataName), text)) {
    engine::Log::Warn("LocalFileRepository: could not write \"{}\"", dataName);
  }
}

std::string LocalFileRepository::LoadData(const std::string& dataName) const {
  if (!IsValidKey(dataName)) {
    engine::Log::Error("LocalFileRepository: refused key \"{}\"", dataName);
    return "";
  }
  return FileUtils::ReadText(FilePath(dataName));
}

std::string LocalFileRepository::LoadDataWithDefault(const std::string& dataName,
                                                     const std::string& defaultValue) const {
  std::string value = LoadData(dataName);
  return value.empty() ? defaultValue : value;
}

}  // namespace vexilora

#pragma once

#include <string>

namespace vexilora {

// The same store as static functions with no state (used by DemoManager).
class LocalStorageUtils {
 public:
  static void Save(const std::string& dataName, const std::string& text);
  static std::string Load(const std::string& dataName);
  static std::string LoadWithDefault(const std::string& dataName, const std::string& defaultValue);
  static std::string GetPath();
};

}  // namespace vexilora

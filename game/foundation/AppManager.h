#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Texture.h"

namespace vexilora {

// Values shared by all screens for the life of the process; never saved.
class AppManager {
 public:
  // Local date "yyyy/MM/dd" of the last passed update check ("" until then).
  static inline std::string checkUpdateDate;
  // Quiz-set number of the catalogue in memory (0 until one is downloaded).
  static inline std::int32_t localQuizUpdateId = 0;
  // 0: ranking of all players; 1: among the fans of the favourite member.
  static inline std::int32_t userRankingType = 0;
  // The overall election number picked on the overall history screen.
  static inline std::string overallRankingHistoryIdStr;
  // The screen a back button returns to, or the marker "TopPopup".
  static inline std::string mPrevSceneName;

  static void SetPrevSceneName(const std::string& sceneName) { mPrevSceneName = sceneName; }
  static const std::string& GetPrevSceneName() { return mPrevSceneName; }
  static bool IsPrevSceneName(const std::string& sceneName) { return mPrevSceneName == sceneName; }

  // The player's own icon: the data directory followed by "/user.jpg".
  static std::string GetUserIconPath();
  // A photo chosen for a member: the data directory, "/" and the name. A name
  // that could leave the data directory (a separator, "..", NUL, empty) gets
  // "" instead, which names no file.
  static std::string GetMemberIconPath(const std::string& name);
  // The built-in picture resource of a member: "members/" and the name in
  // Unicode canonical decomposition (NFD).
  static std::string GetMemberBuiltinImageName(const std::string& name);

  // The player's own icon picture; null when none was set.
  static engine::TextureHandle GetUserIconImage();
  // The photo chosen for the member, else the member's built-in picture;
  // null when neither exists (callers keep the widget's default picture).
  static engine::TextureHandle GetMemberIconImage(const std::string& name);

  // Back to the values of a new process.
  static void Reset();
};

}  // namespace vexilora

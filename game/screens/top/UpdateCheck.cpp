/*
 * Asks the server whether the installed app is current, until a check has passed on the local day.
 * CheckIfDue looks at the stored date, CheckUpdate sends the request and OnCheckUpdate handles the
 * reply. A refused reply or a newer version on the server ends the handling before the date is
 * stored, so the next CheckIfDue sends again. Otherwise the quiz number, the date, the release
 * flag and the bonuses follow in that order.
 */
#include "game/screens/top/UpdateCheck.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "game/BuildInfo.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/foundation/DemoManager.h"
#include "game/progression/UserModel.h"
#include "game/screens/top/TopOverlays.h"
#include "game/server/Endpoints.h"
#include "game/server/NetworUtils.h"
#include "game/server/ResponseRecords.h"
#include "game/server/StoreLinks.h"
#include "game/ui/Popup.h"

namespace vexilora {

UpdateCheck::UpdateCheck(const engine::Behaviour& screen, UserModel& userModel, NetworUtils& networkUtils,
                         TopOverlays& overlays, Hooks hooks)
    : mScreen(screen),
      mUserModel(userModel),
      mNetworkUtils(networkUtils),
      mOverlays(overlays),
      mHooks(std::move(hooks)) {}

std::int32_t UpdateCheck::VersionNumber(const std::string& version) {
  // An empty text yields one empty part and "1." a trailing one; ParseServerInt throws on both.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  const auto n = static_cast<int>(parts.size());
  // A text whose number leaves the 32-bit range reads as no version at all,
  // like one that does not parse.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t number = 0;
  for (int i = 0; i < n; ++i) {
    const int value = ParseServerInt(parts[static_cast<std::size_t>(i)], "version part");
    const float power = std::pow(10.0f, static_cast<float>(n - 1 - i));
    // Tested before the power is cast: with ten parts it starts at 10^9, which fits, while eleven
    // start at 10^10 and throw whatever the part's value.
    if (power > static_cast<float>(kMax)) throw ResponseError("version \"" + version + "\" is too long");
    number += static_cast<std::int64_t>(value) * static_cast<std::int64_t>(power);
    if (number > kMax || number < kMin) throw ResponseError("version \"" + version + "\" is too large");
  }
  return static_cast<std::int32_t>(number);
}

std::string UpdateCheck::AppVersion() { return kBuildVersion; }

bool UpdateCheck::IsUpdateCheckedToday(engine::LocalDateTime now) {
  if (AppManager::checkUpdateDate.empty()) return false;
  const auto checked = DateTimeUtils::TryParse(AppManager::checkUpdateDate);
  return checked && DateTimeUtils::DaysBetween(*checked, now) == 0;
}

void UpdateCheck::CheckIfDue() {
  if (!IsUpdateCheckedToday(engine::Clock::Instance().LocalNow())) CheckUpdate();
}

// Sends without looking at the stored date; a failed call leaves that date as it was. The screen's
// token drops a late reply, but the callback uses `this`, so this object must live as long as the
// screen.
void UpdateCheck::CheckUpdate() {
  mNetworkUtils.Request<CheckUpdateResponseData>(
      "check_update", Endpoints::CheckUpdate(),
      [this](const CheckUpdateResponseData& answer) { OnCheckUpdate(answer); }, [] {}, mScreen.Token());
}

void UpdateCheck::OnCheckUpdate(const CheckUpdateResponseData& answer) {
  if (answer.ret != 1) {
    engine::Log::Debug("check_update: ret = {}", answer.ret);
    return;
  }
  // Comes before the version test so that an outdated app gets its ad-free period updated too.
  mUserModel.UpdateNoAd(answer.datetime_now);

  if (VersionNumber(AppVersion()) < VersionNumber(answer.app_version)) {
    // Not marked as passed: every visit checks again and asks again.
    mOverlays.OpenYesPopup(Popup::ExistNewAppMessage, [] { StoreLinks::OpenAppPage(); });
    return;
  }

  // Parsed before the date is stored: a quiz_update that is not a number throws here and the day
  // stays unchecked.
  mServerQuizUpdateId = ParseServerInt(answer.quiz_update, "quiz_update");
  AppManager::checkUpdateDate = DateTimeUtils::FormatDate(engine::Clock::Instance().LocalNow());

  if (DemoManager::GetAppReleased() == 0 && ParseServerInt(answer.app_release, "app_release") == 1) {
    DemoManager::SaveAppReleased();
    if (mHooks.onAppReleased) mHooks.onAppReleased();
  }

  if (mHooks.onBonusesDue) mHooks.onBonusesDue(answer.datetime_now);
}

}  // namespace vexilora

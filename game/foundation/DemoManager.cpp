/*
 * Keeps small flags as text in local storage, where an empty text means never set. Resetting a
 * flag therefore stores "" instead of removing the key.
 */
#include "game/foundation/DemoManager.h"

#include <stdexcept>

#include "game/foundation/LocalStorageUtils.h"

namespace vexilora {

namespace {

// The whole text as a decimal int32; anything else throws.
std::int32_t ParseDecimal(const std::string& text) {
  size_t used = 0;
  const long value = std::stol(text, &used, 10);
  // stol stops at the first character it cannot use, so "12x" would pass as 12 without this check.
  if (used != text.size()) throw std::invalid_argument("not a decimal number: \"" + text + "\"");
  if (value < INT32_MIN || value > INT32_MAX) throw std::out_of_range(text);
  return static_cast<std::int32_t>(value);
}

}  // namespace

// The stored "1" means the demo list is finished with. The first server value other than 1 stores
// it, and from then on the answer is false even if the server sends 1 again, until
// ResetUseDemoQuizList.
bool DemoManager::GetUseDemoQuizList(std::int32_t serverValue) {
  if (LocalStorageUtils::Load(UseDemoQuizList) == "1") return false;
  if (serverValue == 1) return true;
  LocalStorageUtils::Save(UseDemoQuizList, "1");
  return false;
}

void DemoManager::ResetUseDemoQuizList() { LocalStorageUtils::Save(UseDemoQuizList, ""); }

std::int32_t DemoManager::GetAppReviewState() {
  const std::string text = LocalStorageUtils::Load(AppReview1);
  if (text.empty()) return 0;
  return ParseDecimal(text);
}

void DemoManager::SetAppReview(std::int32_t state) {
  LocalStorageUtils::Save(AppReview1, std::to_string(state));
}

void DemoManager::ResetAppReview() { LocalStorageUtils::Save(AppReview1, ""); }

void DemoManager::LoadAppReleased() {
  const std::string text = LocalStorageUtils::Load(kAppReleased);
  if (text.empty()) return;
  // If the text does not parse, the exception leaves appReleased at its previous value.
  appReleased = ParseDecimal(text);
}

void DemoManager::SaveAppReleased() {
  appReleased = 1;
  LocalStorageUtils::Save(kAppReleased, "1");
}

}  // namespace vexilora

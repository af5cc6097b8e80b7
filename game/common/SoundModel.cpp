/*
 * Translates between on/off switches and the strings the repository stores.
 */
#include "game/common/SoundModel.h"

#include <string>

namespace vexilora {

namespace {

// Empty counts as on; other text than "1", such as "0" or "true", reads as off.
bool IsOn(const std::string& stored) { return stored.empty() || stored == "1"; }
const char* Flag(bool isOn) { return isOn ? "1" : "0"; }

}  // namespace

bool SoundModel::IsSeOn() const { return IsOn(repository.GetSe()); }
void SoundModel::SetSeOn(bool isOn) const { repository.UpdateSe(Flag(isOn)); }
bool SoundModel::IsBgmOn() const { return IsOn(repository.GetBgm()); }
void SoundModel::SetBgmOn(bool isOn) const { repository.UpdateBgm(Flag(isOn)); }

}  // namespace vexilora

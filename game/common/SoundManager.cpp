/*
 * Keeps one music player alive across scenes and switches its tracks. OnLoad settles which player
 * stays and reads its clips, OnStart makes that node persistent, and StartBgm then saves the old
 * track's position before loading the new one. Positions, switches and the current track name are
 * static, while the clips and the source belong to the instance.
 */
#include "game/common/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"

namespace vexilora {

SoundManager::SoundManager(std::shared_ptr<engine::AudioSource> source)
    : mSource(source ? std::move(source) : engine::AudioSource::Create()) {
  mSource->SetLoop(true);
}

bool SoundManager::ClaimInstance() {
  if (Instance() != this) {
    engine::Log::Debug("SoundManager: another sound player exists, this one goes");
    return false;
  }
  return true;
}

void SoundManager::OnLoad() {
  // A duplicate leaves before reading its props, and the flag stops OnStart from making its node
  // persistent.
  if (!ClaimInstance()) {
    mDuplicate = true;
    node().Destroy();
    return;
  }
  const nlohmann::json& settings = props();
  if (!settings.is_object()) return;
  const std::pair<const char*, engine::AudioClip*> clips[] = {
      {"click", &click},
      {"onClip", &onClip},
      {"offClip", &offClip},
      {"topBgmClip", &topBgmClip},
      {"rankingBgmClip", &rankingBgmClip},
      {"selectBgmClip", &selectBgmClip},
      {"playBgmClip", &playBgmClip},
      {"clearBgmClip", &clearBgmClip},
      {"popupOpenClip", &popupOpenClip},
      {"popupCloseClip", &popupCloseClip},
  };
  for (const auto& [key, clip] : clips) {
    auto it = settings.find(key);
    // A missing or non-string entry leaves the default clip name in place.
    if (it != settings.end() && it->is_string()) clip->name = it->get<std::string>();
  }
  auto loop = settings.find("loop");
  if (loop != settings.end() && loop->is_boolean()) mSource->SetLoop(loop->get<bool>());
}

void SoundManager::OnStart() {
  // Moved here rather than in OnLoad: the scene's behaviours are still being
  // loaded then, over the very tree the node would leave.
  if (!mDuplicate) engine::SceneManager::KeepAcrossLoads(node());
}

float* SoundManager::TrackTime(const std::string& bgmName) {
  if (bgmName == BGM_TOP) return &topBgmTime;
  if (bgmName == BGM_RANKING) return &rankingBgmTime;
  if (bgmName == BGM_SELECT) return &selectBgmTime;
  if (bgmName == BGM_PLAY) return &playBgmTime;
  if (bgmName == BGM_CLEAR) return &clearBgmTime;
  return nullptr;
}

const engine::AudioClip* SoundManager::TrackClip(const std::string& bgmName) const {
  if (bgmName == BGM_TOP) return &topBgmClip;
  if (bgmName == BGM_RANKING) return &rankingBgmClip;
  if (bgmName == BGM_SELECT) return &selectBgmClip;
  if (bgmName == BGM_PLAY) return &playBgmClip;
  if (bgmName == BGM_CLEAR) return &clearBgmClip;
  return nullptr;
}

void SoundManager::StartBgm(const std::string& bgmName) {
  if (!mIsPlayBgm || bgmName == currentBgmName) return;
  // With "Top" at 12.5 s, starting "Select" stores 12.5 in topBgmTime, and a later return to "Top"
  // seeks there. After StopBgm the name is empty, so TrackTime gives null and nothing is stored.
  if (float* leftTime = TrackTime(currentBgmName)) {
    *leftTime = static_cast<float>(mSource->Time());
  }
  if (const engine::AudioClip* clip = TrackClip(bgmName)) {
    mSource->SetClip(*clip);
    // TrackTime knows the same five names as TrackClip, so it is not null here; a new track must
    // be added to both.
    mSource->SetTime(*TrackTime(bgmName));
  }
  mSource->Play();
  currentBgmName = bgmName;
}

void SoundManager::StopBgm() {
  if (currentBgmName.empty()) return;
  mSource->Stop();
  // Clearing the name lets the same track start again, since StartBgm returns early for the
  // current one.
  currentBgmName.clear();
}

void SoundManager::PlaySe(const engine::AudioClip& clip) {
  if (mIsPlaySe) mSource->PlayOneShot(clip);
}

void SoundManager::ResetState() {
  mIsPlayBgm = true;
  mIsPlaySe = true;
  currentBgmName.clear();
  topBgmTime = rankingBgmTime = selectBgmTime = playBgmTime = clearBgmTime = 0.0f;
  ResetInstance();
}

}  // namespace vexilora

/*
 * Plays one background track at a time, and sound effects beside it, through a single audio
 * source. StartBgm stores the position of the track it replaces and resumes the new one where it
 * was last left, with currentBgmName telling which track is on. TrackTime and TrackClip must know
 * the same names, since StartBgm dereferences the time of a track whose clip it found.
 */
#include "game/profile/SoundManager.h"

#include "engine/core/Log.h"

namespace vexilora {

// A null source becomes a silent one, so the other methods use mSource without a check.
SoundManager::SoundManager(std::shared_ptr<engine::AudioSource> source)
    : mSource(source ? std::move(source) : std::make_shared<engine::SilentAudio>()) {}

bool SoundManager::OnLoad() {
  if (Instance() != this) {
    engine::Log::Debug("SoundManager: another sound player exists, this one goes");
    return false;
  }
  return true;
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
  // Read before SetClip, while the source still holds the old track: leaving BGM_TOP at 12.5 s
  // keeps 12.5 in topBgmTime, and the next switch to it continues from there.
  if (float* leftTime = TrackTime(currentBgmName)) {
    *leftTime = static_cast<float>(mSource->Time());
  }
  if (const engine::AudioClip* clip = TrackClip(bgmName)) {
    mSource->SetClip(*clip);
    mSource->SetTime(*TrackTime(bgmName));
  }
  mSource->Play();
  currentBgmName = bgmName;
}

void SoundManager::StopBgm() {
  if (currentBgmName.empty()) return;
  mSource->Stop();
  // Without this, StartBgm would take the same track for one still playing and return early.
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

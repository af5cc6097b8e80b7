#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioSource.h"
#include "game/foundation/SingletonComponent.h"

namespace vexilora {

// The one sound player of the app: one music track at a time, each of the
// five tracks resuming where it was left, and short effects mixed over it
// that obey the effects switch. Its state is class-wide, so it outlives even a
// replacement of the component. Reached through `SoundManager::Instance()`.
//
// As a behaviour on a layout node ("behaviours": ["SoundManager"]) its props
// may name the clips by member ("click": "sounds/click", "topBgmClip":
// "music/Top", ...) and set "loop" for the music (on unless set to false).
class SoundManager : public engine::Behaviour, public SingletonComponent<SoundManager> {
 public:
  // Music track names.
  static constexpr const char* BGM_TOP = "Top";
  static constexpr const char* BGM_RANKING = "Ranking";
  static constexpr const char* BGM_SELECT = "Select";
  static constexpr const char* BGM_PLAY = "Play";
  static constexpr const char* BGM_CLEAR = "Clear";

  // Plays through `source`; through engine::AudioSource::Create() when none
  // is given.
  explicit SoundManager(std::shared_ptr<engine::AudioSource> source = nullptr);

  // True when this player is the single instance; false when another player
  // already exists and this one must go.
  bool ClaimInstance();

  // Behaviour hooks: a player that is not the single instance destroys its
  // node at once; the one that is takes its clips from the layout and, once
  // the scene is built, moves its node under the persistent root so that it
  // survives every later scene load.
  void OnLoad() override;
  void OnStart() override;

  // Switches the music to `bgmName`; nothing while music is off or when that
  // track already plays. The track left behind keeps its position; a name
  // other than the five plays the clip the source already holds.
  void StartBgm(const std::string& bgmName);
  // Stops the music (its position is not remembered).
  void StopBgm();

  static void SetPlayBgm(bool isPlayBgm) { mIsPlayBgm = isPlayBgm; }
  static void SetPlaySe(bool isPlaySe) { mIsPlaySe = isPlaySe; }
  static bool IsPlayBgm() { return mIsPlayBgm; }
  static bool IsPlaySe() { return mIsPlaySe; }
  static const std::string& CurrentBgmName() { return currentBgmName; }

  // Plays `clip` once over the music when effects are on.
  void PlaySe(const engine::AudioClip& clip);
  void PlayClickSound() { PlaySe(click); }
  void PlaySeOn() { PlaySe(onClip); }
  void PlaySeOff() { PlaySe(offClip); }
  void PlayPopupOpen() { PlaySe(popupOpenClip); }
  void PlayPopupClose() { PlaySe(popupCloseClip); }

  engine::AudioSource& Source() { return *mSource; }

  // Where each track was left, seconds.
  static inline float topBgmTime = 0.0f;
  static inline float rankingBgmTime = 0.0f;
  static inline float selectBgmTime = 0.0f;
  static inline float playBgmTime = 0.0f;
  static inline float clearBgmTime = 0.0f;

  // The clips; the sound player's layout assigns them. The defaults name the
  // generated sound resources (sounds/NAME and music/NAME, no extension).
  engine::AudioClip click{"sounds/click"};
  engine::AudioClip onClip{"sounds/on"};
  engine::AudioClip offClip{"sounds/off"};
  engine::AudioClip topBgmClip{"music/Top"};
  engine::AudioClip rankingBgmClip{"music/Ranking"};
  engine::AudioClip selectBgmClip{"music/Select"};
  engine::AudioClip playBgmClip{"music/Play"};
  engine::AudioClip clearBgmClip{"music/Clear"};
  engine::AudioClip popupOpenClip{"sounds/popup_open"};
  engine::AudioClip popupCloseClip{"sounds/popup_close"};

  // The class-wide state back to its start (switches on, no track, every
  // position 0) and the single-instance slot emptied.
  static void ResetState();

 private:
  // The stored position and the clip of a track name; null for other names.
  float* TrackTime(const std::string& bgmName);
  const engine::AudioClip* TrackClip(const std::string& bgmName) const;

  static inline bool mIsPlayBgm = true;
  static inline bool mIsPlaySe = true;
  static inline std::string currentBgmName;

  std::shared_ptr<engine::AudioSource> mSource;
  bool mDuplicate = false;
};

}  // namespace vexilora

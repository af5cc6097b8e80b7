#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/media/AudioSource.h"

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace engine {

// The audio source of the window backend, on SDL2_mixer: the music clip as
// SDL_mixer's music stream (play, stop, seek, position) and one-shot effects
// on the mixing channels over it. Clips are named as the generated sound
// resources are ("music/Top" is GENERATED/music/Top.wav). A clip whose file
// is missing or unreadable is silent, but the source still keeps its state
// and position as if it played.
//
// The sound device is opened on a thread of its own (finding the sound
// server can take a tenth of a second, which would hold the first frame);
// in the browser at once, on the page's audio context.
// Until it is open the source keeps its state and position silently and
// drops effects; once it opens, the music that is meant to be playing starts
// where it would be by then, at the latest with the next frame.
class MixerAudio : public AudioSource {
 public:
  // The sound card's source, its device opening in the background; a
  // SilentAudio when the device is known not to open (servers, CI): missing
  // audio never fails the game. SDL_mixer has one music stream, so callers
  // share one source while it is held.
  static std::shared_ptr<AudioSource> Create();

  ~MixerAudio() override;

  void SetClip(const AudioClip& clip) override;
  const AudioClip& Clip() const override { return mClip; }
  void SetLoop(bool loop) override;
  bool Loop() const override { return mLoop; }
  void Play() override;
  void Stop() override;
  bool IsPlaying() const override;
  double Time() const override;
  void SetTime(double seconds) override;
  void PlayOneShot(const AudioClip& clip) override;

  // Whether the device is open (for tests).
  static bool DeviceOpen();
  // Waits until the opening started by Create() has ended; whether the
  // device is open.
  static bool WaitForDevice();

 private:
  MixerAudio() = default;
  // Takes the device into use once it is open: loads the clip and starts the
  // music when it should be playing. Every operation calls it first.
  void Attach();
  Mix_Music* Music(const std::string& name);
  Mix_Chunk* Chunk(const std::string& name);
  // The clip's length in seconds: its own, or the file's.
  double Length() const;
  // Position kept by the source itself (runs with real time while playing).
  double TrackedTime() const;

  AudioClip mClip;
  bool mAttached = false;
  Mix_Music* mMusic = nullptr;
  bool mLoop = false;
  bool mPlaying = false;
  double mPosition = 0.0;
  double mStartedAt = 0.0;
  std::map<std::string, Mix_Music*> mMusics;
  std::map<std::string, Mix_Chunk*> mChunks;
  std::set<std::string> mMissing;
};

}  // namespace engine

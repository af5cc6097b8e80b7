#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"

namespace engine {

// A sound clip, named by its path under the generated assets without the
// extension ("sounds/click" for sounds/click.wav, "music/Top"); a bare name
// with no "/" is an effect under sounds/. `length` is the clip's duration in
// seconds, 0 when not known.
struct AudioClip {
  std::string name;
  double length = 0.0;

  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

// One audio source: a music clip with play, stop and seek, and one-shot
// effects mixed over it. The window backend plays it through the sound card;
// SilentAudio stands in for it in tests and headless runs.
class AudioSource {
 public:
  virtual ~AudioSource() = default;

  // The music clip. Changing it stops the source and rewinds to 0.
  virtual void SetClip(const AudioClip& clip) = 0;
  virtual const AudioClip& Clip() const = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool Loop() const = 0;

  // Plays the clip from the current playback time (no effect without a clip).
  virtual void Play() = 0;
  // Stops and rewinds to 0.
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;

  // Playback position in seconds. Setting it while stopped sets where the
  // next Play starts.
  virtual double Time() const = 0;
  virtual void SetTime(double seconds) = 0;

  // Plays `clip` once, mixed over the music.
  virtual void PlayOneShot(const AudioClip& clip) = 0;

  // A new source from the installed maker (the window backend installs the
  // one that reaches the sound card); a SilentAudio when none is installed.
  static std::shared_ptr<AudioSource> Create();
  using Factory = std::function<std::shared_ptr<AudioSource>()>;
  // An empty factory goes back to silent sources.
  static void SetFactory(Factory factory) { FactorySlot() = std::move(factory); }

 private:
  static Factory& FactorySlot() {
    static Factory factory;
    return factory;
  }
};

// An audio source that makes no sound but keeps the play state: while playing
// its position runs with the engine clock's real time (virtual in tests),
// wrapping at the clip's length when looping and stopping at the end
// otherwise. One-shot effects are recorded in order.
class SilentAudio : public AudioSource {
 public:
  void SetClip(const AudioClip& clip) override {
    mClip = clip;
    Stop();
  }
  const AudioClip& Clip() const override { return mClip; }
  void SetLoop(bool loop) override {
    mPosition = Time();
    mStartedAt = Now();
    mLoop = loop;
  }
  bool Loop() const override { return mLoop; }

  void Play() override {
    if (mClip.empty()) return;
    mPosition = Time();
    if (!mLoop && mClip.length > 0.0 && mPosition >= mClip.length) mPosition = 0.0;
    mStartedAt = Now();
    mPlaying = true;
  }
  void Stop() override {
    mPlaying = false;
    mPosition = 0.0;
  }
  bool IsPlaying() const override { return mPlaying && !PastEnd(RawTime()); }

  double Time() const override {
    const double t = RawTime();
    if (mClip.length <= 0.0) return t;
    if (mLoop) return std::fmod(t, mClip.length);
    return t < mClip.length ? t : mClip.length;
  }
  void SetTime(double seconds) override {
    mPosition = seconds < 0.0 ? 0.0 : seconds;
    mStartedAt = Now();
  }

  void PlayOneShot(const AudioClip& clip) override { mOneShots.push_back(clip.name); }

  // Names of the one-shot clips played so far, oldest first.
  const std::vector<std::string>& OneShots() const { return mOneShots; }
  void ClearOneShots() { mOneShots.clear(); }

 private:
  static double Now() { return Clock::Instance().RealTimeSinceStartup(); }
  double RawTime() const { return mPlaying ? mPosition + (Now() - mStartedAt) : mPosition; }
  bool PastEnd(double t) const { return !mLoop && mClip.length > 0.0 && t >= mClip.length; }

  AudioClip mClip;
  bool mLoop = false;
  bool mPlaying = false;
  double mPosition = 0.0;   // position when last started, set or stopped
  double mStartedAt = 0.0;  // engine real time of that moment
  std::vector<std::string> mOneShots;
};

inline std::shared_ptr<AudioSource> AudioSource::Create() {
  if (FactorySlot()) {
    if (auto source = FactorySlot()()) return source;
  }
  return std::make_shared<SilentAudio>();
}

}  // namespace engine

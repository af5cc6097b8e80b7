#include "engine/render/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

// SDL2_mixer, loaded by the opener thread: the library and the codecs and
// sound servers it links take the game several milliseconds to load, which
// every start (headless ones too) would otherwise pay before main().
#define VEX_MIXER_FUNCTIONS(X)                                                                                 \
  X(OpenAudio) X(AllocateChannels) X(VolumeMusic) X(PlayMusic) X(SetMusicPosition) X(HaltMusic) X(FreeMusic) \
  X(GetChunk) X(HaltChannel) X(FreeChunk) X(LoadMUS) X(LoadWAV) X(MusicDuration) X(PlayingMusic) X(PlayChannel)

struct MixerFunctions {
#define VEX_MIXER_POINTER(f) decltype(&Mix_##f) f = nullptr;
  VEX_MIXER_FUNCTIONS(VEX_MIXER_POINTER)
#undef VEX_MIXER_POINTER
};

// Filled in once by the opener thread before the device counts as open; read
// only once it is (every call below is made on an open device).
MixerFunctions& Mixer() {
  static MixerFunctions functions;
  return functions;
}

bool LoadMixer() {
  MixerFunctions& mixer = Mixer();
#ifdef __EMSCRIPTEN__
  // The browser build links SDL2_mixer in: there is nothing to load.
#define VEX_MIXER_LINKED(f) mixer.f = &Mix_##f;
  VEX_MIXER_FUNCTIONS(VEX_MIXER_LINKED)
#undef VEX_MIXER_LINKED
  return true;
#else
  // The library of the SDL_mixer 2 headers the game is built with.
  void* library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
  if (!library) {
    Log::Warn(std::string("audio: cannot load SDL2_mixer, playing silently: ") + SDL_GetError());
    return false;
  }
  bool complete = true;
#define VEX_MIXER_LOAD(f)                                                                     \
  mixer.f = reinterpret_cast<decltype(&Mix_##f)>(SDL_LoadFunction(library, "Mix_" #f)); \
  complete = complete && mixer.f != nullptr;
  VEX_MIXER_FUNCTIONS(VEX_MIXER_LOAD)
#undef VEX_MIXER_LOAD
  if (!complete) {
    Log::Warn(std::string("audio: SDL2_mixer lacks a function the game uses, playing silently: ") + SDL_GetError());
    return false;
  }
  return true;
#endif
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// ALSA's library writes its own error lines to standard error while SDL looks
// for a sound device ("ALSA lib pcm.c:... Unknown PCM default", eight of them
// on a machine without a sound card), ahead of the game's one warning. They go
// to the game's logger at its debug level instead, below what it writes. SDL
// loads the same libasound.so.2 later, so the handler set here is the one its
// calls meet.
void AlsaError(const char* file, int line, const char* function, int err, const char* format, ...) {
  if (!Log::Get().should_log(spdlog::level::debug)) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log::Get().debug("audio: ALSA {}:{} {}: {} (error {})", file, line, function, text, err);
}

void RouteAlsaErrors() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // Kept loaded for the life of the process: the handler lives in it.
  void* alsa = SDL_LoadObject("libasound.so.2");
  if (!alsa) return;  // no ALSA: nothing of it to quiet
  auto set = reinterpret_cast<int (*)(Handler)>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"));
  if (set) set(&AlsaError);
}
#endif

bool OpenDevice();

// The one sound device of the process, opened once on its own thread. The
// main thread reads the outcome; nothing else of SDL's audio is touched until
// the device is open.
class Device {
 public:
  enum State { NotStarted, Opening, Open, Failed };

  static Device& Instance() {
    static Device device;
    return device;
  }
  ~Device() {
    if (mOpener.joinable()) mOpener.join();
  }

  // Starts the opening; `onOpen` runs on the opener thread once it succeeded,
  // before Wait() returns.
  void Start(std::function<void()> onOpen) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mState != NotStarted) return;
    mState = Opening;
#ifdef __EMSCRIPTEN__
    // A browser's audio context belongs to the page's main thread, and the
    // opening does not wait on anything there: it is done at once.
    const bool open = OpenDevice();
    mState = open ? Open : Failed;
    mSettled = true;
    if (open && onOpen) onOpen();
#else
    mOpener = std::thread([this, onOpen = std::move(onOpen)] {
      const bool open = OpenDevice();
      {
        std::lock_guard<std::mutex> lock(mMutex);
        mState = open ? Open : Failed;
      }
      if (open && onOpen) onOpen();
      {
        std::lock_guard<std::mutex> lock(mMutex);
        mSettled = true;
      }
      mDone.notify_all();
    });
#endif
  }
  State state() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mState;
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mState == NotStarted) return false;
    mDone.wait(lock, [this] { return mSettled; });
    return mState == Open;
  }

 private:
  mutable std::mutex mMutex;
  std::condition_variable mDone;
  State mState = NotStarted;
  bool mSettled = false;  // the opening and its hand-over are done
  std::thread mOpener;
};

bool Ready() { return Device::Instance().state() == Device::Open; }

// Steady seconds for the source's own position keeping; the sound card
// plays in real time even when the engine's clock is virtual.
double Now() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

std::string ClipPath(const std::string& name) {
  if (!Resources::IsSafeName(name)) return {};
  return (Resources::GeneratedRoot() / (name + ".wav")).string();
}

bool OpenDevice() {
  if (!LoadMixer()) return false;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  RouteAlsaErrors();
#endif
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn(std::string("audio: no sound device, playing silently: ") + SDL_GetError());
    return false;
  }
  if (Mixer().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Warn(std::string("audio: cannot open the sound device, playing silently: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mixer().AllocateChannels(16);
  // Music sits quietly under the effects.
  Mixer().VolumeMusic(MIX_MAX_VOLUME * 6 / 10);
  return true;
}

}  // namespace

std::shared_ptr<AudioSource> MixerAudio::Create() {
  // SDL_mixer has one music stream, so the process has one such source;
  // every caller shares it while anyone holds it.
  static std::weak_ptr<MixerAudio> shared;
  if (auto existing = shared.lock()) return existing;
  // The queue the opener posts to outlives the opener (statics end in the
  // reverse order of their making).
  MainThreadQueue::Instance();
  if (Device::Instance().state() == Device::Failed) return std::make_shared<SilentAudio>();
  std::shared_ptr<MixerAudio> source(new MixerAudio());
  shared = source;
  // When the device opens, the source takes it into use at the start of the
  // next frame, whether or not the game touches it then.
  Device::Instance().Start([] {
    MainThreadQueue::Instance().Post([] {
      if (auto s = shared.lock()) s->Attach();
    });
  });
  return source;
}

bool MixerAudio::DeviceOpen() { return Ready(); }

bool MixerAudio::WaitForDevice() { return Device::Instance().Wait(); }

void MixerAudio::Attach() {
  if (mAttached || !Ready()) return;
  mAttached = true;
  const double at = TrackedTime();
  mMusic = Music(mClip.name);
  if (mPlaying && mMusic) {
    // Where the music would be by now, had the device been open from the start.
    Mixer().PlayMusic(mMusic, mLoop ? -1 : 0);
    if (at > 0) Mixer().SetMusicPosition(at);
  }
}

MixerAudio::~MixerAudio() {
  if (!mAttached) return;
  Mixer().HaltMusic();
  for (auto& [name, m] : mMusics)
    if (m) Mixer().FreeMusic(m);
  for (auto& [name, c] : mChunks) {
    if (!c) continue;
    // A chunk still playing on a channel must be halted before it is freed.
    for (int ch = 0; ch < Mixer().AllocateChannels(-1); ++ch)
      if (Mixer().GetChunk(ch) == c) Mixer().HaltChannel(ch);
    Mixer().FreeChunk(c);
  }
}

Mix_Music* MixerAudio::Music(const std::string& name) {
  if (name.empty() || !mAttached) return nullptr;
  if (auto it = mMusics.find(name); it != mMusics.end()) return it->second;
  std::string path = ClipPath(name);
  Mix_Music* m = path.empty() ? nullptr : Mixer().LoadMUS(path.c_str());
  if (!m && mMissing.insert(name).second) Log::Warn("audio: cannot load the music \"" + name + "\"; it plays silently");
  mMusics[name] = m;
  return m;
}

Mix_Chunk* MixerAudio::Chunk(const std::string& name) {
  if (name.empty() || !mAttached) return nullptr;
  if (auto it = mChunks.find(name); it != mChunks.end()) return it->second;
  std::string path = ClipPath(name);
  Mix_Chunk* c = path.empty() ? nullptr : Mixer().LoadWAV(path.c_str());
  if (!c && mMissing.insert(name).second) Log::Warn("audio: cannot load the sound \"" + name + "\"; it plays silently");
  mChunks[name] = c;
  return c;
}

double MixerAudio::Length() const {
  if (mClip.length > 0) return mClip.length;
  if (mMusic) {
    double d = Mixer().MusicDuration(mMusic);
    if (d > 0) return d;
  }
  return 0.0;
}

double MixerAudio::TrackedTime() const {
  double t = mPlaying ? mPosition + (Now() - mStartedAt) : mPosition;
  double len = Length();
  if (len <= 0) return t;
  if (mLoop) return std::fmod(t, len);
  return t < len ? t : len;
}

void MixerAudio::SetClip(const AudioClip& clip) {
  Attach();
  Stop();
  mClip = clip;
  mMusic = Music(clip.name);
}

void MixerAudio::SetLoop(bool loop) {
  Attach();
  if (loop == mLoop) return;
  double t = Time();
  bool playing = IsPlaying();
  mLoop = loop;
  if (playing) {
    // SDL_mixer takes the loop count when the music starts.
    mPosition = t;
    Play();
  }
}

void MixerAudio::Play() {
  Attach();
  if (mClip.empty()) return;
  double start = mPlaying ? TrackedTime() : mPosition;
  double len = Length();
  if (!mLoop && len > 0 && start >= len) start = 0.0;
  if (mMusic) {
    Mixer().PlayMusic(mMusic, mLoop ? -1 : 0);
    if (start > 0) Mixer().SetMusicPosition(start);
  }
  mPosition = start;
  mStartedAt = Now();
  mPlaying = true;
}

void MixerAudio::Stop() {
  Attach();
  if (mMusic && mPlaying) Mixer().HaltMusic();
  mPlaying = false;
  mPosition = 0.0;
}

bool MixerAudio::IsPlaying() const {
  if (!mPlaying) return false;
  if (mMusic) return Mixer().PlayingMusic() != 0;
  double len = Length();
  return mLoop || len <= 0 || mPosition + (Now() - mStartedAt) < len;
}

// The position is kept by the source (the steady clock since the last play
// or seek) rather than read from SDL_mixer, whose WAV position runs ahead by
// what it has decoded; the sound card plays in step with it.
double MixerAudio::Time() const {
  if (mPlaying && mMusic && !mLoop && !Mixer().PlayingMusic() && Length() > 0) return Length();  // ran to its end
  return TrackedTime();
}

void MixerAudio::SetTime(double seconds) {
  Attach();
  if (seconds < 0) seconds = 0;
  if (mPlaying && mMusic) Mixer().SetMusicPosition(seconds);
  mPosition = seconds;
  mStartedAt = Now();
}

void MixerAudio::PlayOneShot(const AudioClip& clip) {
  Attach();
  if (Mix_Chunk* c = Chunk(clip.name)) Mixer().PlayChannel(-1, c, 0);
}

}  // namespace engine

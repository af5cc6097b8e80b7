#pragma once
// A small additive synthesiser for the game's sound effects and music loops.
// Everything is deterministic: the same clip name gives the same samples on
// every run and every machine (noise comes from a fixed integer generator).

#include <cstdint>
#include <string>
#include <vector>

namespace vexsynth {

constexpr int kSampleRate = 22050;

enum class Wave { Sine, Triangle, Soft, Noise };

// One note: start and length in seconds, pitch in Hz (gliding from `freq`
// to `freqEnd` when that is set), a loudness, and a simple envelope.
struct Note {
  double start = 0;
  double length = 0.1;
  double freq = 440;
  double freqEnd = 0;       // 0: no glide
  double amp = 0.3;
  Wave wave = Wave::Sine;
  double attack = 0.005;
  double release = 0.03;
  double decay = 0;         // exponential decay rate per second over the note
  double vibrato = 0;       // depth in semitones, at 5.5 Hz, fading in
  double highpass = 0;      // for noise: 0 … 1, how much of the low end is removed
};

// A mono buffer of float samples. A looping buffer wraps every note that runs
// past its end back to its start, so the loop joins without a seam.
class Buffer {
public:
  Buffer(double seconds, bool looping);

  void Add(const Note& note);
  // Scales so the loudest sample reaches `peak` (0 … 1).
  void Normalise(double peak);
  // Fades the very last milliseconds of a one-shot clip to silence.
  void FadeTail(double seconds);

  const std::vector<float>& Samples() const { return mSamples; }
  double Seconds() const { return static_cast<double>(mSamples.size()) / kSampleRate; }

private:
  std::vector<float> mSamples;
  bool mLooping;
  std::uint32_t mNoise = 0x12345678u;
};

// MIDI note number to Hz (69 = A4 = 440 Hz).
double Midi(double note);

// 16-bit PCM mono WAV bytes of the buffer.
// How a clip's samples are stored: 16-bit PCM, or 8-bit mu-law (G.711), half
// the size at a small loss, for the browser build's download.
enum class WavEncoding { Pcm16, MuLaw };

std::vector<std::uint8_t> EncodeWav(const Buffer& buffer, WavEncoding encoding = WavEncoding::Pcm16);

// One 16-bit sample as G.711 mu-law.
std::uint8_t MuLawOf(std::int16_t sample);
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace vexsynth

/*
 * Turns notes into mono samples and samples into WAV bytes. Buffer::Add mixes each note into the
 * float samples, which may exceed 1 where notes overlap; Normalise and FadeTail then work on the
 * finished mix, so notes added later miss both. EncodeWav reads the result without changing it,
 * and WriteFile stores the bytes. The noise state lives in the buffer and runs on from note to
 * note, so reordering noise notes changes the samples.
 */
#include "tools/synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace vexsynth {

namespace {
constexpr double kTwoPi = 6.28318530717958647692;

// Phase counts cycles, not radians, and only its fraction matters. The triangle runs from -1 at 0
// to 1 at 0.5 and back. Add generates noise itself, so that case is just a placeholder.
double Shape(Wave wave, double phase) {
  double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * p);
    case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Soft:  // a sine with a little third and fifth harmonic: warm, not buzzy
      return 0.8 * std::sin(kTwoPi * p) + 0.15 * std::sin(3 * kTwoPi * p) + 0.05 * std::sin(5 * kTwoPi * p);
    case Wave::Noise: return 0;
  }
  return 0;
}
} // namespace

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

Buffer::Buffer(double seconds, bool looping)
    : mSamples(static_cast<size_t>(std::lround(seconds * kSampleRate)), 0.0f), mLooping(looping) {}

void Buffer::Add(const Note& n) {
  const long total = static_cast<long>(mSamples.size());
  const long first = std::lround(n.start * kSampleRate);
  const long count = std::lround(n.length * kSampleRate);
  double phase = 0;
  double lowpassed = 0;  // running low-pass of the noise, subtracted for a high-pass
  for (long i = 0; i < count; ++i) {
    long index = first + i;
    if (mLooping) {
      index %= total;
      // % keeps the sign of its left side, so a note starting before 0 needs this to wrap to the
      // end of the loop.
      if (index < 0) index += total;
    } else if (index < 0 || index >= total) {
      continue;
    }
    double t = static_cast<double>(i) / kSampleRate;
    double env = 1;
    if (t < n.attack) env = t / n.attack;
    double untilEnd = n.length - t;
    // Multiplies rather than replaces, so attack and release can overlap in a short note.
    if (untilEnd < n.release) env *= std::max(0.0, untilEnd / n.release);
    if (n.decay > 0) env *= std::exp(-n.decay * t);

    double value;
    if (n.wave == Wave::Noise) {
      mNoise = mNoise * 1664525u + 1013904223u;
      // The top 24 bits, scaled to [-1, 1).
      double white = (static_cast<double>(mNoise >> 8) / 8388608.0) - 1.0;
      // With highpass 0 the factor is 1 and the white noise passes unfiltered; with 1 it is 0.05,
      // so only slow movement is tracked and then subtracted.
      lowpassed += (white - lowpassed) * (1 - n.highpass * 0.95);
      value = n.highpass > 0 ? white - lowpassed : lowpassed;
    } else {
      double f = n.freq;
      // Glides by equal ratios: 440 to 880 Hz passes about 622 Hz halfway.
      if (n.freqEnd > 0) f = n.freq * std::pow(n.freqEnd / n.freq, t / n.length);
      if (n.vibrato > 0) {
        double depth = n.vibrato * std::min(1.0, t / 0.25);
        f *= std::pow(2.0, depth * std::sin(kTwoPi * 5.5 * t) / 12.0);
      }
      // Summing the steps keeps the wave continuous while glide or vibrato changes f; computing f
      // * t would make it jump.
      phase += f / kSampleRate;
      value = Shape(n.wave, phase);
    }
    mSamples[static_cast<size_t>(index)] += static_cast<float>(value * env * n.amp);
  }
}

void Buffer::Normalise(double peak) {
  float loudest = 0;
  for (float s : mSamples) loudest = std::max(loudest, std::fabs(s));
  // A silent buffer has no peak to divide by.
  if (loudest <= 0) return;
  float k = static_cast<float>(peak / loudest);
  for (float& s : mSamples) s *= k;
}

void Buffer::FadeTail(double seconds) {
  size_t n = std::min(mSamples.size(), static_cast<size_t>(seconds * kSampleRate));
  // Counts back from the end: i = 0 is the last sample and becomes exactly 0.
  for (size_t i = 0; i < n; ++i) mSamples[mSamples.size() - 1 - i] *= static_cast<float>(i) / n;
}

// The bias guarantees a set bit at 0x80 or above, and the clip keeps the sum within 15 bits.
// Sample 1000 becomes 1132, whose top bit 0x400 gives exponent 3 and mantissa 1, so the byte is
// ~0x31 = 0xCE.
std::uint8_t MuLawOf(std::int16_t sample) {
  constexpr int kBias = 0x84;
  constexpr int kClip = 32635;
  const int sign = sample < 0 ? 0x80 : 0;
  int magnitude = std::min(sample < 0 ? -static_cast<int>(sample) : static_cast<int>(sample), kClip) + kBias;
  int exponent = 7;
  for (int mask = 0x4000; (magnitude & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
  const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
  return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

std::vector<std::uint8_t> EncodeWav(const Buffer& buffer, WavEncoding encoding) {
  const auto& samples = buffer.Samples();
  const bool muLaw = encoding == WavEncoding::MuLaw;
  const std::uint16_t bytesPerSample = muLaw ? 1 : 2;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
  // A format other than PCM carries the size of its (empty) extension and a
  // "fact" chunk with the sample count.
  const std::uint32_t fmtBytes = muLaw ? 18 : 16;
  const std::uint32_t factBytes = muLaw ? 12 : 0;
  std::vector<std::uint8_t> out;
  out.reserve(28 + fmtBytes + factBytes + dataBytes);
  auto text = [&](const char* s) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(s[i]));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  text("RIFF");
  // The RIFF size leaves out its own 8-byte header, hence 20 here against 28 in the reserve.
  u32(20 + fmtBytes + factBytes + dataBytes);
  text("WAVE");
  text("fmt ");
  u32(fmtBytes);
  u16(muLaw ? 7 : 1);  // mu-law or PCM
  u16(1);              // mono
  u32(kSampleRate);
  u32(kSampleRate * bytesPerSample);
  u16(bytesPerSample);
  u16(bytesPerSample * 8);
  if (muLaw) {
    u16(0);
    text("fact");
    u32(4);
    u32(static_cast<std::uint32_t>(samples.size()));
  }
  text("data");
  u32(dataBytes);
  for (float s : samples) {
    // Clamping first keeps loud mixes from overflowing 16 bits.
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0));
    if (muLaw)
      out.push_back(MuLawOf(v));
    else
      u16(static_cast<std::uint16_t>(v));
  }
  return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

} // namespace vexsynth

/*
 * Builds short sound effects and looping songs by adding notes to a Buffer. An effect is a small
 * function in a table that places its notes by hand, while a song is a row of data that Compose
 * turns into chords, bass, drums and a lead, bar by bar. The lead is made up by a small random
 * generator seeded from the song's own data, so a name gives the same notes on every call. Notes
 * are mixed first and the level is set last, so the amplitudes below count only in relation to the
 * others of the same clip. The name lists are read from the same tables the clips are made from,
 * so a new table row is enough to add a clip.
 */
#include "tools/synth/Clips.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace vexsynth {

namespace {

// ---------------------------------------------------------------- effects

// A soft bell-like blip: a sine with a quiet octave above it.
void Blip(Buffer& b, double start, double length, double midi, double amp, Wave wave = Wave::Sine) {
  Note n;
  n.start = start;
  n.length = length;
  n.freq = Midi(midi);
  n.amp = amp;
  n.wave = wave;
  n.attack = 0.004;
  // Short blips must not spend more than half their length fading out: 0.07 s gives a release of
  // 0.035 s instead of 0.05.
  n.release = std::min(0.05, length * 0.5);
  n.decay = 10;
  b.Add(n);
  // The same note is added again an octave up, with its timing and wave unchanged. It dies away
  // twice as fast, so the brightness is heard at the start and the plain tone remains. For note 81
  // the pair is 880 and 1760 Hz.
  n.freq = Midi(midi + 12);
  n.amp = amp * 0.18;
  n.decay = 20;
  b.Add(n);
}

// Not looping, so a note that runs past the given length is cut there instead of wrapping round to
// the start.
Buffer Effect(double seconds) { return Buffer(seconds, false); }

// Brings the loudest sample to 0.7 and then fades the last 10 ms to zero, so that the clip does
// not end with a click.
Buffer Finish(Buffer b) {
  b.Normalise(0.7);
  b.FadeTail(0.01);
  return b;
}

// The entries capture nothing, which lets them be stored as plain function pointers. A clip is
// computed when its function is called, not when the table is built. The map sorts by name, so the
// order of the rows does not matter.
const std::map<std::string, Buffer (*)()>& SoundTable() {
  static const std::map<std::string, Buffer (*)()> table = {
      {"click", [] {  // a light tick
         Buffer b = Effect(0.06);
         Note n;
         n.length = 0.05;
         n.freq = 1800;
         n.freqEnd = 1200;
         n.wave = Wave::Triangle;
         n.amp = 0.5;
         n.attack = 0.001;
         n.release = 0.02;
         n.decay = 60;
         b.Add(n);
         return Finish(b);
       }},
      {"on", [] {  // positive tap: a quick step up
         Buffer b = Effect(0.16);
         Blip(b, 0, 0.07, 81, 0.5);
         // The second blip starts 0.02 s before the first ends, which joins the two into one
         // gesture. It must end within the 0.16 s buffer: 0.05 + 0.1 = 0.15.
         Blip(b, 0.05, 0.1, 88, 0.5);
         return Finish(b);
       }},
      {"off", [] {  // back and negative taps: a quick step down
         Buffer b = Effect(0.16);
         Blip(b, 0, 0.07, 81, 0.45);
         Blip(b, 0.05, 0.1, 76, 0.45);
         return Finish(b);
       }},
      {"popup_open", [] {  // two-note chime, rising
         Buffer b = Effect(0.26);
         Blip(b, 0, 0.12, 84, 0.45, Wave::Triangle);
         Blip(b, 0.08, 0.18, 91, 0.45, Wave::Triangle);
         return Finish(b);
       }},
      {"popup_close", [] {  // two-note chime, falling
         Buffer b = Effect(0.24);
         Blip(b, 0, 0.11, 91, 0.4, Wave::Triangle);
         Blip(b, 0.07, 0.17, 84, 0.4, Wave::Triangle);
         return Finish(b);
       }},
      {"question", [] {  // a bright ping as the question appears
         Buffer b = Effect(0.22);
         Blip(b, 0, 0.22, 86, 0.45);
         Blip(b, 0, 0.22, 93, 0.2);
         return Finish(b);
       }},
      {"correct", [] {  // a rising major third
         Buffer b = Effect(0.29);
         Blip(b, 0, 0.12, 84, 0.5);
         Blip(b, 0.1, 0.19, 88, 0.55);
         return Finish(b);
       }},
      {"wrong", [] {  // a soft low fall
         Buffer b = Effect(0.28);
         Note n;
         n.length = 0.27;
         n.freq = Midi(57);
         n.freqEnd = Midi(50);
         n.wave = Wave::Triangle;
         n.amp = 0.5;
         n.attack = 0.01;
         n.release = 0.08;
         n.decay = 4;
         b.Add(n);
         // The note is reused for a quieter voice seven semitones higher. Both slide down by
         // seven, so they stay a fifth apart all the way, and what is not set again here carries
         // over.
         n.freq = Midi(64);
         n.freqEnd = Midi(57);
         n.amp = 0.2;
         b.Add(n);
         return Finish(b);
       }},
      {"gameover", [] {  // three notes falling gently
         Buffer b = Effect(0.29);
         Blip(b, 0, 0.1, 76, 0.45, Wave::Triangle);
         Blip(b, 0.09, 0.1, 72, 0.45, Wave::Triangle);
         Blip(b, 0.18, 0.11, 67, 0.5, Wave::Triangle);
         return Finish(b);
       }},
      {"continue", [] {  // a hopeful rising arpeggio
         Buffer b = Effect(0.29);
         const double notes[] = {72, 76, 79, 84};
         // The last note starts at 3 * 0.06 = 0.18 s and ends at 0.29, exactly the length of the
         // buffer. More notes or wider gaps would be cut off.
         for (int i = 0; i < 4; ++i) Blip(b, i * 0.06, 0.11, notes[i], 0.42);
         return Finish(b);
       }},
      {"bonus", [] {  // a sparkle: a fast high arpeggio
         Buffer b = Effect(0.29);
         const double notes[] = {79, 84, 88, 91, 96};
         for (int i = 0; i < 5; ++i) Blip(b, i * 0.045, 0.1, notes[i], 0.36);
         return Finish(b);
       }},
      {"gameclear", [] {  // a small fanfare chord
         Buffer b = Effect(0.29);
         Blip(b, 0, 0.08, 72, 0.35, Wave::Triangle);
         Blip(b, 0.07, 0.08, 76, 0.35, Wave::Triangle);
         // Four notes at once can add up to more than full scale (4 * 0.28 = 1.12 before their
         // octaves). That does no harm, because Finish scales the sum down before it is encoded.
         for (double m : {72.0, 76.0, 79.0, 84.0}) Blip(b, 0.14, 0.15, m, 0.28, Wave::Triangle);
         return Finish(b);
       }},
      {"start", [] {  // a rising sweep into a ping, when a play starts
         Buffer b = Effect(0.28);
         Note n;
         n.length = 0.16;
         n.freq = Midi(72);
         n.freqEnd = Midi(84);
         n.amp = 0.35;
         n.attack = 0.02;
         n.release = 0.04;
         b.Add(n);
         // The ping comes in at 0.14 s, a seventh above... the sweep's top note, and rings to the
         // end of the buffer.
         Blip(b, 0.14, 0.14, 91, 0.45);
         return Finish(b);
       }},
      {"coin", [] {  // the coin chime of a done exchange
         Buffer b = Effect(0.26);
         Blip(b, 0, 0.07, 83, 0.45, Wave::Triangle);
         Blip(b, 0.06, 0.2, 88, 0.5, Wave::Triangle);
         return Finish(b);
       }},
  };
  return table;
}

// ---------------------------------------------------------------- music

constexpr int kScale[7] = {0, 2, 4, 5, 7, 9, 11};

// Semitones above the key's root of the scale step `index` (may pass octaves).
int StepSemis(int index) {
  // Rounds down for negative steps too, since plain division rounds towards zero and would leave a
  // negative index into kScale. Step -1 gives octave -1 and scale step 6, so -12 + 11 = -1
  // semitone; step 9 gives octave 1 and scale step 2, so 12 + 4 = 16.
  int octave = index >= 0 ? index / 7 : -((-index + 6) / 7);
  int step = index - octave * 7;
  return 12 * octave + kScale[step];
}

struct Lcg {
  std::uint32_t state;
  double Next() {
    // Unsigned arithmetic wraps at 32 bits, which is the modulus this kind of generator needs.
    state = state * 1664525u + 1013904223u;
    // Drops the low 8 bits, the least random ones of such a generator, and divides the other 24 by
    // 2^24. The result is at least 0 and below 1.
    return (state >> 8) / 16777216.0;
  }
};

enum class Pad { Sustain, Offbeat, Pulse, March, Arpeggio };
enum class Bass { Half, Eighth, Bounce, Quarter };

// {3, 1} is a note on the fourth eighth of the bar that lasts one eighth. Slots starting at 0 or 4
// are the strong ones, which Compose puts on chord tones.
struct Slot {
  int start;   // in eighths within the bar
  int length;  // in eighths
};

// The rows in Songs are filled in by position, so the order of these fields must match them.
struct Song {
  double bpm;
  int root;                        // MIDI note of the key's root: the chords' octave, the lead's base
  // "AABA" makes 16 bars. Compose takes every letter other than 'A' as 'B'.
  std::string form;                // one letter per 4 bars: 'A' or 'B'
  int progA[4];                    // chord per bar as a scale step (0 = I … 5 = vi)
  int progB[4];
  std::vector<Slot> rhythm;        // the lead's rhythm of one bar
  double articulation;             // fraction of each slot the lead note sounds
  Pad pad;
  Bass bass;
  // Counted from 0 to 15: 0 is the first beat, and 4 and 12 are the second and fourth.
  std::vector<int> kick, snare, hat;  // sixteenths of the bar
  bool crashOnSection;
  // Changes the lead's melody and nothing else in the song.
  std::uint32_t seed;
};

const std::map<std::string, Song>& Songs() {
  static const std::map<std::string, Song> songs = {
      {"Top",  // cheerful
       {120, 60, "AABA", {0, 4, 5, 3}, {3, 4, 5, 4},
        {{0, 2}, {2, 1}, {3, 1}, {4, 2}, {6, 2}}, 0.85, Pad::Sustain, Bass::Bounce,
        {0, 8}, {4, 12}, {2, 6, 10, 14}, false, 101}},
      {"Select",  // bouncy
       {112, 53, "AABA", {0, 5, 1, 4}, {3, 0, 1, 4},
        {{0, 1}, {1, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}}, 0.55, Pad::Offbeat, Bass::Quarter,
        {0, 6, 8}, {4, 12}, {2, 6, 10, 14}, false, 202}},
      {"Play",  // driving
       {128, 62, "AABAAABA", {5, 3, 0, 4}, {1, 3, 4, 4},
        {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 1}, {7, 1}}, 0.8, Pad::Pulse, Bass::Eighth,
        {0, 4, 8, 12}, {4, 12}, {0, 2, 4, 6, 8, 10, 12, 14}, true, 303}},
      {"Ranking",  // proud
       {100, 58, "AABA", {0, 3, 0, 4}, {5, 3, 1, 4},
        {{0, 3}, {3, 1}, {4, 4}}, 0.9, Pad::March, Bass::Half,
        {0, 8}, {4, 12, 14}, {0, 4, 8, 12}, true, 404}},
      {"Clear",  // triumphant
       {116, 55, "AABA", {0, 3, 4, 0}, {3, 4, 2, 5},
        {{0, 1}, {1, 1}, {2, 2}, {4, 3}, {7, 1}}, 0.85, Pad::Arpeggio, Bass::Bounce,
        {0, 8, 10}, {4, 12}, {2, 6, 10, 14}, true, 505}},
  };
  return songs;
}

// Sets what most voices need. A glide, high-pass or vibrato is set by the caller on the returned
// note.
Note Voice(double start, double length, double midi, double amp, Wave wave, double attack, double release,
           double decay = 0) {
  Note n;
  n.start = start;
  n.length = length;
  n.freq = Midi(midi);
  n.amp = amp;
  n.wave = wave;
  n.attack = attack;
  n.release = release;
  n.decay = decay;
  return n;
}

void Drums(Buffer& b, const Song& song, double barStart, double sixteenth) {
  for (int k : song.kick) {
    // The pitch passed here does not matter, because the frequency is set right after. The fast
    // fall from 120 to 45 Hz makes the thump.
    Note n = Voice(barStart + k * sixteenth, 0.16, 0, 0.32, Wave::Sine, 0.002, 0.04, 14);
    n.freq = 120;
    n.freqEnd = 45;
    b.Add(n);
  }
  for (int s : song.snare) {
    // A snare is two notes: high-passed noise for the rattle, and a short low triangle, about 185
    // Hz, for the body.
    Note n = Voice(barStart + s * sixteenth, 0.13, 0, 0.16, Wave::Noise, 0.002, 0.05, 22);
    n.highpass = 0.55;
    b.Add(n);
    b.Add(Voice(barStart + s * sixteenth, 0.07, 54, 0.08, Wave::Triangle, 0.002, 0.03, 30));
  }
  for (int h : song.hat) {
    // Hits halfway between two beats (2, 6, 10, 14) are louder than the others, which gives a
    // steady row of hats a lilt.
    Note n = Voice(barStart + h * sixteenth, 0.04, 0, h % 4 == 2 ? 0.07 : 0.045, Wave::Noise, 0.001, 0.02, 70);
    n.highpass = 0.93;
    b.Add(n);
  }
}

Buffer Compose(const Song& song) {
  // At 120 beats a minute a beat is 0.5 s, a bar 2 s, an eighth 0.25 s and a sixteenth 0.125 s.
  const double beat = 60.0 / song.bpm, bar = 4 * beat, eighth = beat / 2, sixteenth = beat / 4;
  const int bars = static_cast<int>(song.form.size()) * 4;
  // The looping buffer wraps notes that ring past the end round to the start, so the echo and
  // release of the last bar sound under the first one when the song repeats.
  Buffer b(bars * bar, true);
  const int leadBase = song.root;  // lead steps 4 … 15: from the fifth above the root up two octaves
  int previous = 7;  // the lead's last scale step, an octave above the root

  for (int barIndex = 0; barIndex < bars; ++barIndex) {
    const char section = song.form[barIndex / 4];
    const int inSection = barIndex % 4;
    const int chord = section == 'A' ? song.progA[inSection] : song.progB[inSection];
    const double t0 = barIndex * bar;
    // Every second scale step from the chord's root makes a triad in the key. Chord 5 gives steps
    // 5, 7 and 9, so 9, 12 and 16 semitones: over root 60 that is A, C and E, a minor chord.
    const int chordSteps[3] = {chord, chord + 2, chord + 4};

    // chords
    switch (song.pad) {
      case Pad::Sustain:
        for (int s : chordSteps) b.Add(Voice(t0, bar, song.root + StepSemis(s), 0.06, Wave::Triangle, 0.12, 0.2));
        break;
      case Pad::Offbeat:
        for (int e = 1; e < 8; e += 2)
          for (int s : chordSteps)
            b.Add(Voice(t0 + e * eighth, eighth * 0.6, song.root + StepSemis(s), 0.07, Wave::Triangle, 0.005, 0.05, 6));
        break;
      case Pad::Pulse:
        for (int e = 0; e < 8; ++e)
          for (int s : chordSteps)
            b.Add(Voice(t0 + e * eighth, eighth * 0.7, song.root + StepSemis(s), 0.045, Wave::Soft, 0.005, 0.05, 4));
        break;
      case Pad::March:
        for (int q = 0; q < 4; ++q)
          for (int s : chordSteps)
            b.Add(Voice(t0 + q * beat, beat * 0.8, song.root + StepSemis(s), 0.06, Wave::Soft, 0.01, 0.08, 3));
        break;
      case Pad::Arpeggio:
        for (int s : chordSteps) b.Add(Voice(t0, bar, song.root + StepSemis(s), 0.045, Wave::Triangle, 0.1, 0.2));
        for (int x = 0; x < 16; ++x) {
          // The fourth note is the root an octave up, so the figure climbs and starts again on
          // each beat.
          const int steps[4] = {chordSteps[0], chordSteps[1], chordSteps[2], chordSteps[0] + 7};
          b.Add(Voice(t0 + x * sixteenth, sixteenth * 0.9, song.root + 12 + StepSemis(steps[x % 4]), 0.035,
                      Wave::Sine, 0.003, 0.03, 8));
        }
        break;
    }

    // bass
    const double bassNote = song.root - 12 + StepSemis(chord) - (StepSemis(chord) >= 7 ? 12 : 0);
    // bassNote is folded so that high chords drop an octave. Chord 3 is 5 semitones up and lands
    // at root - 7, while chord 4 is 7 up and lands at root - 17, so the bass stays below the
    // chords.
    switch (song.bass) {
      case Bass::Half:
        for (int h = 0; h < 2; ++h) b.Add(Voice(t0 + h * 2 * beat, 2 * beat * 0.9, bassNote, 0.2, Wave::Soft, 0.01, 0.1));
        break;
      case Bass::Quarter:
        for (int q = 0; q < 4; ++q) b.Add(Voice(t0 + q * beat, beat * 0.7, bassNote, 0.2, Wave::Soft, 0.005, 0.06, 2));
        break;
      case Bass::Eighth:
        for (int e = 0; e < 8; ++e)
          b.Add(Voice(t0 + e * eighth, eighth * 0.8, bassNote + (e == 7 ? 7 : 0), 0.18, Wave::Soft, 0.004, 0.04, 3));
        break;
      case Bass::Bounce: {
        // Root on the first beat, octave on the eighth before the third, root on the third, and
        // the fifth as a pickup into the next bar.
        const int at[4] = {0, 3, 4, 7};
        const int up[4] = {0, 12, 0, 7};
        for (int i = 0; i < 4; ++i)
          b.Add(Voice(t0 + at[i] * eighth, eighth * 0.9, bassNote + up[i], 0.19, Wave::Soft, 0.005, 0.05, 3));
        break;
      }
    }

    Drums(b, song, t0, sixteenth);
    if (song.crashOnSection && inSection == 0) {
      Note n = Voice(t0, 1.2, 0, 0.06, Wave::Noise, 0.002, 0.3, 3);
      n.highpass = 0.88;
      b.Add(n);
    }

    // lead: the same section and bar give the same seed, so themes come back
    Lcg rng{song.seed * 7919u + static_cast<std::uint32_t>(section) * 131u + static_cast<std::uint32_t>(inSection) * 17u +
            static_cast<std::uint32_t>(chord)};
    // Each section starts from here instead of from where the last one ended; otherwise a repeated
    // section would get a different melody. Chord 3 gives step 10, and chord 5 gives 5 rather than
    // 12.
    if (inSection == 0) previous = 7 + (chord > 3 ? chord - 7 : chord);  // the chord root nearest the octave
    for (size_t i = 0; i < song.rhythm.size(); ++i) {
      const Slot slot = song.rhythm[i];
      const bool strong = slot.start == 0 || slot.start == 4;
      const bool phraseEnd = inSection == 3 && i + 1 == song.rhythm.size();
      // The order of the tests matters: strong notes and phrase ends are neither skipped nor use
      // up a random number. A skipped note leaves previous as it was.
      if (!strong && !phraseEnd && rng.Next() < 0.12) continue;  // a breath
      int step;
      if (strong || phraseEnd) {
        // nearest chord tone (the root at the end of a phrase)
        int best = previous, bestDistance = 100;
        for (int octave = -1; octave <= 2; ++octave)
          for (int k = 0; k < (phraseEnd ? 1 : 3); ++k) {
            int candidate = chordSteps[k] + 7 * octave;
            if (candidate < 4 || candidate > 15) continue;  // keep to the lead's range
            // The distance is doubled so that the random 1 can break a tie but not beat a nearer
            // tone. From step 10 over chord 0, steps 9 and 11 both cost 2; 9 is found first and
            // wins unless it alone draws the extra 1.
            int distance = std::abs(candidate - previous) * 2 + (rng.Next() < 0.3 ? 1 : 0);
            if (distance < bestDistance) {
              bestDistance = distance;
              best = candidate;
            }
          }
        step = best;
      } else {
        // Moves of one step are listed twice, so they come up twice as often as moves of two.
        static const int moves[6] = {-2, -1, -1, 1, 1, 2};
        step = previous + moves[static_cast<int>(rng.Next() * 6) % 6];
      }
      // bounce off the ends of the range rather than sticking to them
      if (step < 4) step = 8 - step;
      // Step 3 becomes 5 and step 17 becomes 13. A move is at most 2 from a step within 4 to 15,
      // so one reflection is enough to get back in range.
      if (step > 15) step = 30 - step;
      previous = step;
      const double start = t0 + slot.start * eighth;
      const double length = slot.length * eighth * song.articulation;
      const double midi = leadBase + StepSemis(step);
      Note lead = Voice(start, length, midi, 0.2, Wave::Soft, 0.012, std::min(0.08, length * 0.4), 0.8);
      // Notes shorter than a quarter stay plain, as they end before a vibrato could be heard.
      lead.vibrato = slot.length >= 2 ? 0.12 : 0;
      b.Add(lead);
      // a soft echo a dotted eighth later
      Note echo = lead;
      echo.start += 3 * sixteenth;
      echo.amp *= 0.3;
      b.Add(echo);
    }
  }
  // The peak is lower than the 0.7 of the effects, so these stand out over the music. There is no
  // fade at the end, as it would leave a dip at the point where the loop repeats.
  b.Normalise(0.4);
  return b;
}

} // namespace

// Collected once from the table and kept for the whole run, so the returned reference stays valid.
// The names come out in alphabetical order.
const std::vector<std::string>& SoundNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& [name, make] : SoundTable()) v.push_back(name);
    return v;
  }();
  return names;
}

const std::vector<std::string>& MusicNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& [name, song] : Songs()) v.push_back(name);
    return v;
  }();
  return names;
}

Buffer MakeSound(const std::string& name) {
  auto it = SoundTable().find(name);
  if (it == SoundTable().end()) throw std::invalid_argument("no sound named " + name);
  return it->second();
}

// The song is composed anew on each call and nothing is cached, so a caller that needs it again
// should keep the buffer.
Buffer MakeMusic(const std::string& name) {
  auto it = Songs().find(name);
  if (it == Songs().end()) throw std::invalid_argument("no music named " + name);
  return Compose(it->second);
}

} // namespace vexsynth

// vex_synth: renders the game's sound effects and music loops as WAV files.
//
//   vex_synth --sound NAME --out FILE   one effect (22050 Hz, 16-bit, mono)
//   vex_synth --music NAME --out FILE   one seamless music loop
//   ... --mulaw                          stored as 8-bit mu-law (half the size)
//   vex_synth --list                    "sound NAME" and "music NAME" lines

#include <iostream>
#include <string>

#include "tools/synth/Clips.h"

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "--list" && argc == 2) {
      for (const auto& n : vexsynth::SoundNames()) std::cout << "sound " << n << "\n";
      for (const auto& n : vexsynth::MusicNames()) std::cout << "music " << n << "\n";
      return 0;
    }
    const bool muLaw = argc == 6 && std::string(argv[5]) == "--mulaw";
    if ((mode == "--sound" || mode == "--music") && (argc == 5 || muLaw) && std::string(argv[3]) == "--out") {
      vexsynth::Buffer clip = mode == "--sound" ? vexsynth::MakeSound(argv[2]) : vexsynth::MakeMusic(argv[2]);
      const auto encoding = muLaw ? vexsynth::WavEncoding::MuLaw : vexsynth::WavEncoding::Pcm16;
      if (!vexsynth::WriteFile(argv[4], vexsynth::EncodeWav(clip, encoding))) {
        std::cerr << "vex_synth: cannot write " << argv[4] << "\n";
        return 1;
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "vex_synth: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: vex_synth --sound NAME --out FILE [--mulaw] | --music NAME --out FILE [--mulaw] | --list\n";
  return 2;
}

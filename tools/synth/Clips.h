#pragma once
// The game's sound effects and music loops, by the names the sound player
// loads them under (sounds/NAME.wav and music/NAME.wav).

#include <string>
#include <vector>

#include "tools/synth/Synth.h"

namespace vexsynth {

const std::vector<std::string>& SoundNames();
const std::vector<std::string>& MusicNames();

// Throws std::invalid_argument for a name not in the lists above.
Buffer MakeSound(const std::string& name);
Buffer MakeMusic(const std::string& name);

} // namespace vexsynth

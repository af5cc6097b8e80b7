#pragma once
// Every picture of the game, by the name the screens load it under.

#include <functional>
#include <string>
#include <vector>

#include "tools/art/Svg.h"

namespace vexart {

struct Sprite {
  std::string name;     // resource name, "/"-separated, without extension
  int width = 0;
  int height = 0;
  std::string purpose;  // one line for the asset list
  std::function<void(Svg&)> draw;

  std::string Render() const;
};

// The five members in display order with their colours; a member's avatar is
// stored under "members/" + the name in canonical decomposition (NFD).
struct Member {
  std::string name;
  std::string colour;
};
const std::vector<Member>& Members();

// The name in Unicode canonical decomposition; throws on invalid UTF-8.
std::string ToNfd(const std::string& utf8);

std::vector<Sprite> BuildCatalogue();

} // namespace vexart

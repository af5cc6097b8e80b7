/*
 * Finds a member's colour by exact name and applies it to a list row. Paint asks Of once and gives
 * the result to each part it finds, so the table in Of is the one place to change.
 */
#include "game/common/MemberColours.h"

#include <map>

#include "engine/core/Components.h"
#include "engine/core/Node.h"

namespace vexilora::MemberColours {

namespace {

engine::Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return engine::Color{r, g, b, 0xFF}; }

}  // namespace

std::optional<engine::Color> Of(const std::string& name) {
  static const std::map<std::string, engine::Color> kColours = {
      {"朝凪 ひより", Rgb(0xFF, 0x8F, 0xB1)}, {"月見里 しずく", Rgb(0x7C, 0xC8, 0xFF)},
      {"柚木 ななせ", Rgb(0xFF, 0xC8, 0x61)}, {"氷室 あおい", Rgb(0x9C, 0x8C, 0xFF)},
      {"夏目 りんか", Rgb(0x6F, 0xD6, 0xA8)},
  };
  const auto it = kColours.find(name);
  if (it == kColours.end()) return std::nullopt;
  return it->second;
}

void Paint(engine::Node& row, const std::string& name) {
  const auto colour = Of(name);
  if (!colour) return;
  if (engine::Node* accent = row.Find("Accent"); accent && accent->panel()) {
    engine::Color fill = *colour;
    // Table colours are opaque (alpha 0xFF), so the layout's alpha is copied in first: an accent
    // laid out at 0x40 stays at 0x40. The rings and the bar below take the colour with its full
    // alpha.
    fill.a = accent->panel()->fill.a;
    accent->panel()->fill = fill;
  }
  for (const char* ring : {"IconImage", "Frame"})
    if (engine::Node* n = row.Find(ring); n && n->panel()) n->panel()->borderColor = *colour;
  if (engine::Node* bar = row.Find("ShareBar"); bar && bar->fillBar()) bar->fillBar()->fillColor = *colour;
}

}  // namespace vexilora::MemberColours

#pragma once

// Drawing of the content pictures: stylised members, objects, backgrounds,
// stage lights and home-town scenes, all built from simple filled shapes.

#include <string>
#include <vector>

#include "tools/content/Canvas.h"

namespace content {

enum class HairStyle { HalfUp, Hime, TwinTail, Bob, Ponytail };
enum class Accessory { None, Ribbon, MoonPin, Scrunchie, Headphones, FlowerClip, StarPin };
enum class Expression { Smile, Wink, Calm, Cool };

struct Look {
  Color hair;
  HairStyle style = HairStyle::HalfUp;
  Color accent;
  Accessory accessory = Accessory::None;
  Color eyes;
};

// Parsers for the names used in the recipe file; false for an unknown name.
bool ParseHairStyle(const std::string& name, HairStyle& out);
bool ParseAccessory(const std::string& name, Accessory& out);
bool ParseExpression(const std::string& name, Expression& out);
bool IsKnownObject(const std::string& id);
bool IsKnownPlace(const std::string& id);
bool IsKnownBackground(const std::string& id);

// A look made up from a name, for people who have no look of their own.
Look MadeUpLook(const std::string& name);

// One person's bust: head centre (cx, cy), head radius r.
void DrawPerson(Canvas& c, const Look& look, float cx, float cy, float r, Expression expr);

// One object centred on (cx, cy), reaching about s from the centre.
void DrawObject(Canvas& c, const std::string& id, float cx, float cy, float s);

// Fills the whole canvas.
void DrawBackground(Canvas& c, const std::string& kind, Color accent, Rng& rng);
void DrawPlace(Canvas& c, const std::string& id, Rng& rng);
void DrawPenlights(Canvas& c, Color light, Rng& rng);

// People side by side along the bottom edge, with optional props at the sides.
void DrawPeopleScene(Canvas& c, const std::vector<Look>& people, Expression expr,
                     const std::vector<std::string>& props);
// A round fan badge in a colour, with an object on it, filling most of the
// canvas (player icons).
void DrawBadge(Canvas& c, const std::string& object, Color colour);
// Objects spread evenly across the canvas; with `spotlit` each stands in a
// pool of light (for dark backgrounds).
void DrawObjectsScene(Canvas& c, const std::vector<std::string>& objects, bool spotlit);

}  // namespace content

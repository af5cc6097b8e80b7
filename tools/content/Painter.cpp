/*
 * Draws people, objects, places, backgrounds and badges out of a few filled primitives on a
 * Canvas. Each primitive gives Fill a bounding box and an inside test, and figures are layered
 * back to front, so the order of calls decides what stays visible. Proportions hang on one unit, r
 * for a person's head and s for an object, which the scene functions derive from the canvas size
 * before calling DrawPerson or DrawObject. Backgrounds and places start with an opaque gradient
 * over the whole canvas, so they belong before any figures. Their scattered details draw from the
 * caller's Rng, whose state moves on with each draw.
 */
#include "tools/content/Painter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

const Color kSkin = Hex("#FFE6D6");
const Color kInk = Hex("#4A3B5C");
const Color kWhite = {1, 1, 1};
const Color kCheek = Hex("#FF9FB5");
const Color kMouth = Hex("#D0506A");
const Color kGold = Hex("#FFD34D");

// ---- primitive shapes -------------------------------------------------------

void Ellipse(Canvas& c, float cx, float cy, float rx, float ry, Color col, float a = 1.0f) {
  // Dividing by the radii turns the ellipse into a unit circle. With rx 20 and ry 10, a point 12
  // right and 8 down gives 0.36 + 0.64 = 1, exactly on the edge. Both radii must be above zero.
  c.Fill(cx - rx, cy - ry, cx + rx, cy + ry,
         [=](float x, float y) {
           const float dx = (x - cx) / rx, dy = (y - cy) / ry;
           return dx * dx + dy * dy <= 1.0f;
         },
         col, a);
}

void Circle(Canvas& c, float cx, float cy, float r, Color col, float a = 1.0f) { Ellipse(c, cx, cy, r, r, col, a); }

template <typename Clip>
void EllipseClip(Canvas& c, float cx, float cy, float rx, float ry, Color col, Clip clip, float a = 1.0f) {
  // The same test as Ellipse with a second condition, which is how flat cuts are made: half-shut
  // eyes, open mouths and the lower edge of the bob.
  c.Fill(cx - rx, cy - ry, cx + rx, cy + ry,
         [=](float x, float y) {
           const float dx = (x - cx) / rx, dy = (y - cy) / ry;
           return dx * dx + dy * dy <= 1.0f && clip(x, y);
         },
         col, a);
}

void RoundRect(Canvas& c, float x, float y, float w, float h, float r, Color col, float a = 1.0f) {
  // A corner radius above half the shorter side would make opposite corners overlap. A 40 by 10
  // bar asked for 8 gets 5, so its ends become half circles.
  r = std::min(r, std::min(w, h) / 2);
  c.Fill(x, y, x + w, y + h,
         [=](float px, float py) {
           if (px < x || px > x + w || py < y || py > y + h) return false;
           // qx and qy tell how far the point lies outside the inner rectangle left after taking r
           // off each side. Along the straight edges one of them is 0, so the rounding acts in the
           // corners alone.
           const float qx = std::max(std::max(x + r - px, px - (x + w - r)), 0.0f);
           const float qy = std::max(std::max(y + r - py, py - (y + h - r)), 0.0f);
           return qx * qx + qy * qy <= r * r;
         },
         col, a);
}

// A thick line with round ends.
void Capsule(Canvas& c, float x0, float y0, float x1, float y1, float r, Color col, float a = 1.0f) {
  const float dx = x1 - x0, dy = y1 - y0;
  // The lower limit avoids a division by zero when both ends coincide; the capsule is then a disc
  // of radius r.
  const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  c.Fill(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
         [=](float x, float y) {
           // t is the nearest place on the segment, 0 at the start and 1 at the end. For a line
           // from (0, 0) to (10, 0), the point (13, 0) gives 1.3, is clamped to 1 and measures 3
           // from the end, which makes the ends round.
           const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f);
           const float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
           return ex * ex + ey * ey <= r * r;
         },
         col, a);
}

struct Pt {
  float x, y;
};

void Polygon(Canvas& c, const std::vector<Pt>& pts, Color col, float a = 1.0f) {
  // pts must not be empty, since its first point seeds the bounding box.
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const Pt& p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  c.Fill(x0, y0, x1, y1,
         [&pts](float x, float y) {
           bool in = false;
           // Even-odd test: each edge crossed to the right of the point flips the answer, so the
           // points may run in either direction. j trails i and starts at the last point, which
           // closes the outline without repeating the first.
           for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
             // Horizontal edges fail this comparison, so the slope below never divides by zero.
             if ((pts[i].y > y) != (pts[j].y > y) &&
                 x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
               in = !in;
           }
           return in;
         },
         col, a);
}

// Part of a ring between angles a0 and a1 (radians, y pointing down).
void Arc(Canvas& c, float cx, float cy, float r, float thick, float a0, float a1, Color col, float a = 1.0f) {
  const float ro = r + thick / 2, ri = r - thick / 2;
  c.Fill(cx - ro, cy - ro, cx + ro, cy + ro,
         [=](float x, float y) {
           const float dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
           if (d2 > ro * ro || d2 < ri * ri) return false;
           // atan2 yields -π to π, while callers pass ranges such as 1.05π to 1.95π, so the angle
           // is turned forward until it reaches a0. Straight up is -0.5π, becomes 1.5π and falls
           // in that range: with y pointing down, π to 2π is the upper half. a1 must not be below
           // a0.
           float ang = std::atan2(dy, dx);
           while (ang < a0) ang += 2 * kPi;
           return ang <= a1;
         },
         col, a);
}

void Star(Canvas& c, float cx, float cy, float ro, float ri, int points, float rot, Color col, float a = 1.0f) {
  std::vector<Pt> pts;
  for (int i = 0; i < points * 2; ++i) {
    // Taking off a quarter turn puts the first tip at the top when rot is 0. Outer and inner
    // corners alternate, so five points make ten corners, 36 degrees apart.
    const float ang = rot - kPi / 2 + i * kPi / points;
    const float rr = (i % 2 == 0) ? ro : ri;
    pts.push_back({cx + rr * std::cos(ang), cy + rr * std::sin(ang)});
  }
  Polygon(c, pts, col, a);
}

void Sparkle(Canvas& c, float cx, float cy, float r, Color col, float a = 1.0f) {
  // The small inner radius leaves four thin rays instead of a full star.
  Star(c, cx, cy, r, r * 0.22f, 4, 0, col, a);
}

void Heart(Canvas& c, float cx, float cy, float s, Color col, float a = 1.0f) {
  c.Fill(cx - s * 1.2f, cy - s * 1.2f, cx + s * 1.2f, cy + s * 1.2f,
         [=](float x, float y) {
           // Samples the curve (u² + v² - 1)³ = u²v³. v is negated because the curve has its lobes
           // upwards while y grows downwards. The lobes rise above 1 and the tip ends at -1, so
           // 0.15 moves the heart down a little to even it out within its box.
           const float u = (x - cx) / s, v = -(y - cy) / s + 0.15f;
           const float k = u * u + v * v - 1.0f;
           return k * k * k - u * u * v * v * v <= 0.0f;
         },
         col, a);
}

// A crescent: a disc minus a shifted disc.
void Crescent(Canvas& c, float cx, float cy, float r, Color col, float a = 1.0f) {
  // The disc taken away sits up and to the right, leaving a body at the lower left. For r = 100 it
  // is centred 45 right and 30 up with radius 85, so it reaches past the right edge and the
  // crescent stays open.
  const float ox = cx + r * 0.45f, oy = cy - r * 0.3f, orr = r * 0.85f;
  c.Fill(cx - r, cy - r, cx + r, cy + r,
         [=](float x, float y) {
           const float dx = x - cx, dy = y - cy, ex = x - ox, ey = y - oy;
           return dx * dx + dy * dy <= r * r && ex * ex + ey * ey > orr * orr;
         },
         col, a);
}

// ---- people -----------------------------------------------------------------

void Eye(Canvas& c, float x, float y, float r, Color iris, bool closedSmile, bool half) {
  // A closed eye is a single upward arch; it takes priority over half.
  if (closedSmile) {
    Arc(c, x, y + 0.07f * r, 0.12f * r, 0.045f * r, kPi * 1.05f, kPi * 1.95f, kInk);
    return;
  }
  const float rx = 0.12f * r, ry = half ? 0.13f * r : 0.17f * r;
  // A half-shut eye keeps the part below a line just above its middle. The lash line is later
  // drawn at that same height and hides the cut, so the two offsets of 0.02 r belong together.
  auto clip = [=](float, float py) { return !half || py > y - 0.02f * r; };
  EllipseClip(c, x, y, rx, ry, iris, clip);
  EllipseClip(c, x, y + 0.03f * r, rx * 0.6f, ry * 0.6f, Darker(iris, 0.45f), clip);
  // This highlight would lie almost wholly above the cut of a half-shut eye, so it is left out
  // there.
  if (!half) Circle(c, x + 0.04f * r, y - 0.06f * r, 0.045f * r, kWhite);
  Circle(c, x - 0.03f * r, y + 0.06f * r, 0.022f * r, kWhite, 0.8f);
  // Upper lash line.
  const float top = half ? y - 0.02f * r : y - ry * 0.8f;
  Capsule(c, x - rx * 1.1f, top + 0.01f * r, x + rx * 1.15f, top - 0.02f * r, 0.022f * r, kInk);
}

// Has to run before the outfit and face, which cover its middle and leave the hair showing around
// them.
void BackHair(Canvas& c, const Look& look, float cx, float cy, float r) {
  const Color h = look.hair;
  switch (look.style) {
    case HairStyle::HalfUp:
      Circle(c, cx, cy + 0.05f * r, 1.12f * r, h);
      // As wide as the circle above it, so the hair falls from the head without a step. Hime uses
      // the same pair with a longer fall and squarer corners.
      RoundRect(c, cx - 1.12f * r, cy, 2.24f * r, 1.95f * r, 0.55f * r, h);
      break;
    case HairStyle::Hime:
      Circle(c, cx, cy + 0.02f * r, 1.1f * r, h);
      RoundRect(c, cx - 1.1f * r, cy, 2.2f * r, 2.3f * r, 0.15f * r, h);
      break;
    case HairStyle::TwinTail:
      Circle(c, cx, cy + 0.02f * r, 1.08f * r, h);
      // The inner edge of each tail lies at 0.9 r, inside the head circle of 1.08 r, so the tails
      // join the hair without a gap.
      Ellipse(c, cx - 1.32f * r, cy + 0.8f * r, 0.42f * r, 0.98f * r, h);
      Ellipse(c, cx + 1.32f * r, cy + 0.8f * r, 0.42f * r, 0.98f * r, h);
      break;
    case HairStyle::Bob:
      // The ellipse would end at 1.22 r below the centre; cutting it at 0.98 r gives the straight
      // lower edge.
      EllipseClip(c, cx, cy + 0.08f * r, 1.2f * r, 1.14f * r, h, [=](float, float y) { return y < cy + 0.98f * r; });
      break;
    case HairStyle::Ponytail:
      Circle(c, cx, cy + 0.02f * r, 1.08f * r, h);
      Ellipse(c, cx + 1.22f * r, cy + 0.45f * r, 0.4f * r, 0.95f * r, h);
      break;
  }
}

void Bangs(Canvas& c, const Look& look, float cx, float cy, float r) {
  // Slightly wider than the face but narrower than the back hair circles, so the fringe covers the
  // forehead and merges with the hair behind it.
  const float rr = 1.03f * r;
  auto inHead = [=](float x, float y) {
    const float dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= rr * rr;
  };
  switch (look.style) {
    case HairStyle::Hime:
      c.Fill(cx - rr, cy - rr, cx + rr, cy, [=](float x, float y) { return inHead(x, y) && y < cy - 0.14f * r; },
             look.hair);
      // Straight side locks in front of the face.
      RoundRect(c, cx - 1.02f * r, cy - 0.3f * r, 0.26f * r, 1.55f * r, 0.1f * r, look.hair);
      RoundRect(c, cx + 0.76f * r, cy - 0.3f * r, 0.26f * r, 1.55f * r, 0.1f * r, look.hair);
      break;
    case HairStyle::Bob:
      c.Fill(cx - rr, cy - rr, cx + rr, cy + 0.2f * r,
             [=](float x, float y) {
               const float u = (x - cx) / r;
               // A slanted fringe: the hairline lies 0.02 r above the centre at the left edge (u =
               // -1) and 0.34 r above it at the right (u = 1).
               return inHead(x, y) && y < cy - 0.02f * r - 0.32f * r * (u + 1.0f) / 2.0f;
             },
             look.hair);
      RoundRect(c, cx - 1.08f * r, cy - 0.2f * r, 0.3f * r, 1.15f * r, 0.14f * r, look.hair);
      RoundRect(c, cx + 0.78f * r, cy - 0.2f * r, 0.3f * r, 1.15f * r, 0.14f * r, look.hair);
      break;
    default:
      c.Fill(cx - rr, cy - rr, cx + rr, cy + 0.1f * r,
             [=](float x, float y) {
               const float u = (x - cx) / r;
               // The absolute sine cuts arches into the fringe. It hangs lowest in the middle, 0.1
               // r above the centre, and rises to 0.32 r where u is about 0.39 to either side.
               return inHead(x, y) && y < cy - 0.1f * r - 0.22f * r * std::fabs(std::sin(u * 4.0f));
             },
             look.hair);
      RoundRect(c, cx - 1.04f * r, cy - 0.25f * r, 0.24f * r, 1.0f * r, 0.12f * r, look.hair);
      RoundRect(c, cx + 0.8f * r, cy - 0.25f * r, 0.24f * r, 1.0f * r, 0.12f * r, look.hair);
      break;
  }
  // A soft shine on the hair.
  Arc(c, cx, cy, 0.78f * r, 0.07f * r, kPi * 1.2f, kPi * 1.45f, Lighter(look.hair, 0.5f), 0.7f);
}

// s is about half the width. The knot comes after the loops and tails because it hides the point
// where they meet.
void Ribbon(Canvas& c, float x, float y, float s, Color col) {
  Polygon(c, {{x, y}, {x - 1.0f * s, y - 0.62f * s}, {x - 0.95f * s, y + 0.6f * s}}, col);
  Polygon(c, {{x, y}, {x + 1.0f * s, y - 0.62f * s}, {x + 0.95f * s, y + 0.6f * s}}, col);
  Polygon(c, {{x - 0.1f * s, y}, {x - 0.5f * s, y + 1.1f * s}, {x - 0.2f * s, y + 1.0f * s}}, Darker(col, 0.12f));
  Polygon(c, {{x + 0.1f * s, y}, {x + 0.5f * s, y + 1.1f * s}, {x + 0.2f * s, y + 1.0f * s}}, Darker(col, 0.12f));
  Circle(c, x, y, 0.26f * s, Darker(col, 0.2f));
  Circle(c, x - 0.06f * s, y - 0.07f * s, 0.08f * s, Lighter(col, 0.5f));
}

void Flower(Canvas& c, float x, float y, float s, Color petal, Color centre) {
  for (int i = 0; i < 5; ++i) {
    // Petals are 72 degrees apart, starting at the top. They overlap their neighbours, and the
    // centre goes on last to cover the middle.
    const float ang = -kPi / 2 + i * 2 * kPi / 5;
    Circle(c, x + 0.5f * s * std::cos(ang), y + 0.5f * s * std::sin(ang), 0.42f * s, petal);
  }
  Circle(c, x, y, 0.3f * s, centre);
}

void Headphones(Canvas& c, float cx, float cy, float r, Color col) {
  Arc(c, cx, cy, 1.1f * r, 0.14f * r, kPi * 1.0f, kPi * 2.0f, col);
  // The cups are centred 1.1 r to each side, on the two ends of the headband arc, so a change of
  // its radius has to move them as well.
  RoundRect(c, cx - 1.28f * r, cy - 0.15f * r, 0.36f * r, 0.6f * r, 0.16f * r, col);
  RoundRect(c, cx + 0.92f * r, cy - 0.15f * r, 0.36f * r, 0.6f * r, 0.16f * r, col);
  RoundRect(c, cx - 1.2f * r, cy - 0.06f * r, 0.14f * r, 0.42f * r, 0.07f * r, Lighter(col, 0.45f));
  RoundRect(c, cx + 1.06f * r, cy - 0.06f * r, 0.14f * r, 0.42f * r, 0.07f * r, Lighter(col, 0.45f));
}

void Accessorise(Canvas& c, const Look& look, float cx, float cy, float r) {
  switch (look.accessory) {
    case Accessory::None:
      break;
    case Accessory::Ribbon:
      Ribbon(c, cx + 0.55f * r, cy - 0.85f * r, 0.42f * r, look.accent);
      break;
    case Accessory::MoonPin:
      Crescent(c, cx - 0.62f * r, cy - 0.58f * r, 0.22f * r, Hex("#FFE07A"));
      Star(c, cx - 0.36f * r, cy - 0.74f * r, 0.1f * r, 0.045f * r, 5, 0, look.accent);
      break;
    case Accessory::Scrunchie:
      // Placed where twin tails leave the head, but the hair style is not checked here.
      for (float side : {-1.0f, 1.0f}) {
        Circle(c, cx + side * 1.14f * r, cy - 0.02f * r, 0.2f * r, look.accent);
        Circle(c, cx + side * 1.14f * r, cy - 0.02f * r, 0.09f * r, Darker(look.accent, 0.15f));
      }
      break;
    case Accessory::Headphones:
      Headphones(c, cx, cy, r, look.accent);
      break;
    case Accessory::FlowerClip:
      Ellipse(c, cx + 0.45f * r, cy - 0.62f * r, 0.2f * r, 0.09f * r, Darker(look.accent, 0.25f));
      Flower(c, cx + 0.68f * r, cy - 0.64f * r, 0.26f * r, look.accent, Hex("#FFF4B0"));
      break;
    case Accessory::StarPin:
      Star(c, cx - 0.6f * r, cy - 0.62f * r, 0.2f * r, 0.09f * r, 5, 0.2f, look.accent);
      break;
  }
}

}  // namespace

// Names match exactly, in lower case. On an unknown name out keeps its old value, so the caller
// must look at the result. ParseAccessory and ParseExpression behave the same way.
bool ParseHairStyle(const std::string& name, HairStyle& out) {
  static const std::map<std::string, HairStyle> kNames = {{"halfup", HairStyle::HalfUp},
                                                          {"hime", HairStyle::Hime},
                                                          {"twintail", HairStyle::TwinTail},
                                                          {"bob", HairStyle::Bob},
                                                          {"ponytail", HairStyle::Ponytail}};
  auto it = kNames.find(name);
  if (it == kNames.end()) return false;
  out = it->second;
  return true;
}

bool ParseAccessory(const std::string& name, Accessory& out) {
  static const std::map<std::string, Accessory> kNames = {
      {"none", Accessory::None},           {"ribbon", Accessory::Ribbon},
      {"moonpin", Accessory::MoonPin},     {"scrunchie", Accessory::Scrunchie},
      {"headphones", Accessory::Headphones}, {"flowerclip", Accessory::FlowerClip},
      {"starpin", Accessory::StarPin}};
  auto it = kNames.find(name);
  if (it == kNames.end()) return false;
  out = it->second;
  return true;
}

bool ParseExpression(const std::string& name, Expression& out) {
  static const std::map<std::string, Expression> kNames = {
      {"smile", Expression::Smile}, {"wink", Expression::Wink}, {"calm", Expression::Calm}, {"cool", Expression::Cool}};
  auto it = kNames.find(name);
  if (it == kNames.end()) return false;
  out = it->second;
  return true;
}

bool IsKnownObject(const std::string& id) {
  static const char* kIds[] = {"mic",   "ribbon", "cake",      "star",     "moon",     "mikan", "headphones",
                               "camera", "flower", "heart", "snowflake", "penlight", "hataneko", "flag"};
  // The comparison is by text, since id is a std::string. The list must stay in step with the
  // branches of DrawObject, which draws nothing for an id it lacks.
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

bool IsKnownPlace(const std::string& id) {
  return id == "sea" || id == "mountain" || id == "orchard" || id == "snow" || id == "beach";
}

// DrawBackground turns any other name into pastel without complaint, so a misspelt one is noticed
// only by asking here.
bool IsKnownBackground(const std::string& id) {
  return id == "pastel" || id == "sky" || id == "sparkle" || id == "night" || id == "stage";
}

Look MadeUpLook(const std::string& name) {
  static const char* kHair[] = {"#3A2A2A", "#6A4030", "#C08A50", "#E8C070", "#2E3A5A",
                                "#8A4A6A", "#D8A0B0", "#5A3A70", "#A8683C", "#1F2438"};
  static const char* kAccent[] = {"#FF8FB1", "#7CC8FF", "#FFC861", "#9C8CFF", "#6FD6A8", "#FF9E7A",
                                  "#F28AD8", "#5EC8F2", "#B6E36B", "#FFB3C7", "#8FA8FF", "#FF6F91"};
  static const HairStyle kStyles[] = {HairStyle::HalfUp, HairStyle::Hime, HairStyle::TwinTail, HairStyle::Bob,
                                      HairStyle::Ponytail};
  // The moon pin, scrunchies and headphones stay the marks of our own members.
  static const Accessory kAcc[] = {Accessory::Ribbon, Accessory::StarPin, Accessory::FlowerClip, Accessory::None,
                                   Accessory::StarPin, Accessory::Ribbon};
  // Seeding with the name gives the same person the same look each time, without storing it.
  Rng rng(name);
  Look look;
  // Each upper bound is exclusive and equals the length of its array, so they must change
  // together. The order of these draws matters too: adding or swapping one gives existing names
  // other looks.
  look.hair = Hex(kHair[rng.Int(0, 10)]);
  look.accent = Hex(kAccent[rng.Int(0, 12)]);
  look.style = kStyles[rng.Int(0, 5)];
  // Star pin and ribbon are listed twice, so each has two chances in six, against one for the
  // flower clip and for none.
  look.accessory = kAcc[rng.Int(0, 6)];
  look.eyes = Darker(Mix(look.hair, look.accent, 0.5f), 0.2f);
  return look;
}

// (cx, cy) is the centre of the head and r its radius. The layers run from back hair through
// outfit, face and fringe to features and accessory; each later one hides part of those before it.
void DrawPerson(Canvas& c, const Look& look, float cx, float cy, float r, Expression expr) {
  BackHair(c, look, cx, cy, r);
  // Shoulders and outfit in the person's colour, with a white collar.
  Ellipse(c, cx, cy + 2.1f * r, 1.45f * r, 0.98f * r, look.accent);
  Ellipse(c, cx, cy + 2.1f * r, 1.25f * r, 0.8f * r, Lighter(look.accent, 0.18f));
  // The neck starts inside the area of the face, which is painted later and covers its upper end.
  RoundRect(c, cx - 0.24f * r, cy + 0.75f * r, 0.48f * r, 0.55f * r, 0.1f * r, Darker(kSkin, 0.05f));
  Polygon(c, {{cx - 0.55f * r, cy + 1.18f * r}, {cx, cy + 1.62f * r}, {cx - 0.1f * r, cy + 1.2f * r}}, kWhite);
  Polygon(c, {{cx + 0.55f * r, cy + 1.18f * r}, {cx, cy + 1.62f * r}, {cx + 0.1f * r, cy + 1.2f * r}}, kWhite);
  if (look.style == HairStyle::TwinTail || look.style == HairStyle::HalfUp) {
    Ribbon(c, cx, cy + 1.38f * r, 0.16f * r, Darker(look.accent, 0.18f));
  }
  // Face.
  Ellipse(c, cx, cy + 0.1f * r, 0.9f * r, 0.93f * r, kSkin);
  Bangs(c, look, cx, cy, r);
  // Eyebrows.
  const bool cool = expr == Expression::Cool;
  // Brows normally rise towards the nose, from 0.02 r to 0.05 r above the centre. Cool swaps the
  // two heights by moving each end 0.03 r, so they slope down to the nose; the second call mirrors
  // this.
  Capsule(c, cx - 0.46f * r, cy - 0.02f * r + (cool ? -0.03f * r : 0), cx - 0.25f * r,
          cy - 0.05f * r + (cool ? 0.03f * r : 0), 0.022f * r, Darker(look.hair, 0.1f));
  Capsule(c, cx + 0.25f * r, cy - 0.05f * r + (cool ? 0.03f * r : 0), cx + 0.46f * r,
          cy - 0.02f * r + (cool ? -0.03f * r : 0), 0.022f * r, Darker(look.hair, 0.1f));
  // Eyes.
  const float ey = cy + 0.22f * r;
  const bool smileEyes = expr == Expression::Smile;
  // Calm and Cool share half-shut eyes. Smile closes both eyes, while Wink closes only the one on
  // the right of the picture.
  const bool half = expr == Expression::Calm || expr == Expression::Cool;
  Eye(c, cx - 0.36f * r, ey, r, look.eyes, smileEyes, half);
  Eye(c, cx + 0.36f * r, ey, r, look.eyes, smileEyes || expr == Expression::Wink, half);
  // Cheeks and mouth.
  Ellipse(c, cx - 0.58f * r, cy + 0.48f * r, 0.14f * r, 0.08f * r, kCheek, 0.55f);
  Ellipse(c, cx + 0.58f * r, cy + 0.48f * r, 0.14f * r, 0.08f * r, kCheek, 0.55f);
  const float my = cy + 0.56f * r;
  switch (expr) {
    case Expression::Smile:
    case Expression::Wink:
      // Keeping the lower half of the ellipse gives an open mouth with a flat upper edge.
      EllipseClip(c, cx, my, 0.16f * r, 0.14f * r, kMouth, [=](float, float y) { return y > my; });
      EllipseClip(c, cx, my + 0.1f * r, 0.09f * r, 0.05f * r, Hex("#FF9FAE"), [=](float, float y) { return y > my; });
      break;
    case Expression::Calm:
      // Angles between 0 and π lie below the centre, so this arc curves like a gentle smile.
      Arc(c, cx, my - 0.05f * r, 0.1f * r, 0.03f * r, 0.15f * kPi, 0.85f * kPi, kMouth);
      break;
    case Expression::Cool:
      Capsule(c, cx - 0.07f * r, my + 0.02f * r, cx + 0.08f * r, my, 0.022f * r, kMouth);
      break;
  }
  Accessorise(c, look, cx, cy, r);
}

// s is roughly half the object's size, and some parts reach a little beyond it. An unknown id
// leaves the canvas as it was.
void DrawObject(Canvas& c, const std::string& id, float cx, float cy, float s) {
  if (id == "mic") {
    Polygon(c, {{cx - 0.17f * s, cy - 0.2f * s}, {cx + 0.17f * s, cy - 0.2f * s}, {cx + 0.1f * s, cy + 0.9f * s},
                {cx - 0.1f * s, cy + 0.9f * s}},
            kInk);
    RoundRect(c, cx - 0.16f * s, cy + 0.05f * s, 0.32f * s, 0.1f * s, 0.04f * s, Hex("#FF6FA5"));
    const float hy = cy - 0.48f * s, hr = 0.36f * s;
    Circle(c, cx, hy, hr, Hex("#C9CCDA"));
    // The factor applies to the squared radius, so the mesh stops at about 0.92 of it and leaves a
    // plain rim. The outermost of the seven lines each way lies at 0.78.
    auto inHead = [=](float x, float y) { return (x - cx) * (x - cx) + (y - hy) * (y - hy) <= hr * hr * 0.85f; };
    for (int i = -3; i <= 3; ++i) {
      const float off = i * hr * 0.26f;
      c.Fill(cx - hr, hy - hr, cx + hr, hy + hr,
             [=](float x, float y) { return inHead(x, y) && (std::fabs(x - cx - off) < 0.02f * s || std::fabs(y - hy - off) < 0.02f * s); },
             Hex("#8E92A8"));
    }
    Arc(c, cx, hy, hr * 0.98f, 0.06f * s, 0.1f * kPi, 0.9f * kPi, Hex("#FF6FA5"));
    Circle(c, cx - hr * 0.35f, hy - hr * 0.4f, hr * 0.18f, kWhite, 0.8f);
  } else if (id == "ribbon") {
    // Raised because the tails hang lower than the loops reach up; this brings the whole bow near
    // the middle.
    Ribbon(c, cx, cy - 0.15f * s, 0.75f * s, Hex("#FF8FB1"));
  } else if (id == "cake") {
    Ellipse(c, cx, cy + 0.62f * s, 0.95f * s, 0.2f * s, Hex("#E9E4F5"));
    RoundRect(c, cx - 0.75f * s, cy - 0.15f * s, 1.5f * s, 0.75f * s, 0.12f * s, Hex("#FFF4E6"));
    RoundRect(c, cx - 0.75f * s, cy + 0.12f * s, 1.5f * s, 0.12f * s, 0.04f * s, Hex("#FF9FB5"));
    Ellipse(c, cx, cy - 0.15f * s, 0.75f * s, 0.2f * s, kWhite);
    for (int i = 0; i < 5; ++i) {
      const float x = cx - 0.6f * s + i * 0.3f * s;
      Circle(c, x, cy - 0.22f * s, 0.1f * s, kWhite);
    }
    for (int i = 0; i < 3; ++i) {
      const float x = cx - 0.4f * s + i * 0.4f * s;
      Ellipse(c, x, cy - 0.34f * s, 0.13f * s, 0.15f * s, Hex("#FF4D6A"));
      Polygon(c, {{x - 0.08f * s, cy - 0.48f * s}, {x + 0.08f * s, cy - 0.48f * s}, {x, cy - 0.42f * s}},
              Hex("#4FBF6A"));
    }
  } else if (id == "star") {
    Star(c, cx, cy, 0.9f * s, 0.4f * s, 5, 0, kGold);
    Star(c, cx, cy + 0.05f * s, 0.55f * s, 0.24f * s, 5, 0, Lighter(kGold, 0.45f));
  } else if (id == "moon") {
    Crescent(c, cx, cy, 0.85f * s, Hex("#FFE07A"));
    // The spot must stay at the lower left: the middle of the disc belongs to the part cut away.
    Circle(c, cx - 0.35f * s, cy + 0.25f * s, 0.08f * s, Hex("#F2C94C"));
  } else if (id == "mikan") {
    Circle(c, cx, cy + 0.08f * s, 0.75f * s, Hex("#FFA53D"));
    Circle(c, cx - 0.25f * s, cy - 0.18f * s, 0.2f * s, Hex("#FFC67A"), 0.8f);
    Ellipse(c, cx + 0.22f * s, cy - 0.72f * s, 0.28f * s, 0.12f * s, Hex("#4FBF6A"));
    Circle(c, cx, cy - 0.64f * s, 0.07f * s, Hex("#5A7A3A"));
  } else if (id == "headphones") {
    // Scaled down because the cups reach 1.28 times the given radius to each side, which comes to
    // 0.96 s.
    Headphones(c, cx, cy + 0.05f * s, 0.75f * s, Hex("#9C8CFF"));
  } else if (id == "camera") {
    RoundRect(c, cx - 0.35f * s, cy - 0.6f * s, 0.4f * s, 0.25f * s, 0.06f * s, Hex("#3E3E50"));
    RoundRect(c, cx - 0.9f * s, cy - 0.42f * s, 1.8f * s, 1.05f * s, 0.16f * s, Hex("#5A5A6E"));
    RoundRect(c, cx - 0.9f * s, cy - 0.1f * s, 1.8f * s, 0.45f * s, 0.04f * s, Hex("#6FD6A8"));
    Circle(c, cx, cy + 0.1f * s, 0.42f * s, Hex("#2A2A38"));
    Circle(c, cx, cy + 0.1f * s, 0.28f * s, Hex("#4A6A9A"));
    Circle(c, cx - 0.09f * s, cy + 0.01f * s, 0.08f * s, kWhite, 0.85f);
    RoundRect(c, cx + 0.5f * s, cy - 0.34f * s, 0.25f * s, 0.14f * s, 0.04f * s, Hex("#FFF4B0"));
  } else if (id == "flower") {
    Ellipse(c, cx - 0.45f * s, cy + 0.55f * s, 0.35f * s, 0.14f * s, Hex("#4FBF6A"));
    Capsule(c, cx, cy + 0.2f * s, cx, cy + 0.95f * s, 0.06f * s, Hex("#4FBF6A"));
    Flower(c, cx, cy - 0.1f * s, 0.62f * s, Hex("#FF7FA0"), Hex("#FFE07A"));
  } else if (id == "heart") {
    Heart(c, cx, cy, 0.78f * s, Hex("#FF6FA5"));
    Ellipse(c, cx - 0.35f * s, cy - 0.3f * s, 0.14f * s, 0.09f * s, kWhite, 0.7f);
  } else if (id == "snowflake") {
    const Color col = Hex("#6FB8F0");
    for (int i = 0; i < 6; ++i) {
      const float ang = i * kPi / 3;
      const float ex = cx + 0.85f * s * std::cos(ang), ey = cy + 0.85f * s * std::sin(ang);
      Capsule(c, cx, cy, ex, ey, 0.06f * s, col);
      // Twigs leave each arm in pairs at 45% and 68% of its length, turned 0.6 radians, about 34
      // degrees, to either side.
      for (float t : {0.45f, 0.68f}) {
        const float bx = cx + t * 0.85f * s * std::cos(ang), by = cy + t * 0.85f * s * std::sin(ang);
        for (float d : {-0.6f, 0.6f}) {
          Capsule(c, bx, by, bx + 0.25f * s * std::cos(ang + d), by + 0.25f * s * std::sin(ang + d), 0.045f * s, col);
        }
      }
    }
    Circle(c, cx, cy, 0.13f * s, col);
  } else if (id == "penlight") {
    // The glow goes first so the tube stays crisp on top. It ignores the silhouette colour, unlike
    // the capsules that follow.
    c.Glow(cx + 0.2f * s, cy - 0.35f * s, 0.9f * s, Hex("#FF8FB1"), 0.55f);
    Capsule(c, cx - 0.2f * s, cy + 0.85f * s, cx - 0.02f * s, cy + 0.2f * s, 0.13f * s, kInk);
    Capsule(c, cx - 0.02f * s, cy + 0.15f * s, cx + 0.38f * s, cy - 0.85f * s, 0.14f * s, Hex("#FF8FB1"));
    Capsule(c, cx + 0.02f * s, cy + 0.05f * s, cx + 0.34f * s, cy - 0.75f * s, 0.05f * s, Lighter(Hex("#FF8FB1"), 0.7f));
  } else if (id == "hataneko") {
    // Flag first, held up beside the head.
    Capsule(c, cx + 0.7f * s, cy + 0.8f * s, cx + 0.7f * s, cy - 0.95f * s, 0.04f * s, Hex("#8A6A4A"));
    Polygon(c, {{cx + 0.72f * s, cy - 0.95f * s}, {cx + 1.25f * s, cy - 0.75f * s}, {cx + 0.72f * s, cy - 0.5f * s}},
            Hex("#FF8FB1"));
    const Color outline = Hex("#B9AECB");
    for (float side : {-1.0f, 1.0f}) {
      Polygon(c, {{cx + side * 0.62f * s, cy - 0.2f * s}, {cx + side * 0.55f * s, cy - 0.82f * s},
                  {cx + side * 0.12f * s, cy - 0.45f * s}},
              outline);
      Polygon(c, {{cx + side * 0.55f * s, cy - 0.26f * s}, {cx + side * 0.5f * s, cy - 0.7f * s},
                  {cx + side * 0.2f * s, cy - 0.45f * s}},
              Hex("#FFD1DE"));
    }
    // The outline is a larger shape with a smaller white one on top, leaving a rim of 0.05 s. Both
    // come after the ears and hide their lower ends.
    Ellipse(c, cx, cy, 0.72f * s, 0.6f * s, outline);
    Ellipse(c, cx, cy, 0.67f * s, 0.55f * s, kWhite);
    Circle(c, cx - 0.25f * s, cy - 0.02f * s, 0.07f * s, kInk);
    Circle(c, cx + 0.25f * s, cy - 0.02f * s, 0.07f * s, kInk);
    // Two lower half arcs whose radius equals their distance from the middle, so they meet there
    // and form the mouth.
    Arc(c, cx - 0.06f * s, cy + 0.14f * s, 0.06f * s, 0.025f * s, 0.0f, kPi, kInk);
    Arc(c, cx + 0.06f * s, cy + 0.14f * s, 0.06f * s, 0.025f * s, 0.0f, kPi, kInk);
    for (float side : {-1.0f, 1.0f}) {
      Capsule(c, cx + side * 0.4f * s, cy + 0.1f * s, cx + side * 0.8f * s, cy + 0.04f * s, 0.012f * s, kInk);
      Capsule(c, cx + side * 0.4f * s, cy + 0.18f * s, cx + side * 0.78f * s, cy + 0.24f * s, 0.012f * s, kInk);
    }
    Ellipse(c, cx - 0.42f * s, cy + 0.2f * s, 0.1f * s, 0.06f * s, kCheek, 0.7f);
    Ellipse(c, cx + 0.42f * s, cy + 0.2f * s, 0.1f * s, 0.06f * s, kCheek, 0.7f);
    Circle(c, cx + 0.62f * s, cy + 0.32f * s, 0.13f * s, outline);
    Circle(c, cx + 0.62f * s, cy + 0.32f * s, 0.1f * s, kWhite);
  } else if (id == "flag") {
    Capsule(c, cx - 0.55f * s, cy + 0.9f * s, cx - 0.55f * s, cy - 0.85f * s, 0.05f * s, Hex("#8A6A4A"));
    c.Fill(cx - 0.55f * s, cy - 0.9f * s, cx + 0.85f * s, cy + 0.1f * s,
           [=](float x, float y) {
             // u runs from 0 at the pole to 1 at the free edge. The same sine shifts the upper and
             // lower limits, so the cloth waves without changing height: with s = 100, both lie 8
             // lower at u = 0.25.
             const float u = (x - (cx - 0.55f * s)) / (1.4f * s);
             const float wave = 0.08f * s * std::sin(u * 2 * kPi);
             return u >= 0 && u <= 1 && y > cy - 0.85f * s + wave && y < cy + 0.05f * s + wave;
           },
           Hex("#FF8FB1"));
    Star(c, cx + 0.15f * s, cy - 0.4f * s, 0.25f * s, 0.11f * s, 5, 0, kWhite);
    Circle(c, cx - 0.55f * s, cy - 0.88f * s, 0.08f * s, kGold);
  }
}

// Paints over everything already on the canvas. Each kind takes a different number of draws from
// rng, so whatever uses the generator afterwards depends on the kind chosen here.
void DrawBackground(Canvas& c, const std::string& kind, Color accent, Rng& rng) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  if (kind == "sky") {
    c.VerticalGradient(Hex("#BFE6FF"), Hex("#FFF0F7"));
    for (int i = 0; i < 3; ++i) {
      // The fixed 10 keeps clouds from vanishing on small pictures: at a height of 400, s lies
      // between 30 and 42.
      const float x = rng.Uniform(0.05f, 0.95f) * w, y = rng.Uniform(0.1f, 0.45f) * h, s = rng.Uniform(0.05f, 0.08f) * h + 10;
      Ellipse(c, x, y, 1.6f * s, 0.7f * s, kWhite, 0.9f);
      Circle(c, x - 0.6f * s, y - 0.25f * s, 0.7f * s, kWhite, 0.9f);
      Circle(c, x + 0.5f * s, y - 0.4f * s, 0.85f * s, kWhite, 0.9f);
    }
  } else if (kind == "sparkle") {
    c.VerticalGradient(Lighter(accent, 0.78f), Lighter(accent, 0.45f));
    for (int i = 0; i < 26; ++i) {
      Sparkle(c, rng.Uniform(0, w), rng.Uniform(0, h), rng.Uniform(4, 11), i % 3 ? kWhite : kGold, 0.9f);
    }
  } else if (kind == "night") {
    c.VerticalGradient(Hex("#2C2A5A"), Hex("#7A6AB8"));
    for (int i = 0; i < 70; ++i) Circle(c, rng.Uniform(0, w), rng.Uniform(0, h), rng.Uniform(0.6f, 1.8f), kWhite, 0.9f);
    for (int i = 0; i < 6; ++i) Sparkle(c, rng.Uniform(0, w), rng.Uniform(0, h * 0.6f), rng.Uniform(5, 9), kWhite);
  } else if (kind == "stage") {
    c.VerticalGradient(Hex("#2B1F4A"), Hex("#5A3C7A"));
    const Color beams[] = {accent, kWhite, Hex("#FFC53D"), Hex("#7CC8FF")};
    for (int i = 0; i < 5; ++i) {
      // The beams start at 10%, 30%, 50%, 70% and 90% of the width, and their feet wander up to
      // 15% either way. At low opacity the overlaps look brighter; the fifth beam takes the accent
      // colour again.
      const float top = w * (0.1f + 0.2f * i), spread = w * 0.12f;
      const float foot = top + rng.Uniform(-0.15f, 0.15f) * w;
      Polygon(c, {{top - 6, -2}, {top + 6, -2}, {foot + spread, h}, {foot - spread, h}}, beams[i % 4], 0.16f);
    }
    // The centre lies below the lower edge, so only the top of the ellipse shows, as the stage
    // floor.
    Ellipse(c, w / 2, h * 1.02f, w * 0.6f, h * 0.18f, Hex("#7A5AA0"), 0.7f);
    for (int i = 0; i < 12; ++i) Sparkle(c, rng.Uniform(0, w), rng.Uniform(0, h * 0.5f), rng.Uniform(3, 7), kWhite, 0.8f);
  } else {  // pastel
    c.VerticalGradient(Hex("#FFE3F0"), Hex("#E6E0FF"));
    for (int i = 0; i < 9; ++i) {
      Circle(c, rng.Uniform(0, w), rng.Uniform(0, h), rng.Uniform(0.06f, 0.16f) * h, i % 2 ? accent : kWhite,
             i % 2 ? 0.18f : 0.4f);
    }
    for (int i = 0; i < 10; ++i) Sparkle(c, rng.Uniform(0, w), rng.Uniform(0, h), rng.Uniform(4, 9), kWhite, 0.95f);
  }
}

// Like DrawBackground this covers the whole canvas, but an unknown id draws nothing instead of
// falling back to a default.
void DrawPlace(Canvas& c, const std::string& id, Rng& rng) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  if (id == "sea") {
    c.VerticalGradient(Hex("#A8DCFF"), Hex("#FFEAF2"));
    c.Glow(w * 0.2f, h * 0.25f, h * 0.35f, Hex("#FFF3B0"), 0.9f);
    Circle(c, w * 0.2f, h * 0.25f, h * 0.09f, Hex("#FFE27A"));
    // Island with a lighthouse.
    Ellipse(c, w * 0.68f, h * 0.64f, w * 0.2f, h * 0.17f, Hex("#6FBF7A"));
    Ellipse(c, w * 0.63f, h * 0.6f, w * 0.09f, h * 0.1f, Hex("#5AAE6A"));
    RoundRect(c, w * 0.72f, h * 0.22f, w * 0.035f, h * 0.32f, 3, kWhite);
    for (int i = 0; i < 3; ++i) RoundRect(c, w * 0.72f, h * (0.27f + i * 0.09f), w * 0.035f, h * 0.035f, 1, Hex("#FF6F6F"));
    Polygon(c, {{w * 0.71f, h * 0.23f}, {w * 0.765f, h * 0.23f}, {w * 0.7375f, h * 0.17f}}, Hex("#FF6F6F"));
    c.Glow(w * 0.7375f, h * 0.21f, h * 0.12f, Hex("#FFF3B0"), 0.8f);
    // Painted after the island so that it hides the lower part and leaves a straight waterline.
    // The colour fraction is 0 at the horizon, 0.62 h, and 1 at the bottom.
    c.FillFn(0, h * 0.62f, w, h, [&](float, float y) { return y >= h * 0.62f; },
             [&](float, float y) { return Mix(Hex("#6CC4F0"), Hex("#2F86C8"), (y - h * 0.62f) / (h * 0.38f)); }, 1.0f);
    for (int i = 0; i < 14; ++i) {
      const float x = rng.Uniform(0, w), y = rng.Uniform(0.68f, 0.95f) * h;
      Capsule(c, x - 12, y, x + 12, y, 1.6f, kWhite, 0.75f);
    }
    for (int i = 0; i < 3; ++i) {
      const float x = w * (0.35f + 0.08f * i), y = h * (0.2f + 0.05f * (i % 2));
      Arc(c, x - 6, y, 6, 1.8f, kPi * 1.1f, kPi * 1.9f, kInk);
      Arc(c, x + 6, y, 6, 1.8f, kPi * 1.1f, kPi * 1.9f, kInk);
    }
  } else if (id == "mountain") {
    c.VerticalGradient(Hex("#1E2350"), Hex("#6A6AB0"));
    c.Glow(w * 0.55f, h * 0.3f, w * 0.45f, Hex("#B8A8FF"), 0.35f);
    // The stars reach down to 0.7 h and are painted before the mountains, which then cover those
    // behind them.
    for (int i = 0; i < 120; ++i) Circle(c, rng.Uniform(0, w), rng.Uniform(0, h * 0.7f), rng.Uniform(0.5f, 1.7f), kWhite, 0.9f);
    for (int i = 0; i < 5; ++i) Sparkle(c, rng.Uniform(0, w), rng.Uniform(0, h * 0.5f), rng.Uniform(5, 9), Hex("#FFF3B0"));
    Crescent(c, w * 0.85f, h * 0.2f, h * 0.09f, Hex("#FFE07A"));
    Polygon(c, {{-10, h}, {w * 0.25f, h * 0.35f}, {w * 0.5f, h}}, Hex("#4A5590"));
    // The cap shares the peak's corner, and its middle point sits higher than its two lower ones,
    // which notches the snow line.
    Polygon(c, {{w * 0.25f, h * 0.35f}, {w * 0.2f, h * 0.47f}, {w * 0.25f, h * 0.44f}, {w * 0.3f, h * 0.47f}}, kWhite);
    Polygon(c, {{w * 0.3f, h}, {w * 0.62f, h * 0.25f}, {w * 0.95f, h}}, Hex("#3C4680"));
    Polygon(c, {{w * 0.62f, h * 0.25f}, {w * 0.555f, h * 0.4f}, {w * 0.62f, h * 0.36f}, {w * 0.685f, h * 0.4f}}, kWhite);
    Polygon(c, {{w * 0.7f, h}, {w * 0.9f, h * 0.5f}, {w * 1.1f, h}}, Hex("#4A5590"));
    c.Fill(0, h * 0.88f, w, h, [&](float, float y) { return y > h * 0.9f; }, Hex("#2C3466"));
  } else if (id == "orchard") {
    c.VerticalGradient(Hex("#BFE6FF"), Hex("#FFF7E0"));
    c.Fill(0, h * 0.45f, w, h * 0.55f, [&](float, float y) { return y > h * 0.47f; }, Hex("#7CC8FF"));
    Ellipse(c, w * 0.25f, h * 1.05f, w * 0.55f, h * 0.5f, Hex("#9BD67E"));
    Ellipse(c, w * 0.8f, h * 1.1f, w * 0.5f, h * 0.5f, Hex("#7CC46A"));
    for (int i = 0; i < 7; ++i) {
      const float x = w * (0.08f + 0.14f * i), y = h * (0.68f + 0.06f * (i % 2)), r = h * 0.12f;
      RoundRect(c, x - 3, y, 6, r * 1.2f, 2, Hex("#8A6A4A"));
      Circle(c, x, y, r, Hex("#3E9A5A"));
      // Offsets of up to 0.7 r each way put the farthest fruit centre at about 0.99 r, still
      // within the crown.
      for (int k = 0; k < 6; ++k) Circle(c, x + rng.Uniform(-0.7f, 0.7f) * r, y + rng.Uniform(-0.7f, 0.6f) * r, r * 0.16f, Hex("#FFA53D"));
    }
    DrawObject(c, "mikan", w * 0.86f, h * 0.26f, h * 0.16f);
  } else if (id == "snow") {
    c.VerticalGradient(Hex("#CFE4FF"), Hex("#F2F6FF"));
    Ellipse(c, w * 0.3f, h * 1.05f, w * 0.6f, h * 0.38f, Hex("#FFFFFF"));
    Ellipse(c, w * 0.85f, h * 1.08f, w * 0.5f, h * 0.35f, Hex("#EEF3FF"));
    for (int i = 0; i < 4; ++i) {
      // The extra 0.45 w from the third tree on keeps the middle free for the snowman. The trees
      // stand at 0.08, 0.24, 0.85 and 1.01 of the width, the last one partly outside.
      const float x = w * (0.08f + 0.16f * i) + (i > 1 ? w * 0.45f : 0), y = h * 0.78f, s = h * 0.22f;
      RoundRect(c, x - 3, y, 6, s * 0.3f, 2, Hex("#8A6A4A"));
      Polygon(c, {{x - s * 0.5f, y + 2}, {x + s * 0.5f, y + 2}, {x, y - s}}, Hex("#3E8A6A"));
      Polygon(c, {{x - s * 0.25f, y - s * 0.5f}, {x + s * 0.25f, y - s * 0.5f}, {x, y - s}}, kWhite);
    }
    // Snowman.
    const float sx = w * 0.5f, sy = h * 0.72f, sr = h * 0.14f;
    Circle(c, sx, sy, sr * 1.05f, Hex("#D8E4F8"));
    Circle(c, sx, sy, sr, kWhite);
    Circle(c, sx, sy - sr * 1.45f, sr * 0.72f, Hex("#D8E4F8"));
    Circle(c, sx, sy - sr * 1.45f, sr * 0.68f, kWhite);
    Circle(c, sx - sr * 0.22f, sy - sr * 1.55f, sr * 0.07f, kInk);
    Circle(c, sx + sr * 0.22f, sy - sr * 1.55f, sr * 0.07f, kInk);
    Polygon(c, {{sx, sy - sr * 1.42f}, {sx, sy - sr * 1.3f}, {sx + sr * 0.35f, sy - sr * 1.36f}}, Hex("#FF9A3D"));
    RoundRect(c, sx - sr * 0.75f, sy - sr * 0.95f, sr * 1.5f, sr * 0.2f, 4, Hex("#9C8CFF"));
    RoundRect(c, sx - sr * 0.5f, sy - sr * 2.55f, sr, sr * 0.55f, 3, kInk);
    RoundRect(c, sx - sr * 0.7f, sy - sr * 2.05f, sr * 1.4f, sr * 0.12f, 2, kInk);
    // Falling snow comes last so that it also passes in front of the trees and the snowman.
    for (int i = 0; i < 60; ++i) Circle(c, rng.Uniform(0, w), rng.Uniform(0, h), rng.Uniform(1.2f, 3.0f), kWhite, 0.95f);
  } else if (id == "beach") {
    c.VerticalGradient(Hex("#8FD8FF"), Hex("#E8FBFF"));
    c.Glow(w * 0.78f, h * 0.2f, h * 0.4f, Hex("#FFF3B0"), 0.9f);
    Circle(c, w * 0.78f, h * 0.2f, h * 0.1f, Hex("#FFD34D"));
    c.FillFn(0, h * 0.5f, w, h * 0.75f, [&](float, float y) { return y >= h * 0.5f && y < h * 0.72f; },
             [&](float, float y) { return Mix(Hex("#4FE0D8"), Hex("#22A8C8"), (y - h * 0.5f) / (h * 0.22f)); }, 1.0f);
    // Sand is laid over the sea's lower edge. Six radians are just under one full wave, which
    // moves the shoreline up to 8 units up or down.
    c.Fill(0, h * 0.66f, w, h,
           [&](float x, float y) { return y > h * 0.7f + 8.0f * std::sin(x / w * 6.0f); }, Hex("#FFE6B0"));
    for (int i = 0; i < 8; ++i) {
      const float x = rng.Uniform(0, w), y = rng.Uniform(0.54f, 0.66f) * h;
      Capsule(c, x - 10, y, x + 10, y, 1.4f, kWhite, 0.8f);
    }
    // Palm tree.
    const float px = w * 0.2f, py = h * 0.25f;
    // The trunk is a row of 41 discs from the top (t = 0) to the foot (t = 1). The squared term
    // bends it 18 units to the right on the way down, and two darker discs in every eight make the
    // rings.
    for (int i = 0; i <= 40; ++i) {
      const float t = i / 40.0f;
      Circle(c, px - 18 * (1 - t) * (1 - t) + 18, py + t * h * 0.62f, 6 + 2 * t, i % 8 < 2 ? Hex("#8E5E2E") : Hex("#A8743C"));
    }
    for (int i = 0; i < 5; ++i) {
      const float ang = kPi * (1.05f + 0.22f * i);
      Ellipse(c, px + 18 + std::cos(ang) * 30, py + std::sin(ang) * 14 + 10, 30, 8, Hex("#3EAA5A"));
    }
    Flower(c, w * 0.9f, h * 0.84f, h * 0.09f, Hex("#FF5A7E"), Hex("#FFE07A"));
  }
}

void DrawPenlights(Canvas& c, Color light, Rng& rng) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  c.VerticalGradient(Hex("#1A1233"), Hex("#3A2758"));
  // The stage at the back with its lights.
  RoundRect(c, w * 0.2f, h * 0.08f, w * 0.6f, h * 0.3f, 10, Hex("#2E2050"));
  for (int i = 0; i < 4; ++i) c.Glow(w * (0.28f + 0.15f * i), h * 0.12f, h * 0.18f, Lighter(light, 0.5f), 0.7f);
  c.Glow(w * 0.5f, h * 0.85f, w * 0.75f, light, 0.35f);
  for (int row = 0; row < 3; ++row) {
    // Later rows are nearer to the viewer, so they stand lower and are larger: the tube length
    // grows from 16 to 34 and its radius from 2.6 to 5.
    const float y = h * (0.5f + 0.19f * row), len = 16.0f + row * 9.0f, rad = 2.6f + row * 1.2f;
    // Fewer lights fit in the nearer rows: a width of 640 gives 24, 16 and 12. On a very narrow
    // canvas the count is 0 and the loops that divide by it do not run.
    const int count = static_cast<int>(w / (26 + row * 12));
    for (int i = 0; i < count; ++i) {
      // Each light has its own slot and moves only within its inner 80%, so the row looks uneven
      // without bunching up.
      const float x = (i + rng.Uniform(0.1f, 0.9f)) * w / count;
      const float ang = rng.Uniform(-0.45f, 0.45f);
      const float tx = x + std::sin(ang) * len, ty = y - std::cos(ang) * len;
      c.Glow((x + tx) / 2, (y + ty) / 2, len * 1.3f, light, 0.6f);
      Capsule(c, x, y, tx, ty, rad, light);
      Capsule(c, x, y, tx, ty, rad * 0.45f, Lighter(light, 0.7f));
      // The dark handle continues the tube in the opposite direction, for 30% of its length.
      Capsule(c, x, y, x - std::sin(ang) * len * 0.3f, y + std::cos(ang) * len * 0.3f, rad * 0.9f, Hex("#1E1533"));
    }
    for (int i = 0; i < count; ++i) {
      // Heads follow all the lights of their row, so they cover the handles, and the next row in
      // turn covers them.
      Circle(c, (i + 0.5f) * w / count, y + len * 0.5f + 8, 6.0f + row * 4.0f, Hex("#140D26"));
    }
  }
}

void DrawPeopleScene(Canvas& c, const std::vector<Look>& people, Expression expr,
                     const std::vector<std::string>& props) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  // Counting at least one person keeps the width limit below from dividing by zero. With an empty
  // list only the props are drawn.
  const size_t n = std::max<size_t>(people.size(), 1);
  static const float kRadius[] = {0.0f, 0.27f, 0.22f, 0.19f, 0.16f, 0.14f};
  float r = h * kRadius[std::min<size_t>(n, 5)];
  // The smaller of the height and width limits wins. On 640 by 360, three people get 68.4 from the
  // height, while six would get 50.4 from it but are held to about 36.8 by the width.
  r = std::min(r, w / (2.9f * n));
  // The picture's lower edge then meets a person where the collar points join, 1.62 r below the
  // head centre.
  const float cy = h - 1.62f * r;
  for (size_t i = 0; i < people.size(); ++i) {
    const float cx = w * (i + 1.0f) / (people.size() + 1.0f);
    // In groups of three or more every second person stands a little higher, which breaks up the
    // row.
    const float lift = (people.size() > 2 && i % 2 == 1) ? -0.18f * r : 0.0f;
    DrawPerson(c, people[i], cx, cy + lift, r, expr);
  }
  const float ps = std::min(h * 0.21f, w * 0.11f);
  // Props fill the upper left, upper right, lower left and lower right in that order, on top of
  // the people; entries after the fourth are ignored.
  const float slots[][2] = {{0.15f, 0.42f}, {0.85f, 0.42f}, {0.14f, 0.8f}, {0.86f, 0.8f}};
  for (size_t i = 0; i < props.size() && i < 4; ++i) {
    DrawObject(c, props[i], w * slots[i][0], h * slots[i][1], ps);
  }
}

void DrawBadge(Canvas& c, const std::string& object, Color colour) {
  const float cx = c.Width() / 2.0f, cy = c.Height() / 2.0f;
  const float r = std::min(c.Width(), c.Height()) * 0.41f;
  Circle(c, cx + 0.05f * r, cy + 0.07f * r, r, Darker(colour, 0.4f), 0.3f);
  // Each disc covers the middle of the one before it, leaving a white rim of 0.08 r, a coloured
  // ring of 0.12 r and a pale field for the object.
  Circle(c, cx, cy, r, kWhite);
  Circle(c, cx, cy, 0.92f * r, colour);
  Circle(c, cx, cy, 0.8f * r, Lighter(colour, 0.72f));
  DrawObject(c, object, cx, cy, 0.52f * r);
  // The shine runs along the middle of the coloured ring, between 0.8 r and 0.92 r, at the upper
  // left.
  Arc(c, cx, cy, 0.86f * r, 0.05f * r, kPi * 1.15f, kPi * 1.42f, kWhite, 0.75f);
}

void DrawObjectsScene(Canvas& c, const std::vector<std::string>& objects, bool spotlit) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  const size_t n = objects.size();
  // Two objects on 640 by 360 may be 115.2 by height but only about 97 by width, so 97 is used.
  // Counting at least one avoids dividing by zero for an empty list.
  const float s = std::min(h * 0.32f, w / (3.3f * std::max<size_t>(n, 1)));
  for (size_t i = 0; i < n; ++i) {
    const float cx = w * (i + 1.0f) / (n + 1.0f);
    // With more than one object, every second one hangs 6% of the height lower.
    const float cy = h * 0.5f + ((n > 1 && i % 2 == 1) ? h * 0.06f : 0.0f);
    if (spotlit) {
      c.Glow(cx, cy, s * 1.6f, Hex("#FFF6FF"), 0.9f);
      Circle(c, cx, cy, s * 1.08f, Hex("#FFF6FF"), 0.55f);
    }
    DrawObject(c, objects[i], cx, cy, s);
  }
}

}  // namespace content

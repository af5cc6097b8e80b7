/*
 * Draws decorative pictures such as buttons, hearts, coins and portraits by adding SVG elements to
 * the Svg it is given. HeartPath and StarPath only build path data, which the drawing functions
 * then fill and outline. Elements added later cover earlier ones, so the order of calls within a
 * function is the stacking order. Many measures are fractions of a size argument, so that a
 * picture keeps its proportions, and y grows downwards, as usual in SVG. Nothing is remembered
 * between calls.
 */
#include "tools/art/Shapes.h"

#include <cmath>

namespace vexart {

namespace {
constexpr double kPi = 3.14159265358979323846;

// A tiny fixed generator so that decorations land in the same places on
// every run (the written files must not change unless the design does).
struct Lcg {
  unsigned state;
  double Next() {
    // The product is meant to overflow: unsigned arithmetic wraps round, which keeps a 32-bit
    // state modulo 2^32.
    state = state * 1664525u + 1013904223u;
    // Drops the lowest 8 bits, the least random ones in a generator of this kind, and divides the
    // remaining 24 bits by 2^24. The result runs from 0 up to, but not including, 1.
    return (state >> 8) / 16777216.0;
  }
};
} // namespace

void Card(Svg& s, double x, double y, double w, double h, double r, const std::string& top,
          const std::string& bottom) {
  // Equal colours are used as a plain fill, so no gradient is defined for them.
  std::string fill = top == bottom ? top : s.LinearV(top, bottom);
  s.Rect(x, y, w, h, r, fill, "filter=\"" + s.Shadow(6, 8, 0.18) + "\"");
}

void Pill(Svg& s, double x, double y, double w, double h, const std::string& base, const std::string& label,
          double labelSize) {
  // Half the height as corner radius turns both ends into half circles.
  double r = h / 2;
  s.Rect(x, y, w, h, r, s.LinearV(Shade(base, 0.12), base), "filter=\"" + s.Shadow(4, 5, 0.22) + "\"");
  // A stroke is centred on its outline, so insetting by 1 keeps the 2-unit line inside the pill,
  // from 0 to 2 units off its edge. The radius shrinks by the same 1 to keep the curves parallel.
  s.Rect(x + 1, y + 1, w - 2, h - 2, r - 1, "none", "stroke=\"#FFFFFF\" stroke-width=\"2\"");
  // a soft gloss on the upper half
  s.Rect(x + r * 0.5, y + 4, w - r, h * 0.32, h * 0.16, "#FFFFFF", "opacity=\"0.22\"");
  if (!label.empty()) {
    TextStyle t;
    t.size = labelSize;
    t.fill = "#FFFFFF";
    // SVG places text by its baseline, so the baseline is lowered by 0.36 of the font size to
    // centre the letters by eye: 10.8 units at size 30.
    s.Text(x + w / 2, y + h / 2 + labelSize * 0.36, label, t);
  }
}

void Ribbon(Svg& s, double cx, double cy, double w, double h, const std::string& base, const std::string& label,
            double labelSize) {
  double x0 = cx - w / 2, x1 = cx + w / 2, y0 = cy - h / 2, y1 = cy + h / 2;
  std::string dark = Shade(base, -0.2);
  // The tails reach 0.6 of this beyond the band and start a full length inside it. With h = 100
  // that is 33 units outside and 55 inside, so the whole ribbon is wider than w by 66.
  double tail = h * 0.55;
  // folded tails behind the band
  s.Path("M" + Num(x0 + tail) + "," + Num(y0 + h * 0.25) + " L" + Num(x0 - tail * 0.6) + "," + Num(y0 + h * 0.25) +
             " L" + Num(x0 - tail * 0.1) + "," + Num(cy + h * 0.5) + " L" + Num(x0 - tail * 0.6) + "," +
             Num(y1 + h * 0.25) + " L" + Num(x0 + tail) + "," + Num(y1 + h * 0.25) + " Z",
         dark);
  // Mirror image of the left tail: the same offsets with the x signs turned. A change to one has
  // to be made in the other as well.
  s.Path("M" + Num(x1 - tail) + "," + Num(y0 + h * 0.25) + " L" + Num(x1 + tail * 0.6) + "," + Num(y0 + h * 0.25) +
             " L" + Num(x1 + tail * 0.1) + "," + Num(cy + h * 0.5) + " L" + Num(x1 + tail * 0.6) + "," +
             Num(y1 + h * 0.25) + " L" + Num(x1 - tail) + "," + Num(y1 + h * 0.25) + " Z",
         dark);
  // Drawn after the tails so that the band hides their inner ends and they seem to come from
  // behind.
  s.Rect(x0, y0, w, h, h * 0.18, s.LinearV(Shade(base, 0.15), base), "filter=\"" + s.Shadow(3, 4, 0.2) + "\"");
  s.Rect(x0 + 6, y0 + 6, w - 12, h - 12, h * 0.12, "none",
         "stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-dasharray=\"6 5\" opacity=\"0.8\"");
  TextStyle t;
  t.size = labelSize;
  t.fill = "#FFFFFF";
  t.weight = 900;
  s.Text(cx, cy + labelSize * 0.36, label, t);
}

// Two mirrored Bézier curves run from the lower tip up the left side to the notch and back down
// the right side. Coordinates are in units of half the size: with size 100 the tip lies 42.5 below
// the centre and the notch 25 above it. The curves do not reach their control points, so the heart
// comes out only about four fifths of size wide.
std::string HeartPath(double cx, double cy, double size) {
  double k = size / 2;
  auto P = [&](double x, double y) { return Num(cx + x * k) + "," + Num(cy + y * k); };
  return "M" + P(0, 0.85) + " C" + P(-1.25, 0.05) + " " + P(-0.85, -1.05) + " " + P(0, -0.5) + " C" +
         P(0.85, -1.05) + " " + P(1.25, 0.05) + " " + P(0, 0.85) + " Z";
}

std::string StarPath(double cx, double cy, double outer, double inner, int points, double rotation) {
  std::string d;
  for (int i = 0; i < points * 2; ++i) {
    // Starts straight up, at minus a quarter turn, and steps half a point at a time, so that tips
    // and notches alternate. Five points give ten corners 36 degrees apart. The rotation is in
    // radians and is added to that start.
    double a = -kPi / 2 + rotation + i * kPi / points;
    double r = i % 2 == 0 ? outer : inner;
    d += (i == 0 ? "M" : " L") + Num(cx + r * std::cos(a)) + "," + Num(cy + r * std::sin(a));
  }
  return d + " Z";
}

void Heart(Svg& s, double cx, double cy, double size, const std::string& base) {
  s.Path(HeartPath(cx, cy, size), s.LinearV(Shade(base, 0.3), base),
         "stroke=\"#FFFFFF\" stroke-width=\"" + Num(size * 0.06) + "\" stroke-linejoin=\"round\"");
  // The highlight's centre is repeated in rotate(), because SVG would otherwise turn it about the
  // origin and carry it away from the heart.
  s.Ellipse(cx - size * 0.2, cy - size * 0.15, size * 0.12, size * 0.07, "#FFFFFF",
            "opacity=\"0.7\" transform=\"rotate(-35 " + Num(cx - size * 0.2) + " " + Num(cy - size * 0.15) + ")\"");
}

// Uses the path and stroke width of Heart, so that both cover the same area and one can take the
// other's place.
void HeartOutline(Svg& s, double cx, double cy, double size) {
  s.Path(HeartPath(cx, cy, size), "#F3E8F5",
         "stroke=\"#D9C6E0\" stroke-width=\"" + Num(size * 0.06) + "\" stroke-linejoin=\"round\"");
}

void Star(Svg& s, double cx, double cy, double r, const std::string& base) {
  s.Path(StarPath(cx, cy, r, r * 0.5), s.LinearV(Shade(base, 0.35), base),
         "stroke=\"#FFFFFF\" stroke-width=\"" + Num(r * 0.12) + "\" stroke-linejoin=\"round\"");
}

// Keeps the radii and stroke width of Star, so a filled star and this one match in place.
void StarOutline(Svg& s, double cx, double cy, double r) {
  s.Path(StarPath(cx, cy, r, r * 0.5), "#EEE6F3",
         "stroke=\"#D2C4DC\" stroke-width=\"" + Num(r * 0.12) + "\" stroke-linejoin=\"round\"");
}

void Sparkle(Svg& s, double cx, double cy, double r, const std::string& fill, double opacity) {
  // The four sides bend towards control points this far from the centre in x and y. At 0.5 of r
  // the sides would be straight; at 0.22 they curve deeply inwards and leave thin arms.
  double q = r * 0.22;
  s.Path("M" + Num(cx) + "," + Num(cy - r) + " Q" + Num(cx + q) + "," + Num(cy - q) + " " + Num(cx + r) + "," +
             Num(cy) + " Q" + Num(cx + q) + "," + Num(cy + q) + " " + Num(cx) + "," + Num(cy + r) + " Q" +
             Num(cx - q) + "," + Num(cy + q) + " " + Num(cx - r) + "," + Num(cy) + " Q" + Num(cx - q) + "," +
             Num(cy - q) + " " + Num(cx) + "," + Num(cy - r) + " Z",
         fill, "opacity=\"" + Num(opacity) + "\"");
}

void Coin(Svg& s, double cx, double cy, double r) {
  // A darker disc set slightly lower shows below the face as the coin's edge. It has to come
  // first, and it makes the coin reach 1.08 r below the centre.
  s.Circle(cx, cy + r * 0.08, r, "#E09A1E");
  s.Circle(cx, cy, r, s.LinearV("#FFE28A", colour::kCoin), "stroke=\"#FFFFFF\" stroke-width=\"" + Num(r * 0.08) + "\"");
  s.Circle(cx, cy, r * 0.72, "none", "stroke=\"#F0A92A\" stroke-width=\"" + Num(r * 0.08) + "\"");
  s.Path(StarPath(cx, cy, r * 0.42, r * 0.2), "#F0A92A");
  // Turned about its own centre, like the highlight of Heart.
  s.Ellipse(cx - r * 0.38, cy - r * 0.42, r * 0.22, r * 0.12, "#FFFFFF",
            "opacity=\"0.75\" transform=\"rotate(-40 " + Num(cx - r * 0.38) + " " + Num(cy - r * 0.42) + ")\"");
}

void Gem(Svg& s, double cx, double cy, double size) {
  double w = size, h = size * 0.86;
  // The three levels of the cut: with size 100, h is 86 and the flat top lies about 36 above the
  // centre, the widest line about 10 above and the tip 43 below.
  double top = cy - h * 0.42, mid = cy - h * 0.12, bottom = cy + h * 0.5;
  // Takes finished coordinates and only formats them, unlike the P in HeartPath and Crown, which
  // also scales.
  auto P = [&](double x, double y) { return Num(x) + "," + Num(y); };
  std::string outline = "M" + P(cx - w * 0.3, top) + " L" + P(cx + w * 0.3, top) + " L" + P(cx + w * 0.5, mid) +
                        " L" + P(cx, bottom) + " L" + P(cx - w * 0.5, mid) + " Z";
  s.Path(outline, s.LinearV("#B5EBFF", colour::kGem),
         "stroke=\"#FFFFFF\" stroke-width=\"" + Num(size * 0.05) + "\" stroke-linejoin=\"round\"");
  // facets
  s.Path("M" + P(cx - w * 0.5, mid) + " L" + P(cx + w * 0.5, mid) + " M" + P(cx - w * 0.14, top) + " L" +
             P(cx - w * 0.22, mid) + " L" + P(cx, bottom) + " L" + P(cx + w * 0.22, mid) + " L" +
             P(cx + w * 0.14, top),
         "none", "stroke=\"#FFFFFF\" stroke-width=\"" + Num(size * 0.03) + "\" opacity=\"0.8\" stroke-linejoin=\"round\"");
  // The pale top facet uses the same corners as the facet lines above, 0.14 w and 0.22 w from the
  // middle, so these have to change together.
  s.Path("M" + P(cx - w * 0.14, top) + " L" + P(cx + w * 0.14, top) + " L" + P(cx + w * 0.22, mid) + " L" +
             P(cx - w * 0.22, mid) + " Z",
         "#FFFFFF", "opacity=\"0.45\"");
}

void Ticket(Svg& s, double cx, double cy, double w, double h, const std::string& base) {
  // n is the radius of the bites cut out of the outline, 16 for a height of 100.
  double x = cx - w / 2, y = cy - h / 2, n = h * 0.16;
  // The outline runs clockwise while the sweep flag 0 turns the arcs the other way, so they cut
  // inwards instead of rounding outwards. There are six bites: one at each corner and one halfway
  // down each side, where the straight parts stop n above and below cy.
  std::string body = "M" + Num(x + n) + "," + Num(y) + " H" + Num(x + w - n) + " A" + Num(n) + "," + Num(n) +
                     " 0 0 0 " + Num(x + w) + "," + Num(y + n) + " V" + Num(cy - n) + " A" + Num(n) + "," + Num(n) +
                     " 0 0 0 " + Num(x + w) + "," + Num(cy + n) + " V" + Num(y + h - n) + " A" + Num(n) + "," +
                     Num(n) + " 0 0 0 " + Num(x + w - n) + "," + Num(y + h) + " H" + Num(x + n) + " A" + Num(n) +
                     "," + Num(n) + " 0 0 0 " + Num(x) + "," + Num(y + h - n) + " V" + Num(cy + n) + " A" + Num(n) +
                     "," + Num(n) + " 0 0 0 " + Num(x) + "," + Num(cy - n) + " V" + Num(y + n) + " A" + Num(n) +
                     "," + Num(n) + " 0 0 0 " + Num(x + n) + "," + Num(y) + " Z";
  s.Path(body, s.LinearV(Shade(base, 0.3), base),
         "stroke=\"#FFFFFF\" stroke-width=\"" + Num(h * 0.06) + "\" stroke-linejoin=\"round\"");
  // A dashed tear line at 68% of the width splits off a stub; the star at 36% then sits near the
  // middle of the larger part.
  s.Path("M" + Num(x + w * 0.68) + "," + Num(y + h * 0.14) + " V" + Num(y + h * 0.86), "none",
         "stroke=\"#FFFFFF\" stroke-width=\"" + Num(h * 0.05) + "\" stroke-dasharray=\"" + Num(h * 0.08) + " " +
             Num(h * 0.07) + "\"");
  s.Path(StarPath(x + w * 0.36, cy, h * 0.24, h * 0.11), "#FFFFFF", "opacity=\"0.9\"");
}

void Crown(Svg& s, double cx, double cy, double w) {
  double h = w * 0.72, x = cx - w / 2, y = cy - h / 2;
  // Takes fractions of the crown's box, with 0,0 at the top left and 1,1 at the bottom right, so
  // the outline can be read without knowing w.
  auto P = [&](double fx, double fy) { return Num(x + fx * w) + "," + Num(y + fy * h); };
  std::string d = "M" + P(0.06, 0.86) + " L" + P(0.0, 0.28) + " L" + P(0.28, 0.52) + " L" + P(0.5, 0.12) + " L" +
                  P(0.72, 0.52) + " L" + P(1.0, 0.28) + " L" + P(0.94, 0.86) + " Z";
  s.Path(d, s.LinearV("#FFE7A0", colour::kGold),
         "stroke=\"#FFFFFF\" stroke-width=\"" + Num(w * 0.04) + "\" stroke-linejoin=\"round\" filter=\"" +
             s.Shadow(2, 2, 0.25) + "\"");
  s.Rect(x + w * 0.06, y + h * 0.74, w * 0.88, h * 0.16, h * 0.05, "#F2A922");
  // The balls sit on the three peaks, lifted by 0.04 h above the corners. The outer two are
  // centred on the box's edges, so the crown reaches 0.06 w past w on either side.
  s.Circle(x + w * 0.0, y + h * 0.24, w * 0.06, "#FFFFFF");
  s.Circle(x + w * 0.5, y + h * 0.08, w * 0.07, "#FFFFFF");
  s.Circle(x + w * 1.0, y + h * 0.24, w * 0.06, "#FFFFFF");
  s.Circle(x + w * 0.5, y + h * 0.6, w * 0.07, colour::kPrimary, "stroke=\"#FFFFFF\" stroke-width=\"2\"");
  s.Circle(x + w * 0.25, y + h * 0.66, w * 0.045, colour::kGem);
  s.Circle(x + w * 0.75, y + h * 0.66, w * 0.045, colour::kGem);
}

void Clock(Svg& s, double cx, double cy, double r, const std::string& base) {
  s.Circle(cx, cy, r, "#FFFFFF", "stroke=\"" + base + "\" stroke-width=\"" + Num(r * 0.16) + "\"");
  // Steps of three hours give four marks, at 12, 3, 6 and 9.
  for (int i = 0; i < 12; i += 3) {
    double a = i * kPi / 6;
    // Sine for x and minus cosine for y put i = 0 at the top and let the marks run clockwise.
    s.Circle(cx + r * 0.7 * std::sin(a), cy - r * 0.7 * std::cos(a), r * 0.06, base);
  }
  s.Path("M" + Num(cx) + "," + Num(cy) + " V" + Num(cy - r * 0.55) + " M" + Num(cx) + "," + Num(cy) + " L" +
             Num(cx + r * 0.4) + "," + Num(cy + r * 0.1),
         "none", "stroke=\"" + colour::kText + "\" stroke-width=\"" + Num(r * 0.12) + "\" stroke-linecap=\"round\"");
}

void Padlock(Svg& s, double cx, double cy, double size) {
  // With size 100 the body is 70 wide and runs from 5 above the centre to 47 below it.
  double w = size * 0.7, h = size * 0.52, bodyTop = cy - size * 0.05;
  // The shackle goes first, so that the body covers the rounded ends of its legs. The arc's radius
  // equals half the distance between the legs, which makes it an exact half circle.
  s.Path("M" + Num(cx - w * 0.3) + "," + Num(bodyTop) + " V" + Num(cy - size * 0.22) + " A" + Num(w * 0.3) + "," +
             Num(w * 0.3) + " 0 0 1 " + Num(cx + w * 0.3) + "," + Num(cy - size * 0.22) + " V" + Num(bodyTop),
         "none", "stroke=\"#FFFFFF\" stroke-width=\"" + Num(size * 0.1) + "\" stroke-linecap=\"round\"");
  s.Rect(cx - w / 2, bodyTop, w, h, size * 0.1, s.LinearV("#FFE28A", colour::kGold),
         "stroke=\"#FFFFFF\" stroke-width=\"" + Num(size * 0.04) + "\"");
  s.Circle(cx, bodyTop + h * 0.42, size * 0.06, "#B07A12");
  // Starts at the centre of the round hole above, so that the two join into one keyhole.
  s.Rect(cx - size * 0.025, bodyTop + h * 0.42, size * 0.05, h * 0.3, size * 0.02, "#B07A12");
}

void RoundBadge(Svg& s, double cx, double cy, double r, const std::string& base) {
  s.Circle(cx, cy, r, s.LinearV(Shade(base, 0.25), base), "filter=\"" + s.Shadow(4, 5, 0.22) + "\"");
  // Inset and stroke are fixed units and do not scale with r: the white ring covers r - 5 to r - 1
  // and leaves a thin rim of the base colour. The radius has to be larger than 3 for the ring to
  // exist.
  s.Circle(cx, cy, r - 3, "none", "stroke=\"#FFFFFF\" stroke-width=\"4\"");
  s.Ellipse(cx, cy - r * 0.5, r * 0.55, r * 0.22, "#FFFFFF", "opacity=\"0.25\"");
}

void Confetti(Svg& s, double x, double y, double w, double h, int count, unsigned seed, double opacity) {
  static const std::string kColours[] = {"#FF8FB1", "#7CC8FF", "#FFC861", "#9C8CFF", "#6FD6A8", "#FFFFFF"};
  // The same seed gives the same layout. Adding, removing or reordering a Next call below moves
  // the pieces that follow.
  Lcg rng{seed};
  for (int i = 0; i < count; ++i) {
    // The three values are drawn in this order and the colour comes fourth. The radius lies
    // between 3 and 10. The centres stay inside the rectangle, but a piece near its edge can stick
    // out.
    double px = x + rng.Next() * w, py = y + rng.Next() * h, r = 3 + rng.Next() * 7;
    // Next stays below 1, so the product is below 6 and the index runs from 0 to 5; the remainder
    // keeps it in the table in any case.
    const std::string& c = kColours[static_cast<int>(rng.Next() * 6) % 6];
    // Starting with the first piece, one in three is a sparkle, enlarged by 1.6 because its thin
    // arms cover less area than a disc. Neither branch draws a random number, so the choice does
    // not shift the sequence.
    if (i % 3 == 0)
      Sparkle(s, px, py, r * 1.6, c, opacity);
    else
      s.Circle(px, py, r, c, "opacity=\"" + Num(opacity * 0.8) + "\"");
  }
}

void Rays(Svg& s, double cx, double cy, double r, int count, const std::string& fill, double opacity) {
  std::string d;
  for (int i = 0; i < count; ++i) {
    // A ray covers 0.22 of a step to either side of its middle, so 44% of the circle is filled.
    // With 12 rays the step is 30 degrees and a ray is 13.2 degrees wide; the first one points to
    // the right.
    double a0 = (i - 0.22) * 2 * kPi / count, a1 = (i + 0.22) * 2 * kPi / count;
    d += "M" + Num(cx) + "," + Num(cy) + " L" + Num(cx + r * std::cos(a0)) + "," + Num(cy + r * std::sin(a0)) +
         " L" + Num(cx + r * std::cos(a1)) + "," + Num(cy + r * std::sin(a1)) + " Z ";
  }
  // The rays share one path, so the opacity applies to them as a single shape and does not add up
  // where they meet in the centre.
  s.Path(d, fill, "opacity=\"" + Num(opacity) + "\"");
}

// Paints a round portrait from back to front: background, back hair, body, face, front hair,
// accessories. The style is looked at in several places, from both hair switches to the eyes,
// mouth and accessories, so a new one has to be considered in each. A value without a case of its
// own falls to the defaults: short back hair, zig-zag fringe and a plain smile.
void Avatar(Svg& s, double x, double y, double size, const std::string& base, int style) {
  // Drawn on a 256-unit square and scaled into place.
  const std::string skin = "#FFE9DC", skinShade = "#F7CDB8";
  // Hair, eyes and outfit are shades of base, negative amounts being darker and positive ones
  // lighter, while the skin keeps its fixed colours.
  const std::string hair = Shade(base, -0.22), hairLight = Shade(base, 0.18);
  const std::string eye = Shade(base, -0.62);
  // Given in the 256-unit square, because it is applied inside the scaled group below.
  std::string clip = s.Clip("<circle cx=\"128\" cy=\"128\" r=\"122\"/>");
  // x and y are the top left corner of the portrait, not its centre as in most shapes above. A
  // size of 128 gives a scale of 0.5.
  s.BeginGroup("transform=\"translate(" + Num(x) + "," + Num(y) + ") scale(" + Num(size / 256) + ")\"");
  s.Circle(128, 128, 126, "#FFFFFF");
  s.Circle(128, 128, 122, s.LinearV(Shade(base, 0.7), Shade(base, 0.3)));
  // Hair and shoulders are drawn past the disc, the shoulders as far down as y = 314, and this
  // clip cuts them off at its edge.
  s.BeginGroup("clip-path=\"" + clip + "\"");
  // little stars in the background
  Sparkle(s, 40, 60, 12, "#FFFFFF", 0.8);
  Sparkle(s, 218, 52, 9, "#FFFFFF", 0.7);
  Sparkle(s, 30, 150, 7, "#FFFFFF", 0.6);

  // Defined once and used for back and front hair alike, so that the pieces share one colouring.
  std::string hairFill = s.LinearV(hairLight, hair);
  // back hair
  switch (style) {
    case 0:  // long hair with a side ponytail
      s.Path("M60,120 C52,190 60,240 70,262 L186,262 C196,240 204,190 196,120 Z", hairFill);
      s.Ellipse(214, 150, 28, 62, hairFill, "transform=\"rotate(-14 214 150)\"");
      s.Circle(202, 96, 13, "#FFFFFF", "stroke=\"" + Shade(base, -0.1) + "\" stroke-width=\"4\"");
      break;
    case 1:  // rounded bob
      s.Path("M56,118 C50,170 56,200 72,214 L184,214 C200,200 206,170 200,118 Z", hairFill);
      break;
    case 2:  // twin tails
      s.Ellipse(44, 168, 28, 66, hairFill, "transform=\"rotate(12 44 168)\"");
      s.Ellipse(212, 168, 28, 66, hairFill, "transform=\"rotate(-12 212 168)\"");
      s.Path("M62,120 C58,160 62,180 74,190 L182,190 C194,180 198,160 194,120 Z", hairFill);
      break;
    case 3:  // long straight hair
      s.Rect(58, 90, 140, 180, 40, hairFill);
      break;
    default:  // short hair
      s.Path("M62,116 C58,150 62,170 72,180 L184,180 C194,170 198,150 194,116 Z", hairFill);
      break;
  }
  // shoulders and outfit
  s.Ellipse(128, 262, 92, 52, s.LinearV(Shade(base, 0.15), Shade(base, -0.05)));
  s.Path("M100,214 L128,240 L156,214 Z", "#FFFFFF");
  // The neck runs from 168 to 214. The face, drawn next, reaches down to 196 and covers its upper
  // part, which leaves a darker strip under the chin.
  s.Rect(114, 168, 28, 46, 10, skinShade);
  // face
  s.Ellipse(128, 130, 62, 66, skin);
  // eyes
  if (style == 2) {
    // Both curves arch upwards between their ends, which reads as eyes closed in a smile, so this
    // style needs no pupils or lash lines.
    s.Path("M94,140 Q104,128 114,140 M142,140 Q152,128 162,140", "none",
           "stroke=\"" + eye + "\" stroke-width=\"5\" stroke-linecap=\"round\"");
  } else {
    // Style 3 gets slightly narrower eyes. The lash lines below take their height from ry, with
    // control points at 122 for 13 and 124 for 11, so they stay close to the upper edge of the
    // eye.
    double ry = style == 3 ? 11 : 13;
    for (double ex : {104.0, 152.0}) {
      s.Ellipse(ex, 140, 9.5, ry, s.LinearV(Shade(eye, 0.25), eye));
      // The highlights are offset to the same side in both eyes and not mirrored, as if the light
      // came from one direction.
      s.Circle(ex - 3, 135, 3.6, "#FFFFFF");
      s.Circle(ex + 3, 145, 1.8, "#FFFFFF", "opacity=\"0.8\"");
    }
    // upper lash lines hugging the eyes, and soft brows well above them
    s.Path("M93,131 Q104," + Num(140 - ry - 5) + " 115,130 M141,130 Q152," + Num(140 - ry - 5) + " 163,131", "none",
           "stroke=\"" + eye + "\" stroke-width=\"4\" stroke-linecap=\"round\"");
    s.Path("M96,116 Q104,111 112,115 M144,115 Q152,111 160,116", "none",
           "stroke=\"" + hair + "\" stroke-width=\"3\" stroke-linecap=\"round\" opacity=\"0.8\"");
  }
  // cheeks and mouth
  s.Ellipse(90, 160, 11, 6, "#FF9DB5", "opacity=\"0.6\"");
  s.Ellipse(166, 160, 11, 6, "#FF9DB5", "opacity=\"0.6\"");
  // Styles 2 and 4 have an open, filled mouth, style 3 a small restrained line, and the rest a
  // wider smile.
  if (style == 2 || style == 4)
    s.Path("M116,162 Q128,180 140,162 Z", "#E2607F");
  else if (style == 3)
    s.Path("M120,166 Q128,172 136,166", "none", "stroke=\"#C0506B\" stroke-width=\"3\" stroke-linecap=\"round\"");
  else
    s.Path("M117,163 Q128,175 139,163", "none", "stroke=\"#C0506B\" stroke-width=\"3.5\" stroke-linecap=\"round\"");
  // front hair
  switch (style) {
    case 3:  // blunt fringe and straight side locks
      s.Path("M64,134 C60,70 96,46 128,46 C160,46 196,70 192,134 L190,112 L66,112 Z", hairFill);
      s.Rect(60, 100, 18, 120, 8, hairFill);
      s.Rect(178, 100, 18, 120, 8, hairFill);
      s.Circle(84, 80, 10, "#FFFFFF");
      s.Path(StarPath(84, 80, 9, 4), Shade(base, 0.2));
      break;
    case 1:  // side-swept fringe and a clip
      s.Path("M62,134 C58,66 100,46 132,46 C170,46 198,72 194,134 C182,104 160,90 136,86 C116,100 92,110 62,134 Z",
             hairFill);
      // The point in rotate() is the middle of the bar, 160 + 14 and 76 + 4, so the clip tilts in
      // place. Moving the bar means moving that point too.
      s.Rect(160, 76, 28, 8, 4, "#FFFFFF", "transform=\"rotate(-20 174 80)\"");
      s.Rect(164, 88, 24, 8, 4, "#FFC861", "transform=\"rotate(-20 176 92)\"");
      break;
    default:  // soft zig-zag fringe
      s.Path("M64,136 C58,70 98,46 128,46 C160,46 198,70 192,136 Q188,110 176,104 Q166,114 156,98 "
             "Q142,110 128,96 Q114,110 100,98 Q90,114 80,104 Q68,110 64,136 Z",
             hairFill);
      break;
  }
  // a shine on the hair
  s.Path("M92,70 Q128,56 164,70", "none", "stroke=\"#FFFFFF\" stroke-width=\"5\" opacity=\"0.45\" stroke-linecap=\"round\"");
  // accessories
  if (style == 2) {
    // The bobbles sit where the twin tails leave the head and are drawn last, so they cover the
    // joints.
    s.Circle(64, 112, 10, "#FF8FB1", "stroke=\"#FFFFFF\" stroke-width=\"3\"");
    s.Circle(192, 112, 10, "#FF8FB1", "stroke=\"#FFFFFF\" stroke-width=\"3\"");
  } else if (style == 4) {
    s.Path("M150,60 L126,44 L128,76 Z M150,60 L174,44 L172,76 Z", "#FFFFFF",
           "stroke=\"" + Shade(base, -0.15) + "\" stroke-width=\"3\" stroke-linejoin=\"round\"");
    // The knot covers the point where the two halves of the bow meet.
    s.Circle(150, 60, 7, Shade(base, -0.15));
  } else if (style == 0) {
    s.Path(StarPath(86, 84, 12, 5.5), "#FFE28A", "stroke=\"#FFFFFF\" stroke-width=\"2.5\" stroke-linejoin=\"round\"");
  }
  // Ends the clipping first, so that the ring below is drawn whole. It covers radii 120 to 126 and
  // so hides the clipped edge at 122.
  s.EndGroup();
  s.Circle(128, 128, 123, "none", "stroke=\"#FFFFFF\" stroke-width=\"6\"");
  s.EndGroup();
}

} // namespace vexart

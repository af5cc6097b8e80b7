/*
 * Builds the list of pictures for a quiz game, each an entry with a name, a pixel size, a purpose
 * text and a function that draws it as SVG. BuildCatalogue runs the group functions one after
 * another, and each appends its entries through Add. Nothing is drawn at that point: Render later
 * makes a canvas of the stored size and runs the stored function on it. The draw functions
 * therefore outlive the loops and tables that made them, so they hold copies of what they need.
 * Shapes are painted in call order, later ones over earlier ones, and clip or transform groups
 * must be opened and closed in pairs.
 */
#include "tools/art/SpriteCatalogue.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <utf8proc.h>

#include "tools/art/Shapes.h"

namespace vexart {

using namespace colour;

// Each call starts from a fresh canvas, so gradients, clips and shadows defined by one picture
// cannot leak into another. The text is taken after draw has run, because the draw function is
// what fills the canvas. An entry with an empty function would throw std::bad_function_call here,
// not when it was added.
std::string Sprite::Render() const {
  Svg s(width, height);
  draw(s);
  return s.Str();
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The order matters: AddMembers passes each index to Avatar as the style number, so
// inserting a member in the middle changes the style of all those after it.
const std::vector<Member>& Members() {
  static const std::vector<Member> kMembers = {
      {"朝凪 ひより", "#FF8FB1"}, {"月見里 しずく", "#7CC8FF"}, {"柚木 ななせ", "#FFC861"},
      {"氷室 あおい", "#9C8CFF"}, {"夏目 りんか", "#6FD6A8"},
  };
  return kMembers;
}

// Splits composed characters into base and mark, so "ず" (U+305A) becomes "す" (U+3059) followed by
// U+3099 and grows from three bytes to six. Text without composed characters comes back unchanged.
// The input is read as a C string, so anything after an embedded zero byte is dropped.
std::string ToNfd(const std::string& utf8) {
  utf8proc_uint8_t* out = utf8proc_NFD(reinterpret_cast<const utf8proc_uint8_t*>(utf8.c_str()));
  // The library reports failure with a null pointer, and building a std::string from null is
  // undefined, so this test has to come before the copy.
  if (!out) throw std::invalid_argument("not valid UTF-8: " + utf8);
  // The library hands over a malloc'd buffer that the caller must release with free. The text is
  // copied first, since the buffer is gone after the next line.
  std::string result(reinterpret_cast<char*>(out));
  std::free(out);
  return result;
}

namespace {

using Catalogue = std::vector<Sprite>;

// The texts and the function are taken by value and moved into the list, so temporaries cost no
// extra copy. The braces fill Sprite by position, so this order has to match its field order.
// Names are not checked for duplicates: adding one twice leaves two entries.
void Add(Catalogue& list, std::string name, int w, int h, std::string purpose, std::function<void(Svg&)> draw) {
  list.push_back({std::move(name), w, h, std::move(purpose), std::move(draw)});
}

// Sets size, fill and weight and leaves the other TextStyle fields at their defaults. Callers that
// need the text to start or end at x change the anchor on the returned copy.
TextStyle Label(double size, const std::string& fill = kText, int weight = 700) {
  TextStyle t;
  t.size = size;
  t.fill = fill;
  t.weight = weight;
  return t;
}

// Starts from Label, so the two helpers share their defaults, then adds the outline. The width is
// in the same units as the size and does not scale by itself; CountText shows how to tie the two
// together.
TextStyle Outlined(double size, const std::string& fill, const std::string& stroke, double width, int weight = 900) {
  TextStyle t = Label(size, fill, weight);
  t.stroke = stroke;
  t.strokeWidth = width;
  return t;
}

// Pads with a zero up to two digits: 3 gives "03" and 25 gives "25". It does not cut longer
// numbers, so 100 would give "100" and break the even length of the sprite names built from it.
std::string TwoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// The sky gradient with soft round lights, shared by the full-screen backgrounds.
void Sky(Svg& s, unsigned seed, bool busy) {
  // The gradient covers the whole canvas and has to come first, as anything painted before it
  // would be hidden.
  s.Rect(0, 0, s.Width(), s.Height(), 0, s.LinearV(kSkyTop, kSkyBottom));
  // One gradient serves all three lights. It goes from partly opaque in the middle to fully clear
  // at the rim, which is why the circles show no edge against the sky.
  std::string glow = s.Radial("#FFFFFF", "#FFFFFF", 0.55, 0);
  s.Circle(120, 220, 260, glow);
  s.Circle(640, 760, 320, glow);
  s.Circle(180, 1200, 240, glow);
  // The two skies differ in the figures handed to Confetti, 46 and 0.55 against 16 and 0.35, and
  // in the two faint hearts that the calm one leaves out. The seed comes from the caller, so each
  // background has its own fixed value.
  if (busy) {
    Confetti(s, 0, 0, s.Width(), s.Height(), 46, seed, 0.55);
    s.Path(HeartPath(640, 180, 70), "#FFFFFF", "opacity=\"0.35\"");
    s.Path(HeartPath(90, 880, 50), "#FFFFFF", "opacity=\"0.3\"");
  } else {
    Confetti(s, 0, 0, s.Width(), s.Height(), 16, seed, 0.35);
  }
}

// A pastel reward glow with rays behind a reward picture.
void RewardGlow(Svg& s) {
  // Dividing by 2.0 keeps the half when a size is odd. On the 320 × 320 reward pictures the centre
  // is (160, 160), the rays get 160 and the glow 115.2.
  double cx = s.Width() / 2.0, cy = s.Height() / 2.0;
  // Rays first, then the glow over their inner ends, so that they seem to come out of the light
  // and do not meet in a hard point.
  Rays(s, cx, cy, s.Width() * 0.5, 14, "#FFE7A0", 0.55);
  s.Circle(cx, cy, s.Width() * 0.36, s.Radial("#FFFFFF", "#FFF4D6", 1, 0));
}

// The outline grows with the text: size 54 gets a stroke of 11.88 and size 36 one of 7.92, so
// counts look equally bold in a large reward picture and in a small row.
void CountText(Svg& s, double x, double y, const std::string& text, double size) {
  s.Text(x, y, text, Outlined(size, kText, "#FFFFFF", size * 0.22));
}

// The kinds of reward a picture can show. RewardIcon needs a case for each value, so a new kind
// has to be added in both places.
enum class Reward { Heart, Gem, Coin, Ticket };

// The factors bring shapes with different size arguments to about the same visual size. For size
// 90 the heart gets 90, the gem 85.5, the coin 40.5 and the ticket 99 × 59.4. The coin's figure is
// about half the others', as in the 64-pixel icons, where a coin is given 27 and a gem 58. A value
// without a case draws nothing.
void RewardIcon(Svg& s, Reward kind, double cx, double cy, double size) {
  switch (kind) {
    case Reward::Heart: Heart(s, cx, cy, size); break;
    case Reward::Gem: Gem(s, cx, cy, size * 0.95); break;
    case Reward::Coin: Coin(s, cx, cy, size * 0.45); break;
    case Reward::Ticket: Ticket(s, cx, cy, size * 1.1, size * 0.66, kSecondary); break;
  }
}

// A row of rewards, each an icon over "×N".
void RewardRow(Svg& s, const std::vector<std::pair<Reward, int>>& rewards) {
  // The canvas is split evenly among the rewards, so a 450-pixel picture gives three rewards 150
  // pixels each and two rewards 225. With an empty list the division yields infinity, but the loop
  // does not run and just the card is drawn.
  double cell = s.Width() / static_cast<double>(rewards.size());
  Card(s, 8, 8, s.Width() - 16, s.Height() - 22, 28, "#FFFFFF", "#FFF3F8");
  for (size_t i = 0; i < rewards.size(); ++i) {
    // Half a cell is added to reach the cell's middle: three rewards in 450 pixels sit at x = 75,
    // 225 and 375.
    double cx = cell * (i + 0.5);
    s.Circle(cx, 100, 62, s.Radial("#FFF4D6", "#FFFFFF", 1, 0));
    RewardIcon(s, rewards[i].first, cx, 100, 90);
    std::string count = "×" + std::to_string(rewards[i].second);
    // From 10000 on the text has six characters with the "×", so it is set smaller to stay within
    // a 150-pixel cell. The last weekly reward is the one that reaches this.
    CountText(s, cx, 214, count, rewards[i].second >= 10000 ? 30 : 36);
  }
}

// The cover of a quiz picture: a closed stage curtain in the game's pinks
// under a scalloped valance, strewn with "？", a soft dark veil towards the
// edges and a lit "？" badge in the middle, so that what the picture's
// effect still hides reads as a secret of the game, not a missing picture.
void PictureCover(Svg& s, double x, double y, double w, double h, double r) {
  // The same plum is used for the ground and for the sides of the folds, so neighbouring folds run
  // into each other without a visible border.
  const std::string plum = "#5E2458";
  // Everything up to the matching EndGroup is cut to the rounded rectangle. The drawing below
  // relies on this, since folds, question marks and valance beads reach past the edges.
  s.BeginGroup("clip-path=\"" + s.Clip("<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) +
                                      "\" height=\"" + Num(h) + "\" rx=\"" + Num(r) + "\"/>") +
               "\"");
  s.Rect(x, y, w, h, 0, plum);
  // The curtain's folds: each dark at its sides and lit down its middle.
  const std::string fold = s.LinearH({{0.0, plum},
                                      {0.3, Shade(kPrimary, -0.35)},
                                      {0.55, Shade(kPrimary, -0.05)},
                                      {0.72, Shade(kPrimary, -0.25)},
                                      {1.0, plum}});
  constexpr int kFolds = 14;
  // Each strip is half a unit wider than its share so that it overlaps the next and no hairline
  // gap shows between them. For a width of 500 a strip is 35.71 + 0.5 wide, and the overhang of
  // the last one is cut by the clip.
  for (int i = 0; i < kFolds; ++i) s.Rect(x + w * i / kFolds, y, w / kFolds + 0.5, h, 0, fold);
  // Question marks scattered in rows, every other row shifted by half a step.
  TextStyle mark = Label(30, "#FFFFFF", 900);
  // The spacing is in fixed units and does not follow w and h. It suits the 500 × 256 picture: the
  // last row's baseline is at y + 252, and the ninth mark of a shifted row at x + 515, outside the
  // clip. A larger cover would need more rows and columns.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 9; ++col) {
      const double mx = x + 22 + col * 58 + (row % 2) * 29, my = y + 84 + row * 56;
      // Neighbouring marks lean in opposite directions, like the colours of a chessboard: row 0,
      // column 0 gets -12 degrees and column 1 gets 12. The turning point is 10 above the
      // baseline, so a mark tilts within its own body and is not swung about its foot.
      s.Text(mx, my, "？", mark,
             "opacity=\"0.16\" transform=\"rotate(" + std::to_string((row + col) % 2 ? 12 : -12) + " " + Num(mx) +
                 " " + Num(my - 10) + ")\"");
    }
  }
  // The veil: darker towards the edges, so the lit middle and what the
  // effect reveals stand out.
  s.Rect(x, y, w, h, 0, s.Radial("#1E0A22", "#1E0A22", 0, 0.55));
  // The valance along the top, its scalloped hem trimmed in gold.
  constexpr int kScallops = 10;
  // For a width of 500 one scallop is 50 wide. The straight band is 26 deep and each scallop hangs
  // 12 below it.
  const double band = 26, dip = 12, step = w / kScallops;
  std::string hem = "M" + Num(x) + "," + Num(y) + " L" + Num(x) + "," + Num(y + band);
  // A quadratic curve gets just half way to its control point at its lowest, so the control point
  // is set 2 * dip = 24 below the band to make the hem hang 12. Each curve ends where the next
  // begins, keeping the path in one piece.
  for (int i = 0; i < kScallops; ++i)
    hem += " Q" + Num(x + step * (i + 0.5)) + "," + Num(y + band + 2 * dip) + " " + Num(x + step * (i + 1)) + "," +
           Num(y + band);
  // The outline goes up to the top right corner and closes along the top edge, which makes the
  // open hem a shape that can be filled.
  s.Path(hem + " L" + Num(x + w) + "," + Num(y) + " Z", s.LinearV(Shade(kPrimary, 0.1), Shade(kPrimary, -0.2)),
         "stroke=\"" + kGold + "\" stroke-width=\"3\" stroke-linejoin=\"round\"");
  // The loop includes kScallops itself, as ten scallops have eleven ends. The first and last beads
  // are centred on the side edges, so the clip leaves half of each.
  for (int i = 0; i <= kScallops; ++i) s.Circle(x + step * i, y + band + 1, 4, kGold);
  // The lit badge in the middle.
  const double cx = x + w / 2, cy = y + h / 2 + 12;
  // The glow is wider than the badge and goes underneath it, so it shows as a halo. Both use a
  // centre 12 below the true middle, which makes up for the space taken by the valance.
  s.Circle(cx, cy, 96, s.Radial("#FFD6EA", "#FFD6EA", 0.35, 0));
  s.Circle(cx, cy, 44, s.LinearV(Shade(kPrimary, 0.25), kPrimary),
           "stroke=\"#FFFFFF\" stroke-width=\"5\" filter=\"" + s.Shadow(3, 5, 0.35, "#2A0E2E") + "\"");
  // Text is placed by its baseline, not its middle, so y is moved down by about a third of the
  // font size to centre the mark in the circle. Other labels in circles here are shifted in the
  // same way.
  s.Text(cx, cy + 22, "？", Label(60, "#FFFFFF", 900));
  Sparkle(s, cx - 66, cy - 30, 11);
  Sparkle(s, cx + 70, cy + 24, 9);
  Sparkle(s, cx + 58, cy - 40, 6, kGold);
  // Closes the clip group. Without it the SVG would be unbalanced, and whatever the caller draws
  // next would be cut to the cover as well.
  s.EndGroup();
}

// Common base of the titled panels: a card, a tinted band across its top and, if there is a title,
// a ribbon over the band. Callers add their own content afterwards, below y = 140, where the band
// ends.
void PanelBase(Svg& s, const std::string& band, const std::string& title) {
  double w = s.Width(), h = s.Height();
  Card(s, 12, 20, w - 24, h - 40, 28);
  // Repeats the card's rectangle and corner radius so that the square-cornered band follows the
  // card's rounded top. If the Card call changes, this has to change with it.
  std::string clip = s.Clip("<rect x=\"12\" y=\"20\" width=\"" + Num(w - 24) + "\" height=\"" + Num(h - 40) +
                            "\" rx=\"28\"/>");
  s.BeginGroup("clip-path=\"" + clip + "\"");
  s.Rect(12, 20, w - 24, 120, 0, s.LinearV(Shade(band, 0.55), Shade(band, 0.8)));
  // The line covers y 136 to 140, the last four units of the band, and so forms its lower edge.
  s.Rect(12, 136, w - 24, 4, 0, Shade(band, 0.35));
  s.EndGroup();
  // Drawn after the group is closed, so the clip cannot cut the ribbon. Its width follows the
  // panel: 384.4 on a 620-pixel panel and 427.8 on a 690-pixel one. An empty title leaves the
  // ribbon out.
  if (!title.empty()) Ribbon(s, w / 2, 80, w * 0.62, 76, band, title, 38);
}

// All three pictures share the size 750 × 1334, as does the answer veil added later. The two skies
// use one function with different seeds, so a change in Sky alters both.
void AddBackgrounds(Catalogue& c) {
  Add(c, "bg/main", 750, 1334, "full-screen sky of the top, level, pre-play, results and ranking screens",
      [](Svg& s) { Sky(s, 11, true); });
  Add(c, "bg/quiz", 750, 1334, "full-screen sky of the quiz screen, calmer so the question reads well",
      [](Svg& s) { Sky(s, 23, false); });
  // A single flat colour at partial opacity. The sprite has no other ground, so the screen beneath
  // stays visible through it.
  Add(c, "popup/dim", 750, 1334, "dimmed full-screen background under popups and overlays", [](Svg& s) {
    s.Rect(0, 0, 750, 1334, 0, "#4A3B5C", "opacity=\"0.55\"");
  });
}

void AddHeader(Catalogue& c) {
  Add(c, "header/header_bg", 750, 120, "header strip at the top of the main screens", [](Svg& s) {
    // The path keeps the top corners square, to meet the screen's edge, and rounds the two lower
    // ones with arcs of radius 28.
    s.Path("M0,0 H750 V92 A28,28 0 0 1 722,120 H28 A28,28 0 0 1 0,92 Z", s.LinearV("#FFFFFF", "#FFF6FB"),
           "filter=\"" + s.Shadow(4, 6, 0.16) + "\"");
    s.Rect(40, 112, 670, 4, 2, s.LinearH(Shade(kPrimary, 0.4), Shade(kSecondary, 0.3)));
  });
  Add(c, "header/level_badge", 100, 100, "badge behind the header's level text", [](Svg& s) {
    // Twelve points with radii as close as 48 and 40 give a badge with a notched rim; a larger
    // difference would turn it into a spiky star.
    s.Path(StarPath(50, 50, 48, 40, 12), s.LinearV(Shade(kPrimary, 0.25), kPrimary),
           "stroke=\"#FFFFFF\" stroke-width=\"4\" stroke-linejoin=\"round\"");
    s.Circle(50, 50, 32, "none", "stroke=\"#FFFFFF\" stroke-width=\"2\" opacity=\"0.7\"");
  });
  Add(c, "header/gauge_base", 240, 28, "empty track of the experience gauge", [](Svg& s) {
    s.Rect(1, 1, 238, 26, 13, "#F1E6F7", "stroke=\"#E0CFEA\" stroke-width=\"2\"");
  });
  // Uses the same rectangle as the empty track, so the two pictures line up when one lies on the
  // other. The size or radius must be changed in both, or the fill will stand out from the track.
  Add(c, "header/gauge_fill", 240, 28, "fill of the experience gauge (cut by the fill fraction)", [](Svg& s) {
    s.Rect(1, 1, 238, 26, 13, s.LinearV(Shade(kInfo, 0.3), kInfo), "stroke=\"#FFFFFF\" stroke-width=\"2\"");
    s.Rect(12, 5, 214, 6, 3, "#FFFFFF", "opacity=\"0.45\"");
  });
  Add(c, "header/counter_base", 210, 56, "white pill behind the coin and gem counts", [](Svg& s) {
    s.Rect(2, 2, 206, 52, 26, "#FFFFFF", "stroke=\"#E6D8F0\" stroke-width=\"3\"");
  });
  Add(c, "header/plus", 52, 52, "the \"+\" that opens the coin exchange", [](Svg& s) {
    s.Circle(26, 26, 24, s.LinearV(Shade(kPrimary, 0.2), kPrimary), "stroke=\"#FFFFFF\" stroke-width=\"3\"");
    // Both strokes cross at (26, 26), the centre of the circle, and reach 12 units each way. The
    // round caps add half the stroke width, 3 more, at each end.
    s.Path("M26,14 V38 M14,26 H38", "none", "stroke=\"#FFFFFF\" stroke-width=\"6\" stroke-linecap=\"round\"");
  });
  Add(c, "header/profile", 88, 88, "profile button of the top screen's header", [](Svg& s) {
    RoundBadge(s, 44, 42, 38, kSecondary);
    s.Circle(44, 32, 12, "#FFFFFF");
    s.Path("M24,62 C26,46 62,46 64,62 Z", "#FFFFFF");
  });
}

void AddIcons(Catalogue& c) {
  Add(c, "icons/coin", 64, 64, "coin icon (header, exchanges, prices)", [](Svg& s) { Coin(s, 32, 31, 27); });
  Add(c, "icons/gem", 64, 64, "gem icon (header, exchanges, prices)", [](Svg& s) { Gem(s, 32, 33, 58); });
  Add(c, "icons/heart", 64, 64, "heart icon (heart count views, exchanges)", [](Svg& s) { Heart(s, 32, 32, 56); });
  // The outline sits on the same centre as the filled heart but is passed 54 where that one gets
  // 56. Swapping the two pictures in a heart count does not make the heart jump.
  Add(c, "icons/heart_empty", 64, 64, "empty heart slot of the heart count view",
      [](Svg& s) { HeartOutline(s, 32, 32, 54); });
  Add(c, "icons/user_default", 128, 128, "default player icon before one is chosen", [](Svg& s) {
    s.Circle(64, 64, 62, s.LinearV("#F1E9FF", "#DCD0FA"), "stroke=\"#FFFFFF\" stroke-width=\"4\"");
    // The shoulders' ellipse reaches down to y = 160, well past the 128-pixel canvas, and the clip
    // trims it to the disc. Radius 60 is where the disc's white stroke begins on the inside, so
    // the figure meets the ring without covering it.
    std::string clip = s.Clip("<circle cx=\"64\" cy=\"64\" r=\"60\"/>");
    s.BeginGroup("clip-path=\"" + clip + "\"");
    s.Circle(64, 52, 22, "#FFFFFF");
    s.Ellipse(64, 122, 44, 38, "#FFFFFF");
    s.EndGroup();
  });
  Add(c, "icons/member_default", 256, 256, "default member face of templates, before a member is known",
      [](Svg& s) {
        // The white disc is 6 units larger than the tinted one above it, and the part left showing
        // makes the ring.
        s.Circle(128, 128, 126, "#FFFFFF");
        s.Circle(128, 128, 120, s.LinearV("#FBE8F4", "#E6DDFB"));
        std::string clip = s.Clip("<circle cx=\"128\" cy=\"128\" r=\"120\"/>");
        s.BeginGroup("clip-path=\"" + clip + "\"");
        s.Circle(128, 112, 52, "#FFFFFF", "opacity=\"0.9\"");
        s.Ellipse(128, 250, 90, 70, "#FFFFFF", "opacity=\"0.9\"");
        s.EndGroup();
        // Drawn after the group is closed and over the white head, which gives the tinted mark a
        // ground to stand out from.
        s.Text(128, 126, "?", Label(56, Shade(kSecondary, -0.1), 900));
      });
  Add(c, "challenge/star", 44, 44, "a won star of the challenge panel", [](Svg& s) { Star(s, 22, 23, 20); });
  Add(c, "challenge/star_empty", 44, 44, "a star still to win on the challenge panel",
      [](Svg& s) { StarOutline(s, 22, 23, 19); });
}

void AddButtons(Catalogue& c) {
  // One row for each pill button. Names and purposes point to string literals, which last for the
  // whole run, so copying a row into a draw function is enough to keep it usable.
  struct P { const char* name; int w; std::string colour; const char* purpose; };
  const P pills[] = {
      {"buttons/pill_primary", 320, kPrimary, "pill button for play, OK, next (label from the layout)"},
      {"buttons/pill_primary_wide", 560, kPrimary, "wide pill button for the main action of a panel"},
      {"buttons/pill_secondary", 320, kSecondary, "pill button for back and cancel"},
      {"buttons/pill_secondary_wide", 560, kSecondary, "wide pill button for secondary actions"},
      {"buttons/pill_info", 320, kInfo, "pill button for information actions (videos, reports)"},
      {"buttons/pill_right", 320, kRight, "green pill button for confirming (exchange, continue)"},
  };
  // The row is captured by copy because the table is gone by the time Render runs; a reference
  // would dangle. The pill is 8 narrower than the sprite, so the 320 and 560 versions both keep a
  // margin of 4 at each side.
  for (const auto& p : pills)
    Add(c, p.name, p.w, 96, p.purpose, [p](Svg& s) { Pill(s, 4, 2, p.w - 8, 88, p.colour); });
  Add(c, "buttons/close", 72, 72, "round close button of popups", [](Svg& s) {
    RoundBadge(s, 36, 34, 30, kSecondary);
    s.Path("M25,23 L47,45 M47,23 L25,45", "none", "stroke=\"#FFFFFF\" stroke-width=\"7\" stroke-linecap=\"round\"");
  });
  // The round 88-pixel buttons in this group share one badge geometry, centre (44, 42) and radius
  // 38, so they can stand side by side. Their symbols are placed around that centre, not around
  // the sprite's middle at (44, 44).
  Add(c, "buttons/back", 88, 88, "round back button at the top left of screens", [](Svg& s) {
    RoundBadge(s, 44, 42, 38, kSecondary);
    s.Path("M50,26 L32,42 L50,58", "none",
           "stroke=\"#FFFFFF\" stroke-width=\"8\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
  });
  Add(c, "buttons/camera", 88, 88, "round button that picks a photo (player and member icons)", [](Svg& s) {
    RoundBadge(s, 44, 42, 38, kInfo);
    s.Rect(24, 32, 40, 28, 7, "#FFFFFF");
    s.Rect(35, 26, 18, 8, 3, "#FFFFFF");
    // The lens is a disc in the badge's own colour with a smaller white one on it, so it looks
    // like a hole cut through the white camera body.
    s.Circle(44, 46, 9, kInfo);
    s.Circle(44, 46, 5, "#FFFFFF");
  });
  Add(c, "buttons/edit", 88, 88, "round button that edits the nickname", [](Svg& s) {
    RoundBadge(s, 44, 42, 38, kPrimary);
    s.Path("M30,58 L33,47 L53,27 L61,35 L41,55 Z", "#FFFFFF");
    // Takes the lower three corners of the pencil again and tints them, which marks off the tip
    // without a separate outline.
    s.Path("M30,58 L33,47 L41,55 Z", Shade(kPrimary, 0.5));
  });
  Add(c, "buttons/settings", 88, 88, "round gear button that opens the user settings", [](Svg& s) {
    RoundBadge(s, 44, 42, 38, kPrimary);
    // One tooth is drawn above the hub and turned about the badge's centre in steps of 45 degrees,
    // so eight of them close the circle. Each spans y 17 to 29 while the hub painted over them
    // starts at y = 26, leaving 9 units standing out and no gap between.
    for (int tooth = 0; tooth < 8; ++tooth)
      s.Rect(39, 17, 10, 12, 3, "#FFFFFF", "transform=\"rotate(" + std::to_string(tooth * 45) + " 44 42)\"");
    s.Circle(44, 42, 16, "#FFFFFF");
    s.Circle(44, 42, 7, kPrimary);
  });
  // The on and off pictures share canvas and track, and the knob moves between x = 88 and x = 32.
  // These are the centres of the track's two round ends: 116 - 28 and 4 + 28.
  Add(c, "buttons/switch_on", 120, 68, "on/off switch of the sound settings, on", [](Svg& s) {
    s.Rect(4, 6, 112, 56, 28, s.LinearV(Shade(kRight, 0.15), kRight), "stroke=\"#FFFFFF\" stroke-width=\"3\"");
    s.Circle(88, 34, 22, "#FFFFFF", "filter=\"" + s.Shadow(2, 3, 0.25) + "\"");
  });
  Add(c, "buttons/switch_off", 120, 68, "on/off switch of the sound settings, off", [](Svg& s) {
    s.Rect(4, 6, 112, 56, 28, "#E4DAEC", "stroke=\"#FFFFFF\" stroke-width=\"3\"");
    s.Circle(32, 34, 22, "#FFFFFF", "filter=\"" + s.Shadow(2, 3, 0.25) + "\"");
  });
  Add(c, "member/row", 702, 180, "row of the member choice list (face, name, photo button)", [](Svg& s) {
    Card(s, 8, 8, 686, 156, 28, "#FFFFFF", "#FFF5FA");
    // A tinted disc marks the place of the face. Its centre at y = 86 is the middle of the card,
    // which runs from 8 to 164.
    s.Circle(100, 86, 64, "#F7F1FC");
  });
  Add(c, "bottom_mottoasobu", 300, 96, "store button of the top screen: the makers' other games", [](Svg& s) {
    Pill(s, 4, 2, 292, 88, kSecondary);
    // The text is centred at x = 166 and not at the button's middle, 150, because the game pad
    // drawn below takes the space from 26 to 78.
    s.Text(166, 58, "もっと遊ぶ", Label(32, "#FFFFFF"));
    // a little game pad
    s.Rect(26, 30, 52, 34, 16, "#FFFFFF");
    s.Path("M40,40 V54 M33,47 H47", "none", "stroke=\"" + kSecondary + "\" stroke-width=\"4\" stroke-linecap=\"round\"");
    s.Circle(62, 43, 4, kPrimary);
    s.Circle(68, 52, 4, kInfo);
  });
}

void AddQuiz(Catalogue& c) {
  Add(c, "quiz/choice", 640, 100, "choice pill of the quiz, switched off", [](Svg& s) {
    s.Rect(4, 2, 632, 88, 44, "#FFFFFF", "stroke=\"#E3D3F0\" stroke-width=\"3\" filter=\"" + s.Shadow(4, 5, 0.15) + "\"");
  });
  // The same position, size and height as the switched-off choice, so a choice changes its colour
  // when tapped but not its place. The half-width choices and the letter buttons are paired in the
  // same way.
  Add(c, "quiz/choice_on", 640, 100, "choice pill of the quiz, switched on", [](Svg& s) { Pill(s, 4, 2, 632, 88, kPrimary); });
  Add(c, "quiz/choice_half", 320, 100, "half-width choice of the grid views, switched off", [](Svg& s) {
    s.Rect(4, 2, 312, 88, 44, "#FFFFFF", "stroke=\"#E3D3F0\" stroke-width=\"3\" filter=\"" + s.Shadow(4, 5, 0.15) + "\"");
  });
  Add(c, "quiz/choice_half_on", 320, 100, "half-width choice of the grid views, switched on",
      [](Svg& s) { Pill(s, 4, 2, 312, 88, kPrimary); });
  Add(c, "quiz/letter", 104, 104, "letter button of the letter pad", [](Svg& s) {
    s.Rect(4, 2, 96, 96, 24, "#FFFFFF", "stroke=\"#E3D3F0\" stroke-width=\"3\" filter=\"" + s.Shadow(3, 4, 0.15) + "\"");
  });
  Add(c, "quiz/letter_on", 104, 104, "letter button of the letter pad, used", [](Svg& s) {
    s.Rect(4, 2, 96, 96, 24, s.LinearV(Shade(kSecondary, 0.2), kSecondary),
           "stroke=\"#FFFFFF\" stroke-width=\"3\" filter=\"" + s.Shadow(3, 4, 0.2) + "\"");
  });
  Add(c, "quiz/yes", 220, 220, "the ○ button of yes/no questions", [](Svg& s) {
    RoundBadge(s, 110, 106, 96, kPrimary);
    // With radius 52 and a stroke of 18 the ring covers radii 43 to 61, well inside the badge's
    // 96.
    s.Circle(110, 106, 52, "none", "stroke=\"#FFFFFF\" stroke-width=\"18\"");
  });
  Add(c, "quiz/no", 220, 220, "the × button of yes/no questions", [](Svg& s) {
    RoundBadge(s, 110, 106, 96, kInfo);
    s.Path("M70,66 L150,146 M150,66 L70,146", "none", "stroke=\"#FFFFFF\" stroke-width=\"20\" stroke-linecap=\"round\"");
  });
  Add(c, "quiz/question_card", 702, 340, "white card behind the question text", [](Svg& s) {
    Card(s, 8, 10, 686, 316, 28);
    s.Rect(40, 10, 622, 8, 4, s.LinearH(Shade(kPrimary, 0.3), Shade(kInfo, 0.3)));
  });
  Add(c, "quiz/image_frame", 524, 280,
      "frame around the 500 × 256 picture of picture quizzes; what the picture's effect still hides shows its "
      "stage-curtain cover",
      [](Svg& s) {
        // The white plate starts at 2 and the picture area at 12, which leaves a white border of
        // 10 on all sides and 2 units around it for the edge of the shadow.
        s.Rect(2, 2, 520, 276, 20, "#FFFFFF", "filter=\"" + s.Shadow(4, 6, 0.18) + "\"");
        // Fills the area from (12, 12) with size 500 × 256: the sprite is 24 larger each way, 524
        // × 280. A picture laid over the frame must use the same offset to cover the curtain
        // exactly.
        PictureCover(s, 12, 12, 500, 256, 12);
      });
  Add(c, "quiz/timer_base", 640, 24, "empty track of a timer bar", [](Svg& s) {
    s.Rect(1, 1, 638, 22, 11, "#F1E6F7", "stroke=\"#E0CFEA\" stroke-width=\"2\"");
  });
  // Shares the track's rectangle, as the experience gauge does, so the fill can be cut at any
  // width and still match the track at its left end.
  Add(c, "quiz/timer_fill", 640, 24, "fill of a timer bar (cut by the time left)", [](Svg& s) {
    s.Rect(1, 1, 638, 22, 11, s.LinearV(Shade(kInfo, 0.3), kInfo), "stroke=\"#FFFFFF\" stroke-width=\"2\"");
    s.Rect(12, 4, 616, 5, 2.5, "#FFFFFF", "opacity=\"0.45\"");
  });
  Add(c, "quiz/life", 56, 56, "a life left in the quiz bar", [](Svg& s) { Heart(s, 28, 29, 48); });
  Add(c, "quiz/life_empty", 56, 56, "a life lost in the quiz bar", [](Svg& s) { HeartOutline(s, 28, 29, 46); });
  Add(c, "quiz/hint_mark", 48, 48, "light-bulb badge on an ordering slot that the game filled in as a hint",
      [](Svg& s) {
        s.Circle(24, 24, 21, s.LinearV(Shade(kGold, 0.3), kGold), "stroke=\"#FFFFFF\" stroke-width=\"3\"");
        s.Circle(24, 20, 9, "#FFFFFF");
        // The bulb is made of three white parts from top to bottom: the round glass, a neck that
        // overlaps it by two units so that they join, and a separate base one unit lower.
        s.Rect(19.5, 27, 9, 7, 2, "#FFFFFF");
        s.Rect(20.5, 35, 7, 3, 1.5, "#FFFFFF");
      });
  Add(c, "quiz/pass", 56, 56, "pass mark in the quiz bar", [](Svg& s) {
    s.Circle(28, 28, 25, s.LinearV(Shade(kInfo, 0.25), kInfo), "stroke=\"#FFFFFF\" stroke-width=\"3\"");
    s.Path("M18,19 L28,28 L18,37 M29,19 L39,28 L29,37", "none",
           "stroke=\"#FFFFFF\" stroke-width=\"5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
  });
}

void AddAnswerScreen(Catalogue& c) {
  Add(c, "answerScreen/seikai001", 300, 300, "\"正解\" stamp of a right answer", [](Svg& s) {
    // The stamp is laid out on a 400-unit square and scaled by 0.75 to fit 300 pixels, so 200 is
    // the middle. Coordinates added inside the group must be in the larger units.
    s.BeginGroup("transform=\"scale(0.75)\"");
    s.Circle(200, 200, 196, s.Radial("#FFFFFF", "#FFFFFF", 0.85, 0));
    s.Circle(200, 200, 150, "none",
             "stroke=\"" + s.LinearV(Shade(kRight, 0.35), kRight) + "\" stroke-width=\"44\" filter=\"" +
                 s.Shadow(5, 6, 0.25) + "\"");
    // The green ring has radius 150 and stroke 44, so it covers 128 to 172. The two white circles
    // have just these radii and trim its outer and inner edges.
    s.Circle(200, 200, 172, "none", "stroke=\"#FFFFFF\" stroke-width=\"5\"");
    s.Circle(200, 200, 128, "none", "stroke=\"#FFFFFF\" stroke-width=\"5\"");
    s.Text(200, 240, "正解", Outlined(104, kRight, "#FFFFFF", 16));
    Sparkle(s, 60, 70, 22, kGold, 1);
    Sparkle(s, 350, 330, 18, kGold, 1);
    Sparkle(s, 352, 62, 12, "#FFFFFF", 1);
    s.EndGroup();
  });
  Add(c, "answerScreen/huseikai001", 300, 300, "\"不正解\" stamp of a wrong or timed-out answer", [](Svg& s) {
    s.BeginGroup("transform=\"scale(0.75)\"");
    // The cross is drawn twice on the same path, first white at width 78 with the shadow, then
    // coloured at width 60. The difference leaves a white border of 9 on each side.
    s.Path("M90,90 L310,310 M310,90 L90,310", "none",
           "stroke=\"#FFFFFF\" stroke-width=\"78\" stroke-linecap=\"round\" filter=\"" + s.Shadow(5, 6, 0.25) + "\"");
    s.Path("M90,90 L310,310 M310,90 L90,310", "none",
           "stroke=\"" + s.LinearV(Shade(kWrong, 0.3), kWrong) + "\" stroke-width=\"60\" stroke-linecap=\"round\"");
    s.Text(200, 236, "不正解", Outlined(92, kWrong, "#FFFFFF", 18));
    s.EndGroup();
  });
  // Starts at 2 because a single right answer is no run. The names go from seikai_combo02 to
  // seikai_combo10, padded so that they have equal length.
  for (int n = 2; n <= 10; ++n) {
    Add(c, "answerScreen/seikai_combo" + TwoDigits(n), 340, 130, "combo badge for a run of " + std::to_string(n) +
        " right answers", [n](Svg& s) {
      s.Rect(10, 16, 320, 96, 48, s.LinearV("#FFE7A0", "#FFB547"), "stroke=\"#FFFFFF\" stroke-width=\"5\" filter=\"" +
             s.Shadow(4, 5, 0.22) + "\"");
      // Ten is the one two-digit value, so it is set smaller, at 74 instead of 84, and ends 10
      // units further to the right.
      TextStyle number = Outlined(n < 10 ? 84 : 74, "#FFFFFF", "#F08A24", 12);
      // The number ends at its x and the word starts at its own, so the two cannot run into each
      // other however wide the digits are. A single digit ends at 118 and "COMBO!" begins at 136.
      number.anchor = "end";
      s.Text(n < 10 ? 118 : 128, 94, std::to_string(n), number);
      TextStyle combo = Outlined(42, "#FFFFFF", "#F08A24", 9);
      combo.anchor = "start";
      s.Text(136, 82, "COMBO!", combo);
      Sparkle(s, 318, 22, 14, "#FFFFFF", 1);
      Sparkle(s, 24, 108, 10, "#FFFFFF", 1);
    });
  }
  Add(c, "answerScreen/seikai_excellent", 360, 100, "\"EXCELLENT!\" for a right answer given fast", [](Svg& s) {
    // Laid out in units of about 439 × 122, which the factor 0.82 brings to 360 × 100. The text
    // centre at 220 thus lands at 180.4, close to the sprite's middle.
    s.BeginGroup("transform=\"scale(0.82)\"");
    s.Text(220, 84, "EXCELLENT!", Outlined(60, s.LinearV("#FFE08A", "#FFA928"), "#FFFFFF", 12));
    Sparkle(s, 16, 24, 12, kGold, 1);
    Sparkle(s, 424, 96, 12, kGold, 1);
    s.EndGroup();
  });
  Add(c, "answerScreen/seikai_good", 252, 100, "\"GOOD!\" for a right answer", [](Svg& s) {
    s.BeginGroup("transform=\"scale(0.84)\"");
    s.Text(150, 86, "GOOD!", Outlined(72, s.LinearV(Shade(kInfo, 0.3), "#46A8EE"), "#FFFFFF", 13));
    s.EndGroup();
  });
  // One picture for each score from 1 to 25, named 01pt to 25pt. A score outside this range has no
  // picture, so a change in scoring has to be matched here.
  for (int p = 1; p <= 25; ++p) {
    Add(c, "answerScreen/points/" + TwoDigits(p) + "pt", 234, 100, "points won by a right answer: +" +
        std::to_string(p) + "pt", [p](Svg& s) {
      std::string fill = s.LinearV(Shade(kPrimary, 0.3), kPrimaryPressed);
      // Written as raw SVG so that the number and the smaller "pt" are one text element and are
      // centred together, whatever the number of digits. The paint order puts the thick white
      // stroke under the fill; otherwise it would cover the inner half of the strokes of the
      // digits.
      s.Raw("<text x=\"117\" y=\"76\" font-family=\"Noto Sans CJK JP\" font-size=\"72\" font-weight=\"900\" fill=\"" +
            fill + "\" text-anchor=\"middle\" stroke=\"#FFFFFF\" stroke-width=\"13\" stroke-linejoin=\"round\" "
            "paint-order=\"stroke\">+" + std::to_string(p) + "<tspan font-size=\"42\">pt</tspan></text>");
    });
  }
  Add(c, "answerScreen/veil", 750, 1334,
      "tinted veil under the answer overlay: deep over the stamp and the panel, light over the band between "
      "them where a picture quiz's picture stays readable",
      [](Svg& s) {
        // Opacity stops down the screen; the light band is y 534 … 774, the
        // picture's place on the quiz screen.
        const std::pair<double, double> stops[] = {{0, 0.5},    {0.36, 0.46}, {0.4, 0.14},
                                                   {0.58, 0.14}, {0.62, 0.5},  {1, 0.58}};
        // Setting x1 and x2 to 0 makes the gradient run straight down. The offsets are fractions
        // of the height: 0.4 × 1334 is about 534 and 0.58 × 1334 about 774, the bounds of the
        // light band. If the screen height changes, these fractions have to be worked out again.
        std::string gradient = "<defs><linearGradient id=\"veil\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">";
        for (const auto& [offset, opacity] : stops) {
          // The first three stops are violet and the last three pinker. The colour therefore
          // changes between 0.4 and 0.58, inside the light band, where the low opacity makes the
          // change hard to notice.
          const std::string colour = offset < 0.5 ? "#5B3D86" : "#7A3C78";
          gradient += "<stop offset=\"" + Num(offset) + "\" stop-color=\"" + colour + "\" stop-opacity=\"" +
                      Num(opacity) + "\"/>";
        }
        s.Raw(gradient + "</linearGradient></defs>");
        // Refers to the gradient by the id written into the raw text above, so both must be
        // renamed together, and the definition stays unique within this picture.
        s.Rect(0, 0, 750, 1334, 0, "url(#veil)");
      });
  Add(c, "answerScreen/panel", 702, 528,
      "card of the answer overlay, low on the screen so that a picture quiz's picture stays in view: the result "
      "marks along its top, the answer box, the buttons",
      [](Svg& s) {
        Card(s, 12, 12, 678, 500, 28);
        s.Rect(41, 156, 620, 140, 24, "#FFF2F8", "stroke=\"#FFD6E7\" stroke-width=\"3\"");
        // Confetti in the top corners, clear of the marks between them.
        Confetti(s, 24, 20, 96, 120, 5, 5, 0.6);
        // The right corner mirrors the left one: 702 - 120 = 582. It uses another seed, so the two
        // patches differ in pattern.
        Confetti(s, 582, 20, 96, 120, 5, 6, 0.6);
      });
  Add(c, "answer/continue_base", 640, 864, "panel of the game-over screen (continue, video, hearts, give up)",
      [](Svg& s) {
        PanelBase(s, kSecondary, "GAME OVER");
        HeartOutline(s, 320, 236, 120);
        // The jagged line runs down the middle of the empty heart and makes it look cracked. It
        // has to follow the heart, or the outline's painting would come after it.
        s.Path("M320,196 L304,228 L330,244 L312,282", "none",
               "stroke=\"#D9C6E0\" stroke-width=\"6\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
        s.Text(320, 350, "コンティニューしますか？", Label(34));
        s.Text(320, 396, "ハートを1個使って続きから遊べます", Label(24, kTextSub, 400));
      });
}

void AddLoginBonus(Catalogue& c) {
  Add(c, "images/login/loginbonus_base", 690, 1120,
      "login bonus stamp card: 25 numbered slots in 5 rows (slot centres x = 105 + 120 i, y = 260 + 120 j), each "
      "showing its reward; the coin days ringed in gold with the bigger amounts",
      [](Svg& s) {
        PanelBase(s, kPrimary, "ログインボーナス");
        // Days are counted from 0 here and shown from 1. The remainder by 5 gives the column and
        // the quotient the row, so day 7, shown as 8, is at x = 345, y = 380. The last slot is at
        // (585, 740).
        for (int day = 0; day < 25; ++day) {
          double cx = 105 + 120 * (day % 5), cy = 260 + 120 * (day / 5);
          // The day table: coins every fourth day from the first, growing
          // through the month; tickets, hearts and gems between.
          const Reward kinds[] = {Reward::Coin, Reward::Ticket, Reward::Heart, Reward::Gem};
          // The kinds repeat every four days, with coins first, so the coin slots carry the
          // numbers 1, 5, 9, 13, 17, 21 and 25.
          const Reward kind = kinds[day % 4];
          const bool coins = kind == Reward::Coin;
          // The whole-number division raises the amount every eight days: 1000 for the slots 1 and
          // 5, 2000 for 9 and 13, 3000 for 17 and 21, and 4000 for 25. These are the four amounts
          // that have reward pictures below, so the two tables must be changed together.
          const std::string amount = coins ? std::to_string(1000 * (1 + day / 8)) : "×3";
          // Slots are 108 wide on a pitch of 120, which leaves 12 between neighbours. The coin
          // slots take a gold border of 5 in place of 3.
          s.Rect(cx - 54, cy - 54, 108, 108, 24, coins ? "#FFF6DC" : "#F7F1FC",
                 "stroke=\"" + std::string(coins ? kGold : "#E6DAF0") + "\" stroke-width=\"" + (coins ? "5" : "3") + "\"");
          s.Text(cx, cy - 29, std::to_string(day + 1), Label(22, coins ? Shade(kGold, -0.35) : kTextSub));
          RewardIcon(s, kind, cx, cy + 4, 34);
          s.Text(cx, cy + 45, amount, Label(coins ? 21 : 20, coins ? Shade(kGold, -0.45) : kText, 900));
          if (coins) Sparkle(s, cx + 38, cy - 38, 9, kGold, 1);
        }
        s.Rect(60, 858, 570, 56, 28, "#FFF2F8");
      });
  Add(c, "images/login/seal", 104, 104, "stamp put on a collected day of the login bonus card", [](Svg& s) {
    // The tilt turns about (52, 52), the sprite's own middle, so the round stamp keeps its place
    // and just its contents lean. At 104 pixels it fits inside a 108-unit slot of the card.
    s.BeginGroup("transform=\"rotate(-12 52 52)\"");
    s.Circle(52, 52, 48, s.LinearV(Shade(kPrimary, 0.2), kPrimaryPressed), "stroke=\"#FFFFFF\" stroke-width=\"4\"");
    s.Circle(52, 52, 40, "none", "stroke=\"#FFFFFF\" stroke-width=\"2\" stroke-dasharray=\"4 4\"");
    s.Path(HeartPath(52, 40, 34), "#FFFFFF");
    s.Text(52, 80, "GET", Label(22, "#FFFFFF", 900));
    s.EndGroup();
  });
  // For coins, count is the number drawn in the pile, not the amount won, which is in the label.
  // It must not be larger than six, the length of the position tables used below.
  struct Day { const char* image; Reward kind; int count; const char* label; };
  const Day days[] = {
      {"login_coin1000", Reward::Coin, 3, "×1000"}, {"login_coin2000", Reward::Coin, 4, "×2000"},
      {"login_coin3000", Reward::Coin, 5, "×3000"}, {"login_coin4000", Reward::Coin, 6, "×4000"},
      {"login_ticket", Reward::Ticket, 3, "×3"},    {"login_heart", Reward::Heart, 3, "×3"},
      {"login_jem", Reward::Gem, 3, "×3"},
  };
  for (const auto& d : days) {
    Add(c, std::string("images/login/") + d.image, 320, 320, std::string("login bonus reward picture ") + d.label,
        [d](Svg& s) {
          RewardGlow(s);
          if (d.kind == Reward::Coin) {
            // a pile: more coins for bigger rewards
            static const double xs[] = {160, 112, 208, 136, 184, 160};
            static const double ys[] = {176, 196, 196, 142, 142, 110};
            // Takes the first count positions, so the pile grows upwards: three coins form the
            // base, the fourth and fifth a second layer, and the sixth sits on top. Later coins
            // cover parts of earlier ones.
            for (int i = 0; i < d.count; ++i) Coin(s, xs[i], ys[i], 44);
          } else {
            RewardIcon(s, d.kind, 100, 170, 100);
            RewardIcon(s, d.kind, 220, 170, 100);
            // The third icon is larger, higher and painted last, so it stands in front of the pair
            // behind it.
            RewardIcon(s, d.kind, 160, 130, 118);
          }
          // Comes after the icons so that its white outline cuts the number clear of anything it
          // overlaps.
          CountText(s, 160, 292, d.label, 54);
        });
  }
  Add(c, "images/login/daily_heart", 320, 320, "picture of the daily heart gift popup: ten hearts", [](Svg& s) {
    RewardGlow(s);
    Heart(s, 160, 150, 170);
    // The two loops of the bow mirror each other about x = 160: the left one reaches out to 104
    // and the right one to 216, both 56 from the middle.
    s.Path("M160,96 C130,60 104,70 118,96 Z M160,96 C190,60 216,70 202,96 Z", "#FFFFFF",
           "stroke=\"" + kPrimary + "\" stroke-width=\"4\" stroke-linejoin=\"round\"");
    CountText(s, 160, 292, "×10", 54);
  });
  Add(c, "images/login/popup_base", 620, 680, "panel of the login bonus popup (picture, text, done)",
      [](Svg& s) { PanelBase(s, kPrimary, "本日のボーナス"); });
  Add(c, "images/login/heart_gift_base", 620, 680, "panel of the daily heart gift popup",
      [](Svg& s) { PanelBase(s, kHeart, "ハートプレゼント"); });
}

void AddPrePlay(Catalogue& c) {
  // The daily and weekly panels share their layout, a tag at the top left over a white box at y =
  // 100, and differ in colour and in the width of the tag. A change of the box should be made in
  // both.
  Add(c, "StartViewController/itemselect_base", 702, 240, "daily challenge panel of the pre-play screen",
      [](Svg& s) {
        Card(s, 8, 10, 686, 216, 28, "#FFFFFF", "#FFF3F8");
        s.Rect(28, 34, 250, 48, 24, s.LinearH(kPrimary, Shade(kPrimary, 0.25)));
        s.Text(153, 67, "デイリーチャレンジ", Label(26, "#FFFFFF"));
        s.Rect(28, 100, 646, 100, 20, "#FFFFFF", "stroke=\"#FFD6E7\" stroke-width=\"3\"");
      });
  Add(c, "StartViewController/itemselect_weekly_base", 702, 240, "weekly challenge panel of the pre-play screen",
      [](Svg& s) {
        Card(s, 8, 10, 686, 216, 28, "#FFFFFF", "#F4F0FF");
        s.Rect(28, 34, 290, 48, 24, s.LinearH(kSecondary, Shade(kSecondary, 0.25)));
        // The label is centred on its tag, 28 + 290 / 2 = 173. A longer text needs a wider tag and
        // a new x worked out in this way.
        s.Text(173, 67, "ウィークリーチャレンジ", Label(26, "#FFFFFF"));
        s.Rect(28, 100, 646, 100, 20, "#FFFFFF", "stroke=\"#E0D6FF\" stroke-width=\"3\"");
        Sparkle(s, 660, 50, 14, kGold, 1);
      });
  Add(c, "use_coin", 48, 48, "item count view: the item will be paid in coins", [](Svg& s) { Coin(s, 24, 23, 20); });
  Add(c, "use_ticket", 48, 48, "item count view: the item comes from stock (tickets)",
      [](Svg& s) { Ticket(s, 24, 24, 44, 30, kSecondary); });
  // One row for each play item. The name does two jobs: it becomes part of the sprite's name, and
  // the draw function compares it to choose the symbol.
  struct Item { const char* name; std::string colour; const char* purpose; };
  const Item items[] = {
      {"PlusPoint", kPrimary, "play item: 50 % more points"},
      {"PlusCoin", kGold, "play item: twice the coins"},
      {"PlusExp", kRight, "play item: twice the experience"},
      {"PlusTime", kInfo, "play item: 5 seconds more per question"},
      {"PlusPass", kSecondary, "play item: two more passes"},
      {"PlusLife", kHeart, "play item: two more lives"},
      {"MinusAnswer", "#9C8CFF", "play item: fewer choices"},
      {"NoAD", "#6FD6A8", "play item: 24 hours without advertisements"},
  };
  for (const auto& it : items) {
    Add(c, std::string("items/") + it.name, 150, 150, it.purpose, [it](Svg& s) {
      // Copied into a std::string so that the comparisons below look at the characters. Comparing
      // the pointers with a literal would not do that.
      std::string name = it.name;
      RoundBadge(s, 75, 72, 66, it.colour);
      // The outlines are darker shades of the item's own colour, so white text keeps its contrast
      // on each badge without a table of outline colours.
      TextStyle big = Outlined(40, "#FFFFFF", Shade(it.colour, -0.3), 6);
      TextStyle small = Outlined(28, "#FFFFFF", Shade(it.colour, -0.3), 5);
      // Each branch draws a symbol in the upper part and a short effect text near the bottom. The
      // last branch has no test, so a new row in the table without a branch of its own would get
      // the "AD" picture.
      if (name == "PlusPoint") {
        s.Text(70, 86, "Pt", big);
        s.Path("M108,92 V52 M96,64 L108,50 L120,64", "none",
               "stroke=\"#FFFFFF\" stroke-width=\"7\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
        s.Text(75, 124, "+50%", small);
      } else if (name == "PlusCoin") {
        Coin(s, 75, 62, 30);
        s.Text(75, 124, "×2", small);
      } else if (name == "PlusExp") {
        s.Text(75, 84, "EXP", big);
        s.Text(75, 124, "×2", small);
      } else if (name == "PlusTime") {
        Clock(s, 75, 62, 28, Shade(it.colour, -0.2));
        s.Text(75, 124, "+5秒", small);
      } else if (name == "PlusPass") {
        s.Text(75, 84, "PASS", Outlined(34, "#FFFFFF", Shade(it.colour, -0.3), 6));
        s.Text(75, 124, "+2", small);
      } else if (name == "PlusLife") {
        Heart(s, 75, 64, 58);
        s.Text(75, 124, "+2", small);
      } else if (name == "MinusAnswer") {
        s.Text(75, 82, "選択肢", Outlined(30, "#FFFFFF", Shade(it.colour, -0.3), 6));
        s.Text(75, 124, "へらす", small);
      } else {
        s.Text(75, 88, "AD", big);
        s.Circle(75, 74, 40, "none", "stroke=\"" + kWrong + "\" stroke-width=\"7\"");
        // The bar ends 28 left and right of and 28 above and below the centre (75, 74), a distance
        // of 39.6. That puts its ends on the ring of radius 40 and completes the crossed-out sign.
        s.Path("M47,102 L103,46", "none", "stroke=\"" + kWrong + "\" stroke-width=\"7\" stroke-linecap=\"round\"");
        s.Text(75, 130, "24h", small);
      }
    });
  }
  // Larger than an item by 20 each way. Its ring is centred on (85, 82) and an item's badge on
  // (75, 72), so the two match when the 170-pixel picture is centred over the 150-pixel one.
  Add(c, "items/selected", 170, 170, "ring and check mark over a switched-on item", [](Svg& s) {
    s.Circle(85, 82, 76, "none", "stroke=\"" + kPrimary + "\" stroke-width=\"8\"");
    s.Circle(140, 32, 22, kRight, "stroke=\"#FFFFFF\" stroke-width=\"4\"");
    s.Path("M129,32 L137,41 L152,24", "none",
           "stroke=\"#FFFFFF\" stroke-width=\"6\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
  });
}

void AddLevels(Catalogue& c) {
  struct Level { const char* title; const char* sub; std::string colour; };
  const Level levels[] = {
      {"初級", "まずは基本から！", "#6FD6A8"},
      {"中級", "ファンならわかる問題", "#7CC8FF"},
      {"上級", "かなりのファン向け", "#FFC861"},
      {"超上級", "本物のファンに挑戦", "#FF8FB1"},
      {"画像クイズ", "写真を見て答えよう", "#9C8CFF"},
      {"画像クイズ 超上級", "写真でガチ勝負", "#FF6FA5"},
      {"ウィークリーチャレンジ", "今週のチャレンジ", "#FFB547"},
  };
  // The count 7 is written out and must match the rows of the table. The position gives both the
  // file number and the number in the badge, so the rows cannot be reordered without renaming the
  // levels.
  for (int i = 0; i < 7; ++i) {
    const Level lv = levels[i];
    Add(c, "level/level" + TwoDigits(i + 1), 660, 160, std::string("level card: ") + lv.title, [lv, i](Svg& s) {
      Card(s, 10, 8, 640, 136, 28, "#FFFFFF", Shade(lv.colour, 0.88));
      // The colour bar has square corners of its own and is cut with the card's rounded rectangle,
      // so it follows the card's left edge.
      s.Rect(10, 8, 18, 136, 0, lv.colour, "clip-path=\"" +
             s.Clip("<rect x=\"10\" y=\"8\" width=\"640\" height=\"136\" rx=\"28\"/>") + "\"");
      RoundBadge(s, 96, 76, 48, lv.colour);
      s.Text(96, 72, "Lv", Outlined(22, "#FFFFFF", Shade(lv.colour, -0.3), 4));
      s.Text(96, 104, std::to_string(i + 1), Outlined(34, "#FFFFFF", Shade(lv.colour, -0.3), 5));
      // The size is counted in bytes, and these Japanese characters take three each in UTF-8.
      // "画像クイズ" has 15 bytes and keeps 42, while "画像クイズ 超上級" has 25 with its space and gets 36.
      TextStyle title = Label(std::string(lv.title).size() > 15 ? 36 : 42);
      // Starting the text at x lines the titles up on the left for all cards, whatever their
      // length.
      title.anchor = "start";
      s.Text(168, 76, lv.title, title);
      TextStyle sub = Label(24, kTextSub, 400);
      sub.anchor = "start";
      s.Text(170, 114, lv.sub, sub);
    });
  }
  Add(c, "level/arrow", 48, 64, "white arrow at the right end of an open level card (the layout tints it)",
      [](Svg& s) {
        s.Path("M14,12 L34,32 L14,52", "none",
               "stroke=\"#FFFFFF\" stroke-width=\"8\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
      });
  Add(c, "level/lock", 660, 160,
      "lock picture laid over a level card that is not open yet: a frosted pastel veil, and the padlock badge "
      "where the open card's arrow sits",
      [](Svg& s) {
        // Repeats the rectangle of the level card, so the veil covers the card and nothing around
        // it. It is partly clear, and the card's title stays readable beneath.
        s.Rect(10, 8, 640, 136, 28, s.LinearV({{0, "#FFFFFF"}, {0.55, kSkyTop}, {1, kSkyBottom}}),
               "opacity=\"0.62\"");
        // Moved in by 1 with a stroke of 2, so the stroke's outer edge falls exactly on the veil's
        // border.
        s.Rect(11, 9, 638, 134, 27, "none", "stroke=\"#FFFFFF\" stroke-width=\"2\"");
        s.Circle(606, 76, 36, s.LinearV(Shade(kSecondary, 0.25), kSecondary),
                 "stroke=\"#FFFFFF\" stroke-width=\"4\" filter=\"" + s.Shadow(3, 4, 0.22) + "\"");
        Padlock(s, 606, 79, 52);
      });
}

void AddResults(Catalogue& c) {
  Add(c, "score/stage_clear", 640, 180, "\"STAGE CLEAR\" title of the results screen", [](Svg& s) {
    Confetti(s, 0, 0, 640, 180, 18, 31, 0.9);
    s.Text(320, 118, "STAGE CLEAR", Outlined(76, s.LinearV("#FFE08A", "#FF9F2E"), "#FFFFFF", 14));
    Sparkle(s, 40, 40, 18, kGold, 1);
    Sparkle(s, 606, 140, 16, kGold, 1);
  });
  Add(c, "score/result_base", 702, 820, "card behind the figures of the results screen", [](Svg& s) {
    Card(s, 10, 16, 682, 788, 28);
    // Eight thin rules 76 apart, from y = 164 to y = 696. They set the line pitch for figures that
    // are placed over the card.
    for (int i = 0; i < 8; ++i)
      s.Rect(48, 164 + i * 76, 606, 2, 1, "#F1E6F7");
    s.Rect(40, 44, 622, 100, 24, "#FFF2F8");
  });
  // Makes a draw function for one of the two offers, so the panel, confetti and arrow are written
  // once. The flag is copied into the returned function, because the parameter is gone when Render
  // calls it.
  auto levelOpen = [](bool needCoin) {
    return [needCoin](Svg& s) {
      PanelBase(s, kPrimary, "レベルアップ");
      Confetti(s, 40, 160, 540, 80, 8, 17, 0.7);
      s.Rect(80, 250, 460, 110, 55, "#FFF2F8");
      s.Path("M296,285 L324,305 L296,325", "none",
             "stroke=\"" + kPrimary + "\" stroke-width=\"8\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
      // The coin version gives the middle of the panel to a price box and moves the question down
      // to y = 510. The free version puts the question there and adds a line saying that no coins
      // are needed.
      if (needCoin) {
        s.Rect(150, 392, 320, 72, 36, "#FFFFFF", "stroke=\"" + kGold + "\" stroke-width=\"3\"");
        Coin(s, 192, 428, 24);
        s.Text(310, 510, "コインを使ってレベルアップしますか？", Label(26));
      } else {
        s.Text(310, 440, "レベルアップしますか？", Label(32));
        s.Text(310, 486, "Lv5まではコイン不要！", Label(24, kTextSub, 400));
      }
    };
  };
  Add(c, "images/popup/levelopen_base", 620, 720, "level-up offer panel with the coin price", levelOpen(true));
  Add(c, "images/popup/levelopen_base_lv1-5", 620, 720, "level-up offer panel for the levels that need no coins",
      levelOpen(false));
  // Works like the factory above, with the colour as its parameter. The rays reach further than
  // the card, so they and the confetti are drawn inside a clip equal to the card's rectangle.
  auto celebration = [](const std::string& band) {
    return [band](Svg& s) {
      Card(s, 12, 20, 616, 740, 28);
      std::string clip = s.Clip("<rect x=\"12\" y=\"20\" width=\"616\" height=\"740\" rx=\"28\"/>");
      s.BeginGroup("clip-path=\"" + clip + "\"");
      // The gradient ends in the white of the card, so the tinted part fades out with no lower
      // edge.
      s.Rect(12, 20, 616, 420, 0, s.LinearV(Shade(band, 0.6), "#FFFFFF"));
      Rays(s, 320, 300, 520, 18, "#FFFFFF", 0.5);
      Confetti(s, 20, 30, 600, 400, 24, 41, 0.8);
      s.EndGroup();
    };
  };
  Add(c, "images/stageclear/levelup_base", 640, 780, "panel of the level-up bonus popup", celebration(kPrimary));
  Add(c, "images/stageclear/challenge_base", 640, 780, "panel of the challenge bonus popup", celebration(kSecondary));
  Add(c, "images/stageclear/levelup", 520, 140, "\"LEVEL UP!\" title of the level-up bonus popup", [](Svg& s) {
    s.Text(260, 100, "LEVEL UP!", Outlined(76, s.LinearV(Shade(kPrimary, 0.35), kPrimaryPressed), "#FFFFFF", 14));
    Sparkle(s, 24, 30, 16, kGold, 1);
    Sparkle(s, 496, 112, 14, kGold, 1);
  });
  Add(c, "images/stageclear/challenge", 600, 140, "\"CHALLENGE CLEAR!\" title of the challenge bonus popup",
      [](Svg& s) {
        s.Text(300, 94, "CHALLENGE CLEAR!", Outlined(52, s.LinearV(Shade(kSecondary, 0.3), "#7E5CF0"), "#FFFFFF", 12));
        Sparkle(s, 20, 30, 14, kGold, 1);
        Sparkle(s, 582, 112, 14, kGold, 1);
      });
  using R = std::vector<std::pair<Reward, int>>;
  // One row for each picture, in the same order as the texts in levelupText. The ticket in the
  // second row stands for a random item, as its text says.
  const R levelup[] = {{{Reward::Heart, 10}, {Reward::Gem, 1}},
                       {{Reward::Ticket, 1}, {Reward::Gem, 1}},
                       {{Reward::Coin, 5000}, {Reward::Gem, 1}}};
  const char* levelupText[] = {"10 hearts and 1 gem", "a random item and 1 gem", "5000 coins and 1 gem"};
  for (int i = 0; i < 3; ++i) {
    // The row is copied before the lambda copies it again, since the table does not outlive this
    // function.
    R r = levelup[i];
    Add(c, "images/stageclear/levelup_bonus" + std::to_string(i + 1), 450, 260,
        std::string("level-up reward: ") + levelupText[i], [r](Svg& s) { RewardRow(s, r); });
  }
  const R daily[] = {{{Reward::Heart, 1}, {Reward::Coin, 500}, {Reward::Ticket, 1}},
                     {{Reward::Heart, 1}, {Reward::Coin, 1000}, {Reward::Ticket, 1}},
                     {{Reward::Heart, 1}, {Reward::Gem, 1}, {Reward::Coin, 1500}}};
  for (int i = 0; i < 3; ++i) {
    R r = daily[i];
    Add(c, "images/stageclear/challenge_bonus" + std::to_string(i + 1), 450, 260,
        "daily challenge reward of step " + std::to_string(i + 1), [r](Svg& s) { RewardRow(s, r); });
  }
  // Takes the first daily row, so it shows the same rewards as images/stageclear/challenge_bonus1
  // and follows any change made to that row.
  Add(c, "challengeBonusScreen/challenge_bonus1", 450, 260, "reward picture the bonus popup shows before its first use",
      [r = daily[0]](Svg& s) { RewardRow(s, r); });
  // Six pictures serve ten weekly steps, as some steps share a reward. The names in weeklySteps
  // tell which: the second row, for example, covers steps 2 to 4. Both arrays and the loop's 6
  // must stay the same length.
  const R weekly[] = {{{Reward::Heart, 3}, {Reward::Coin, 1000}, {Reward::Ticket, 3}},
                      {{Reward::Heart, 3}, {Reward::Coin, 2000}, {Reward::Ticket, 3}},
                      {{Reward::Heart, 3}, {Reward::Gem, 1}, {Reward::Coin, 3000}},
                      {{Reward::Heart, 4}, {Reward::Coin, 3000}, {Reward::Ticket, 4}},
                      {{Reward::Heart, 5}, {Reward::Coin, 5000}, {Reward::Ticket, 5}},
                      {{Reward::Heart, 10}, {Reward::Gem, 2}, {Reward::Coin, 10000}}};
  const char* weeklySteps[] = {"step 1", "steps 2 to 4", "step 5", "steps 6 and 7", "steps 8 and 9", "step 10"};
  for (int i = 0; i < 6; ++i) {
    R r = weekly[i];
    Add(c, "images/stageclear/weekly_bonus" + std::to_string(i + 1), 450, 260,
        std::string("weekly challenge reward of ") + weeklySteps[i], [r](Svg& s) { RewardRow(s, r); });
  }
}

void AddTop(Catalogue& c) {
  Add(c, "top/btn_play", 560, 170, "the large pulsing play button of the top screen", [](Svg& s) {
    Pill(s, 10, 14, 540, 136, kPrimary);
    s.Text(280, 100, "クイズに挑戦！", Outlined(54, "#FFFFFF", kPrimaryPressed, 6));
    Sparkle(s, 40, 30, 18, "#FFFFFF", 1);
    Sparkle(s, 520, 136, 14, "#FFFFFF", 1);
    Sparkle(s, 500, 36, 10, kGold, 1);
  });
  // The icon number picks the symbol in the switch below. It is separate from the row's position,
  // so rows can be moved freely.
  struct Round { const char* name; const char* label; std::string colour; int icon; const char* purpose; };
  const Round rounds[] = {
      {"top/btn_ranking", "総選挙", kGold, 0, "round button: the member election ranking"},
      {"top/btn_history", "過去の結果", kSecondary, 1, "round button: past election results"},
      {"top/btn_user_ranking", "ユーザー", kInfo, 2, "round button: ranking of all players"},
      {"top/btn_user_member_ranking", "推し別", kPrimary, 3, "round button: ranking among the favourite's fans"},
      {"top/btn_overall", "総合", "#6FD6A8", 4, "round button: the overall idol ranking"},
      {"top/btn_member", "推しメン", kHeart, 5, "round button: choose the favourite member"},
  };
  for (const auto& r : rounds) {
    Add(c, r.name, 160, 160, r.purpose, [r](Svg& s) {
      RoundBadge(s, 80, 76, 72, r.colour);
      switch (r.icon) {
        case 0: Crown(s, 80, 58, 62); break;
        case 1: Clock(s, 80, 58, 26, Shade(r.colour, -0.2)); break;
        case 2:
          s.Circle(80, 46, 14, "#FFFFFF");
          s.Path("M56,84 C58,64 102,64 104,84 Z", "#FFFFFF");
          break;
        // The figure is smaller than in the case above and moved left to x = 70, which makes room
        // for the heart at its right.
        case 3:
          s.Circle(70, 48, 12, "#FFFFFF");
          s.Path("M50,82 C52,64 88,64 90,82 Z", "#FFFFFF");
          s.Path(HeartPath(104, 56, 28), "#FFFFFF");
          break;
        case 4:
          Star(s, 80, 56, 28, "#FFFFFF");
          break;
        // Draws the large heart for number 5 and for any number without a case of its own.
        default:
          s.Path(HeartPath(80, 58, 56), "#FFFFFF");
          break;
      }
      // Again counted in bytes: four characters make 12 and keep size 25, while the five of
      // "過去の結果" make 15 and drop to 21 so that they fit inside the badge.
      s.Text(80, 122, r.label, Outlined(std::string(r.label).size() > 12 ? 21 : 25, "#FFFFFF", Shade(r.colour, -0.3), 5));
    });
  }
  Add(c, "top/board", 702, 64, "strip behind the scrolling election message", [](Svg& s) {
    s.Rect(2, 2, 698, 60, 30, s.LinearV("#5C4A78", "#4A3B5C"), "stroke=\"#FFFFFF\" stroke-width=\"3\"");
    Sparkle(s, 30, 32, 10, kGold, 1);
    Sparkle(s, 672, 32, 10, kGold, 1);
  });
  Add(c, "top/board_shine", 160, 64, "soft diagonal gleam that sweeps along the election message strip", [](Svg& s) {
    const std::string blur = s.Blur(9);
    // The band runs from y = -8 to 72 on a 64-pixel canvas, so its blurred ends fall outside and
    // the gleam looks cut by the strip. The second, narrower band has the same slant, 22 units
    // over the height, and stays parallel.
    s.Path("M70 -8 L112 -8 L90 72 L48 72 Z", "#FFFFFF", "fill-opacity=\"0.42\" filter=\"" + blur + "\"");
    s.Path("M118 -8 L128 -8 L106 72 L96 72 Z", "#FFFFFF", "fill-opacity=\"0.3\" filter=\"" + s.Blur(4) + "\"");
  });
  Add(c, "top/favorite_frame", 200, 220, "round frame around the favourite member's icon", [](Svg& s) {
    s.Circle(100, 96, 90, "none", "stroke=\"" + s.LinearV(Shade(kPrimary, 0.3), kPrimary) + "\" stroke-width=\"10\"");
    // Painted over the lower part of the ring, which reaches down to y = 191, so the name tag
    // seems to hang on the frame.
    s.Rect(40, 168, 120, 44, 22, s.LinearH(kPrimary, Shade(kPrimary, 0.25)), "stroke=\"#FFFFFF\" stroke-width=\"3\"");
    s.Text(100, 199, "推しメン", Label(24, "#FFFFFF"));
  });
  Add(c, "top/sparkle", 48, 48,
      "white twinkle that bursts from the favourite's face when a new favourite arrives (the screen tints it)",
      [](Svg& s) {
        s.Circle(24, 24, 14, s.Radial("#FFFFFF", "#FFFFFF", 0.7, 0));
        Sparkle(s, 24, 24, 22, "#FFFFFF", 1);
      });
  Add(c, "top/election_plate", 702, 360, "stage plate behind the election title and the five faces", [](Svg& s) {
    Card(s, 8, 10, 686, 336, 28, "#FFF1F8", "#EEE8FF");
    std::string clip = s.Clip("<rect x=\"8\" y=\"10\" width=\"686\" height=\"336\" rx=\"28\"/>");
    s.BeginGroup("clip-path=\"" + clip + "\"");
    // The rays start low, near the plate's bottom edge, and spread up behind the faces. They and
    // the pale ellipse reach beyond the plate and depend on the clip.
    Rays(s, 351, 330, 520, 20, "#FFFFFF", 0.45);
    s.Ellipse(351, 360, 360, 70, "#FFFFFF", "opacity=\"0.6\"");
    Confetti(s, 10, 10, 680, 330, 20, 53, 0.7);
    s.EndGroup();
  });
}

void AddRankings(Catalogue& c) {
  // The special flag marks a second picture for rank 1. It adds an "s" to the name and sparkles to
  // the drawing, so the rank alone does not identify a row.
  struct Medal { int rank; std::string colour; bool special; };
  const Medal medals[] = {{1, kGold, false}, {2, kSilver, false}, {3, kBronze, false},
                          {4, kRankBadge, false}, {5, kRankBadge, false}, {1, kGold, true}};
  for (const auto& m : medals) {
    // The zero is fixed text, so this gives two digits just for ranks up to 9. The table yields
    // rank01 to rank05 and rank01s.
    std::string name = "rank0" + std::to_string(m.rank) + (m.special ? "s" : "");
    std::string purpose = m.special ? "rank 1 picture of the player ranking (with the crown sparkle)"
                          : m.rank <= 3 ? "rank " + std::to_string(m.rank) + " medal of the rankings"
                                        : "rank " + std::to_string(m.rank) + " badge of the player ranking";
    Add(c, name, 96, 96, purpose, [m](Svg& s) {
      if (m.rank > 3 && !m.special) {
        // The badge of every place below the medals, as the lists' rank
        // texts sit on it.
        s.Rect(2.5, 20.5, 91, 55, 27.5, s.LinearV(kRankBadgeTop, kRankBadge), "stroke=\"#FFFFFF\" stroke-width=\"3\"");
        s.Text(48, 59, std::to_string(m.rank) + "位", Label(30, "#FFFFFF"));
        // Places below the medals end here; the straps, star and number that follow belong to
        // ranks 1 to 3.
        return;
      }
      std::string strap = m.rank == 1 ? kPrimary : kInfo;
      // The two ribbon straps mirror each other about x = 48 and cross behind the medal. They go
      // first so that the star covers their lower ends.
      s.Path("M22,0 H40 L56,30 H38 Z", strap, "stroke=\"#FFFFFF\" stroke-width=\"2\"");
      s.Path("M74,0 H56 L40,30 H58 Z", Shade(strap, -0.12), "stroke=\"#FFFFFF\" stroke-width=\"2\"");
      s.Path(StarPath(48, 56, 38, 33, 12), s.LinearV(Shade(m.colour, 0.45), m.colour),
             "stroke=\"#FFFFFF\" stroke-width=\"4\" stroke-linejoin=\"round\"");
      s.Circle(48, 56, 24, "none", "stroke=\"" + Shade(m.colour, -0.15) + "\" stroke-width=\"3\"");
      s.Text(48, 70, std::to_string(m.rank), Outlined(38, "#FFFFFF", Shade(m.colour, -0.35), 6));
      if (m.special) {
        Sparkle(s, 12, 30, 10, kGold, 1);
        Sparkle(s, 86, 84, 9, kPrimary, 1);
        Sparkle(s, 84, 26, 7, "#FFFFFF", 1);
      }
    });
  }
  Add(c, "ranking/crown", 100, 76, "crown over the first place", [](Svg& s) { Crown(s, 50, 40, 88); });
  Add(c, "ranking/no1", 130, 64, "\"No.1\" mark of the ranking headers", [](Svg& s) {
    s.Rect(4, 6, 122, 52, 26, s.LinearV("#FFE7A0", kGold), "stroke=\"#FFFFFF\" stroke-width=\"4\"");
    s.Text(65, 45, "No.1", Outlined(32, "#FFFFFF", "#E08A10", 6));
  });
  Add(c, "ranking/title_plate", 560, 84, "ribbon behind a ranking header's title text",
      [](Svg& s) { Ribbon(s, 280, 42, 460, 64, kPrimary, "", 30); });
  Add(c, "ranking/header_base", 702, 380, "backdrop of the ranking headers (title, five faces, crown)", [](Svg& s) {
    Card(s, 8, 10, 686, 356, 28, "#FFF6E0", "#FFF1F8");
    std::string clip = s.Clip("<rect x=\"8\" y=\"10\" width=\"686\" height=\"356\" rx=\"28\"/>");
    s.BeginGroup("clip-path=\"" + clip + "\"");
    Rays(s, 351, 200, 520, 22, "#FFFFFF", 0.55);
    Confetti(s, 10, 10, 680, 350, 22, 67, 0.7);
    s.EndGroup();
  });
  Add(c, "ranking/row", 702, 150, "row of a ranking list", [](Svg& s) {
    Card(s, 8, 8, 686, 126, 28);
    s.Circle(96, 71, 50, "#F7F1FC");
  });
  Add(c, "ranking/row_favorite", 702, 150, "ranking row of the player's favourite member", [](Svg& s) {
    Card(s, 8, 8, 686, 126, 28, "#FFF0F6", "#FFE0EC");
    // Inset by 1.5 with a stroke of 3, so the border's outer edge meets the card's edge at 8. The
    // width follows from this: 686 - 3 = 683.
    s.Rect(9.5, 9.5, 683, 123, 27, "none", "stroke=\"" + kPrimary + "\" stroke-width=\"3\"");
    s.Path(HeartPath(640, 70, 70), "#FFFFFF", "opacity=\"0.7\"");
  });
  Add(c, "ranking/history_row", 702, 150, "row of an election history list (the whole row is a button)",
      [](Svg& s) {
        Card(s, 8, 8, 686, 126, 28, "#FFFFFF", "#F8F4FF");
        s.Path("M640,50 L660,71 L640,92", "none",
               "stroke=\"" + kSecondary + "\" stroke-width=\"8\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
      });
  Add(c, "ranking/tab_on", 230, 76, "period tab of the player ranking, selected", [](Svg& s) {
    Pill(s, 4, 2, 222, 68, kPrimary);
  });
  // The unselected tab keeps the selected one's position and size, so switching tabs does not
  // shift them.
  Add(c, "ranking/tab_off", 230, 76, "period tab of the player ranking, not selected", [](Svg& s) {
    s.Rect(4, 2, 222, 68, 34, "#FFFFFF", "stroke=\"#E3D3F0\" stroke-width=\"3\"");
  });
  Add(c, "main_bg", 702, 170, "player ranking: background of the player's own line (all players)", [](Svg& s) {
    Card(s, 8, 8, 686, 146, 28, "#FFFFFF", "#EEF7FF");
    s.Rect(9.5, 9.5, 683, 143, 27, "none", "stroke=\"" + kInfo + "\" stroke-width=\"3\"");
    // The tag begins at y = 0 while the card begins at 8, so it straddles the card's upper edge.
    // It is painted after the border, which it interrupts.
    s.Rect(24, 0, 88, 32, 16, kInfo, "stroke=\"#FFFFFF\" stroke-width=\"3\"");
    s.Text(68, 24, "YOU", Label(20, "#FFFFFF", 900));
  });
  // Has the same canvas, card and tag position as main_bg, so either can lie behind the same line
  // of text. Its tag is wider, 120 against 88, for the longer label.
  Add(c, "main_bg_oshimen", 702, 170, "player ranking: background of the player's own line (fans of the favourite)",
      [](Svg& s) {
        Card(s, 8, 8, 686, 146, 28, "#FFF0F6", "#FFE0EC");
        s.Rect(9.5, 9.5, 683, 143, 27, "none", "stroke=\"" + kPrimary + "\" stroke-width=\"3\"");
        s.Path(HeartPath(600, 60, 40), "#FFFFFF", "opacity=\"0.7\"");
        s.Path(HeartPath(646, 110, 56), "#FFFFFF", "opacity=\"0.7\"");
        s.Rect(24, 0, 120, 32, 16, kPrimary, "stroke=\"#FFFFFF\" stroke-width=\"3\"");
        s.Text(84, 24, "推しメン", Label(20, "#FFFFFF", 900));
      });
}

void AddPopups(Catalogue& c) {
  Add(c, "popup/message_badge", 180, 132, "badge on the top edge of a message card: a speech bubble in a pink medallion",
      [](Svg& s) {
        s.Circle(90, 68, 56, s.LinearV(Shade(kPrimary, 0.35), kPrimary),
                 "stroke=\"#FFFFFF\" stroke-width=\"6\" filter=\"" + s.Shadow(3, 5, 0.2) + "\"");
        s.Path("M62,48 H118 A12,12 0 0 1 130,60 V80 A12,12 0 0 1 118,92 H88 L74,104 L76,92 H62 A12,12 0 0 1 50,80 V60 "
               "A12,12 0 0 1 62,48 Z",
               "#FFFFFF");
        // The dots are at x = 74, 90 and 106, centred on the bubble and the medallion.
        for (int i = 0; i < 3; ++i) s.Circle(74 + 16 * i, 70, 5, kPrimary);
        Sparkle(s, 22, 36, 12, kGold, 1);
        Sparkle(s, 160, 30, 9, kInfo, 1);
        Sparkle(s, 158, 104, 7, kSecondary, 1);
      });
  Add(c, "popup/name_badge", 180, 132, "badge on the top edge of the nickname dialog: a name tag and a pencil",
      [](Svg& s) {
        s.Circle(90, 68, 56, s.LinearV(Shade(kSecondary, 0.35), kSecondary),
                 "stroke=\"#FFFFFF\" stroke-width=\"6\" filter=\"" + s.Shadow(3, 5, 0.2) + "\"");
        s.Rect(52, 50, 76, 44, 10, "#FFFFFF");
        s.Rect(52, 50, 76, 14, 7, kPrimary);
        // The strip above is rounded at all four corners. This plain rectangle over its lower
        // half, y 57 to 64, squares the bottom ones so that the strip reads as the tag's header.
        s.Rect(52, 57, 76, 7, 0, kPrimary);
        s.Rect(62, 72, 40, 6, 3, Shade(kSecondary, 0.2));
        s.Rect(62, 82, 28, 6, 3, Shade(kSecondary, 0.2));
        s.Path("M112,96 L134,66 L142,72 L120,102 L110,106 Z", kGold, "stroke=\"#FFFFFF\" stroke-width=\"3\" stroke-linejoin=\"round\"");
        Sparkle(s, 24, 34, 11, kPrimary, 1);
        Sparkle(s, 158, 32, 8, kGold, 1);
      });
  Add(c, "popup/base_s", 600, 420, "small message popup (one text, one button)", [](Svg& s) {
    Card(s, 12, 16, 576, 384, 28);
    // The accent line keeps 40 from each side, so its width is the sprite's minus 80. The three
    // plain popups follow this rule: 520, 540 and 580 for widths 600, 620 and 660.
    s.Rect(40, 16, 520, 8, 4, s.LinearH(Shade(kPrimary, 0.3), Shade(kSecondary, 0.3)));
  });
  Add(c, "popup/base_m", 620, 620, "medium popup (question with two buttons)", [](Svg& s) {
    Card(s, 12, 16, 596, 584, 28);
    s.Rect(40, 16, 540, 8, 4, s.LinearH(Shade(kPrimary, 0.3), Shade(kSecondary, 0.3)));
  });
  Add(c, "popup/base_l", 660, 980, "large popup (settings, lists)", [](Svg& s) {
    Card(s, 12, 16, 636, 944, 28);
    s.Rect(40, 16, 580, 8, 4, s.LinearH(Shade(kPrimary, 0.3), Shade(kSecondary, 0.3)));
  });
  Add(c, "popup/exchange_coin_base", 660, 1060, "panel of the coin exchange (six rows of coins for gems)",
      [](Svg& s) { PanelBase(s, kGold, "コイン交換"); });
  Add(c, "popup/exchange_heart_base", 660, 1060, "panel of the heart exchange (five rows and a video button)",
      [](Svg& s) { PanelBase(s, kHeart, "ハート交換"); });
  Add(c, "popup/exchange_row", 580, 110, "one exchange row (amount on the left, gem price button on the right)",
      [](Svg& s) {
        s.Rect(4, 4, 572, 98, 28, "#FFFFFF", "stroke=\"#EBDDF3\" stroke-width=\"3\" filter=\"" + s.Shadow(3, 4, 0.12) + "\"");
      });
  // One row for each shortage popup. The drawing is shared and the kind alone changes the icon.
  struct Short { const char* name; Reward kind; const char* purpose; };
  const Short shorts[] = {{"popup/nocoin", Reward::Coin, "picture of the not-enough-coins popup"},
                          {"popup/noheart", Reward::Heart, "picture of the not-enough-hearts popup"},
                          {"popup/nogem", Reward::Gem, "picture of the not-enough-gems popup"}};
  for (const auto& sh : shorts) {
    Add(c, sh.name, 200, 170, sh.purpose, [sh](Svg& s) {
      s.Circle(100, 88, 74, s.Radial("#FFF4D6", "#FFFFFF", 1, 0));
      // Placed four units left of the sprite's middle, with the warning badge then painted over
      // its upper right corner.
      RewardIcon(s, sh.kind, 96, 90, 104);
      s.Circle(154, 44, 24, kWrong, "stroke=\"#FFFFFF\" stroke-width=\"4\"");
      s.Text(154, 56, "!", Label(34, "#FFFFFF", 900));
    });
  }
}

// Adds one avatar for each entry of Members, so a new member needs no change here. A name that is
// not valid UTF-8 makes ToNfd throw, and the exception leaves BuildCatalogue without a list.
void AddMembers(Catalogue& c) {
  const auto& members = Members();
  for (size_t i = 0; i < members.size(); ++i) {
    Member m = members[i];
    int style = static_cast<int>(i);
    // The sprite's name uses the decomposed form, while the purpose text keeps the name as
    // written. A lookup must convert its key with ToNfd too, since the two forms of "ず" look alike
    // but differ in their bytes.
    Add(c, "members/" + ToNfd(m.name), 256, 256, "avatar of " + m.name + " (" + m.colour + ")",
        [m, style](Svg& s) { Avatar(s, 0, 0, 256, m.colour, style); });
  }
}

} // namespace

// The order of the calls sets the order of the entries. The groups do not read each other's
// entries, so moving a call changes nothing else. Each call builds a new list and returns it by
// value, and the caller owns it.
std::vector<Sprite> BuildCatalogue() {
  Catalogue c;
  AddBackgrounds(c);
  AddHeader(c);
  AddIcons(c);
  AddButtons(c);
  AddQuiz(c);
  AddAnswerScreen(c);
  AddLoginBonus(c);
  AddPrePlay(c);
  AddLevels(c);
  AddResults(c);
  AddTop(c);
  AddRankings(c);
  AddPopups(c);
  AddMembers(c);
  return c;
}

} // namespace vexart

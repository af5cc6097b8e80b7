#pragma once
// The game's colours and the drawing pieces that many pictures share: cards,
// pill buttons, ribbons and the small icons (heart, coin, gem, star, crown…).

#include <string>

#include "tools/art/Svg.h"

namespace vexart {

namespace colour {
inline const std::string kSkyTop = "#FFE3F0";
inline const std::string kSkyBottom = "#E6E0FF";
inline const std::string kCard = "#FFFFFF";
inline const std::string kPrimary = "#FF6FA5";
inline const std::string kPrimaryPressed = "#E84A8A";
inline const std::string kSecondary = "#B79CFF";
inline const std::string kInfo = "#7CC8FF";
inline const std::string kText = "#4A3B5C";
inline const std::string kTextSub = "#8A7A9C";
inline const std::string kRight = "#3CCB7F";
inline const std::string kWrong = "#FF5A5F";
inline const std::string kGold = "#FFC53D";
inline const std::string kSilver = "#C0C7D6";
inline const std::string kBronze = "#E0A36B";
inline const std::string kHeart = "#FF5A7E";
inline const std::string kCoin = "#FFC53D";
inline const std::string kGem = "#5EC8F2";
// The rank badge of the places below the medals (top and bottom of its
// gradient); the lists' rank texts sit on the same badge.
inline const std::string kRankBadgeTop = "#CDB9FF";
inline const std::string kRankBadge = "#B79CFF";
} // namespace colour

// A white (or tinted) card with the soft shadow and a radius.
void Card(Svg& s, double x, double y, double w, double h, double r, const std::string& top = colour::kCard,
          const std::string& bottom = colour::kCard);

// A pill button: vertical gradient from 12 % lighter to the base colour, a
// 2-unit white inner rim and a soft shadow; label in white bold when given.
void Pill(Svg& s, double x, double y, double w, double h, const std::string& base, const std::string& label = "",
          double labelSize = 34);

// A ribbon banner centred at (cx, cy) with folded ends and a label.
void Ribbon(Svg& s, double cx, double cy, double w, double h, const std::string& base, const std::string& label,
            double labelSize);

// Path data of a heart centred at (cx, cy), size = width.
std::string HeartPath(double cx, double cy, double size);
// Path data of a star with n points.
std::string StarPath(double cx, double cy, double outer, double inner, int points = 5, double rotation = 0);

void Heart(Svg& s, double cx, double cy, double size, const std::string& base = colour::kHeart);
void HeartOutline(Svg& s, double cx, double cy, double size);
void Star(Svg& s, double cx, double cy, double r, const std::string& base = colour::kGold);
void StarOutline(Svg& s, double cx, double cy, double r);
// A four-pointed twinkle.
void Sparkle(Svg& s, double cx, double cy, double r, const std::string& fill = "#FFFFFF", double opacity = 0.9);
void Coin(Svg& s, double cx, double cy, double r);
void Gem(Svg& s, double cx, double cy, double size);
void Ticket(Svg& s, double cx, double cy, double w, double h, const std::string& base);
void Crown(Svg& s, double cx, double cy, double w);
void Clock(Svg& s, double cx, double cy, double r, const std::string& base);
void Padlock(Svg& s, double cx, double cy, double size);
// A round badge with a white rim, used by the round buttons and item icons.
void RoundBadge(Svg& s, double cx, double cy, double r, const std::string& base);
// Scattered soft dots and twinkles over a rectangle, placed by a fixed seed.
void Confetti(Svg& s, double x, double y, double w, double h, int count, unsigned seed, double opacity = 0.8);
// Light rays from a centre, for celebration panels.
void Rays(Svg& s, double cx, double cy, double r, int count, const std::string& fill, double opacity);

// A member's avatar face filling a square of the given size: a stylised
// illustrated girl in the member's colour; style 0 … 4 picks hair and accessory.
void Avatar(Svg& s, double x, double y, double size, const std::string& colour, int style);

} // namespace vexart

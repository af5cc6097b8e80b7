#pragma once

namespace engine {

// A point or offset in canvas units.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

// An axis-aligned rectangle in canvas coordinates: origin at the top-left
// corner of the 750 x 1334 canvas, x to the right, y downwards.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  constexpr Vec2 Centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr bool operator==(const Rect&) const = default;
};

// The reference canvas every layout is drawn for.
inline constexpr float kCanvasWidth = 750.0f;
inline constexpr float kCanvasHeight = 1334.0f;

}  // namespace engine

#pragma once

#include <string>

#include "engine/core/Geometry.h"

namespace engine {

class Node;

enum class Key { Back, Enter, Backspace };

// Pointer and key events in engine terms. Positions are canvas coordinates
// (top-left origin, y down, 750 x 1334). The window backend and automation
// both feed events here.
//
// A press goes to the topmost active node under the point that blocks the
// pointer (see Node::BlocksPointer); its handler is the nearest button,
// toggle or text input at or above that node. A release over the same
// handler taps it (a button clicks, a toggle flips, a text input takes the
// focus). Once a pressed pointer moves past a scroll list's drag threshold,
// the press turns into a drag of the nearest scroll list above the handler
// and no tap follows.
class Input {
 public:
  static void PointerDown(Vec2 p);
  static void PointerMove(Vec2 p);
  static void PointerUp(Vec2 p);
  // A mouse wheel turned over `p` by `notches` (positive away from the
  // player, which scrolls back towards the start): the nearest vertical scroll
  // list under the point moves WHEEL_STEP units per notch.
  static void Wheel(Vec2 p, float notches);
  static constexpr float WHEEL_STEP = 80.0f;
  // Back goes to the behaviours (OnBackKey); Enter submits and Backspace
  // edits the focused text input, unless an input method is composing in
  // it (the key is the input method's then).
  static void KeyPress(Key key);
  // Typed (committed) text for the focused text input; false when none is
  // focused.
  static bool TypeText(const std::string& utf8);
  // The input method's composition for the focused text input (shown in
  // the field, not yet typed; empty ends it), with its cursor in code
  // points; false when none is focused.
  static bool EditText(const std::string& utf8, int cursor);

  // The node whose rectangle is topmost under the point and blocks the
  // pointer, or null; searched over the scene then the persistent root.
  static Node* HitTest(Vec2 p);
  // The node that would take a tap starting at `hit` (a button, toggle or
  // text input at or above it), or null.
  static Node* HandlerFor(Node* hit);

  // True when the back key was pressed since the frame began.
  static bool BackKeyDown();
  // Called by the frame loop at the end of each frame.
  static void EndFrame();
  static void Reset();
};

}  // namespace engine

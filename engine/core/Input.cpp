/*
 * Turns pointer, wheel, key and text events into taps, drags and edits on the node tree. A press
 * records its handler and nearest scroll list in one shared Pointer; moves may turn it into a
 * drag, and a release taps the handler only if no drag began. Text and editing keys go to the
 * focused text input, while the back key goes through Engine to the behaviours.
 */
#include "engine/core/Input.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {

// The raw node pointers outlive the event that set them, so test them with Alive before use.
struct Pointer {
  bool down = false;
  bool dragging = false;
  Vec2 start, last;
  Node* handler = nullptr;
  LifeToken handlerToken;
  Node* scroll = nullptr;
  LifeToken scrollToken;
  bool backKey = false;
};

Pointer& State() {
  static Pointer p;
  return p;
}

Node* HitIn(Node& n, Vec2 p) {
  if (!n.active() || n.IsDestroyed() || n.opacity() <= 0.0f) return nullptr;
  bool inside = n.CanvasRect().Contains(p);
  // A clipping list hides its children outside its rectangle. Without clipping, children are
  // searched even when the point lies outside their parent.
  if (n.scrollList() && n.scrollList()->clip && !inside) return nullptr;
  auto& kids = n.children();
  // Later siblings are tested first, and children before their parent.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (Node* hit = HitIn(**it, p)) return hit;
  if (inside && n.BlocksPointer()) return &n;
  return nullptr;
}

Node* ScrollAbove(Node* n) {
  for (; n; n = n->parent())
    if (n->scrollList()) return n;
  return nullptr;
}

bool Alive(Node* n, const LifeToken& token) { return n && !IsExpired(token) && !n->IsDestroyed(); }

void Unpress() {
  auto& s = State();
  if (Alive(s.handler, s.handlerToken) && s.handler->button()) s.handler->button()->SetPressed(false);
}

void TapHandler(Node& h) {
  // A tap away from the focused field takes the focus off it before the tap
  // acts, so a button that opens and focuses a field keeps that focus.
  TextInput* own = h.textInput();
  if (TextInput* focused = TextInput::Focused(); focused && focused != own) focused->Blur();
  if (Button* b = h.button()) {
    b->SetPressed(false);
    b->Click();
  } else if (Toggle* t = h.toggle()) {
    t->Tap();
  }
  if (own) own->Focus();
}

}  // namespace

Node* Input::HitTest(Vec2 p) {
  // Persistent nodes are drawn over the scene, so they are tested first.
  Node& world = SceneManager::World();
  auto& kids = world.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (Node* hit = HitIn(**it, p)) return hit;
  return nullptr;
}

Node* Input::HandlerFor(Node* hit) {
  for (Node* n = hit; n; n = n->parent())
    if (n->button() || n->toggle() || n->textInput()) return n;
  return nullptr;
}

void Input::PointerDown(Vec2 p) {
  auto& s = State();
  // Must run before the handler is replaced, or a second press without a release would leave the
  // old button looking pressed.
  Unpress();
  s.down = true;
  s.dragging = false;
  s.start = s.last = p;
  Node* hit = HitTest(p);
  s.handler = HandlerFor(hit);
  s.handlerToken = s.handler ? s.handler->Token() : LifeToken{};
  // With no handler the search starts at the hit node, so a list can also be dragged by its plain
  // parts.
  s.scroll = ScrollAbove(s.handler ? s.handler : hit);
  s.scrollToken = s.scroll ? s.scroll->Token() : LifeToken{};
  if (Alive(s.handler, s.handlerToken))
    if (Button* b = s.handler->button(); b && b->interactable) b->SetPressed(true);
  if (!hit)
    if (TextInput* focused = TextInput::Focused()) focused->Blur();
}

void Input::PointerMove(Vec2 p) {
  auto& s = State();
  if (!s.down) return;
  if (!s.dragging && Alive(s.scroll, s.scrollToken)) {
    Vec2 d = p - s.start;
    // The distance must exceed the threshold: with a threshold of 10, a move of (6, 8) is exactly
    // 10 and stays a press. The first Drag gets the whole offset from the start; later ones get
    // only the change since the last position.
    if (std::hypot(d.x, d.y) > s.scroll->scrollList()->dragThreshold) {
      s.dragging = true;
      Unpress();
      s.scroll->scrollList()->Drag(d);
    }
  } else if (s.dragging && Alive(s.scroll, s.scrollToken)) {
    s.scroll->scrollList()->Drag(p - s.last);
  }
  s.last = p;
}

void Input::PointerUp(Vec2 p) {
  auto& s = State();
  if (!s.down) return;
  // Handles the final position as a move, so a release far from the start becomes a drag even if
  // no move came before it.
  PointerMove(p);
  s.down = false;
  Unpress();
  if (s.dragging) {
    s.dragging = false;
    return;
  }
  Node* handler = s.handler;
  LifeToken token = s.handlerToken;
  s.handler = nullptr;
  // The hit test is repeated because the release may be elsewhere, or another node may now cover
  // the handler.
  if (Alive(handler, token) && handler->ActiveInHierarchy() && HandlerFor(HitTest(p)) == handler)
    TapHandler(*handler);
  else if (!handler)
    if (TextInput* focused = TextInput::Focused()) focused->Blur();
}

void Input::Wheel(Vec2 p, float notches) {
  // The wheel turns up and down, so it moves the nearest vertical list.
  for (Node* n = ScrollAbove(HitTest(p)); n; n = ScrollAbove(n->parent())) {
    ScrollList& list = *n->scrollList();
    // A horizontal list is passed over and the search goes on from its parent.
    if (!list.vertical) continue;
    list.SetOffset(list.offset() - notches * WHEEL_STEP);
    return;
  }
}

void Input::KeyPress(Key key) {
  switch (key) {
    case Key::Back:
      // Set before the behaviours are called, so BackKeyDown is already true inside OnBackKey;
      // EndFrame clears it.
      State().backKey = true;
      Engine::Instance().BackKey();
      break;
    case Key::Enter:
      if (TextInput* in = TextInput::Focused(); in && !in->composing()) in->Submit();
      break;
    case Key::Backspace:
      if (TextInput* in = TextInput::Focused(); in && !in->composing()) in->Backspace();
      break;
  }
}

bool Input::TypeText(const std::string& utf8) {
  TextInput* in = TextInput::Focused();
  if (!in) return false;
  in->Insert(utf8);
  return true;
}

bool Input::EditText(const std::string& utf8, int cursor) {
  TextInput* in = TextInput::Focused();
  if (!in) return false;
  in->SetComposition(utf8, cursor);
  return true;
}

bool Input::BackKeyDown() { return State().backKey; }
void Input::EndFrame() { State().backKey = false; }

void Input::Reset() {
  State() = Pointer{};
  if (TextInput* in = TextInput::Focused()) in->Blur();
}

}  // namespace engine

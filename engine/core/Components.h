#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Signal.h"
#include "engine/core/Texture.h"

namespace engine {

class Node;

// What every widget kind shares: the node it is on. A kind is a class
// derived from Component; a node holds at most one of each kind, added,
// found and removed by its type (Node::AddComponent<T>() and the like), so
// that a new kind needs nothing in Node.
class Component {
 public:
  virtual ~Component() = default;
  // Whether a pointer over a node carrying this stops there, unless the
  // node says otherwise.
  virtual bool BlocksPointer() const { return true; }

 protected:
  Component() = default;
  Component(const Component&) = default;
  Component& operator=(const Component&) = default;
  // Runs once the component is on its node.
  virtual void OnAttached() {}
  // Runs when its node is destroyed (marked for removal, or freed with its
  // tree).
  virtual void OnNodeDestroyed() {}

  Node* mNode = nullptr;

 private:
  friend class Node;
};

// A picture drawn into the node's rectangle: a sprite by name (a file under
// the generated sprites folder) or a texture made at run time. An effect
// material (drawn by the window backend) may be set by name, with float
// parameters set and read by name.
class Image : public Component {
 public:
  std::string sprite;         // e.g. "ui/button_pink"; empty with a texture
  TextureHandle texture;      // takes precedence over `sprite` when set
  Color tint = Color::White();
  bool preserveAspect = false;
  std::string material;       // effect name, empty for plain drawing

  void SetFloat(const std::string& name, float value) { mFloats[name] = value; }
  // The parameter's value, or `fallback` when it was never set.
  float GetFloat(const std::string& name, float fallback = 0.0f) const;
  bool HasFloat(const std::string& name) const { return mFloats.count(name) != 0; }
  const std::map<std::string, float>& Floats() const { return mFloats; }
  void ClearFloats() { mFloats.clear(); }

  // The picture's own size in pixels: the texture's, or the sprite file's
  // (nothing when the sprite cannot be found).
  std::optional<Vec2> NativeSize() const;
  // Sizes the owning node to NativeSize(); false when it is unknown.
  bool SetNativeSize();

 private:
  std::map<std::string, float> mFloats;
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextMetrics {
  float width = 0.0f;
  float height = 0.0f;
};

// A UTF-8 label drawn inside the node's rectangle.
class Text : public Component {
 public:
  std::string value;
  float fontSize = 30.0f;
  bool bold = false;
  Color color = Color{0x4A, 0x3B, 0x5C, 0xFF};
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  // Lines wrap at this width; 0 wraps at the node's width, a negative value
  // never wraps (only "\n" breaks lines).
  float wrapWidth = 0.0f;
  float lineSpacing = 1.0f;  // multiple of the font's line height
  // Above 0, the text is fitted to the node's rectangle when it is laid out
  // and drawn: it wraps as above, and when the lines do not fit the box it is
  // drawn smaller, by whole sizes from `fontSize` down to this floor; only at
  // the floor are the lines that still do not fit cut, the last one shown
  // ending in "…". For labels that show content from outside, such as
  // questions, choices, answers and names. `fontSize` itself is not changed.
  float minFontSize = 0.0f;
  // The whole text `value` is being built up to, letter by letter (empty:
  // none). While `value` is the start of it, the text is wrapped and fitted
  // as the whole text and only its first letters are drawn, so that each
  // letter appears where it stays and the size holds on the way.
  std::string wholeValue;

  // The width at which lines break, or a negative value for no wrapping.
  float EffectiveWrapWidth() const;
  // The size the text needs when laid out at EffectiveWrapWidth(), from the
  // measuring hook below.
  TextMetrics Preferred() const;
  float PreferredWidth() const { return Preferred().width; }
  float PreferredHeight() const { return Preferred().height; }
  // What the text is laid out as: `wholeValue` while `value` is the start
  // of it, otherwise `value`.
  const std::string& LaidOutValue() const;
  // The size the text is drawn at: `fontSize`, or for a fitted text the
  // largest whole size from `fontSize` down to `minFontSize` at which the
  // laid-out text fits the node's rectangle (`minFontSize` when none does).
  float FittedFontSize() const;
  // Whether the text laid out at `size` fits the node's rectangle (a node
  // with no size yet holds anything).
  bool FitsAt(float size) const;
  // The node the text belongs to; null for a free-standing one.
  Node* owner() const { return mNode; }
  // Sets the font size once to the size that fits between `maxSize` and
  // `minSize`, as FittedFontSize() finds it, and keeps `minSize` as the
  // floor, so that a text too long even then is cut rather than spilling.
  void FitFontSize(float maxSize, float minSize);

  // Text measurement, filled in by the render backend. Without one, an
  // estimate is used (half the font size for ASCII, the full size for other
  // characters, lineSpacing * 1.4 * fontSize per line, lines broken by
  // LineBreaker as with the real fonts).
  using Measurer = std::function<TextMetrics(const Text& text, float wrapWidth)>;
  static void SetMeasurer(Measurer measurer);
  static TextMetrics EstimateMetrics(const Text& text, float wrapWidth);

  // A text draws over what is under it without taking the pointer.
  bool BlocksPointer() const override { return false; }
};

// A tappable node. Clicks arrive through the input router (a pointer pressed
// and released over the button) or through Click().
class Button : public Component {
 public:
  bool interactable = true;
  Color tint = Color::White();          // multiplied into the node's drawing
  Color pressedTint = Color{235, 235, 235, 255};
  Color disabledTint = Color{200, 200, 200, 153};

  using Connection = Signal<>::Id;
  // Every accepted click runs `fn`.
  Connection OnClick(std::function<void()> fn);
  // Throttle-first: a click runs `fn` and opens a window of `seconds` (on the
  // clock's real time) during which further clicks skip `fn`. Each call has
  // its own window.
  Connection OnClickThrottled(std::function<void()> fn, double seconds);
  void RemoveListener(Connection id) { mClicked.Disconnect(id); }
  void RemoveAllListeners() { mClicked.DisconnectAll(); }

  // Emits the click when interactable; returns whether it did.
  bool Click();

  // Drawing state: true while a pointer holds the button down.
  bool pressed() const { return mPressed; }
  void SetPressed(bool on) { mPressed = on; }

 private:
  Signal<> mClicked;
  bool mPressed = false;
};

class Toggle;

// Toggles of which at most one is on (exactly one unless allowSwitchOff).
class ToggleGroup {
 public:
  bool allowSwitchOff = false;
  const std::vector<Toggle*>& toggles() const { return mToggles; }
  Toggle* ActiveToggle() const;
  void SetAllOff();

 private:
  friend class Toggle;
  std::vector<Toggle*> mToggles;
};

// An on/off switch. Tapping flips it (a toggle in a group that is already on
// stays on unless the group allows switching off) and notifies.
class Toggle : public Component {
 public:
  ~Toggle();

  bool interactable = true;
  Color tint = Color::White();

  bool isOn() const { return mIsOn; }
  // Sets the value, turns the group's others off and notifies every toggle
  // whose value changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void Tap();

  void SetGroup(std::shared_ptr<ToggleGroup> group);
  ToggleGroup* group() const { return mGroup.get(); }

  Signal<bool> onValueChanged;

 private:
  void Set(bool on, bool notify);
  bool mIsOn = false;
  std::shared_ptr<ToggleGroup> mGroup;
};

enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A gauge: the `amount` part of the rectangle filled with `fillColor` over
// `backColor`, rounded like the node's panel when it has one.
class FillBar : public Component {
 public:
  FillDirection direction = FillDirection::LeftToRight;
  Color fillColor = Color{0xFF, 0x6F, 0xA5, 0xFF};
  Color backColor = Color{0xFF, 0xFF, 0xFF, 0x80};
  std::string sprite;  // optional picture for the filled part

  float amount() const { return mAmount; }
  void SetAmount(float amount);  // clamped to 0..1

 private:
  float mAmount = 1.0f;
};

// A scrolling viewport onto its content node. The offset is the distance the
// content has moved from its rest position (content top at the viewport's
// top, or content left at the viewport's left), clamped to the content's
// overhang.
class ScrollList : public Component {
 public:
  bool vertical = true;
  bool clip = true;
  float dragThreshold = 15.0f;

  Node* content() const { return mContent; }
  void SetContent(Node* content);

  float offset() const { return mOffset; }
  void SetOffset(float offset);
  float MaxOffset() const;
  // 0 at the start, 1 at the end (vertical: 1 at the top, as a scroll bar).
  float NormalizedPosition() const;
  void SetNormalizedPosition(float t);
  // Moves the content by a pointer drag (canvas units, y down).
  void Drag(Vec2 delta);
  // Re-places the content after its size changed.
  void Refresh() { SetOffset(mOffset); }

  Signal<float> onScrolled;

 private:
  Node* mContent = nullptr;
  float mOffset = 0.0f;
};

// A one-line text field. The shown text goes into the node's Text component
// (the placeholder in `placeholderColor` while empty).
class TextInput : public Component {
 public:
  std::string placeholder;
  int characterLimit = 0;  // in characters (code points); 0 for no limit
  Color textColor = Color{0x4A, 0x3B, 0x5C, 0xFF};
  Color placeholderColor = Color{0x8A, 0x7A, 0x9C, 0xFF};

  const std::string& text() const { return mText; }
  void SetText(const std::string& text);  // cut to the limit, notifies
  void SetTextWithoutNotify(const std::string& text);

  bool focused() const { return mFocused; }
  void Focus();
  // Takes the focus away; a composition still open is committed first, so
  // what the player saw in the field is what it holds.
  void Blur();
  int caret() const { return mCaret; }  // in code points

  // Typing: inserts at the caret (up to the limit), deletes before it, submits.
  // Inserting ends a composition (the input method committed it).
  void Insert(const std::string& utf8);
  void Backspace();
  void Submit();

  // An input method's composition: text being composed, shown at the caret
  // but not yet part of text(); `cursor` is the input method's cursor inside
  // it, in code points. An empty composition ends it without a commit.
  void SetComposition(const std::string& utf8, int cursor);
  const std::string& composition() const { return mComposition; }
  bool composing() const { return !mComposition.empty(); }
  // The text as shown: text() with the composition at the caret, and the
  // caret where the input method's cursor is, in code points.
  std::string shownText() const;
  int shownCaret() const;
  // The composition's first code point in shownText() (its length is that
  // of composition()).
  int compositionStart() const { return mCaret; }

  Signal<const std::string&> onChanged;
  Signal<const std::string&> onSubmit;

  // Re-shows the text (or placeholder) after placeholder or colours changed.
  void Refresh();

  // The focused field of the process, if any.
  static TextInput* Focused();
  // The node the field belongs to.
  Node* node() const { return mNode; }

  ~TextInput();

 private:
  void OnAttached() override { Refresh(); }
  // A field going away takes nothing more: a composition still open is
  // dropped rather than committed to listeners that are going too.
  void OnNodeDestroyed() override;

  std::string mText;
  bool mFocused = false;
  int mCaret = 0;
  std::string mComposition;
  int mCompositionCursor = 0;
};

// Procedural drawing of the node's rectangle, under its image and text.
struct PanelStyle : Component {
  Color fill = Color::White();
  std::optional<Color> gradientTop;     // with gradientBottom: a vertical gradient
  std::optional<Color> gradientBottom;
  float cornerRadius = 0.0f;
  Color borderColor = Color::Clear();
  float borderWidth = 0.0f;
  Vec2 shadowOffset{0.0f, 0.0f};        // canvas units, y down
  float shadowBlur = 0.0f;
  Color shadowColor = Color::Clear();

  bool HasGradient() const { return gradientTop && gradientBottom; }
  bool HasShadow() const { return shadowColor.a > 0 && (shadowBlur > 0 || shadowOffset.x != 0 || shadowOffset.y != 0); }
};

}  // namespace engine

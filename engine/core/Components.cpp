/*
 * Implements the widgets a node can carry: sizing of pictures, fitting of text, click and toggle
 * signals, gauges, scrolling and one-line text editing. Widgets reach their node through mNode and
 * check it for null first, so they also work before they are attached. Setters store the new state
 * and place or re-show the result before they emit their signal, so a listener reads finished
 * values. Two slots are shared by the whole process: the text measurer and the focused input
 * field.
 */
#include "engine/core/Components.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/LineBreaker.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Utf8.h"

namespace engine {

// --- Image ---

float Image::GetFloat(const std::string& name, float fallback) const {
  auto it = mFloats.find(name);
  return it == mFloats.end() ? fallback : it->second;
}

std::optional<Vec2> Image::NativeSize() const {
  if (texture) return Vec2{static_cast<float>(texture->width), static_cast<float>(texture->height)};
  if (sprite.empty()) return std::nullopt;
  return Resources::SpriteSize(sprite);
}

bool Image::SetNativeSize() {
  auto size = NativeSize();
  if (!size || !mNode) return false;
  mNode->SetSize(*size);
  return true;
}

// --- Text ---

namespace {
Text::Measurer& CurrentMeasurer() {
  // Stays an empty function until SetMeasurer fills it, which is what makes Preferred fall back to
  // the estimate.
  static Text::Measurer measurer;
  return measurer;
}
}  // namespace

float Text::EffectiveWrapWidth() const {
  if (wrapWidth < 0) return -1.0f;
  if (wrapWidth > 0) return wrapWidth;
  return mNode ? mNode->size().x : -1.0f;
}

TextMetrics Text::Preferred() const {
  float wrap = EffectiveWrapWidth();
  if (auto& m = CurrentMeasurer()) return m(*this, wrap);
  return EstimateMetrics(*this, wrap);
}

void Text::SetMeasurer(Measurer measurer) { CurrentMeasurer() = std::move(measurer); }

const std::string& Text::LaidOutValue() const {
  // Compares bytes: with "Hello" as the whole text, "Hel" and the empty string both yield "Hello",
  // while "Help" yields itself.
  if (!wholeValue.empty() && wholeValue.compare(0, value.size(), value) == 0) return wholeValue;
  return value;
}

bool Text::FitsAt(float size) const {
  if (!mNode) return true;
  const Vec2 box = mNode->size();
  if (box.x <= 0.0f || box.y <= 0.0f) return true;
  // The copy keeps mNode, so it wraps at the same node width. Its whole text moves into value
  // because EstimateMetrics reads value alone.
  Text probe = *this;
  probe.value = LaidOutValue();
  probe.wholeValue.clear();
  probe.fontSize = size;
  const TextMetrics needed = probe.Preferred();
  // Absorbs float rounding, so that a text exactly as large as the box still counts as fitting.
  constexpr float kSlack = 0.01f;
  return needed.height <= box.y + kSlack && needed.width <= box.x + kSlack;
}

float Text::FittedFontSize() const {
  if (minFontSize <= 0.0f) return fontSize;
  for (float size = fontSize; size > minFontSize; size = std::max(minFontSize, size - 1.0f))
    if (FitsAt(size)) return size;
  // The floor is returned without being tested. From 30.5 with a floor of 29 the loop tries 30.5
  // and 29.5, then ends at 29. A floor above fontSize skips the loop, and the min keeps the text
  // from growing.
  return std::min(fontSize, minFontSize);
}

void Text::FitFontSize(float maxSize, float minSize) {
  fontSize = maxSize;
  minFontSize = minSize;
  // Both fields must be set before this call, which reads them. Starting again from maxSize lets
  // the size grow back when a shorter text follows a long one.
  fontSize = FittedFontSize();
}

TextMetrics Text::EstimateMetrics(const Text& text, float wrapWidth) {
  const float size = text.fontSize;
  const auto lines = LineBreaker::Wrap(utf8::Decode(text.value), wrapWidth,
                                       [size](char32_t cp) { return cp < 0x80 ? size * 0.5f : size; });
  float widest = 0.0f;
  for (const auto& line : lines) widest = std::max(widest, line.width);
  // Two lines at size 30 with lineSpacing 1 give 2 * 30 * 1.4 = 84.
  return {widest, static_cast<float>(lines.size()) * size * 1.4f * text.lineSpacing};
}

// --- Button ---

Button::Connection Button::OnClick(std::function<void()> fn) { return mClicked.Connect(std::move(fn)); }

Button::Connection Button::OnClickThrottled(std::function<void()> fn, double seconds) {
  // Held by pointer so that copies of the listener share one window; the negative value means no
  // click has been accepted yet.
  auto windowEnd = std::make_shared<double>(-1.0);
  return mClicked.Connect([fn = std::move(fn), seconds, windowEnd] {
    double now = Clock::Instance().RealTimeSinceStartup();
    // With a window of 0.5 s, a click at 10.0 runs, one at 10.3 is dropped without extending the
    // window, and one at 10.5 runs. The new end is stored before fn runs, so a click made from
    // inside fn is already throttled.
    if (*windowEnd >= 0.0 && now < *windowEnd) return;
    *windowEnd = now + seconds;
    if (fn) fn();
  });
}

bool Button::Click() {
  if (!interactable) return false;
  mClicked.Emit();
  return true;
}

// --- Toggle ---

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : mToggles)
    if (t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::SetAllOff() {
  // Iterates a copy because a listener may change the group's membership. allowSwitchOff is not
  // consulted here; Tap alone enforces it.
  auto copy = mToggles;
  for (Toggle* t : copy) t->SetIsOn(false);
}

// The group holds raw pointers and may outlive this toggle, so the toggle has to take itself off
// the list.
Toggle::~Toggle() { SetGroup(nullptr); }

void Toggle::SetGroup(std::shared_ptr<ToggleGroup> group) {
  // Must come before mGroup is replaced, since that assignment may free the old group. Joining the
  // same group again moves the toggle to the end instead of listing it twice.
  if (mGroup) std::erase(mGroup->mToggles, this);
  mGroup = std::move(group);
  if (mGroup) mGroup->mToggles.push_back(this);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  // The others go off first, so listeners hear of the switch-offs before this toggle's own change.
  // The nested calls pass false and skip this branch, which ends the recursion after one level.
  if (on && mGroup) {
    auto others = mGroup->mToggles;
    for (Toggle* t : others)
      if (t != this && t->mIsOn) t->Set(false, notify);
  }
  if (mIsOn == on) return;
  mIsOn = on;
  if (notify) onValueChanged.Emit(on);
}

void Toggle::Tap() {
  if (!interactable) return;
  if (mIsOn && mGroup && !mGroup->allowSwitchOff) return;
  SetIsOn(!mIsOn);
}

// --- FillBar ---

void FillBar::SetAmount(float amount) {
  // std::clamp would let NaN through, as its comparisons with NaN are false.
  if (std::isnan(amount)) amount = 0.0f;
  mAmount = std::clamp(amount, 0.0f, 1.0f);
}

// --- ScrollList ---

void ScrollList::SetContent(Node* content) {
  mContent = content;
  Refresh();
}

float ScrollList::MaxOffset() const {
  if (!mContent || !mNode) return 0.0f;
  float over = vertical ? mContent->size().y - mNode->size().y : mContent->size().x - mNode->size().x;
  return std::max(0.0f, over);
}

void ScrollList::SetOffset(float offset) {
  if (std::isnan(offset)) offset = 0.0f;
  float clamped = std::clamp(offset, 0.0f, MaxOffset());
  bool changed = clamped != mOffset;
  mOffset = clamped;
  // Runs even when the offset is unchanged, because Refresh relies on it to re-place content whose
  // size changed.
  if (mContent && mNode) {
    // Positions are centre to centre with y up. For a view 400 high and content 1000 high, offset
    // 0 gives y = -300, which lines up the tops, and the maximum offset of 600 gives y = 300,
    // which lines up the bottoms.
    Vec2 view = mNode->size();
    Vec2 content = mContent->size();
    Vec2 p = mContent->position();
    if (vertical)
      p.y = (view.y - content.y) * 0.5f + mOffset;
    else
      p.x = (content.x - view.x) * 0.5f - mOffset;
    mContent->SetPosition(p);
  }
  if (changed) onScrolled.Emit(mOffset);
}

float ScrollList::NormalizedPosition() const {
  float max = MaxOffset();
  // Nothing to scroll counts as resting at the start, and the division by zero below is avoided.
  if (max <= 0) return vertical ? 1.0f : 0.0f;
  return vertical ? 1.0f - mOffset / max : mOffset / max;
}

void ScrollList::SetNormalizedPosition(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float max = MaxOffset();
  SetOffset(vertical ? (1.0f - t) * max : t * max);
}

void ScrollList::Drag(Vec2 delta) {
  // Converts canvas units to the node's own: at scale 2, a drag of -30 raises the offset by 15.
  float scale = mNode ? mNode->WorldScale() : 1.0f;
  if (scale <= 0) return;
  // Dragging up (negative y on the canvas) shows what is further down.
  SetOffset(vertical ? mOffset - delta.y / scale : mOffset - delta.x / scale);
}

// --- TextInput ---

namespace {
TextInput*& FocusedInput() {
  static TextInput* focused = nullptr;
  return focused;
}
}  // namespace

TextInput* TextInput::Focused() { return FocusedInput(); }

TextInput::~TextInput() {
  if (FocusedInput() == this) FocusedInput() = nullptr;
}

void TextInput::Focus() {
  // The previous field commits its open composition here, so its onChanged may run before this
  // field has the focus.
  if (FocusedInput() && FocusedInput() != this) FocusedInput()->Blur();
  FocusedInput() = this;
  mFocused = true;
  mCaret = static_cast<int>(utf8::Length(mText));
}

void TextInput::Blur() {
  if (composing()) {
    // Moved out first because Insert clears mComposition, which would empty its own argument if
    // that were passed directly.
    std::string composed = std::move(mComposition);
    mComposition.clear();
    Insert(composed);
  }
  if (FocusedInput() == this) FocusedInput() = nullptr;
  mFocused = false;
}

void TextInput::SetComposition(const std::string& utf8Text, int cursor) {
  std::string composed = utf8Text;
  std::erase_if(composed, [](char c) { return c == '\n' || c == '\r'; });  // one line
  const int length = static_cast<int>(utf8::Length(composed));
  if (composed == mComposition && std::clamp(cursor, 0, length) == mCompositionCursor) return;
  mComposition = std::move(composed);
  mCompositionCursor = std::clamp(cursor, 0, length);
  Refresh();
}

std::string TextInput::shownText() const {
  if (mComposition.empty()) return mText;
  auto cps = utf8::Decode(mText);
  auto add = utf8::Decode(mComposition);
  const int caret = std::clamp(mCaret, 0, static_cast<int>(cps.size()));
  cps.insert(cps.begin() + caret, add.begin(), add.end());
  return utf8::Encode(cps);
}

// With text "abc", caret 1, composition "xy" and cursor 1, the field shows "axybc" and the caret
// is at 2.
int TextInput::shownCaret() const { return mCaret + (mComposition.empty() ? 0 : mCompositionCursor); }

void TextInput::SetTextWithoutNotify(const std::string& text) {
  auto cps = utf8::Decode(text);
  if (characterLimit > 0 && cps.size() > static_cast<std::size_t>(characterLimit))
    cps.resize(static_cast<std::size_t>(characterLimit));
  mText = utf8::Encode(cps);
  mCaret = static_cast<int>(cps.size());
  Refresh();
}

void TextInput::SetText(const std::string& text) {
  std::string before = mText;
  SetTextWithoutNotify(text);
  // Compared after the cut: with a limit of 3, setting "abcd" over "abc" notifies nobody.
  if (mText != before) onChanged.Emit(mText);
}

void TextInput::Insert(const std::string& utf8Text) {
  if (composing()) {
    mComposition.clear();
    mCompositionCursor = 0;
    Refresh();
  }
  auto cps = utf8::Decode(mText);
  auto add = utf8::Decode(utf8Text);
  std::erase_if(add, [](char32_t c) { return c == U'\n' || c == U'\r'; });  // one line
  int caret = std::clamp(mCaret, 0, static_cast<int>(cps.size()));
  if (characterLimit > 0) {
    // Guards the unsigned subtraction when the text is already at or over the limit. With a limit
    // of 10 and 8 present, the first 2 of 5 new characters go in.
    std::size_t room = cps.size() >= static_cast<std::size_t>(characterLimit)
                           ? 0
                           : static_cast<std::size_t>(characterLimit) - cps.size();
    if (add.size() > room) add.resize(room);
  }
  if (add.empty()) return;
  cps.insert(cps.begin() + caret, add.begin(), add.end());
  mText = utf8::Encode(cps);
  mCaret = caret + static_cast<int>(add.size());
  Refresh();
  onChanged.Emit(mText);
}

void TextInput::Backspace() {
  auto cps = utf8::Decode(mText);
  int caret = std::clamp(mCaret, 0, static_cast<int>(cps.size()));
  if (caret == 0) return;
  cps.erase(cps.begin() + (caret - 1));
  mText = utf8::Encode(cps);
  mCaret = caret - 1;
  Refresh();
  onChanged.Emit(mText);
}

void TextInput::Submit() { onSubmit.Emit(mText); }

void TextInput::OnNodeDestroyed() {
  // Dropping the composition first leaves Blur nothing to insert, so onChanged stays silent.
  SetComposition("", 0);
  Blur();
}

void TextInput::Refresh() {
  // Text set before the field is on a node is shown later, when OnAttached calls this again.
  if (!mNode) return;
  Text& t = mNode->AddText();
  if (mText.empty() && mComposition.empty()) {
    t.value = placeholder;
    t.color = placeholderColor;
  } else {
    t.value = shownText();
    t.color = textColor;
  }
}

}  // namespace engine

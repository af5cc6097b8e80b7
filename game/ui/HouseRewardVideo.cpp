/*
 * Plays a built-in clip as a rewarded video and reports each step through inherited events. The
 * order is Initialize, Load, wait for onPrepareSuccess, then Play; one load serves one play. Play
 * builds nodes on the scene's canvas and starts a countdown tween, which ends in Finish, or in
 * CloseEarly when the close button is tapped. These emit different events, so a listener can tell
 * a full viewing from an early exit. Both, like OnDestroy, clear the playing state through
 * RemoveOverlay.
 */
#include "game/ui/HouseRewardVideo.h"

#include <cmath>

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"

namespace vexilora {

namespace {

// Returned by reference so that the setter can assign through it; all instances share the one
// value.
bool& AdsSwitch() {
  static bool enabled = true;
  return enabled;
}

// Splits 0xRRGGBB by shifting, with the 8-bit casts dropping the higher bits: 0xFF6FA5 gives 255,
// 111, 165.
engine::Color Hex(std::uint32_t rgb, std::uint8_t a = 0xFF) {
  return engine::Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb), a};
}

engine::Node& AddLabel(engine::Node& parent, const char* name, const std::string& value, float size,
                       bool bold, engine::Color color, engine::Vec2 position, engine::Vec2 box) {
  engine::Node& n = parent.CreateChild(name);
  n.SetPosition(position);
  n.SetSize(box);
  engine::Text& t = n.AddText();
  t.value = value;
  t.fontSize = size;
  t.bold = bold;
  t.color = color;
  return n;
}

}  // namespace

void HouseRewardVideo::SetAdsEnabled(bool enabled) { AdsSwitch() = enabled; }
bool HouseRewardVideo::AdsEnabled() { return AdsSwitch(); }

// Load refuses until this has run. Events read the placement when they are sent, so calling this
// again also changes what a pending load reports.
void HouseRewardVideo::Initialize(const std::string& placement) {
  mPlacement = placement;
  mInitialized = true;
  engine::Log::Debug("HouseRewardVideo: initialised for placement {}", placement);
}

void HouseRewardVideo::Load() {
  // A load while a clip is ready or on its way is ignored and emits nothing.
  if (mPrepared || mLoading) return;
  if (!mInitialized) {
    // This refusal goes out at once, without the timer.
    onNotPrepared.Emit(mPlacement, "not_initialized");
    return;
  }
  mLoading = true;
  // Like a network's fill, the answer comes a moment later, never inside the
  // caller's own call.
  mLoadTimer = engine::Scheduler::After(Token(), kPrepareSeconds, [this] {
    // State is updated before either event goes out, so a handler can call Load after "no_fill" or
    // Play after success.
    mLoading = false;
    // The switch is read when the timer fires, not when Load was called.
    if (!AdsEnabled()) {
      onNotPrepared.Emit(mPlacement, "no_fill");
      return;
    }
    mPrepared = true;
    onPrepareSuccess.Emit(mPlacement);
  });
}

void HouseRewardVideo::Play() {
  // A refused Play leaves mPrepared as it was, so a clip refused because the node was inactive can
  // be played later.
  if (!mPrepared || IsPlaying() || !node().ActiveInHierarchy()) {
    onFailedPlaying.Emit(mPlacement, kNetworkKey);
    return;
  }
  mPrepared = false;
  // Must come before the tween, whose updates write into the nodes built here.
  BuildOverlay();
  mRemaining = static_cast<float>(kClipSeconds);
  mClip = engine::Tweens::Float(Token(), static_cast<float>(kClipSeconds), 0.0f, kClipSeconds,
                                [this](float remaining) { UpdateCountdown(remaining); })
              .OnComplete([this] { Finish(); });
  // Sent last, so a handler already finds IsPlaying() true and the overlay in place.
  onStartPlaying.Emit(mPlacement, kNetworkKey);
}

int HouseRewardVideo::SecondsLeft() const {
  // Rounding up shows 1 until the very end. The small subtraction keeps float error from adding a
  // second: 4.2 shows 5, but 4.00005 shows 4.
  return IsPlaying() ? static_cast<int>(std::ceil(mRemaining - 1e-4f)) : 0;
}

void HouseRewardVideo::BuildOverlay() {
  // Over everything of the scene on screen, whatever node carries the object.
  engine::Node& canvas = engine::SceneManager::Canvas();
  engine::Node& overlay = canvas.CreateChild(kOverlayName);
  overlay.SetSize(canvas.size());
  engine::PanelStyle& bg = overlay.AddPanel();
  bg.gradientTop = Hex(0xFFE3F0);
  bg.gradientBottom = Hex(0xE6E0FF);

  engine::Node& card = overlay.CreateChild("Clip");
  card.SetSize({600.0f, 640.0f});
  card.SetPosition({0.0f, 40.0f});
  engine::PanelStyle& cardPanel = card.AddPanel();
  cardPanel.cornerRadius = 28.0f;
  cardPanel.shadowOffset = {0.0f, 6.0f};
  cardPanel.shadowBlur = 16.0f;
  cardPanel.shadowColor = engine::Color{120, 60, 140, 46};

  engine::Node& heart = card.CreateChild("Heart");
  heart.SetSize({180.0f, 180.0f});
  heart.SetPosition({0.0f, 120.0f});
  heart.AddImage().sprite = "icons/heart";
  // Yoyo plays every other pass backwards, so the heart pulses without a jump for as long as the
  // tween runs.
  engine::Tweens::Scale(heart, 1.15f, 0.5).SetLoops(-1, engine::LoopType::Yoyo);

  AddLabel(card, "Title", "ヴェクシローラ クイズ", 44.0f, true, Hex(0xFF6FA5), {0.0f, -40.0f},
           {560.0f, 70.0f});
  AddLabel(card, "Message", "5人のメンバーを応援しよう！\n最後まで見るとハートが1つもらえます", 30.0f,
           false, Hex(0x4A3B5C), {0.0f, -180.0f}, {560.0f, 140.0f});

  // How far the clip has played, like a video's seek bar.
  engine::Node& progress = overlay.CreateChild("Progress");
  progress.SetSize({600.0f, 12.0f});
  progress.SetPosition({0.0f, -320.0f});
  progress.AddPanel().cornerRadius = 6.0f;
  engine::FillBar& bar = progress.AddFillBar();
  bar.fillColor = Hex(0xFF6FA5);
  bar.backColor = engine::Color{0xFF, 0xFF, 0xFF, 0xB0};
  bar.SetAmount(0.0f);

  engine::Node& countdown = overlay.CreateChild("Countdown");
  countdown.SetSize({96.0f, 96.0f});
  // Positions count from the canvas centre with Y up. On a 750 x 1334 canvas this is (295, 587),
  // which leaves 32 units between the 96-unit badge and the top and right edges.
  countdown.SetPosition({canvas.size().x / 2.0f - 80.0f, canvas.size().y / 2.0f - 80.0f});
  engine::PanelStyle& ring = countdown.AddPanel();
  ring.fill = Hex(0x7CC8FF);
  // Half the side length, which makes the square panel a circle.
  ring.cornerRadius = 48.0f;
  engine::Text& number = countdown.AddText();
  number.fontSize = 40.0f;
  number.bold = true;
  number.color = engine::Color::White();

  engine::Node& close = overlay.CreateChild("CloseButton");
  close.SetSize({96.0f, 96.0f});
  close.SetPosition({-canvas.size().x / 2.0f + 80.0f, canvas.size().y / 2.0f - 80.0f});
  engine::PanelStyle& closePanel = close.AddPanel();
  closePanel.fill = Hex(0xB79CFF);
  closePanel.cornerRadius = 48.0f;
  engine::Text& cross = close.AddText();
  cross.value = "×";
  cross.fontSize = 48.0f;
  cross.bold = true;
  cross.color = engine::Color::White();
  // The handler captures this while the button lives on the canvas, so the overlay must not
  // outlast this object; OnDestroy removes it.
  close.AddButton().OnClick([this] { CloseEarly(); });

  mOverlay = &overlay;
  // The scene can free the overlay by itself, so a token is kept beside the raw pointer for
  // overlay() to check.
  mOverlayToken = overlay.Token();
  mPlaying = true;
  // mPlaying must already be true here: SecondsLeft() would otherwise return 0 and the countdown
  // would start at 0 instead of 5.
  UpdateCountdown(static_cast<float>(kClipSeconds));
}

void HouseRewardVideo::UpdateCountdown(float remaining) {
  // Stored before the label is written, because SecondsLeft() reads it.
  mRemaining = remaining;
  engine::Node* clip = overlay();
  if (!clip) return;
  if (engine::Node* n = clip->Find("Countdown"); n && n->text())
    n->text()->value = std::to_string(SecondsLeft());
  // With 2 of the 5 seconds left the bar stands at 0.6.
  if (engine::Node* n = clip->Find("Progress"); n && n->fillBar())
    n->fillBar()->SetAmount(1.0f - remaining / static_cast<float>(kClipSeconds));
}

void HouseRewardVideo::Finish() {
  if (!IsPlaying()) return;
  // The clip is cleared away before the event, so a handler that calls Load or Play finds no clip
  // running.
  RemoveOverlay();
  onFinishPlaying.Emit(mPlacement, kNetworkKey);
}

void HouseRewardVideo::CloseEarly() {
  if (!IsPlaying()) return;
  // Left running, the tween would go on calling UpdateCountdown and then Finish for a clip that is
  // gone.
  mClip.Kill();
  RemoveOverlay();
  onCloseAd.Emit(mPlacement, kNetworkKey);
}

engine::Node* HouseRewardVideo::overlay() const {
  // The token is tested before mOverlay is followed, since the node may be freed. IsDestroyed()
  // covers a node that is destroyed but not freed yet.
  if (!mOverlay || mOverlayToken.expired() || mOverlay->IsDestroyed()) return nullptr;
  return mOverlay;
}

void HouseRewardVideo::RemoveOverlay() {
  // The fields below are reset even when the node has already gone, so mPlaying cannot stay true.
  if (engine::Node* clip = overlay()) clip->Destroy();
  mOverlay = nullptr;
  mOverlayToken.reset();
  mPlaying = false;
  mRemaining = 0.0f;
}

void HouseRewardVideo::OnDestroy() {
  // Both callbacks capture this, so they are stopped before the object goes. No event is emitted
  // for a clip cut off this way.
  mLoadTimer.Cancel();
  mClip.Kill();
  // The clip lives on the scene's canvas; it goes with the screen that owns it.
  RemoveOverlay();
}

}  // namespace vexilora

#pragma once

#include <functional>
#include <optional>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
}

namespace vexilora {

// The notice a screen shows when the device has no internet connection. It
// is part of the screen's layout, hidden until the screen calls Show(); its
// one button hides it again. The template "NetworkPopup" gives a ready-made
// notice; a screen may word it itself with the prop "message" (put into
// "Panel/MessageText", or the label the prop "messageText" names):
//   {"name": "NetworkPopup", "template": "NetworkPopup",
//    "behaviours": [{"type": "NetworkPopup", "props": {"message": "..."}}]}
// or lay out its own notice, whose button is "Panel/Button", the one the
// prop "button" names, or else the first button inside the notice.
//
// Once the player has closed the notice, the next screens of the same
// offline spell (within FRESH_SECONDS) show it as "Banner", a small strip
// that leaves the screen usable, instead of the dimmed card. Both offer a
// retry ("Panel/RetryButton", "Banner/RetryButton"): with the connection
// back the notice goes and onRetry runs; without it the notice shakes.
class NetworkPopup : public engine::Behaviour {
 public:
  // How long a closed notice keeps later screens to the banner.
  static constexpr double FRESH_SECONDS = 300.0;

  // A screen built with the connection up also ends the offline spell.
  void OnLoad() override;

  // Shows the notice: the dimmed card, its "Panel" popping in and its
  // "Background" fading in (activating the node alone shows it at once),
  // or the banner after a recent close.
  void Show();
  // Bound to the notice's button: hides the notice, then runs onClosed.
  void OnButtonClicked();
  // Bound to the retry buttons.
  void OnRetryClicked();
  // Whether the notice is up, and whether as the banner.
  bool IsShown() const;
  bool IsBanner() const;

  // Forgets a close of an earlier screen.
  static void Reset();

  // Run each time the player closes the notice (absent: nothing).
  std::function<void()> onClosed;
  // Run when a retry finds the connection back (absent: nothing).
  std::function<void()> onRetry;

  // The bound button (null on a second NetworkPopup of the same node).
  engine::Node* button() const { return mButton; }

 private:
  void Shake(engine::Node* part);

  engine::Node* mButton = nullptr;
  // When the player last closed the notice (the clock's real time).
  static inline std::optional<double> sClosedAt;
};

}  // namespace vexilora

#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
}

namespace vexilora {

// A message line that scrolls from right to left without end. The text
// object (child "Content" unless the props name another path, "content")
// has its left edge at `mTextPositionX`, measured from the left edge of the
// board, and moves 150 units a second; once it is further left of 0 than it
// is wide it enters again at TEXT_START_POSITION_X.
//
// What the player reads is a ticker: the copies under the ticker object
// (child "Ticker" unless the props name another path, "ticker") repeat the
// message one after another, TICKER_GAP apart, at the same speed, so that
// the line is never empty; the text object then carries the message and its
// place without being drawn. A layout without a ticker shows the text object.
class Board : public engine::Behaviour {
 public:
  static constexpr float TEXT_START_POSITION_X = 800.0f;
  static constexpr float SCROLL_SPEED = 150.0f;  // units per second
  // Space between two copies of the message on the ticker.
  static constexpr float TICKER_GAP = 120.0f;

  void OnLoad() override;
  void OnStart() override;
  void OnFrame(double dt) override;

  // Shows `text` at its natural width; the scroll position is kept.
  void SetText(const std::string& text);

  // The message of the election board: the running election is the one
  // after the last result (`number`, empty while no result arrived), and a
  // favourite member set is cheered on. Throws std::invalid_argument when
  // `number` is not empty and not a decimal number.
  static std::string ElectionMessage(const std::string& number, const std::string& favorite);

  float TextPositionX() const { return mTextPositionX; }
  float TextWidth() const { return mTextWidth; }
  // The distance from one copy's left edge to the next one's.
  float TickerPeriod() const;

  engine::Node* contentText = nullptr;
  engine::Node* ticker = nullptr;

 private:
  // Puts the text object where `mTextPositionX` says.
  void PlaceText();
  // Puts the ticker's copies one period apart from `mTickerX`.
  void PlaceTicker();

  float mTextPositionX = TEXT_START_POSITION_X;
  float mTextWidth = 750.0f;
  bool mTextSet = false;
  // Left edge of the ticker's first copy, within one period left of the
  // board's left edge; the first text starts in view.
  float mTickerX = 0.0f;
};

}  // namespace vexilora

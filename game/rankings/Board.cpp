/*
 * Moves one message from right to left in two forms that advance at the same speed but wrap
 * differently. OnLoad finds the text object and the ticker, OnStart places them, and OnFrame moves
 * them. SetText measures the message, and both wraps depend on that width. ElectionMessage only
 * builds a string and touches no board state.
 */
#include "game/rankings/Board.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Node.h"

namespace vexilora {

namespace {

std::string PathProp(const nlohmann::json& props, const char* key, const char* fallback) {
  if (props.is_object() && props.contains(key) && props[key].is_string()) return props[key].get<std::string>();
  return fallback;
}

}  // namespace

void Board::OnLoad() {
  contentText = node().Find(PathProp(props(), "content", "Content"));
  ticker = node().Find(PathProp(props(), "ticker", "Ticker"));
  if (ticker && contentText && contentText->text()) contentText->text()->color.a = 0;
}

void Board::OnStart() {
  // Starts empty, unless its screen already gave it a message (a screen's
  // own start may run before the board's).
  if (!mTextSet && contentText && contentText->text()) contentText->text()->value = "";
  PlaceText();
  PlaceTicker();
}

void Board::OnFrame(double dt) {
  PlaceText();
  mTextPositionX -= SCROLL_SPEED * static_cast<float>(dt);
  // The restart is exactly 800, so any overshoot is dropped: at width 750 the text jumps once it
  // passes -750.
  if (mTextPositionX < -mTextWidth) mTextPositionX = TEXT_START_POSITION_X;
  const float period = TickerPeriod();
  // Adding whole periods keeps the overshoot, so each copy lands where its neighbour was and no
  // jump shows. The period is never below TICKER_GAP, so the loop ends.
  mTickerX -= SCROLL_SPEED * static_cast<float>(dt);
  while (mTickerX <= -period) mTickerX += period;
  PlaceTicker();
}

void Board::SetText(const std::string& text) {
  // Before OnLoad has found the text object, the message is dropped and mTextSet stays false.
  if (!contentText) return;
  auto& label = contentText->text() ? *contentText->text() : contentText->AddText();
  label.value = text;
  mTextSet = true;
  // One line at its natural width, whatever width the object had before.
  label.wrapWidth = -1.0f;
  const float width = label.PreferredWidth();
  contentText->SetSize({width, contentText->size().y});
  mTextWidth = width;
  if (!ticker) return;
  for (const auto& copy : ticker->children()) {
    auto& copyLabel = copy->text() ? *copy->text() : copy->AddText();
    copyLabel.value = text;
    copyLabel.wrapWidth = -1.0f;
    copy->SetSize({width, copy->size().y});
  }
  PlaceTicker();
}

float Board::TickerPeriod() const {
  // Enough copies to cover the line however short the message.
  const std::size_t copies = ticker ? ticker->children().size() : 0;
  const float line = ticker ? ticker->size().x : 0.0f;
  // One copy is spare for the one leaving on the left: 4 copies on a line of 1200 give 400, which
  // wins over a 200 wide message plus its gap (320).
  const float spread = copies > 1 ? line / static_cast<float>(copies - 1) : line;
  return std::max(mTextWidth + TICKER_GAP, spread);
}

void Board::PlaceTicker() {
  if (!ticker) return;
  const float period = TickerPeriod();
  float left = mTickerX;
  for (const auto& copy : ticker->children()) {
    // Turns a left edge into a centre offset: left 0, copy 300, ticker 1200 gives -450.
    copy->SetPositionX(left + copy->size().x * 0.5f - ticker->size().x * 0.5f);
    left += period;
  }
}

void Board::PlaceText() {
  if (!contentText || !contentText->parent()) return;
  // The object is placed by its centre relative to its parent's centre.
  const float parentWidth = contentText->parent()->size().x;
  contentText->SetPositionX(mTextPositionX + contentText->size().x * 0.5f - parentWidth * 0.5f);
}

std::string Board::ElectionMessage(const std::string& number, const std::string& favorite) {
  std::string text;
  if (number.empty()) {
    text = "第 回総選挙開催中！！！　";
  } else {
    std::size_t used = 0;
    long long value = std::stoll(number, &used);  // throws std::invalid_argument
    // stoll stops at the first non-digit, so "12a" is refused here, while "12" announces election
    // 13.
    if (used != number.size()) throw std::invalid_argument("election number \"" + number + "\"");
    text = "第" + std::to_string(value + 1) + "回総選挙開催中！！！　";
  }
  if (!favorite.empty()) text += "クイズに答えて" + favorite + "を応援しよう！！！";
  return text;
}

}  // namespace vexilora

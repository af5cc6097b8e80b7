#include "game/rankings/Board.h"

#include <stdexcept>

#include "engine/core/Node.h"

namespace vexilora {

void Board::OnLoad() {
  std::string path = "Content";
  if (props().is_object() && props().contains("content") && props()["content"].is_string())
    path = props()["content"].get<std::string>();
  contentText = node().Find(path);
}

void Board::OnStart() {
  // Starts empty, unless its screen already gave it a message (a screen's
  // own start may run before the board's).
  if (!mTextSet && contentText && contentText->text()) contentText->text()->value = "";
  PlaceText();
}

void Board::OnFrame(double dt) {
  PlaceText();
  mTextPositionX -= SCROLL_SPEED * static_cast<float>(dt);
  if (mTextPositionX < -mTextWidth) mTextPositionX = TEXT_START_POSITION_X;
}

void Board::SetText(const std::string& text) {
  if (!contentText) return;
  auto& label = contentText->text() ? *contentText->text() : contentText->AddText();
  label.value = text;
  mTextSet = true;
  // One line at its natural width, whatever width the object had before.
  label.wrapWidth = -1.0f;
  const float width = label.PreferredWidth();
  contentText->SetSize({width, contentText->size().y});
  mTextWidth = width;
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
    if (used != number.size()) throw std::invalid_argument("election number \"" + number + "\"");
    text = "第" + std::to_string(value + 1) + "回総選挙開催中！！！　";
  }
  if (!favorite.empty()) text += "クイズに答えて" + favorite + "を応援しよう！！！";
  return text;
}

}  // namespace vexilora

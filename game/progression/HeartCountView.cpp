/*
 * Turns a heart count and a ready-made countdown string into the state of the heart row. OnLoad
 * finds the parts and works out two heights for the count text, so it has to run before
 * UpdateItems. UpdateItems and CountText both ask ShowsCountdown, which keeps caption, height and
 * text in step.
 */
#include "game/progression/HeartCountView.h"

#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"

namespace vexilora {

void HeartCountView::OnLoad() {
  heartImages.clear();
  const std::string hearts = views::Prop(props(), "hearts", "Hearts");
  // A picture the layout lacks is kept as null, so that index i still stands for heart i + 1.
  for (int i = 0; i < HEART_IMAGE_NUM; ++i)
    heartImages.push_back(node().Find(hearts + "/Heart" + std::to_string(i + 1)));
  countTextObj = node().Find(views::Prop(props(), "countText", "CountText"));
  countText = countTextObj ? countTextObj->text() : nullptr;
  caption = node().Find(views::Prop(props(), "caption", "Caption"));
  button = node().Find(views::Prop(props(), "button", "Button"));
  if (countTextObj) {
    mCountTextY = mCountTextAloneY = countTextObj->position().y;
    // Alone, the count text is centred on the band from the caption's top
    // to its own bottom.
    if (caption) {
      // Positions are taken as centres with y growing upwards: a caption at 20, 10 high, and a
      // text at 0, 20 high, give 25 and -10, so the text alone sits at 7.5.
      const float top = caption->position().y + caption->size().y / 2.0f;
      const float bottom = mCountTextY - countTextObj->size().y / 2.0f;
      mCountTextAloneY = (top + bottom) / 2.0f;
    }
  }
}

std::string HeartCountView::CountText(std::int32_t heartNum, const std::string& remainingTimeStr) {
  if (!ShowsCountdown(heartNum)) return "+" + std::to_string(heartNum - 5);
  return remainingTimeStr;
}

void HeartCountView::UpdateItems(std::int32_t heartNum, const std::string& remainingTimeStr) {
  for (std::size_t i = 0; i < heartImages.size(); ++i)
    if (heartImages[i]) heartImages[i]->SetActive(static_cast<std::int32_t>(i) < heartNum);
  const bool countdown = ShowsCountdown(heartNum);
  if (caption) caption->SetActive(countdown);
  if (countTextObj) {
    countTextObj->SetActive(true);
    countTextObj->SetPositionY(countdown ? mCountTextY : mCountTextAloneY);
  }
  views::SetText(countText, CountText(heartNum, remainingTimeStr));
  if (button) button->SetActive(true);
}

void HeartCountView::HideItems() {
  for (auto* image : heartImages)
    if (image) image->SetActive(false);
  if (countTextObj) countTextObj->SetActive(false);
  if (caption) caption->SetActive(false);
  if (button) button->SetActive(false);
}

}  // namespace vexilora

#include "game/progression/HeartCountView.h"

#include "engine/core/Node.h"
#include "game/progression/ViewHelpers.h"

namespace vexilora {

void HeartCountView::OnLoad() {
  heartImages.clear();
  const std::string hearts = views::Prop(props(), "hearts", "Hearts");
  for (int i = 0; i < HEART_IMAGE_NUM; ++i)
    heartImages.push_back(node().Find(hearts + "/Heart" + std::to_string(i + 1)));
  countTextObj = node().Find(views::Prop(props(), "countText", "CountText"));
  countText = countTextObj ? countTextObj->text() : nullptr;
  button = node().Find(views::Prop(props(), "button", "Button"));
}

std::string HeartCountView::CountText(std::int32_t heartNum, const std::string& remainingTimeStr) {
  if (heartNum > 4) return "+" + std::to_string(heartNum - 5);
  return remainingTimeStr;
}

void HeartCountView::UpdateItems(std::int32_t heartNum, const std::string& remainingTimeStr) {
  for (std::size_t i = 0; i < heartImages.size(); ++i)
    if (heartImages[i]) heartImages[i]->SetActive(static_cast<std::int32_t>(i) < heartNum);
  if (countTextObj) countTextObj->SetActive(true);
  views::SetText(countText, CountText(heartNum, remainingTimeStr));
  if (button) button->SetActive(true);
}

void HeartCountView::HideItems() {
  for (auto* image : heartImages)
    if (image) image->SetActive(false);
  if (countTextObj) countTextObj->SetActive(false);
  if (button) button->SetActive(false);
}

}  // namespace vexilora

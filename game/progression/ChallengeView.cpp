/*
 * Looks its nodes up once at load, then only toggles and fills them, so OnLoad has to run before
 * the star lists hold anything. SetupUI picks the look and UpdateUI fills it; each takes its own
 * weekly flag, and the two must agree or the stars of the hidden look are changed.
 */
#include "game/progression/ChallengeView.h"

#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"

namespace vexilora {

namespace {

// Nodes are numbered from 1, the list from 0. A missing star stays in as null, so the later ones
// keep their index.
std::vector<engine::Node*> Stars(engine::Node* base, int count) {
  std::vector<engine::Node*> out;
  for (int i = 0; i < count; ++i)
    out.push_back(base ? base->Find("Stars/Star" + std::to_string(i + 1)) : nullptr);
  return out;
}

// With 2 shown of 3, indexes 0 and 1 are on and 2 is off; 0 hides the whole row.
void ShowStars(const std::vector<engine::Node*>& stars, std::int32_t shown) {
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (stars[i]) stars[i]->SetActive(static_cast<std::int32_t>(i) < shown);
}

}  // namespace

void ChallengeView::OnLoad() {
  baseObj = node().Find(views::Prop(props(), "base", "Base"));
  weekBaseObj = node().Find(views::Prop(props(), "weekBase", "WeekBase"));
  challengeText = views::TextAt(node(), views::Prop(props(), "challengeText", "ChallengeText"));
  starImages = Stars(baseObj, STAR_NUM);
  weekStarImages = Stars(weekBaseObj, WEEK_STAR_NUM);
}

void ChallengeView::SetupUI(bool isWeekChallenge) {
  if (baseObj) baseObj->SetActive(!isWeekChallenge);
  if (weekBaseObj) weekBaseObj->SetActive(isWeekChallenge);
}

void ChallengeView::UpdateUI(bool isWeekChallenge, const std::string& currentChallengeText,
                             std::int32_t currentStepNum) {
  views::SetText(challengeText, currentChallengeText);
  ShowStars(isWeekChallenge ? weekStarImages : starImages, currentStepNum);
}

void ChallengeView::NetworkErrorUI() { views::SetText(challengeText, NETWORK_ERROR_TEXT); }

}  // namespace vexilora

/*
 * Deals a question with several right answers and judges it. SetChoice places a random part of the
 * right answers, records them in mUseAnswerList and fills up with wrong choices; IsRight and
 * GetAnswerText then work from that list, not from the full answer.
 */
#include "game/play/TypeMultiView.h"

#include <algorithm>

#include "game/quiz/ListExtension.h"

namespace vexilora {

int TypeMultiView::ShownCount(int playLevel, bool isUseMinusAnswer, int listSize) const {
  const auto [shown, fewer] = SHOW_NUM_OF_LEVEL[std::clamp(playLevel, 0, 6)];
  const int n = isUseMinusAnswer ? shown - fewer : shown;
  return std::min(n, listSize);
}

int TypeMultiView::PlacedAnswerCount(int shownCount, int rightAnswerNum) const {
  // At most half: five shown with three right answers places two.
  return std::min(shownCount / 2, rightAnswerNum);
}

void TypeMultiView::SetChoice(int playLevel) {
  std::vector<std::string> pool = ChoiceList();
  const int n = std::max(0, ShownCount(playLevel, isUseMinusAnswerItem, static_cast<int>(pool.size())));
  std::vector<std::string> rights = Split(mQuiz.answer, ';');
  // The loop covers the right answers that won't be placed as well, so that they don't turn up as
  // wrong choices.
  for (const auto& right : rights) ListExtension::RemoveFirst(pool, right);
  const int k = std::max(0, PlacedAnswerCount(n, static_cast<int>(rights.size())));
  ListExtension::Shuffle(rights);
  mUseAnswerList.assign(rights.begin(), rights.begin() + k);

  std::vector<std::string> list = mUseAnswerList;
  // A list with fewer wrong choices than asked for shows what it has.
  for (int i = k; i < n && !pool.empty(); ++i) list.push_back(DrawFrom(pool));
  ListExtension::Shuffle(list);
  ShowChoices(list);
}

bool TypeMultiView::IsRight() const {
  if (mShowButtonNum <= 0) return true;
  for (int i = 0; i < mShowButtonNum; ++i) {
    const std::string label = ToggleText(i);
    const bool placed = std::find(mUseAnswerList.begin(), mUseAnswerList.end(), label) != mUseAnswerList.end();
    // A missed right answer and a wrong one switched on both fail here.
    if (IsToggleOn(i) != placed) return false;
  }
  return true;
}

std::string TypeMultiView::GetAnswerText() {
  std::string text;
  for (const auto& answer : mUseAnswerList) text += "「" + ReplaceWhitespace(answer) + "」";
  return text;
}

}  // namespace vexilora

/*
 * Deals a single-answer question onto the toggles and judges it: SetChoice mixes the answer with
 * choices drawn from the quiz's list, and IsRight later looks for the answer's text on a toggle
 * that is on.
 */
#include "game/play/TypeChoice4View.h"

#include <algorithm>

#include "game/quiz/ListExtension.h"

namespace vexilora {

namespace {
int LevelIndex(int playLevel) { return std::clamp(playLevel, 0, 6); }
}  // namespace

int TypeChoice4View::ShownCount(int playLevel, bool isUseMinusAnswer, int listSize) {
  int n = SHOW_NUM_OF_LEVEL[LevelIndex(playLevel)];
  if (isUseMinusAnswer) n -= 1;
  return std::min(n, listSize);
}

void TypeChoice4View::SetChoice(int playLevel) {
  std::vector<std::string> pool = ChoiceList();
  // Counted before the answer is taken out of the pool, so the size covers it too; level 0 with
  // the item gives 3 - 1 = 2.
  const int n = ShownCount(playLevel, isUseMinusAnswerItem, static_cast<int>(pool.size()));
  ListExtension::RemoveFirst(pool, mQuiz.answer);
  std::vector<std::string> list;
  if (n > 0) {
    list.push_back(mQuiz.answer);
    for (int i = 1; i < n && !pool.empty(); ++i) list.push_back(DrawFrom(pool));
    ListExtension::Shuffle(list);
  }
  ShowChoices(list);
}

bool TypeChoice4View::IsRight() const {
  if (mShowButtonNum <= 0) return false;
  for (int i = 0; i < mShowButtonNum; ++i)
    if (IsToggleOn(i) && ToggleText(i) == mQuiz.answer) return true;
  return false;
}

}  // namespace vexilora

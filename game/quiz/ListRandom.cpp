/*
 * Deals indices from one class-wide shuffled list, so a new InitRandom restarts the deal for every
 * caller.
 */
#include "game/quiz/ListRandom.h"

#include <numeric>
#include <stdexcept>

#include "game/quiz/ListExtension.h"

namespace vexilora {

void ListRandom::InitRandom(int num) {
  mListNum = num < 0 ? 0 : num;
  mList.resize(mListNum);
  std::iota(mList.begin(), mList.end(), 0);
  ListExtension::Shuffle(mList);
  mCurrentId = 0;
}

// Before the first InitRandom, or after Reset, the list is empty and the first call throws.
int ListRandom::GetRandomId() {
  if (mCurrentId >= static_cast<int>(mList.size())) {
    throw std::out_of_range("ListRandom: all " + std::to_string(mListNum) + " ids handed out");
  }
  return mList[mCurrentId++];
}

void ListRandom::Reset() {
  mList.clear();
  mListNum = 0;
  mCurrentId = 0;
}

}  // namespace vexilora

#pragma once

#include <vector>

namespace vexilora {

// Random indices without repetition: InitRandom(num) shuffles 0 … num − 1,
// GetRandomId() hands them out one by one. Class-wide state.
class ListRandom {
 public:
  static void InitRandom(int num);
  // The number under the cursor, then the cursor advances. Asking for more
  // than `num` numbers since InitRandom throws std::out_of_range.
  static int GetRandomId();

  static void Reset();

  static const std::vector<int>& List() { return mList; }

 private:
  static inline std::vector<int> mList;
  static inline int mListNum = 0;
  static inline int mCurrentId = 0;
};

}  // namespace vexilora

/*
 * Exercises the vector helpers that shuffle, remove and pick at random, and the dealer that hands
 * out the indices 0 to n - 1 once each. The helpers change the caller's vector in place, so the
 * tests look at both the returned value and what is left behind. ListRandom keeps its round in
 * static state, which is why InitRandom comes before GetRandomId. No seed is set here, so the
 * checks on random results leave room for chance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/quiz/ListExtension.h"
#include "game/quiz/ListRandom.h"

using namespace vexilora;

TEST(ListExtension, ShuffleDrawsJFromTheWholeList) {
  // Swapping with j from the whole list gives 27 equally likely paths over
  // three elements, so the six orders come out 4 or 5 times in 27, not 1 in 6
  // each as an unbiased shuffle would.
  std::map<std::vector<int>, int> seen;
  const int runs = 270000;
  for (int i = 0; i < runs; ++i) {
    std::vector<int> list = {0, 1, 2};
    seen[ListExtension::Shuffle(list)]++;
  }
  ASSERT_EQ(seen.size(), 6u);
  const std::map<std::vector<int>, int> paths = {{{0, 1, 2}, 4}, {{0, 2, 1}, 5}, {{1, 0, 2}, 5},
                                                 {{1, 2, 0}, 5}, {{2, 0, 1}, 4}, {{2, 1, 0}, 4}};
  for (const auto& [order, n] : paths) {
    // A weight of 4 gives 270000 × 4 / 27 = 40000 and a weight of 5 gives 50000, while an unbiased
    // shuffle would give 45000 for both. The tolerance of 1200 is about six standard deviations:
    // wide enough for chance, too narrow to let 45000 pass.
    const double expected = runs * n / 27.0;
    EXPECT_NEAR(seen[order], expected, 1200) << order[0] << order[1] << order[2];
  }
}

TEST(ListExtension, ShuffleKeepsElementsAndReturnsTheSameList) {
  std::vector<std::string> empty;
  EXPECT_EQ(&ListExtension::Shuffle(empty), &empty);
  std::vector<int> list(50);
  std::iota(list.begin(), list.end(), 0);
  auto& same = ListExtension::Shuffle(list);
  EXPECT_EQ(&same, &list);
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> all(50);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(sorted, all);
  // Landing back in the starting order is possible, but with 50 elements far too unlikely to
  // matter.
  EXPECT_NE(list, all);
}

TEST(ListExtension, RemovalsTakeTheFirstEqualElement) {
  std::vector<std::string> list = {"a", "b", "a", "c"};
  // The index only chooses the value; the removal then takes the first element equal to it.
  // Removing position 2 itself would have left a, b, c.
  EXPECT_EQ(ListExtension::GetAndRemove(list, 2), "a");
  EXPECT_EQ(list, (std::vector<std::string>{"b", "a", "c"}));  // the first "a" went
  EXPECT_EQ(ListExtension::Pop(list), "c");
  EXPECT_EQ(ListExtension::Dequeue(list), "b");
  EXPECT_EQ(list, (std::vector<std::string>{"a"}));

  std::vector<int> picks = {1, 2, 3};
  const int got = ListExtension::GetAndRemoveAtRandom(picks);
  EXPECT_EQ(picks.size(), 2u);
  EXPECT_EQ(std::count(picks.begin(), picks.end(), got), 0);

  ListExtension::AddToNotDuplicate(picks, got);
  // The value is present by now, so this second call must leave the list as it is.
  ListExtension::AddToNotDuplicate(picks, got);
  EXPECT_EQ(std::count(picks.begin(), picks.end(), got), 1);
}

TEST(ListExtension, OutOfRangeAndEmptyListsThrow) {
  std::vector<int> list = {1, 2};
  EXPECT_THROW(ListExtension::GetAndRemove(list, 2), std::out_of_range);
  EXPECT_THROW(ListExtension::GetAndRemove(list, -1), std::out_of_range);
  EXPECT_EQ(list.size(), 2u);
  std::vector<int> empty;
  EXPECT_THROW(ListExtension::GetAtRandom(empty), std::out_of_range);
  EXPECT_THROW(ListExtension::Pop(empty), std::out_of_range);
  EXPECT_THROW(ListExtension::Dequeue(empty), std::out_of_range);
}

TEST(ListExtension, GetAtRandomReachesEveryElement) {
  const std::vector<int> list = {10, 20, 30, 40};
  std::map<int, int> seen;
  for (int i = 0; i < 400; ++i) seen[ListExtension::GetAtRandom(list)]++;
  EXPECT_EQ(seen.size(), 4u);
}

TEST(ListRandom, HandsOutEachIndexOnce) {
  ListRandom::InitRandom(4);
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(ListRandom::GetRandomId());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3}));
  // The four indices are used up, and a fifth request throws instead of starting over.
  EXPECT_THROW(ListRandom::GetRandomId(), std::out_of_range);

  ListRandom::InitRandom(4);  // a new round starts from the cursor's start
  EXPECT_NO_THROW(ListRandom::GetRandomId());
  ListRandom::InitRandom(0);
  EXPECT_THROW(ListRandom::GetRandomId(), std::out_of_range);
}

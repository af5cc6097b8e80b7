#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace vexilora {

// Small list operations shared by the catalogue and the question views. All
// randomness comes from the shared source, so a fixed seed gives a fixed
// result.
struct ListExtension {
  // For i = 0 … count − 1, swaps element i with element j, j drawn from the
  // whole list each time. Returns the same list.
  template <typename T>
  static std::vector<T>& Shuffle(std::vector<T>& list) {
    const int count = static_cast<int>(list.size());
    auto& random = engine::Random::Shared();
    for (int i = 0; i < count; ++i) {
      const int j = random.Range(0, count);
      if (i != j) std::swap(list[i], list[j]);
    }
    return list;
  }

  // A uniformly chosen element. An empty list logs "リストが空です！" and
  // throws std::out_of_range.
  template <typename T>
  static const T& GetAtRandom(const std::vector<T>& list) {
    if (list.empty()) {
      engine::Log::Error("リストが空です！");
      throw std::out_of_range("GetAtRandom on an empty list");
    }
    return list[engine::Random::Shared().Range(0, static_cast<int>(list.size()))];
  }

  // Returns the element at `targetNo` and removes the first element equal to
  // it. Outside 0 … count − 1 it logs the range error and throws
  // std::out_of_range.
  template <typename T>
  static T GetAndRemove(std::vector<T>& list, int targetNo) {
    const int count = static_cast<int>(list.size());
    if (targetNo < 0 || targetNo >= count) {
      engine::Log::Error("リストの範囲を超えています！(ListCount : {}, No : {})", count, targetNo);
      throw std::out_of_range("GetAndRemove index " + std::to_string(targetNo) + " of " +
                              std::to_string(count));
    }
    T value = list[targetNo];
    RemoveFirst(list, value);
    return value;
  }

  template <typename T>
  static T GetAndRemoveAtRandom(std::vector<T>& list) {
    T value = GetAtRandom(list);
    RemoveFirst(list, value);
    return value;
  }

  template <typename T>
  static T Pop(std::vector<T>& list) {
    return GetAndRemove(list, static_cast<int>(list.size()) - 1);
  }

  template <typename T>
  static T Dequeue(std::vector<T>& list) {
    return GetAndRemove(list, 0);
  }

  template <typename T>
  static void AddToNotDuplicate(std::vector<T>& list, const T& t) {
    if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
  }

  // Removes the first element equal to `value`; true when one was found.
  template <typename T>
  static bool RemoveFirst(std::vector<T>& list, const T& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  }
};

}  // namespace vexilora

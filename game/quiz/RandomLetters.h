#pragma once

#include <map>
#include <string>
#include <vector>

namespace vexilora {

// The letter sets the blank-filling view draws its decoy letters from, by key
// "a" (hiragana), "b" (katakana), "c" (Latin capitals), "d" (digits and
// kanji). Each comes from the text resource "random_word_" + key: the first
// line is a heading and is skipped, every following line is one letter.
// Loaded once per process.
class RandomLetters {
 public:
  static inline const std::vector<std::string> kKeys = {"a", "b", "c", "d"};

  // Seeds the shared random source from the current millisecond, then loads
  // every letter set not loaded yet.
  static void Init();
  // Adds and fills the set of `key` unless it is already present.
  static void InitRandomLetterDict(const std::string& key);
  // Appends every line of `text` after the first to the set of `key`
  // (creating it). Line ends may be "\n" or "\r\n"; empty lines are not
  // letters and are left out.
  static void LoadRandomWordFile(const std::string& key, const std::string& text);

  // The set of `key`; throws std::out_of_range for a key not loaded.
  static const std::vector<std::string>& Get(const std::string& key);
  static bool Contains(const std::string& key) { return randomLetterDict.count(key) > 0; }

  static void Reset() { randomLetterDict.clear(); }

  static inline std::map<std::string, std::vector<std::string>> randomLetterDict;
};

}  // namespace vexilora

/*
 * Fills one letter list per key from text resources and hands the lists out by key. Init walks the
 * keys, InitRandomLetterDict skips those already present, and LoadRandomWordFile splits the text
 * into letters; Get throws for a key that has no list yet.
 */
#include "game/quiz/RandomLetters.h"

#include <stdexcept>

#include "game/foundation/TextResource.h"
#include "game/quiz/QuizModel.h"

namespace vexilora {

void RandomLetters::Init() {
  QuizModel::SeedFromClock();
  for (const auto& key : kKeys) InitRandomLetterDict(key);
}

void RandomLetters::InitRandomLetterDict(const std::string& key) {
  if (randomLetterDict.count(key) > 0) return;
  randomLetterDict[key];
  LoadRandomWordFile(key, LoadTextResource("random_word_" + key));
}

void RandomLetters::LoadRandomWordFile(const std::string& key, const std::string& text) {
  auto& list = randomLetterDict[key];
  std::size_t start = 0;
  bool first = true;
  // For "head\r\nA\n\nB", 10 characters long, `start` takes the values 0, 6, 8 and 9, then 11 ends
  // the loop; the list gains A and B.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
    } else if (!line.empty()) {
      list.push_back(std::move(line));
    }
    start = end + 1;
  }
}

const std::vector<std::string>& RandomLetters::Get(const std::string& key) {
  auto it = randomLetterDict.find(key);
  if (it == randomLetterDict.end()) throw std::out_of_range("no letter set \"" + key + "\"");
  return it->second;
}

}  // namespace vexilora

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "game/quiz/QuizModel.h"
#include "game/quiz/RandomLetters.h"

using namespace vexilora;

namespace {

// Number of code points of a UTF-8 string.
std::size_t CodePoints(const std::string& s) {
  std::size_t n = 0;
  // Counts the bytes that do not have the form 10xxxxxx, which marks a UTF-8 continuation byte. あ
  // is E3 81 82, so only E3 counts and the result is 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

TEST(RandomLetters, EverySetFillsTheLargestPadAfterTheAnswerIsTakenOut) {
  QuizModel::Init();
  for (const char* key : {"a", "b", "c", "d"}) {
    const auto& set = RandomLetters::Get(key);
    // The 18-button pad of a 12-letter answer with one letter shown needs
    // 19 letters beyond those the answer takes out (12 at most).
    EXPECT_GE(set.size(), 19u) << key;
    std::set<std::string> distinct(set.begin(), set.end());
    EXPECT_EQ(distinct.size(), set.size()) << key << " repeats a letter";
    for (const auto& letter : set) EXPECT_EQ(CodePoints(letter), 1u) << key << ": " << letter;
  }
  EXPECT_EQ(RandomLetters::Get("a").front(), "あ");  // the heading line is not a letter
  EXPECT_EQ(RandomLetters::Get("b").front(), "ア");
  EXPECT_EQ(RandomLetters::Get("c").front(), "A");
  EXPECT_EQ(RandomLetters::Get("d").front(), "0");
  // An unknown key throws; it does not yield an empty set.
  EXPECT_THROW(RandomLetters::Get("e"), std::out_of_range);
}

TEST(RandomLetters, LoadsOncePerProcess) {
  // A set already present is not read again; the others are read once
  // (the test starts with none, see main.cpp).
  RandomLetters::LoadRandomWordFile("c", "heading\nZ");
  RandomLetters::Init();
  EXPECT_EQ(RandomLetters::Get("c"), (std::vector<std::string>{"Z"}));
  const auto hiragana = RandomLetters::Get("a");
  EXPECT_GE(hiragana.size(), 19u);
  RandomLetters::Init();
  QuizModel::Init();
  EXPECT_EQ(RandomLetters::Get("a"), hiragana);
  EXPECT_EQ(RandomLetters::Get("c"), (std::vector<std::string>{"Z"}));
}

TEST(RandomLetters, SkipsTheFirstLineAndReadsEveryLineEnd) {
  // Uses a key outside a to d, so the regular sets stay untouched. The text mixes both line ends,
  // a blank line that must be dropped and a last line without a line end.
  RandomLetters::LoadRandomWordFile("x", "heading\r\nア\r\nイ\n\nウ");
  EXPECT_EQ(RandomLetters::Get("x"), (std::vector<std::string>{"ア", "イ", "ウ"}));
  RandomLetters::LoadRandomWordFile("y", "only a heading");
  EXPECT_TRUE(RandomLetters::Get("y").empty());
  RandomLetters::LoadRandomWordFile("y", "heading\nZ\n");
  EXPECT_EQ(RandomLetters::Get("y"), (std::vector<std::string>{"Z"}));
}

TEST(QuizModelInit, SeedsFromTheMillisecondOfTheLocalTime) {
  using namespace std::chrono;
  engine::Clock::Instance().UseVirtualTime(
      engine::LocalDateTime{date::local_days{date::year{2026} / 5 / 1}} + hours{9} +
      milliseconds{123});
  QuizModel::Init();
  const int afterInit = engine::Random::Shared().Range(0, 1000000);
  // The virtual time is 09:00:00.123, so seeding with 123 by hand must repeat the first draw made
  // after Init.
  engine::Random::Shared().Seed(123);
  EXPECT_EQ(afterInit, engine::Random::Shared().Range(0, 1000000));
}

/*
 * Turns the records of a catalogue answer into two maps, quizzes by group and choice lists by key,
 * then draws a play from them and hands out its questions one by one. LoadQuizData and
 * LoadChoiceData copy the texts, while BuildCatalogue moves them and InstallCatalogue swaps the
 * result in; both ways share the same builders. InitPlayQuiz copies its picks from the catalogue
 * in place at that moment into mQuizList, and GetPlayQuiz walks that list with mQuizId. This state
 * is static, so the process has one catalogue and one play.
 */
#include "game/quiz/QuizModel.h"

#include <cctype>
#include <climits>
#include <numeric>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "game/foundation/AppSettings.h"
#include "game/quiz/ListExtension.h"
#include "game/quiz/QuizType.h"
#include "game/quiz/RandomLetters.h"

namespace vexilora {

namespace {

// Moves the text when the answer is handed over, copies it otherwise.
template <bool Move, typename Text>
std::string Take(Text& text) {
  if constexpr (Move) {
    return std::move(text);
  } else {
    return text;
  }
}

// With Move true the texts of `data` are taken, so it must not be read again. The view follows the
// type passed in, not data.type: a type 5 record built as types 3 and 4 gets views 2 and 3.
template <bool Move, typename Data>
Quiz MakeQuiz(Data& data, int id, int typeId, int groupId) {
  Quiz quiz;
  quiz.id = id;
  quiz.typeId = typeId;
  quiz.sceneTypeId = static_cast<int>(SceneTypeOf(typeId));
  quiz.question = Take<Move>(data.question);
  quiz.questionExt = Take<Move>(data.question_ext);
  quiz.answer = Take<Move>(data.answer);
  quiz.choiceId = Take<Move>(data.choice_id);
  quiz.questionImage = Take<Move>(data.question_image);
  quiz.answerImage = Take<Move>(data.answer_image);
  quiz.groupId = groupId;
  return quiz;
}

}  // namespace

void QuizModel::SeedFromClock() {
  const auto ms = engine::Clock::Instance().LocalNow().time_since_epoch().count();
  // The remainder of a negative count is negative in C++, so 1000 is added and the remainder taken
  // again: -1 gives -1, then 999, then 999.
  const auto part = ((ms % 1000) + 1000) % 1000;
  engine::Random::Shared().Seed(static_cast<std::uint32_t>(part));
}

void QuizModel::Init() {
  SeedFromClock();
  RandomLetters::Init();
}

int QuizModel::ParseWireInt(const std::string& text, const char* field) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto fail = [&]() -> int {
    throw std::invalid_argument(std::string("quiz ") + field + " \"" + text +
                                "\" is not a decimal integer");
  };
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digitsStart = i;
  long long value = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    // Checking after each digit keeps `value` far from overflow however long the text is.
    // 2147483648 passes here because a minus sign may still make it INT_MIN; without one, the last
    // range check rejects it.
    if (value > static_cast<long long>(INT_MAX) + 1) return fail();
    ++i;
  }
  if (i == digitsStart) return fail();
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i != n) return fail();
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return fail();
  return static_cast<int>(value);
}

template <bool Move, typename QuizDataList>
std::map<int, std::vector<Quiz>> QuizModel::BuildQuizDict(QuizDataList& quizzes) {
  // Every number is checked before anything is built, and the new catalogue
  // replaces the old one only once built: an answer that fails part-way
  // leaves the catalogue as it was.
  const int groupNum = static_cast<int>(AppSettings::kGroupNames.size());
  struct Parsed { int id, type, group; };
  std::vector<Parsed> parsed;
  parsed.reserve(quizzes.size());
  std::vector<std::size_t> sizes(groupNum, 0);
  for (const QuizData& data : quizzes) {
    // Records that will be skipped are parsed too, so a bad number in one of them fails the whole
    // load.
    const Parsed p{ParseWireInt(data.id, "id"), ParseWireInt(data.type, "type"),
                   ParseWireInt(data.group, "group")};
    parsed.push_back(p);
    if (p.group >= 1 && p.group <= groupNum && IsLoadableQuizType(p.type)) {
      sizes[p.group - 1] += p.type == static_cast<int>(QuizType::Blank_TextInput) ? 2 : 1;
    }
  }

  std::map<int, std::vector<Quiz>> dict;
  // Indexing creates the entry of each group, so a group without quizzes has an empty list. Keys
  // count from 0: wire group 1 is key 0, while Quiz::groupId keeps the 1.
  for (int g = 0; g < groupNum; ++g) dict[g].reserve(sizes[g]);
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const auto [id, type, group] = parsed[i];
    if (group < 1 || group > groupNum || !IsLoadableQuizType(type)) continue;
    auto& data = quizzes[i];
    auto& list = dict[group - 1];
    if (type == static_cast<int>(QuizType::Blank_TextInput)) {
      // The blank-filling form first (with its letter set), then the typed
      // form, which has no choice list.
      Quiz typed = MakeQuiz<false>(data, id, static_cast<int>(QuizType::TextInput), group);
      typed.choiceId.clear();
      // The moving build comes second because it takes the texts out of `data`; run first, it
      // would leave none for the typed form to copy.
      list.push_back(MakeQuiz<Move>(data, id, static_cast<int>(QuizType::Blank), group));
      list.push_back(std::move(typed));
    } else {
      list.push_back(MakeQuiz<Move>(data, id, type, group));
    }
  }
  return dict;
}

template <bool Move, typename ChoiceDataList>
std::map<std::string, std::vector<std::string>> QuizModel::BuildChoiceDict(ChoiceDataList& choices) {
  // Gathered by hash, then sorted into the map once per key.
  std::unordered_map<std::string, std::vector<std::string>> lists;
  // Runs of records with the same choice_id skip the hash lookup. Both pointers stay valid while
  // `lists` grows, since rehashing an unordered_map does not move its elements.
  std::vector<std::string>* last = nullptr;
  const std::string* lastKey = nullptr;
  for (auto& data : choices) {
    if (last == nullptr || *lastKey != data.choice_id) {
      auto [it, added] = lists.try_emplace(data.choice_id);
      last = &it->second;
      lastKey = &it->first;
    }
    last->push_back(Take<Move>(data.choice));
  }
  std::map<std::string, std::vector<std::string>> dict;
  for (auto& [key, list] : lists) dict.emplace(key, std::move(list));
  return dict;
}

void QuizModel::LoadQuizData(const QuizResponseData& quizData) {
  mQuizDict = BuildQuizDict<false>(quizData.quiz);
}

void QuizModel::LoadChoiceData(const QuizResponseData& quizData) {
  mChoiceDict = BuildChoiceDict<false>(quizData.choice);
}

QuizModel::Catalogue QuizModel::BuildCatalogue(QuizResponseData&& quizData) {
  Catalogue built;
  built.quizDict = BuildQuizDict<true>(quizData.quiz);
  built.choiceDict = BuildChoiceDict<true>(quizData.choice);
  quizData.quiz.clear();
  quizData.choice.clear();
  return built;
}

// mQuizList holds copies, so a play already drawn goes on unchanged after the swap.
void QuizModel::InstallCatalogue(Catalogue& catalogue) {
  mQuizDict.swap(catalogue.quizDict);
  mChoiceDict.swap(catalogue.choiceDict);
}

QuizCatalogueAnswer QuizCatalogueAnswer::Parse(std::string_view text) {
  QuizResponseData data = QuizResponseData::Parse(text);
  QuizCatalogueAnswer answer;
  answer.ret = data.ret;
  answer.mode = data.mode;
  if (answer.ret == 1) answer.catalogue = QuizModel::BuildCatalogue(std::move(data));
  return answer;
}

bool QuizModel::IsQuizDataLoaded() { return !mQuizDict.empty() && !mChoiceDict.empty(); }

void QuizModel::SetupPlayQuiz(int playLevel) { InitPlayQuiz(playLevel); }

void QuizModel::InitPlayQuiz(int playLevel) {
  mQuizList.clear();
  mQuizId = 0;
  if (playLevel < 0 || playLevel >= AppSettings::QUIZ_LEVEL_NUM) {
    throw std::out_of_range("no draw table row for level " + std::to_string(playLevel));
  }
  const auto& table = useDemoQuizList ? AppSettings::kGroupNumOfLevelDemo
                                      : AppSettings::kGroupNumOfLevel;
  const auto& row = table[playLevel];

  // The working copy of a group holds indices into the group's list rather
  // than copies of the records: the draw is the same, without copying the
  // whole catalogue for every play.
  static std::vector<int> copy;
  for (int g = 0; g < AppSettings::QUIZ_GROUP_NUM; ++g) {
    const int n = row[g];
    if (n <= 0) continue;
    auto it = mQuizDict.find(g);
    const std::vector<Quiz>* group = it == mQuizDict.end() ? nullptr : &it->second;
    const int count = group ? static_cast<int>(group->size()) : 0;
    if (count < n) {
      throw std::out_of_range("group " + std::to_string(g + 1) + " holds " +
                              std::to_string(count) + " quizzes, level " +
                              std::to_string(playLevel) + " draws " + std::to_string(n));
    }
    // Each group starts again with positions 0 to count - 1. The static buffer keeps its memory
    // between groups and plays, so two draws must not run at the same time.
    copy.resize(count);
    std::iota(copy.begin(), copy.end(), 0);
    for (int draw = 0; draw < n; ++draw) {
      // `count` is at least n, so `copy` still holds an index at each draw; k has to stay below
      // copy.size().
      const int k = engine::Random::Shared().Range(0, static_cast<int>(copy.size()));
      const Quiz& picked = (*group)[copy[k]];
      mQuizList.push_back(picked);
      // Remove the first record equal to the drawn one, as a list of records
      // would; with no duplicates that is position k itself.
      std::size_t p = 0;
      while ((*group)[copy[p]] != picked) ++p;
      // If records 0 and 2 of a group of four are equal and k is 2, the search stops at p = 0 and
      // `copy` becomes 1, 2, 3. The search never passes k, where the record equals itself.
      copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(p));
    }
  }
  ListExtension::Shuffle(mQuizList);
  mQuizId = 0;
}

Quiz QuizModel::GetPlayQuiz() {
  if (mQuizId < 0 || mQuizId >= static_cast<int>(mQuizList.size())) {
    throw std::out_of_range("no question " + std::to_string(mQuizId) + " in a play of " +
                            std::to_string(mQuizList.size()));
  }
  // The cursor moves only on success, so QuizId() is the number of questions handed out so far.
  return mQuizList[mQuizId++];
}

std::vector<std::string>& QuizModel::GetChoiceGroup(const std::string& key) {
  auto it = mChoiceDict.find(key);
  // The reference points into the map: LoadChoiceData and Reset end its life, and after
  // InstallCatalogue it belongs to the catalogue the caller got back.
  if (it == mChoiceDict.end()) throw std::out_of_range("no choice list \"" + key + "\"");
  return it->second;
}

void QuizModel::Reset() {
  mQuizList.clear();
  mQuizDict.clear();
  mChoiceDict.clear();
  mQuizId = 0;
  useDemoQuizList = false;
}

}  // namespace vexilora

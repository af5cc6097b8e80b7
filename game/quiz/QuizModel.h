#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/quiz/Quiz.h"
#include "game/quiz/QuizResponseData.h"

namespace vexilora {

class QuizImages;

// The quiz catalogue of the process (every quiz and choice list the server
// delivered, memory only) and the ten questions of the play being played.
class QuizModel {
 public:
  // Seeds the shared random source with the millisecond of the local time
  // (0 … 999) and loads the letter sets. Called when the quiz screen loads.
  static void Init();

  // Rebuilds the quizzes by group from `quizData.quiz`: quizzes whose group is
  // outside 1 … 11 or whose type is outside 1 … 23 are skipped; a
  // Blank_TextInput quiz becomes a Blank and a TextInput quiz. An id, type or
  // group that is not a decimal integer throws std::invalid_argument, and the
  // catalogue keeps what it held before the call.
  static void LoadQuizData(const QuizResponseData& quizData);
  // Rebuilds the choice lists from `quizData.choice`, entries in delivery order.
  static void LoadChoiceData(const QuizResponseData& quizData);
  // True when both the quiz map and the choice map have at least one key.
  static bool IsQuizDataLoaded();

  // The quizzes by group and the choice lists, as LoadQuizData and
  // LoadChoiceData build them.
  struct Catalogue {
    std::map<int, std::vector<Quiz>> quizDict;
    std::map<std::string, std::vector<std::string>> choiceDict;
  };
  // Builds the catalogue of an answer, taking its texts instead of copying
  // them, and touches no state, so the catalogue's server call runs it on
  // the network worker.
  // Throws std::invalid_argument as LoadQuizData does.
  static Catalogue BuildCatalogue(QuizResponseData&& quizData);
  // Puts a built catalogue in place of the current one, which is left in
  // `catalogue`: a swap, whatever the catalogue's size.
  static void InstallCatalogue(Catalogue& catalogue);

  static void SetupPlayQuiz(int playLevel);

  // Downloads the pictures of the drawn play with quizImageStorage: exactly
  // one of the two runs later, onLoaded when every picture arrived (at once
  // when the play needs none), onFailed when any failed or timed out.
  // (QuizModelImages.cpp)
  static void SetupPlayQuizImages(std::function<void()> onLoaded, std::function<void()> onFailed);
  // For each quiz of the drawn play in order, its question picture key and
  // then its answer picture key, each when not empty; duplicates stay.
  static std::vector<std::string> GetImageKeys();
  // The loader of the play's pictures, with a limit of 20 seconds a picture.
  static QuizImages quizImageStorage;

  // Draws the play of `playLevel` (0 … 6): from each group as many quizzes as
  // the level's row of the draw table says, no record twice, then shuffled.
  // Throws std::out_of_range for a level outside 0 … 6 or a group holding
  // fewer quizzes than asked for.
  static void InitPlayQuiz(int playLevel);
  // The next question of the play; throws std::out_of_range past the end.
  static Quiz GetPlayQuiz();

  // The choice list of `key` itself (copy it before changing it); throws
  // std::out_of_range for a key with no list.
  static std::vector<std::string>& GetChoiceGroup(const std::string& key);

  // Draw with the demo table instead of the normal one.
  static inline bool useDemoQuizList = false;

  static const std::vector<Quiz>& QuizList() { return mQuizList; }
  static const std::map<int, std::vector<Quiz>>& QuizDict() { return mQuizDict; }
  static const std::map<std::string, std::vector<std::string>>& ChoiceDict() {
    return mChoiceDict;
  }
  static int QuizId() { return mQuizId; }

  // Seeds the shared random source with the current local millisecond.
  static void SeedFromClock();
  // Parses a wire integer: optional surrounding spaces, an optional sign and
  // decimal digits in the int32 range; anything else throws
  // std::invalid_argument naming `field`.
  static int ParseWireInt(const std::string& text, const char* field);

  // Empties the catalogue and the play (process start).
  static void Reset();

 private:
  template <bool Move, typename QuizDataList>
  static std::map<int, std::vector<Quiz>> BuildQuizDict(QuizDataList& quizzes);
  template <bool Move, typename ChoiceDataList>
  static std::map<std::string, std::vector<std::string>> BuildChoiceDict(ChoiceDataList& choices);

  static inline std::vector<Quiz> mQuizList;
  static inline std::map<int, std::vector<Quiz>> mQuizDict;
  static inline std::map<std::string, std::vector<std::string>> mChoiceDict;
  static inline int mQuizId = 0;
};

// The catalogue call's answer as the top screen takes it: read and, when
// `ret` is 1, built into a catalogue on the network worker, so that the UI
// thread only installs it.
struct QuizCatalogueAnswer {
  int ret = 0;
  int mode = 0;
  QuizModel::Catalogue catalogue;

  // QuizResponseData::Parse, then QuizModel::BuildCatalogue when `ret` is 1;
  // throws what either throws.
  static QuizCatalogueAnswer Parse(std::string_view text);
};

}  // namespace vexilora

/*
 * Follows quiz data from the server's JSON text to the ten questions of a play.
 * QuizResponseData::Parse yields records whose ids, types and groups are still strings;
 * LoadQuizData converts them and files the quizzes by group, LoadChoiceData files the choices, and
 * SetupPlayQuiz draws a play that GetPlayQuiz walks. QuizModel holds all of this as static state,
 * so a catalogue must be loaded before a draw. Unreadable JSON surfaces as ResponseError, an
 * unparsable number as std::invalid_argument, and a bad level or a short group as
 * std::out_of_range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "game/foundation/AppSettings.h"
#include "game/quiz/QuizModel.h"
#include "game/quiz/QuizType.h"
#include "game/server/ResponseRecords.h"

using namespace vexilora;
using nlohmann::json;

namespace {

// Builds one wire record, with id, type and group as strings the way the server sends them. The
// tag replaces the id in the text fields: QuizJson(5, 1, 1, "same") keeps id "5" but asks
// "問題same".
json QuizJson(int id, int type, int group, const std::string& tag = "") {
  const std::string t = tag.empty() ? std::to_string(id) : tag;
  return {{"id", std::to_string(id)},         {"type", std::to_string(type)},
          {"question", "問題" + t},            {"question_ext", "ext" + t},
          {"choice_id", "c" + t},              {"answer", "答え" + t},
          {"question_image", "qi" + t},        {"answer_image", "ai" + t},
          {"group", std::to_string(group)}};
}

// Goes through JSON text and Parse instead of filling the records directly, so the model tests
// also run the reader.
QuizResponseData Response(const json& quizzes, const json& choices = json::array()) {
  return QuizResponseData::Parse(
      json{{"ret", 1}, {"mode", 0}, {"quiz", quizzes}, {"choice", choices}}.dump());
}

// Quizzes and choices are loaded by separate calls from the same answer; IsQuizDataLoaded turns
// true once both maps have keys.
void Load(const QuizResponseData& data) {
  QuizModel::LoadQuizData(data);
  QuizModel::LoadChoiceData(data);
}

// A catalogue with `perGroup` Choice4 quizzes in every group; ids are
// group × 1000 + n.
json FullCatalogue(int perGroup) {
  json quizzes = json::array();
  // Ids stay unique as long as perGroup is at most 1000. With 8 per group, group 1 gets 1000 to
  // 1007 and group 11 gets 11000 to 11007.
  for (int g = 1; g <= 11; ++g)
    for (int n = 0; n < perGroup; ++n) quizzes.push_back(QuizJson(g * 1000 + n, 1, g));
  return quizzes;
}

// Gives the choice map a key. Its id "x" matches no quiz from QuizJson, whose choice ids start
// with "c".
const json kOneChoice = json::array({{{"choice_id", "x"}, {"choice", "y"}}});

}  // namespace

TEST(QuizResponseData, ReadsWireRecordsAndKeepsDefaultsForMissingKeys) {
  const auto data = QuizResponseData::Parse(R"({
    "ret": 1, "mode": 1, "extra": [1, 2],
    "quiz": [{"id": "7", "type": "2", "question": "Q", "group": "3", "unknown": 5}],
    "choice": [{"choice_id": "k", "choice": "v"}, {"choice": "orphan"}]
  })");
  EXPECT_EQ(data.ret, 1);
  EXPECT_EQ(data.mode, 1);
  ASSERT_EQ(data.quiz.size(), 1u);
  EXPECT_EQ(data.quiz[0].id, "7");
  EXPECT_EQ(data.quiz[0].question, "Q");
  EXPECT_EQ(data.quiz[0].question_ext, "");
  EXPECT_EQ(data.quiz[0].answer_image, "");
  ASSERT_EQ(data.choice.size(), 2u);
  // A choice without an id is still delivered as a record, with the id left empty.
  EXPECT_EQ(data.choice[1].choice_id, "");

  // An empty object is a valid answer: missing numbers read as 0 and missing lists as empty.
  const auto empty = QuizResponseData::Parse("{}");
  EXPECT_EQ(empty.ret, 0);
  EXPECT_TRUE(empty.quiz.empty());
}

TEST(QuizResponseData, ReadsPastUnknownValuesOfAnyShape) {
  // The "quiz" list nested inside "meta" must not be mistaken for the real one at the top level,
  // so id 999 may not show up among the records.
  const std::string text = R"({
    "meta": {"a": [1, {"quiz": [{"id": "999"}]}], "b": null},
    "quiz": [
      {"id": "1", "extra": {"nested": ["x", {"y": 2}]}, "type": "3", "flag": true,
       "note": null, "list": [[], {}], "question": "\u3042\"\n", "group": "1"},
      {}
    ],
    "ret": 1.0, "mode": 0, "more": [[[]]],
    "choice": [{"choice_id": "k", "choice": "v", "rank": 3.5}]
  })";
  const auto data = QuizResponseData::Parse(text);
  ASSERT_EQ(data.quiz.size(), 2u);
  EXPECT_EQ(data.quiz[0].id, "1");
  EXPECT_EQ(data.quiz[0].type, "3");
  EXPECT_EQ(data.quiz[0].question, "あ\"\n");
  EXPECT_EQ(data.quiz[0].group, "1");
  // An empty object still counts as a record, with its fields at their defaults.
  EXPECT_EQ(data.quiz[1].id, "");
  EXPECT_EQ(data.ret, 1);
  ASSERT_EQ(data.choice.size(), 1u);
  EXPECT_EQ(data.choice[0].choice, "v");
}

// The wire shapes the reader meets at its edges, each read as the game's
// JSON document read (nlohmann) reads it: the same values, or a failure.
TEST(QuizResponseData, WireShapeEdgesReadAsTheDocumentReadDoes) {
  // The fields after reads describe the parsed result and matter only when reads is true, which is
  // why failing rows leave them out.
  struct Case {
    const char* text;
    bool reads;
    int ret = 0, mode = 0;
    std::size_t quizzes = 0;
    const char* firstId = "";
  };
  // The rows with two ids show that the last value decides in both directions: 7 then "8" reads as
  // "8", while "8" then 7 fails because the number is what counts.
  const Case cases[] = {
      // Numbers of ret and mode: any JSON number, cut towards zero; a boolean as 1 or 0.
      {R"({"ret": 1, "mode": 1})", true, 1, 1},
      {R"({"ret": 1.9, "mode": -0.5})", true, 1, 0},
      {R"({"ret": 1e0, "mode": 2E1})", true, 1, 20},
      {R"({"ret": true, "mode": false})", true, 1, 0},
      {R"({"ret": 4294967297})", true, 1},  // wraps to 32 bits as the cast does
      {R"({"ret": null})", false},
      {R"({"ret": "1"})", false},
      {R"({"mode": [1]})", false},
      // A key given twice counts with its last value, even when the first
      // would not read.
      {R"({"ret": 2, "ret": 1})", true, 1},
      {R"({"ret": "x", "ret": 1})", true, 1},
      {R"({"quiz": [{"id": "1"}], "quiz": [{"id": "2"}, {"id": "3"}]})", true, 0, 0, 2, "2"},
      {R"({"quiz": [{"id": 7, "id": "8"}]})", true, 0, 0, 1, "8"},
      {R"({"quiz": [{"id": "8", "id": 7}]})", false},
      // Strings: escapes, surrogate pairs, an empty key; invalid text fails.
      {R"({"quiz": [{"id": "\u0031\ud83c\udf1f"}]})", true, 0, 0, 1, "1🌟"},
      {R"({"": 1, "quiz": [{"": "x", "id": "1"}]})", true, 0, 0, 1, "1"},
      {R"({"quiz": [{"id": "\ud800"}]})", false},
      {"{\"quiz\": [{\"id\": \"a\tb\"}]}", false},  // a raw tab inside a string
      {"{\"quiz\": [{\"id\": \"\xFF\"}]}", false},  // not UTF-8
      // The document around the records.
      {"\xEF\xBB\xBF{\"ret\": 1}", true, 1},  // a byte-order mark first
      {" \n\t{\"ret\": 1}\r\n", true, 1},
      {R"({"quiz": []})", true},
      {R"({"quiz": null})", false},
      {R"({"quiz": {}})", false},
      {R"({"choice": [null]})", false},
      {R"({"ret": 1,})", false},
      {R"({"ret": 01})", false},
      {R"({"ret": NaN})", false},
      {R"({"ret": 1}{"ret": 1})", false},
      {"", false},
      {"  ", false},
      {"null", false},
      {"[]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.reads) {
      EXPECT_THROW(QuizResponseData::Parse(c.text), ResponseError);
      continue;
    }
    const QuizResponseData data = QuizResponseData::Parse(c.text);
    EXPECT_EQ(data.ret, c.ret);
    EXPECT_EQ(data.mode, c.mode);
    // Stops the test on a wrong count, so that quiz[0] below is not read from an empty list.
    ASSERT_EQ(data.quiz.size(), c.quizzes);
    if (c.quizzes > 0) {
      EXPECT_EQ(data.quiz[0].id, c.firstId);
    }
  }
}

TEST(QuizResponseData, UnreadableAnswersThrow) {
  // A wrong type anywhere inside a known record fails the whole answer; the record is not skipped
  // and the field is not defaulted, unlike a missing key.
  for (const char* text : {"", "not json", "[1,2]", "\"text\"", R"({"ret": "1"})",
                           R"({"ret": 1, "quiz": [{"id": 7}]})",
                           R"({"ret": 1, "quiz": [{"id": {"n": "7"}}]})",
                           R"({"ret": 1, "quiz": [{"question": ["a"]}]})",
                           R"({"ret": 1, "quiz": {"id": "7"}})",
                           R"({"ret": 1, "quiz": null})",
                           R"({"ret": 1, "quiz": ["7"]})",
                           R"({"ret": 1, "choice": ["plain"]})",
                           R"({"ret": 1, "choice": [{"choice": 3}]})",
                           R"({"ret": 1, "quiz": [{"id": "1"}])",
                           R"({"ret": 1} trailing)"}) {
    EXPECT_THROW(QuizResponseData::Parse(text), ResponseError) << text;
  }
}

TEST(QuizModelLoad, BuildsQuizzesByGroupWithSceneTypes) {
  json quizzes = json::array();
  // The id equals the type, so a quiz in the catalogue can be traced back to the wire type it came
  // from.
  for (int type = 1; type <= 23; ++type) quizzes.push_back(QuizJson(type, type, 2));
  Load(Response(quizzes, kOneChoice));

  const auto& dict = QuizModel::QuizDict();
  ASSERT_EQ(dict.size(), 11u);
  // The map is keyed by group number minus one: wire group 2 is found under key 1.
  const auto& group = dict.at(1);
  ASSERT_EQ(group.size(), 24u);  // 23 types, type 5 counts twice

  std::map<int, int> sceneOf;  // typeId → sceneTypeId, the split pair excepted
  for (const Quiz& q : group) {
    // Record 5 turns into two quizzes that carry the type ids of Blank and TextInput, so in a map
    // keyed by typeId they would blur which record an entry came from.
    if (q.id != 5) sceneOf[q.typeId] = q.sceneTypeId;
  }
  // Types 14 to 21 are not listed, so their scene types are not checked here.
  const std::map<int, QuizSceneType> expected = {
      {1, QuizSceneType::Choice4}, {2, QuizSceneType::YesNo},      {3, QuizSceneType::Blank},
      {4, QuizSceneType::TextInput}, {6, QuizSceneType::Order},    {7, QuizSceneType::Order},
      {8, QuizSceneType::Order},   {9, QuizSceneType::Multi},      {10, QuizSceneType::Multi4Image},
      {11, QuizSceneType::Multi8Image}, {12, QuizSceneType::Multi4Image},
      {13, QuizSceneType::Multi8Image}, {22, QuizSceneType::Multi4Image},
      {23, QuizSceneType::Multi8Image}};
  for (const auto& [type, scene] : expected)
    EXPECT_EQ(sceneOf.at(type), static_cast<int>(scene)) << "type " << type;

  // The first record sent is the first in its group, which shows that loading keeps the delivery
  // order.
  const Quiz& first = group.front();
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(first.question, "問題1");
  EXPECT_EQ(first.questionExt, "ext1");
  EXPECT_EQ(first.answer, "答え1");
  EXPECT_EQ(first.choiceId, "c1");
  EXPECT_EQ(first.questionImage, "qi1");
  EXPECT_EQ(first.answerImage, "ai1");
  // The quiz keeps the wire number of its group, although the map key is one lower.
  EXPECT_EQ(first.groupId, 2);
  for (int g = 0; g < 11; ++g) {
    if (g != 1) {
      // Groups without quizzes still exist as keys with empty lists, so at() does not throw for
      // them.
      EXPECT_TRUE(dict.at(g).empty()) << g;
    }
  }
}

TEST(QuizModelLoad, SplitsBlankTextInputIntoBlankThenTypedForm) {
  Load(Response(json::array({QuizJson(50, 5, 4)}), kOneChoice));
  const auto& group = QuizModel::QuizDict().at(3);
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0].typeId, static_cast<int>(QuizType::Blank));
  EXPECT_EQ(group[0].sceneTypeId, static_cast<int>(QuizSceneType::Blank));
  // The Blank form keeps the choice id, while the typed form below has it cleared. The other
  // fields checked in the loop are the same in both.
  EXPECT_EQ(group[0].choiceId, "c50");
  EXPECT_EQ(group[1].typeId, static_cast<int>(QuizType::TextInput));
  EXPECT_EQ(group[1].sceneTypeId, static_cast<int>(QuizSceneType::TextInput));
  EXPECT_EQ(group[1].choiceId, "");
  for (const Quiz& q : group) {
    EXPECT_EQ(q.id, 50);
    EXPECT_EQ(q.question, "問題50");
    EXPECT_EQ(q.answer, "答え50");
    EXPECT_EQ(q.questionImage, "qi50");
  }
}

TEST(QuizModelLoad, SkipsOutOfRangeTypesAndGroups) {
  // Valid types run from 1 to 23 and valid groups from 1 to 11; the rows sit on and just outside
  // these limits. A number that parses but is out of range drops its own record and lets the rest
  // load.
  struct Case { int type, group; bool loaded; };
  const std::vector<Case> cases = {
      {0, 1, false}, {24, 1, false}, {25, 1, false}, {-1, 1, false},
      {1, 0, false}, {1, 12, false}, {1, -3, false},
      {1, 1, true},  {23, 11, true}};
  json quizzes = json::array();
  for (std::size_t i = 0; i < cases.size(); ++i)
    quizzes.push_back(QuizJson(static_cast<int>(i) + 1, cases[i].type, cases[i].group));
  Load(Response(quizzes, kOneChoice));

  std::set<int> loadedIds;
  for (const auto& [g, list] : QuizModel::QuizDict())
    for (const Quiz& q : list) loadedIds.insert(q.id);
  // The id of a record is its row index plus one, so a missing id points to the row that was
  // skipped.
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(loadedIds.count(static_cast<int>(i) + 1) == 1, cases[i].loaded)
        << "type " << cases[i].type << " group " << cases[i].group;
}

TEST(QuizModelLoad, NumbersThatDoNotParseFailTheLoadAndKeepTheCatalogue) {
  // Installs a known catalogue first, so the checks after the loop can tell an untouched one from
  // a partly replaced one.
  Load(Response(json::array({QuizJson(1, 1, 1)}), kOneChoice));

  // These cover an empty string, no digits, trailing characters after a number, a hexadecimal form
  // and a value too large for an int.
  for (const char* bad : {"", "x", "1.5", "12abc", "0x10", "99999999999"}) {
    for (const char* field : {"id", "type", "group"}) {
      json broken = QuizJson(2, 1, 1);
      // The field stays a string, so Parse accepts the answer and the failure comes from
      // LoadQuizData.
      broken[field] = bad;
      // The bad record sits after a good one: nothing of this answer sticks.
      const auto data = Response(json::array({QuizJson(3, 1, 2), broken}));
      EXPECT_THROW(QuizModel::LoadQuizData(data), std::invalid_argument)
          << field << " = \"" << bad << "\"";
    }
  }
  ASSERT_EQ(QuizModel::QuizDict().at(0).size(), 1u);
  EXPECT_EQ(QuizModel::QuizDict().at(0)[0].id, 1);
  // Quiz 3 was valid and belonged to group 2, key 1. An empty list there shows that no record is
  // stored before the whole answer has converted.
  EXPECT_TRUE(QuizModel::QuizDict().at(1).empty());

  // A missing id reads as "" and fails the same way.
  json noId = QuizJson(4, 1, 1);
  noId.erase("id");
  EXPECT_THROW(QuizModel::LoadQuizData(Response(json::array({noId}))), std::invalid_argument);
}

TEST(QuizModelLoad, WireIntegersAllowSignsAndSurroundingSpaces) {
  EXPECT_EQ(QuizModel::ParseWireInt(" 42 ", "id"), 42);
  EXPECT_EQ(QuizModel::ParseWireInt("+7", "id"), 7);
  // The two ends of the 32-bit range are accepted, and one step past the upper end throws instead
  // of wrapping.
  EXPECT_EQ(QuizModel::ParseWireInt("-2147483648", "id"), -2147483648);
  EXPECT_EQ(QuizModel::ParseWireInt("2147483647", "id"), 2147483647);
  EXPECT_THROW(QuizModel::ParseWireInt("2147483648", "id"), std::invalid_argument);
  // Spaces may surround the number but not separate the sign from its digits.
  EXPECT_THROW(QuizModel::ParseWireInt("- 1", "id"), std::invalid_argument);
}

TEST(QuizModelLoad, ChoicesGroupByIdInDeliveryOrderAndLoadedNeedsBoth) {
  // Needs QuizModel to start without a loaded catalogue; one left over with quizzes and choices
  // would fail this check.
  EXPECT_FALSE(QuizModel::IsQuizDataLoaded());
  const json choices = json::array({{{"choice_id", "m"}, {"choice", "one"}},
                                    {{"choice_id", "n"}, {"choice", "other"}},
                                    {{"choice_id", "m"}, {"choice", "two"}}});
  auto data = Response(json::array({QuizJson(1, 1, 1)}), json::array());
  Load(data);
  EXPECT_EQ(QuizModel::QuizDict().size(), 11u);
  EXPECT_FALSE(QuizModel::IsQuizDataLoaded());

  Load(Response(json::array(), choices));
  EXPECT_TRUE(QuizModel::IsQuizDataLoaded());  // 11 empty groups still count as keys
  EXPECT_EQ(QuizModel::GetChoiceGroup("m"), (std::vector<std::string>{"one", "two"}));
  // Comparing addresses shows that the call returns a reference to the stored list, not a fresh
  // copy.
  EXPECT_EQ(&QuizModel::GetChoiceGroup("m"), &QuizModel::GetChoiceGroup("m"));
  EXPECT_THROW(QuizModel::GetChoiceGroup("none"), std::out_of_range);

  // A later load replaces both maps whole.
  Load(Response(json::array(), json::array({{{"choice_id", "z"}, {"choice", "1"}}})));
  EXPECT_THROW(QuizModel::GetChoiceGroup("m"), std::out_of_range);
}

TEST(QuizModelDraw, EveryLevelDrawsTenByTheTable) {
  // Eight quizzes per group must cover the largest entry in both tables, because a group that runs
  // short makes the setup throw.
  Load(Response(FullCatalogue(8), kOneChoice));
  for (bool demo : {false, true}) {
    // The flag selects the table inside SetupPlayQuiz, so it has to be set before the draw.
    QuizModel::useDemoQuizList = demo;
    const auto& table = demo ? AppSettings::kGroupNumOfLevelDemo : AppSettings::kGroupNumOfLevel;
    for (int level = 0; level < 7; ++level) {
      QuizModel::SetupPlayQuiz(level);
      const auto& play = QuizModel::QuizList();
      ASSERT_EQ(play.size(), 10u);
      std::map<int, int> perGroup;
      std::set<int> ids;
      for (const Quiz& q : play) {
        perGroup[q.groupId]++;
        ids.insert(q.id);
      }
      // Catalogue ids are unique, so ten distinct ids mean that no record was drawn twice.
      EXPECT_EQ(ids.size(), 10u) << "a record drawn twice at level " << level;
      // Table columns count from 0 and groups from 1. Reading a group that was not drawn yields 0,
      // so zero entries in the table are checked too.
      for (int g = 0; g < 11; ++g)
        EXPECT_EQ(perGroup[g + 1], table[level][g])
            << (demo ? "demo " : "") << "level " << level << " group " << g + 1;
    }
  }
}

TEST(QuizModelDraw, DrawsAreShuffledAndFollowTheSeed) {
  Load(Response(FullCatalogue(20), kOneChoice));
  engine::Random::Shared().Seed(7);
  QuizModel::SetupPlayQuiz(2);
  // Has to be a copy: the next SetupPlayQuiz rebuilds the list, and a reference would end up
  // compared with itself.
  const auto first = QuizModel::QuizList();
  engine::Random::Shared().Seed(7);
  QuizModel::SetupPlayQuiz(2);
  EXPECT_EQ(QuizModel::QuizList(), first);

  // Over many plays the groups do not stay in group order.
  bool outOfOrder = false;
  // One play could come out in group order by chance, so up to twenty are tried and the first one
  // out of order ends the loop.
  for (int i = 0; i < 20 && !outOfOrder; ++i) {
    QuizModel::SetupPlayQuiz(2);
    const auto& play = QuizModel::QuizList();
    outOfOrder = !std::is_sorted(play.begin(), play.end(),
                                 [](const Quiz& a, const Quiz& b) { return a.groupId < b.groupId; });
  }
  EXPECT_TRUE(outOfOrder);
}

TEST(QuizModelDraw, LoneBlankTextInputGivesBothFormsInOnePlay) {
  json quizzes = FullCatalogue(3);
  // Group 1 holds nothing but one Blank_TextInput quiz; level 0 draws 2 from it.
  quizzes.erase(std::remove_if(quizzes.begin(), quizzes.end(),
                               [](const json& q) { return q["group"] == "1"; }),
                quizzes.end());
  // Type 5 is split on loading, so this one record gives group 1 exactly the two quizzes that
  // level 0 asks for.
  quizzes.push_back(QuizJson(77, 5, 1));
  Load(Response(quizzes, kOneChoice));

  QuizModel::SetupPlayQuiz(0);
  std::set<int> kinds;
  for (const Quiz& q : QuizModel::QuizList()) {
    // Both forms share id 77, so the scene type is what tells them apart.
    if (q.id == 77) kinds.insert(q.sceneTypeId);
  }
  EXPECT_EQ(kinds, (std::set<int>{static_cast<int>(QuizSceneType::Blank),
                                  static_cast<int>(QuizSceneType::TextInput)}));
}

TEST(QuizModelDraw, IdenticalRecordsAreDrawnOnceEachAtMost) {
  // Two records equal in every field in one group: drawing both takes both,
  // never one of them twice.
  json quizzes = FullCatalogue(3);
  quizzes.erase(std::remove_if(quizzes.begin(), quizzes.end(),
                               [](const json& q) { return q["group"] == "1"; }),
                quizzes.end());
  quizzes.push_back(QuizJson(5, 1, 1, "same"));
  quizzes.push_back(QuizJson(5, 1, 1, "same"));
  Load(Response(quizzes, kOneChoice));
  // The draw is random, so it is repeated. If taking one record also removed its equal twin, the
  // group would run out before the second draw.
  for (int i = 0; i < 10; ++i) {
    QuizModel::SetupPlayQuiz(0);
    EXPECT_EQ(std::count_if(QuizModel::QuizList().begin(), QuizModel::QuizList().end(),
                            [](const Quiz& q) { return q.groupId == 1; }),
              2);
  }
}

TEST(QuizModelDraw, WalksThePlayAndRefusesToGoPastIt) {
  Load(Response(FullCatalogue(2), kOneChoice));
  QuizModel::SetupPlayQuiz(2);
  for (int i = 0; i < 10; ++i) {
    // Must be read before GetPlayQuiz, which returns the current quiz and moves the position on by
    // one.
    EXPECT_EQ(QuizModel::QuizId(), i);
    EXPECT_EQ(QuizModel::GetPlayQuiz(), QuizModel::QuizList()[i]);
  }
  // All ten quizzes have been handed out, so the eleventh request throws. A new setup puts the
  // position back to 0.
  EXPECT_THROW(QuizModel::GetPlayQuiz(), std::out_of_range);
  QuizModel::SetupPlayQuiz(2);
  EXPECT_EQ(QuizModel::QuizId(), 0);
}

TEST(QuizModelDraw, TooFewQuizzesOrABadLevelIsAnError) {
  Load(Response(FullCatalogue(1), kOneChoice));  // level 4 wants 6 from group 11
  EXPECT_THROW(QuizModel::SetupPlayQuiz(4), std::out_of_range);
  // Levels run from 0 to 6, so 7 and -1 lie just outside on either side.
  EXPECT_THROW(QuizModel::SetupPlayQuiz(7), std::out_of_range);
  EXPECT_THROW(QuizModel::SetupPlayQuiz(-1), std::out_of_range);
  EXPECT_NO_THROW(QuizModel::SetupPlayQuiz(2));  // one from each of groups 2 … 11
}

TEST(QuizType, ThresholdsAndPictureEffects) {
  const std::set<int> half = {3, 4, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19};
  for (int type = 1; type <= 23; ++type) {
    // No loaded quiz carries type 5, since loading splits it into Blank and TextInput.
    if (type == 5) continue;
    EXPECT_EQ(HasHalfExcellentThreshold(type), half.count(type) == 1) << type;
    EXPECT_FLOAT_EQ(ExcellentThresholdOf(type), half.count(type) ? 0.5f : 2.0f / 3.0f) << type;
  }
  // Picture effects: Mosaic 1, TwoPhoto 2, BarVMask 3, BarHMask 4, CircleMask 5,
  // TwoBarVMask 6, TwoBarHMask 7.
  const std::map<int, int> effect = {{1, 0},  {9, 0},  {10, 1}, {11, 1}, {12, 2}, {13, 2},
                                     {14, 3}, {15, 3}, {16, 4}, {17, 4}, {18, 5}, {19, 5},
                                     {20, 6}, {21, 6}, {22, 7}, {23, 7}, {24, 0}};
  // From 10 to 23 two neighbouring types share an effect, for example 22 and 23 both give 7. Types
  // 1 and 9 and the out-of-range 24 have none.
  for (const auto& [type, e] : effect) EXPECT_EQ(ImageEffectTypeOf(type), e) << type;
}

TEST(QuizModelLoad, ABuiltCatalogueInstallsTheSameCatalogueAndHandsTheOldOneBack) {
  // Record 2 is split and record 3 is dropped for its type, so the comparison covers both rules as
  // well as a plain quiz.
  json quizzes = json::array({QuizJson(1, 1, 1), QuizJson(2, 5, 3), QuizJson(3, 24, 3)});
  const json choices = json::array({{{"choice_id", "m"}, {"choice", "one"}},
                                    {{"choice_id", "m"}, {"choice", "two"}}});
  Load(Response(quizzes, choices));
  // Copies, because Reset clears the model's own maps before the comparison.
  const auto quizDict = QuizModel::QuizDict();
  const auto choiceDict = QuizModel::ChoiceDict();
  QuizModel::Reset();

  QuizModel::Catalogue built = QuizModel::BuildCatalogue(Response(quizzes, choices));
  EXPECT_TRUE(QuizModel::QuizDict().empty());  // building touches no state
  // The argument is changed by the call: afterwards it holds the previous catalogue, so the new
  // one has to be read through QuizModel.
  QuizModel::InstallCatalogue(built);
  EXPECT_EQ(QuizModel::QuizDict(), quizDict);
  EXPECT_EQ(QuizModel::ChoiceDict(), choiceDict);
  EXPECT_TRUE(built.quizDict.empty());  // the empty catalogue it replaced
}

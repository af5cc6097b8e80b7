/*
 * Parses the whole answer text into a simdjson document, then copies what it needs into plain
 * records. For each object KnownMembers walks the fields once and asks an index function which
 * slot a name has; the readers then convert the slots marked present. A value of the wrong type
 * ends in Unreadable, so a caller gets a complete result or an exception, not a partly filled one.
 */
#include "game/quiz/QuizResponseData.h"

#include <simdjson.h>

#include <array>
#include <cstdint>

#include "game/server/ResponseRecords.h"

namespace vexilora {

namespace {

namespace dom = simdjson::dom;

[[noreturn]] void Unreadable(const std::string& why) { throw ResponseError("quiz answer: " + why); }

// The members of an object this reader knows, each with its last value: the
// object's fields are walked once and only the known ones are kept.
template <std::size_t N, typename Index>
std::array<dom::element, N> KnownMembers(dom::object object, std::array<bool, N>& present, Index index) {
  // A slot that is not present holds an empty element, so the readers check `present` before using
  // it. `index` has to return a slot below N, or a negative number for an unknown name.
  std::array<dom::element, N> values{};
  present.fill(false);
  for (dom::key_value_pair field : object) {
    const int i = index(field.key);
    if (i < 0) continue;
    values[i] = field.value;
    present[i] = true;
  }
  return values;
}

int Number(dom::element e, const char* name) {
  // The switch has settled the type, so the getters need no error check: 1.9 gives 1 and true
  // gives 1. Null, strings, arrays and objects are refused.
  switch (e.type()) {
    case dom::element_type::INT64: return static_cast<int>(e.get_int64().value_unsafe());
    case dom::element_type::UINT64: return static_cast<int>(e.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE: return static_cast<int>(e.get_double().value_unsafe());
    case dom::element_type::BOOL: return e.get_bool().value_unsafe() ? 1 : 0;
    default: Unreadable(std::string(name) + " is not a number");
  }
}

void Text(dom::element e, std::string& out, const char* what) {
  std::string_view text;
  if (e.get_string().get(text)) Unreadable(std::string(what) + " member is not a string");
  // The view points into the parser's memory, so the text is copied out.
  out.assign(text);
}

dom::object Object(dom::element e, const char* what) {
  dom::object object;
  if (e.get_object().get(object)) Unreadable(std::string(what) + " is not an object");
  return object;
}

dom::array Array(dom::element e, const char* what) {
  dom::array array;
  if (e.get_array().get(array)) Unreadable(std::string(what) + " is not an array");
  return array;
}

// Member lookups by length first: a full catalogue holds some 100,000 keys.
int QuizField(std::string_view name) {
  // A name is compared only with the known names of its own length, two at most.
  switch (name.size()) {
    case 2: return name == "id" ? 0 : -1;
    case 4: return name == "type" ? 1 : -1;
    case 5: return name == "group" ? 8 : -1;
    case 6: return name == "answer" ? 5 : -1;
    case 8: return name == "question" ? 2 : -1;
    case 9: return name == "choice_id" ? 4 : -1;
    case 12: return name == "question_ext" ? 3 : name == "answer_image" ? 7 : -1;
    case 14: return name == "question_image" ? 6 : -1;
    default: return -1;
  }
}

int ChoiceField(std::string_view name) {
  if (name == "choice_id") return 0;
  if (name == "choice") return 1;
  return -1;
}

int RootField(std::string_view name) {
  if (name == "ret") return 0;
  if (name == "mode") return 1;
  if (name == "quiz") return 2;
  if (name == "choice") return 3;
  return -1;
}

QuizData ReadQuiz(dom::element e) {
  std::array<bool, 9> present;
  const auto members = KnownMembers<9>(Object(e, "a quiz"), present, QuizField);
  QuizData q;
  // The order must match the slots QuizField returns: "group" gives 8, the last pointer here. A
  // change to one needs the same change to the other.
  std::string* const fields[9] = {&q.id,     &q.type,           &q.question,     &q.question_ext, &q.choice_id,
                                  &q.answer, &q.question_image, &q.answer_image, &q.group};
  for (int i = 0; i < 9; ++i)
    if (present[i]) Text(members[i], *fields[i], "a quiz");
  return q;
}

ChoiceData ReadChoice(dom::element e) {
  std::array<bool, 2> present;
  const auto members = KnownMembers<2>(Object(e, "a choice"), present, ChoiceField);
  ChoiceData c;
  if (present[0]) Text(members[0], c.choice_id, "a choice");
  if (present[1]) Text(members[1], c.choice, "a choice");
  return c;
}

}  // namespace

QuizResponseData QuizResponseData::Parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // simdjson may read past the end of the text, so it gets a copy with spare bytes behind it.
  const simdjson::padded_string padded(text);
  // The parser owns the document: its elements are valid only while it lives, so the records must
  // hold their own strings by the time this method returns.
  dom::parser parser;
  dom::element root;
  if (const auto error = parser.parse(padded).get(root)) {
    Unreadable(std::string("not JSON (") + simdjson::error_message(error) + ")");
  }
  dom::object object;
  if (root.get_object().get(object)) Unreadable("not a JSON object");

  std::array<bool, 4> present;
  const auto members = KnownMembers<4>(object, present, RootField);
  QuizResponseData data;
  if (present[0]) data.ret = Number(members[0], "ret");
  if (present[1]) data.mode = Number(members[1], "mode");
  // A missing list stays empty, but one given as null fails in Array.
  if (present[2]) {
    const dom::array quizzes = Array(members[2], "quiz");
    data.quiz.reserve(quizzes.size());
    for (dom::element e : quizzes) data.quiz.push_back(ReadQuiz(e));
  }
  if (present[3]) {
    const dom::array choices = Array(members[3], "choice");
    data.choice.reserve(choices.size());
    for (dom::element e : choices) data.choice.push_back(ReadChoice(e));
  }
  return data;
}

}  // namespace vexilora

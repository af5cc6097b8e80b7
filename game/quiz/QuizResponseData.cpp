#include "game/quiz/QuizResponseData.h"

namespace vexilora {

namespace {

// Copies j[key] into `out` when the key is present; a present key of another
// JSON type throws.
template <typename T>
void ReadIfPresent(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it != j.end()) it->get_to(out);
}

void RequireObject(const nlohmann::json& j, const char* what) {
  if (!j.is_object()) {
    throw nlohmann::json::type_error::create(302, std::string(what) + " is not an object", &j);
  }
}

}  // namespace

void from_json(const nlohmann::json& j, QuizData& data) {
  RequireObject(j, "quiz");
  ReadIfPresent(j, "id", data.id);
  ReadIfPresent(j, "type", data.type);
  ReadIfPresent(j, "question", data.question);
  ReadIfPresent(j, "question_ext", data.question_ext);
  ReadIfPresent(j, "choice_id", data.choice_id);
  ReadIfPresent(j, "answer", data.answer);
  ReadIfPresent(j, "question_image", data.question_image);
  ReadIfPresent(j, "answer_image", data.answer_image);
  ReadIfPresent(j, "group", data.group);
}

void from_json(const nlohmann::json& j, ChoiceData& data) {
  RequireObject(j, "choice");
  ReadIfPresent(j, "choice_id", data.choice_id);
  ReadIfPresent(j, "choice", data.choice);
}

void from_json(const nlohmann::json& j, QuizResponseData& data) {
  RequireObject(j, "quiz answer");
  ReadIfPresent(j, "ret", data.ret);
  ReadIfPresent(j, "mode", data.mode);
  ReadIfPresent(j, "quiz", data.quiz);
  ReadIfPresent(j, "choice", data.choice);
}

QuizResponseData QuizResponseData::Parse(const std::string& text) {
  return nlohmann::json::parse(text).get<QuizResponseData>();
}

}  // namespace vexilora

#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexilora {

// The records of the quiz endpoint's JSON answer, member names as on the wire.
// Every member of a quiz or choice is a string (id, type and group hold
// decimal integers, parsed when the catalogue loads). Keys a record lacks keep
// their defaults and keys it does not know are ignored; a member of the wrong
// JSON type throws, like any other unreadable answer.
struct QuizData {
  std::string id;
  std::string type;
  std::string question;
  std::string question_ext;
  std::string choice_id;
  std::string answer;
  std::string question_image;
  std::string answer_image;
  std::string group;
};

struct ChoiceData {
  std::string choice_id;
  std::string choice;
};

struct QuizResponseData {
  int ret = 0;   // 1 = success; checked by the caller
  int mode = 0;  // 1 asks for the demo draw table
  std::vector<QuizData> quiz;
  std::vector<ChoiceData> choice;

  // Reads the answer text. Throws nlohmann::json::exception when the text is
  // not JSON or a member has the wrong type.
  static QuizResponseData Parse(const std::string& text);
};

void from_json(const nlohmann::json& j, QuizData& data);
void from_json(const nlohmann::json& j, ChoiceData& data);
void from_json(const nlohmann::json& j, QuizResponseData& data);

}  // namespace vexilora

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexilora {

// The records of the quiz endpoint's JSON answer, member names as on the wire.
// Every member of a quiz or choice is a string (id, type and group hold
// decimal integers, parsed when the catalogue loads). Keys a record lacks keep
// their defaults and keys it does not know are ignored; a member of the wrong
// JSON type fails the read, like any other unreadable answer.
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

  // Reads the answer text: one JSON object (a leading UTF-8 byte-order mark
  // is skipped). `ret` and `mode` read any JSON number (a fraction cut
  // towards zero) or a boolean (1 or 0); every member of a quiz or choice is
  // a JSON string. A key given twice counts with its last value. Throws
  // ResponseError (game/server/ResponseRecords.h) when the text is not JSON,
  // not an object, or a member has the wrong type. This is the read the
  // catalogue's server call runs on the network worker, so it touches no
  // state but its result.
  static QuizResponseData Parse(std::string_view text);
};

}  // namespace vexilora

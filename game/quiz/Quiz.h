#pragma once

#include <cstdint>
#include <string>

namespace vexilora {

// One playable question, handed out by value.
struct Quiz {
  std::int32_t id = 0;           // quiz number from the server
  std::int32_t typeId = 0;       // a QuizType value
  std::int32_t sceneTypeId = 0;  // a QuizSceneType value: the view that plays it
  std::string question;
  std::string questionExt;  // text after the inserted statement (yes/no view)
  std::string answer;       // several items joined by ";" for the multi and order kinds
  std::string choiceId;     // choice list key; a letter-set key for the blank kind
  std::string questionImage;
  std::string answerImage;
  std::int32_t groupId = 0;  // 1 … 11 as delivered

  bool operator==(const Quiz&) const = default;
};

}  // namespace vexilora

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Tween.h"
#include "game/server/ResponseRecords.h"

namespace engine {
class Node;
}

namespace vexilora {

// The election title plate: a title, up to five member faces in rank order
// (children "Image1" … "Image5" with their rank marks "RankImage1" …
// "RankImage5"), and a crown and a first-place mark that pulse. The crown
// and the mark are the children "Crown" and "No1" unless the layout's props
// name other paths ("crown", "no1").
class RankingHeader : public engine::Behaviour {
 public:
  static constexpr int NUM_PERSON = 5;
  // Placeholder title until an election answer arrives.
  static constexpr const char* PLACEHOLDER_TITLE = "第  回総選挙";
  static constexpr float PULSE_SCALE = 1.05f;
  static constexpr double PULSE_DURATION = 0.8333333;

  void OnLoad() override;
  void OnStart() override;
  void OnDestroy() override;

  // Shows `title` and, for each face in use that the list reaches, the
  // member's picture; faces beyond the list or without a picture keep what
  // they showed.
  void UpdateContents(const std::string& title, const std::vector<MemberData>& ranking);

  std::int32_t personNum = NUM_PERSON;
  engine::Node* crownObj = nullptr;
  engine::Node* no1Obj = nullptr;

 private:
  engine::Node* Face(int index) const;  // "Image" + (index + 1)
  engine::Node* RankMark(int index) const;  // "RankImage" + (index + 1)

  engine::Tween mCrownPulse;
  engine::Tween mNo1Pulse;
};

}  // namespace vexilora

#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Tween.h"

namespace engine {
class Node;
}

namespace vexilora {

// What the election title plates have in common: the title
// ("TitleImage/Text"), five faces left to right in rank order ("Image1" …
// "Image5") with their rank marks ("RankImage1" … "RankImage5"), and a crown
// and a first-place mark that pulse while the plate lives. The crown and the
// mark are the children "Crown" and "No1" unless the layout's props name
// other paths ("crown", "no1"). The plates differ in whose faces they show.
class RankingHeaderBase : public engine::Behaviour {
 public:
  static constexpr int NUM_PERSON = 5;
  // Placeholder title until an election answer arrives.
  static constexpr const char* PLACEHOLDER_TITLE = "第  回総選挙";
  static constexpr float PULSE_SCALE = 1.05f;
  static constexpr double PULSE_DURATION = 0.8333333;

  // Finds the crown and the mark and shows the placeholder title.
  void OnLoad() override;
  // Hides the faces and marks beyond personNum, then starts both pulses.
  void OnStart() override;
  void OnDestroy() override;

  // The number of faces in use (at most NUM_PERSON).
  std::int32_t personNum = NUM_PERSON;
  engine::Node* crownObj = nullptr;
  engine::Node* no1Obj = nullptr;

 protected:
  void SetTitle(const std::string& title);
  engine::Node* Face(int index) const;      // "Image" + (index + 1)
  engine::Node* RankMark(int index) const;  // "RankImage" + (index + 1)

 private:
  engine::Tween mCrownPulse;
  engine::Tween mNo1Pulse;
};

}  // namespace vexilora

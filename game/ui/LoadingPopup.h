#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Scheduler.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace vexilora {

// The loading indicator (template "LoadingPopup", stored hidden; screens may
// also place it in their own layouts). Open shows it with its title and runs
// the dots: the bare title, then one, two and three dots, then the bare title
// again, a step every DOT_INTERVAL seconds, until Close hides it. The object
// stays for the next Open, which starts again from the bare title.
//
// Parts (props may name other paths): the label "Card/ContentText" and an
// optional "Card/Icon" that pulses while the indicator is shown.
class LoadingPopup : public engine::Behaviour {
 public:
  static constexpr double DOT_INTERVAL = 0.3;
  static constexpr int DOT_STEPS = 4;

  engine::Text* contentText = nullptr;
  engine::TimerHandle dotAnimation;
  std::string title = "ロード中";

  void OnLoad() override;

  void Open(const std::string& openTitle);
  void Close();

  bool IsOpen() const { return mOpen; }

 private:
  void ShowStep();
  void StartPulse();
  void StopPulse();

  engine::Node* mIcon = nullptr;
  int mStep = 0;
  bool mOpen = false;
};

}  // namespace vexilora

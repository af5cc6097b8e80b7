#pragma once

// Dialogs and animations on the real templates, headless on virtual time,
// drawn on the scene canvas.

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/media/AudioSource.h"
#include "game/common/SoundManager.h"
#include "game/ui/Anime.h"
#include "game/ui/NetworkPopup.h"
#include "tests/fixtures/ScreenTest.h"

namespace uitest {

constexpr double kFrame = engine::Engine::kFixedStep;

class UiTest : public vextest::ScreenTest {
 protected:
  // A network notice closed by an earlier test is forgotten.
  void SetUp() override {
    vextest::ScreenTest::SetUp();
    vexilora::NetworkPopup::Reset();
  }
  void TearDown() override {
    vexilora::NetworkPopup::Reset();
    vextest::ScreenTest::TearDown();
  }
  engine::Node& canvas() { return engine::SceneManager::Canvas(); }

  // A sound player on the canvas, playing into a silent source whose
  // effects the test can read.
  std::shared_ptr<engine::SilentAudio> AddSoundPlayer() {
    auto audio = std::make_shared<engine::SilentAudio>();
    auto& n = canvas().CreateChild("SoundManager");
    n.AddBehaviour<vexilora::SoundManager>(audio);
    engine::LayoutBuilder::LoadBehaviours(n);
    return audio;
  }

  // Past an open or close animation of a panel (1/3 s and a frame).
  void PastPanelAnimation() { Advance(vexilora::Anime::duration + 2 * kFrame); }
  // One frame.
  void Frame() { Advance(kFrame); }
};

// The standard curves, written out here so that the engine's are checked
// against them.
inline double OutBack(double t) {
  const double c1 = 1.70158, c3 = c1 + 1.0;
  return 1.0 + c3 * (t - 1) * (t - 1) * (t - 1) + c1 * (t - 1) * (t - 1);
}
inline double InBack(double t) {
  const double c1 = 1.70158, c3 = c1 + 1.0;
  return c3 * t * t * t - c1 * t * t;
}
inline double OutQuart(double t) { return 1.0 - (1 - t) * (1 - t) * (1 - t) * (1 - t); }

}  // namespace uitest

/*
 * Gives each render test its own offscreen renderer and node tree, with the engine's shared
 * singletons reset around it. A test adds nodes under the root, draws them with Render, then reads
 * pixels through At and compares them with Near. Pixels show the last drawing, so a changed node
 * needs another Render before it is read.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Screen.h"
#include "engine/render/sdl/SdlRenderer.h"

// A software renderer over the real assets, a fresh engine and a scene root
// of the canvas's size.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Instance().Reset();
    engine::Clock::Instance().UseVirtualTime();
    engine::Resources::SetAssetsRoot(VEX_SOURCE_DIR "/assets");
    engine::Resources::SetGeneratedRoot(VEX_BINARY_DIR "/assets");
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
    root = std::make_unique<engine::Node>("Root");
    root->SetSize({engine::kCanvasWidth, engine::kCanvasHeight});
  }
  void TearDown() override {
    // The engine was handed a raw pointer to the renderer, so it is reset while the renderer still
    // exists.
    engine::Engine::Instance().Reset();
    renderer.reset();
    engine::Screen::Reset();
    engine::Clock::Instance().Reset();
  }

  // A flat background of `c` over the whole canvas.
  void Background(engine::Color c) { root->AddPanel().fill = c; }
  void Render() { renderer->Render(*root); }
  engine::Color At(int x, int y) const { return renderer->Pixel(x, y); }

  std::unique_ptr<engine::OffscreenRenderer> renderer;
  std::unique_ptr<engine::Node> root;
};

// Channel-wise closeness of two colours.
inline ::testing::AssertionResult Near(engine::Color a, engine::Color b, int tolerance = 6) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  if (d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.ToString() << " is not near " << b.ToString();
}

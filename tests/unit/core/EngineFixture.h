/*
 * Sets up and clears the process-wide engine state around each core test, and offers a behaviour
 * that logs its callbacks. Engine, behaviour registry, clock and resource roots outlive a single
 * test, so they are reset on both sides of it. Files written through the helpers land under the
 * assets root chosen in SetUp, so SetUp has to run before anything is written or loaded.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "tests/fixtures/TempDir.h"

namespace coretest {

// Each test gets an empty engine on virtual time and its own assets folder
// (in a folder of the process), where it writes the layouts it needs.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Instance().Reset();
    engine::BehaviourRegistry::Reset();
    engine::Clock::Instance().UseVirtualTime();
    mRoot = vextest::TestDir("core");
    std::filesystem::create_directories(mRoot / "layouts" / "scenes");
    std::filesystem::create_directories(mRoot / "layouts" / "templates");
    engine::Resources::SetAssetsRoot(mRoot);
    engine::Resources::SetGeneratedRoot(mRoot / "generated");
  }
  void TearDown() override {
    engine::Engine::Instance().Reset();
    engine::BehaviourRegistry::Reset();
    engine::Clock::Instance().Reset();
    engine::Resources::Reset();
  }

  // Until SetUp has filled mRoot, the path would resolve against the working directory.
  std::filesystem::path Write(const std::string& relative, const std::string& text) {
    auto path = mRoot / relative;
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // caller loads it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  void Scene(const std::string& name, const std::string& json) { Write("layouts/scenes/" + name + ".json", json); }
  void Template(const std::string& name, const std::string& json) {
    Write("layouts/templates/" + name + ".json", json);
  }

  std::filesystem::path mRoot;
};

// A behaviour that writes its lifecycle calls into a shared list.
struct Recorder : engine::Behaviour {
  // One list serves all recorders and lasts as long as the process, so a test comparing it whole
  // has to empty it first.
  static std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
  }
  std::string Tag() const { return node().name(); }
  void OnLoad() override { Events().push_back("load " + Tag()); }
  void OnStart() override { Events().push_back("start " + Tag()); }
  void OnFrame(double) override { Events().push_back("frame " + Tag()); }
  void OnPause(bool p) override { Events().push_back(std::string(p ? "pause " : "resume ") + Tag()); }
  void OnBackKey() override { Events().push_back("back " + Tag()); }
  void OnDestroy() override { Events().push_back("destroy " + Tag()); }
};

}  // namespace coretest

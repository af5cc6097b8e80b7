#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "game/foundation/DataDirectory.h"
#include "game/foundation/FoundationState.h"

// Before every test case: all process-wide state back to its start, the data
// directory a fresh empty folder, virtual time, a fixed random seed. Each test
// folder's main.cpp installs it; `resetHook` lets a folder reset more areas.
namespace vextest {

inline std::string& CurrentDataDir() {
  static std::string dir;
  return dir;
}

class FreshStateListener : public ::testing::EmptyTestEventListener {
 public:
  explicit FreshStateListener(void (*resetHook)() = nullptr) : mResetHook(resetHook) {}

  void OnTestStart(const ::testing::TestInfo& info) override {
    namespace fs = std::filesystem;
    static std::atomic<int> counter{0};
    vexilora::ResetFoundationState();
    if (mResetHook) mResetHook();
    const fs::path dir = fs::temp_directory_path() /
                         ("vex_test_" + std::to_string(::getpid()) + "_" +
                          std::to_string(counter++) + "_" + info.name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    CurrentDataDir() = dir.string();
    vexilora::DataDirectory::Set(dir.string());
    engine::Clock::Instance().UseVirtualTime();
    engine::Random::Shared().Seed(12345);
  }

  void OnTestEnd(const ::testing::TestInfo& info) override {
    std::error_code ec;
    if (!info.result()->Failed()) std::filesystem::remove_all(CurrentDataDir(), ec);
  }

 private:
  void (*mResetHook)();
};

inline int RunAllTests(int argc, char** argv, void (*resetHook)() = nullptr) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateListener(resetHook));
  return RUN_ALL_TESTS();
}

// Path of a file in the current test's data directory.
inline std::string DataFile(const std::string& name) { return CurrentDataDir() + "/" + name; }

}  // namespace vextest

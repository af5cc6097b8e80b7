#include "engine/automation/AutomationRunner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "tests/unit/core/EngineFixture.h"

namespace engine {
namespace {

// Shows its hidden "Late" child half a second after the scene starts and
// moves on to the scene "Second" after a whole second, as a screen does when
// an answer arrives.
struct LateReveal : Behaviour {
  double elapsed = 0;
  void OnFrame(double dt) override {
    elapsed += dt;
    if (elapsed >= 0.5 - 1e-9) node().Find("Late")->SetActive(true);
    if (elapsed >= 1.0 - 1e-9 && SceneManager::CurrentName() == "First") SceneManager::Load("Second");
  }
};

// The blocking and the non-blocking form of the runner on the same scenes,
// on virtual time: the page's host loop runs a frame, then Step().
class AutomationRunnerTest : public coretest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    BehaviourRegistry::Register<LateReveal>("LateReveal");
    Scene("First", R"({"name": "Canvas", "size": [750, 1334], "behaviours": ["LateReveal"], "children": [
      {"name": "Late", "size": [100, 100], "active": false, "children": [{"name": "Inner", "size": [10, 10]}]}]})");
    Scene("Second", R"({"name": "Canvas", "size": [750, 1334]})");
  }

  // A fresh start of the first scene, frames counted from here.
  void Restart() {
    SceneManager::LoadNow("First");
    startFrame = Engine::Instance().FrameCount();
  }
  std::uint64_t FramesRun() const { return Engine::Instance().FrameCount() - startFrame; }

  // Submits `line` and runs host frames until it completes (at most 10
  // virtual seconds); the frames it took are in `frames`.
  std::optional<AutomationRunner::Result> Submitted(AutomationRunner& runner, const std::string& line,
                                                    std::uint64_t& frames) {
    std::optional<AutomationRunner::Result> got;
    runner.Submit(line, [&](const AutomationRunner::Result& r) {
      EXPECT_FALSE(got) << "one result a command";
      got = r;
    });
    for (int i = 0; i < 600 && runner.Busy(); ++i) {
      EXPECT_FALSE(got) << "no result while the command is still busy";
      Engine::Instance().Advance(Engine::kFixedStep);
      runner.Step();
    }
    frames = FramesRun();
    return got;
  }

  std::uint64_t startFrame = 0;
};

TEST_F(AutomationRunnerTest, SubmittedCommandsCompleteOverLaterFramesWithTheRepliesOfExecute) {
  struct Case {
    const char* line;
    bool ok;
    std::uint64_t frames;  // at least this many frames pass before the reply
    const char* scene;     // the scene at the end
  };
  const std::vector<Case> cases = {
      {"wait 0.25", true, 15, "First"},
      {"wait 0", true, 0, "First"},
      {"wait-for Late/Inner 5", true, 30, "First"},
      {"wait-scene Second 5", true, 60, "Second"},
      {"wait-for Missing 0.25", false, 15, "First"},
      {"wait-scene Nowhere 0.5", false, 30, "First"},
      {"wait-for Late 0.1", false, 6, "First"},
      {"wait-scene First", true, 0, "First"},
      {"wait soon", false, 0, "First"},
      {"tap Nothing", false, 0, "First"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AutomationRunner runner;
    Restart();
    const AutomationRunner::Result executed = runner.Execute(c.line);
    const std::uint64_t executeFrames = FramesRun();
    EXPECT_EQ(SceneManager::CurrentName(), c.scene);

    Restart();
    std::uint64_t frames = 0;
    const auto submitted = Submitted(runner, c.line, frames);
    ASSERT_TRUE(submitted) << "the command completes within the frames given";
    EXPECT_FALSE(runner.Busy());
    EXPECT_EQ(SceneManager::CurrentName(), c.scene);

    EXPECT_EQ(submitted->ok, c.ok) << submitted->error;
    EXPECT_EQ(AutomationRunner::Reply(*submitted), AutomationRunner::Reply(executed));
    EXPECT_EQ(frames, executeFrames) << "both forms give the command the same frames";
    EXPECT_GE(frames, c.frames);
    EXPECT_LE(frames, c.frames + 2);
  }
}

// Submit never runs a frame itself: a command that acts at once answers
// inside Submit, one that waits answers from a later Step, and commands sent
// meanwhile wait their turn and answer in order.
TEST_F(AutomationRunnerTest, SubmitNeverRunsFramesAndQueuedCommandsAnswerInOrder) {
  AutomationRunner runner;
  Restart();
  std::vector<std::string> answered;
  auto record = [&](const std::string& tag) {
    return [&answered, tag](const AutomationRunner::Result& r) {
      answered.push_back(tag + (r.ok ? " ok" : " failed"));
    };
  };

  runner.Submit("tap Nothing", record("tap"));
  EXPECT_EQ(answered, std::vector<std::string>{"tap failed"});
  EXPECT_FALSE(runner.Busy());

  runner.Submit("wait-for Late/Inner 5", record("wait-for"));
  runner.Submit("wait-scene Second 5", record("wait-scene"));
  runner.Submit("# a comment", record("comment"));
  EXPECT_EQ(FramesRun(), 0u);
  EXPECT_TRUE(runner.Busy());
  EXPECT_EQ(answered.size(), 1u);

  for (int i = 0; i < 600 && runner.Busy(); ++i) {
    Engine::Instance().Advance(Engine::kFixedStep);
    runner.Step();
    if (FramesRun() < 30) {
      EXPECT_EQ(answered.size(), 1u) << "nothing answers before Late shows";
    }
  }
  EXPECT_FALSE(runner.Busy());
  EXPECT_EQ(answered, (std::vector<std::string>{"tap failed", "wait-for ok", "wait-scene ok", "comment ok"}));
  EXPECT_EQ(SceneManager::CurrentName(), "Second");
  EXPECT_LE(FramesRun(), 62u);

  // Steps with nothing to do change nothing.
  runner.Step();
  EXPECT_EQ(answered.size(), 4u);
}

}  // namespace
}  // namespace engine

/*
 * Pins down the order in which behaviours are loaded, started, run and destroyed, and what becomes
 * of waiting work when its owner goes away. Several tests build a small scene from JSON, drive it
 * with Frame or Advance, and compare the shared list that Recorder fills with entries such as
 * "load Canvas"; they clear it before the stretch they want to check. Others bind timers, tweens
 * and queued calls to a Token and check that a destroyed owner, a scene change, a cancel or a
 * pause keeps them from running.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/core/Layout.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Tween.h"
#include "tests/unit/core/EngineFixture.h"

namespace coretest {
namespace {

using engine::Engine;
using engine::SceneManager;
using Events = std::vector<std::string>;

class Lifecycle : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The list is reached through a static function and outlives a single test, so entries of an
    // earlier test would otherwise show up in this one.
    Recorder::Events().clear();
    engine::BehaviourRegistry::Register<Recorder>("Recorder");
  }
};

TEST_F(Lifecycle, SceneBehavioursLoadThenStartThenRunFramesAndAreDestroyedOnTheNextLoad) {
  // Off is inactive from the beginning, which separates the callbacks that reach the whole tree
  // from those that need an active node.
  Scene("A", R"({"name": "Canvas", "behaviours": ["Recorder"], "children": [
      {"name": "Child", "behaviours": ["Recorder"]},
      {"name": "Off", "active": false, "behaviours": ["Recorder"]}]})");
  Scene("B", R"({"name": "Next", "behaviours": ["Recorder"]})");

  SceneManager::LoadNow("A");
  // The whole tree is loaded before anything starts, so a start step can count on every load step
  // being done. Off is loaded but not started.
  EXPECT_EQ(Recorder::Events(), (Events{"load Canvas", "load Child", "load Off", "start Canvas", "start Child"}));
  EXPECT_EQ(SceneManager::CurrentName(), "A");

  Recorder::Events().clear();
  Engine::Instance().Frame(1.0 / 60);
  // LoadNow has already started both nodes, so the frame brings no second start.
  EXPECT_EQ(Recorder::Events(), (Events{"frame Canvas", "frame Child"}));

  Recorder::Events().clear();
  Engine::Instance().Pause();
  Engine::Instance().Frame(1.0 / 60);  // no frame while paused
  Engine::Instance().Resume();
  engine::Input::KeyPress(engine::Key::Back);
  // Pause and resume reach the inactive node as well, the back key does not. The key is delivered
  // inside KeyPress, without waiting for a frame.
  EXPECT_EQ(Recorder::Events(), (Events{"pause Canvas", "pause Child", "pause Off", "resume Canvas", "resume Child",
                                        "resume Off", "back Canvas", "back Child"}));

  // The load waits for the end of the frame; the old scene still runs it.
  Recorder::Events().clear();
  SceneManager::Load("B");
  EXPECT_EQ(SceneManager::CurrentName(), "A");
  Engine::Instance().Frame(1.0 / 60);
  // One call to Frame holds the whole change: the old scene's last frame, its destruction
  // including the inactive node, then load and start of the new scene. B gets no "frame" entry
  // yet.
  EXPECT_EQ(Recorder::Events(), (Events{"frame Canvas", "frame Child", "destroy Canvas", "destroy Child",
                                        "destroy Off", "load Next", "start Next"}));
  EXPECT_EQ(SceneManager::CurrentName(), "B");
}

// Loading happens inside Instantiate, so the caller gets a node that is already set up; the start
// step waits for the next frame.
TEST_F(Lifecycle, InstantiatedTemplateLoadsAtOnceAndStartsBeforeItsFirstFrame) {
  Template("Pop", R"({"name": "Pop", "pos": [10, 20], "behaviours": ["Recorder"]})");
  Scene("A", R"({"name": "Canvas", "children": [{"name": "Below", "blocksPointer": false}]})");
  SceneManager::LoadNow("A");

  engine::Node& pop = engine::Templates::Instantiate("Pop", SceneManager::Canvas());
  EXPECT_EQ(Recorder::Events(), (Events{"load Pop"}));
  EXPECT_EQ(&pop, SceneManager::Canvas().Child(1));  // last child: drawn on top
  EXPECT_EQ(pop.position(), (engine::Vec2{10, 20}));
  Engine::Instance().Frame(1.0 / 60);
  EXPECT_EQ(Recorder::Events(), (Events{"load Pop", "start Pop", "frame Pop"}));

  Recorder::Events().clear();
  pop.Destroy();
  Engine::Instance().Frame(1.0 / 60);  // inactive from the call, freed at the end of the frame
  // There is no "frame Pop" entry: a node destroyed before the frame is not run in it, even though
  // its memory is still there.
  EXPECT_EQ(Recorder::Events(), (Events{"destroy Pop"}));
  EXPECT_EQ(SceneManager::Canvas().ChildCount(), 1u);
}

// A part that sets itself up in OnLoad, and a screen whose OnLoad reads what
// its parts set up: the part is found through the node lookups, wherever it
// sits in the tree.
struct Part : engine::Behaviour {
  // Stays null until OnLoad has run, which is how Screen can tell a loaded part from one that
  // merely exists.
  engine::Node* button = nullptr;
  void OnLoad() override {
    button = node().Find("Button");
    Recorder::Events().push_back("load part " + node().name());
  }
};
struct Screen : engine::Behaviour {
  // Gets one entry per path, null when the part is absent or not yet loaded, so the indexes match
  // the order of the paths in OnLoad.
  std::vector<engine::Node*> seen;
  void OnLoad() override {
    Recorder::Events().push_back("load screen");
    for (const char* path : {"Host/Child", "Later/Deep"}) {
      // Paths start from the parent, the root of the tree this screen was built in, so the same
      // code works for the scene and for the template.
      auto* n = node().parent()->Find(path);
      // This lookup has to load the part before handing it back; otherwise part->button would
      // still be null here, since both parts come after the screen in tree order.
      Part* part = n ? n->FindBehaviourInChildren<Part>() : nullptr;
      seen.push_back(part ? part->button : nullptr);
    }
  }
};

// During a load pass, looking up a behaviour loads it on the spot. That is why Deep loads before
// Other although it comes later in the tree.
TEST_F(Lifecycle, ALoadStepThatLooksUpAnotherBehaviourFindsItLoaded) {
  engine::BehaviourRegistry::Register<Part>("Part");
  engine::BehaviourRegistry::Register<Screen>("Screen");
  // The screen sits on an early sibling, one part below it and one on a
  // later branch; the other recorder loads in its usual turn.
  const char* tree = R"({"name": "Canvas", "children": [
      {"name": "Host", "behaviours": ["Screen"], "children": [
        {"name": "Child", "behaviours": ["Part"], "children": [{"name": "Button", "button": {}}]}]},
      {"name": "Other", "behaviours": ["Recorder"]},
      {"name": "Later", "children": [
        {"name": "Deep", "behaviours": ["Part"], "children": [{"name": "Button", "button": {}}]}]}]})";
  Scene("A", tree);
  SceneManager::LoadNow("A");
  auto* screen = SceneManager::Canvas().Find("Host")->Get<Screen>();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->seen.size(), 2u);
  EXPECT_EQ(screen->seen[0], SceneManager::Canvas().Find("Host/Child/Button"));
  EXPECT_EQ(screen->seen[1], SceneManager::Canvas().Find("Later/Deep/Button"));
  // Each loads once; what nobody looked up keeps its tree order.
  EXPECT_EQ(Recorder::Events(), (Events{"load screen", "load part Child", "load part Deep", "load Other",
                                        "start Other"}));

  // A template instantiated later works the same way.
  Template("Pop", tree);
  Recorder::Events().clear();
  engine::Node& pop = engine::Templates::Instantiate("Pop", SceneManager::Canvas());
  auto* popScreen = pop.Find("Host")->Get<Screen>();
  ASSERT_NE(popScreen, nullptr);
  EXPECT_EQ(popScreen->seen, (std::vector<engine::Node*>{pop.Find("Host/Child/Button"), pop.Find("Later/Deep/Button")}));
  // No "start Other" this time, because no frame has run since Instantiate.
  EXPECT_EQ(Recorder::Events(), (Events{"load screen", "load part Child", "load part Deep", "load Other"}));

  // Outside a load pass a lookup loads nothing: a behaviour added from code
  // keeps its load for its first frame.
  auto& added = SceneManager::Canvas().AddBehaviour<Part>();
  // The lookup finds the behaviour but leaves it unloaded, so code that adds one cannot rely on
  // its OnLoad results straight away.
  EXPECT_EQ(SceneManager::Canvas().Get<Part>(), &added);
  EXPECT_FALSE(added.loaded());
}

TEST_F(Lifecycle, SceneLoadDropsTheOldScenesTimersTweensAndContinuationsButKeepsSurvivors) {
  // "surviveLoads" places Sound under the persistent root instead of the canvas, which is why the
  // two lookups below start from different roots.
  Scene("A", R"({"name": "Canvas", "children": [
      {"name": "Screen", "behaviours": ["Recorder"]},
      {"name": "Sound", "surviveLoads": true, "behaviours": ["Recorder"]}]})");
  Scene("B", R"({"name": "Canvas"})");
  SceneManager::LoadNow("A");

  auto* screen = SceneManager::Canvas().Find("Screen")->Get<Recorder>();
  auto* sound = SceneManager::PersistentRoot().Find("Sound")->Get<Recorder>();
  ASSERT_TRUE(screen && sound);
  Events ran;
  engine::Scheduler::After(screen->Token(), 0.5, [&] { ran.push_back("after"); });
  engine::Scheduler::Every(screen->Token(), 0.25, [&] { ran.push_back("every"); });
  engine::Tweens::Float(screen->Token(), 0, 1, 1.0, [&](float) { ran.push_back("tween"); });
  // Bound through the node itself rather than a behaviour's token; both kinds must end with the
  // scene.
  engine::Tweens::Scale(screen->node(), 2.0f, 1.0).OnComplete([&] { ran.push_back("tween done"); });
  engine::Scheduler::After(sound->Token(), 0.5, [&] { ran.push_back("sound"); });

  SceneManager::Load("B");
  // Posted during the frame that leaves the scene: runs in the next frame,
  // after the scene is gone.
  engine::Scheduler::After(screen->Token(), 0.0, [&] {
    // The timer fires during the old scene's last frame, while the token is still alive. The
    // posted call waits for the next queue run, and by then its owner is gone.
    engine::MainThreadQueue::Instance().Post([&] { ran.push_back("continuation"); }, screen->Token());
  });
  Engine::Instance().Frame(1.0 / 60);
  // In its last frame the old scene may still work, so the tween's step there is legitimate and is
  // thrown away. The screen pointer must not be used from here on.
  ran.clear();
  // Two seconds is longer than each delay and duration above, so anything that had survived would
  // have shown itself.
  Engine::Instance().Advance(2.0);
  EXPECT_EQ(ran, (Events{"sound"}));
  EXPECT_EQ(engine::Tweens::Count(), 0u);
  EXPECT_EQ(engine::Scheduler::Count(), 0u);
  ASSERT_NE(SceneManager::PersistentRoot().Find("Sound"), nullptr);
  EXPECT_FALSE(sound->destroyed());
}

TEST_F(Lifecycle, WorkBoundToADestroyedNodeOrBehaviourIsDroppedAtOnce) {
  Scene("A", R"({"name": "Canvas", "children": [{"name": "Panel", "behaviours": ["Recorder"]}]})");
  SceneManager::LoadNow("A");
  engine::Node* panel = SceneManager::Canvas().Find("Panel");
  int fired = 0;
  engine::Scheduler::After(panel->Get<Recorder>()->Token(), 0.1, [&] { ++fired; });
  // The node is freed later, at the end of a frame, so the calls below may still use the pointer,
  // but its tokens already count as dead.
  panel->Destroy();
  // Bound after the destroy call: never runs either.
  engine::Scheduler::After(panel->Token(), 0.1, [&] { ++fired; });
  engine::Tweens::Opacity(*panel, 0.0f, 0.1);
  Engine::Instance().Advance(0.5);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(SceneManager::Canvas().Find("Panel"), nullptr);
}

TEST_F(Lifecycle, AFrameRunsQueueThenStartThenTimersThenFramesThenTweensThenTheSceneLoad) {
  Scene("A", R"({"name": "Canvas", "behaviours": ["Recorder"]})");
  Scene("B", R"({"name": "Other", "behaviours": ["Recorder"]})");
  SceneManager::LoadNow("A");
  // Gets an ordinary frame out of the way, so the list below holds just what the next one does.
  Engine::Instance().Frame(1.0 / 60);
  Recorder::Events().clear();
  auto& log = Recorder::Events();
  engine::Node& canvas = SceneManager::Canvas();
  // Canvas now carries two recorders. The first was loaded and started by LoadNow, so the expected
  // list has one "load Canvas" and one "start Canvas" but two frame and two destroy entries.
  canvas.AddBehaviour<Recorder>();  // added from code: starts with the next frame
  // With a duration of zero the tween completes in the first frame that steps it. Its request for
  // B is still served in that frame, because the scene load comes last.
  engine::Tweens::Opacity(canvas, 0.5f, 0.0).OnComplete([&] {
    log.push_back("tween");
    SceneManager::Load("B");
  });
  // An empty token means the timer has no owner and is not dropped.
  engine::Scheduler::After({}, 0.0, [&] { log.push_back("timer"); });
  engine::MainThreadQueue::Instance().Post([&] { log.push_back("queue"); });
  Engine::Instance().Frame(1.0 / 60);
  EXPECT_EQ(log, (Events{"queue", "load Canvas", "start Canvas", "timer", "frame Canvas", "frame Canvas", "tween",
                         "destroy Canvas", "destroy Canvas", "load Other", "start Other"}));
}

TEST_F(Lifecycle, SchedulerRunsDueTimersInOrderRepeatsAndCancels) {
  Events ran;
  // A bare Lifetime is enough to own work; no node or scene is needed.
  engine::Lifetime owner;
  engine::Scheduler::After(owner.Token(), 0.5, [&] { ran.push_back("b"); });
  engine::Scheduler::After(owner.Token(), 0.25, [&] { ran.push_back("a"); });
  auto every = engine::Scheduler::Every(owner.Token(), 0.3, [&] { ran.push_back("tick"); });
  auto cancelled = engine::Scheduler::After(owner.Token(), 0.2, [&] { ran.push_back("never"); });
  cancelled.Cancel();
  EXPECT_FALSE(cancelled.Active());
  Engine::Instance().Advance(1.0);
  // The times are a at 0.25, tick at 0.3, b at 0.5, then ticks at 0.6 and 0.9. Due time decides
  // the order, not the order of the calls, and Every waits one full period before its first run.
  EXPECT_EQ(ran, (Events{"a", "tick", "b", "tick", "tick"}));
  every.Cancel();
  Engine::Instance().Advance(1.0);
  // Without the cancel, the next tick would have come at 1.2.
  EXPECT_EQ(ran.size(), 5u);
  // A zero delay fires on the next frame, not inside the call.
  bool now = false;
  engine::Scheduler::After(owner.Token(), 0.0, [&] { now = true; });
  EXPECT_FALSE(now);
  Engine::Instance().Frame(1.0 / 60);
  EXPECT_TRUE(now);
}

TEST_F(Lifecycle, WhilePausedNoFramesRunButRealTimeGoesOn) {
  int fired = 0;
  engine::Lifetime owner;
  engine::Scheduler::After(owner.Token(), 0.5, [&] { ++fired; });
  Engine::Instance().Pause();
  // Two seconds go by on the real clock, four times the timer's delay, yet the timer does not
  // move.
  Engine::Instance().Advance(2.0);
  EXPECT_EQ(fired, 0);
  EXPECT_NEAR(engine::Clock::Instance().RealTimeSinceStartup(), 2.0, 1e-6);
  Engine::Instance().Resume();
  Engine::Instance().Advance(0.5);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace coretest

/*
 * Checks tween values, loops, delays, kills and ownership by running the engine in virtual time
 * and comparing node properties at chosen moments. Advance steps whole frames, and the tweens
 * write to their node or callback in each. Expected supplies the easing curves as a reference.
 * Tweens stay registered until they finish, are killed or lose their node or owner, which
 * Tweens::Count makes visible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "tests/unit/core/EngineFixture.h"

namespace coretest {
namespace {

using engine::Ease;
using engine::Engine;
using engine::LoopType;
using engine::Tweens;

// The textbook curves, written out independently of the engine.
double Expected(Ease ease, double t) {
  // c3 being c1 + 1 makes both back curves meet their ends exactly: BackOut at 0 is 1 - c3 + c1 =
  // 0, and BackIn at 1 is c3 - c1 = 1.
  const double c1 = 1.70158, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::BackOut: return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    case Ease::BackIn: return c3 * t * t * t - c1 * t * t;
    case Ease::QuarticOut: return 1 - std::pow(1 - t, 4);
    case Ease::ElasticInOut: {
      // u runs from -1 to 1 and s is a quarter of the period, so at t = 0.5 the wave is -1 and
      // both branches give 0.5, without a jump between them.
      const double p = 0.45, s = p / 4, u = 2 * t - 1;
      const double wave = std::sin((u - s) * 2 * std::numbers::pi / p);
      return t < 0.5 ? -0.5 * std::pow(2, 10 * u) * wave : 0.5 * std::pow(2, -10 * u) * wave + 1;
    }
  }
  // Reached just for a value outside the listed ones; it gives every path a result.
  return t;
}

class TweenTest : public EngineTest {};

TEST_F(TweenTest, EveryEasingFollowsItsCurveOverTheTween) {
  const Ease eases[] = {Ease::Linear, Ease::BackOut, Ease::BackIn, Ease::QuarticOut, Ease::ElasticInOut};
  for (Ease ease : eases) {
    SCOPED_TRACE(static_cast<int>(ease));
    engine::Node node("N");
    // Starting at 2 and ending at 4 tests the start value as well: a linear tween must read 2.5
    // after a quarter.
    node.SetScale(2.0f);
    bool done = false;
    Tweens::Scale(node, 4.0f, 1.2).SetEase(ease).OnComplete([&] { done = true; });
    // 0.3, 0.6, 0.9 s: a quarter, half, three quarters (whole 1/60 s frames).
    for (double t : {0.25, 0.5, 0.75}) {
      Engine::Instance().Advance(0.3);
      EXPECT_NEAR(node.scale(), 2.0 + 2.0 * Expected(ease, t), 2e-4) << "at " << t;
      EXPECT_FALSE(done);
    }
    Engine::Instance().Advance(0.3);
    EXPECT_FLOAT_EQ(node.scale(), 4.0f);
    EXPECT_TRUE(done);
    // A finished tween removes itself, so the next easing starts with none left over.
    EXPECT_EQ(Tweens::Count(), 0u);
  }
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForthAndCompleteOnceAtTheEnd) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<std::pair<double, float>> samples;  // (seconds since start, expected value)
    float end;
  };
  const Case cases[] = {
      {"restart x3", 3, LoopType::Restart, {{0.5, 50}, {1.25, 25}, {2.75, 75}}, 100},
      {"yoyo x2", 2, LoopType::Yoyo, {{0.5, 50}, {1.25, 75}, {1.75, 25}}, 0},
      {"yoyo x3", 3, LoopType::Yoyo, {{1.5, 50}, {2.25, 25}}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one engine, so each begins from a reset with the clock on virtual time.
    Engine::Instance().Reset();
    engine::Clock::Instance().UseVirtualTime();
    engine::Node node("N");
    int completions = 0;
    Tweens::MoveX(node, 100.0f, 1.0).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
    double at = 0;
    for (auto [time, value] : c.samples) {
      // Sample times count from the start, Advance takes a difference.
      Engine::Instance().Advance(time - at);
      at = time;
      EXPECT_NEAR(node.position().x, value, 1e-3) << "at " << time;
    }
    // Runs half a second past the end, one second per loop, so an extra round or a second
    // completion would be noticed.
    Engine::Instance().Advance(c.loops - at + 0.5);
    EXPECT_FLOAT_EQ(node.position().x, c.end);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteUntilKilled) {
  engine::Node node("N");
  bool done = false;
  // A loop count of -1 means no end.
  auto tween = Tweens::Opacity(node, 0.0f, 0.5).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { done = true; });
  Engine::Instance().Advance(100.25);  // an odd leg, halfway back up
  EXPECT_NEAR(node.opacity(), 0.5f, 1e-3);
  EXPECT_TRUE(tween.Active());
  // A plain Kill stops the tween where it is and does not run the completion action.
  tween.Kill();
  EXPECT_FALSE(tween.Active());
  EXPECT_FALSE(done);
}

TEST_F(TweenTest, DelayedTweenReadsItsStartValueWhenItStarts) {
  engine::Node node("N");
  node.SetPosition({0, 1500});
  Tweens::MoveY(node, 0.0f, 1.0).SetDelay(0.5);
  Engine::Instance().Advance(0.25);
  EXPECT_FLOAT_EQ(node.position().y, 1500.0f);
  node.SetPositionY(1000.0f);  // changed during the delay
  Engine::Instance().Advance(0.75);
  // The tween has run for half of its second and started from 1000, so it reads 500. Had it stored
  // its start value when created, it would read 750.
  EXPECT_NEAR(node.position().y, 500.0f, 1e-2);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndRunsTheAction) {
  engine::Node node("N");
  int done = 0;
  auto t = Tweens::Scale(node, 0.0f, 1.0).SetEase(Ease::BackIn).OnComplete([&] { ++done; });
  Engine::Instance().Advance(0.1);
  t.Kill(true);
  // The second call finds nothing to finish, so the action is not run twice.
  t.Kill(true);
  EXPECT_FLOAT_EQ(node.scale(), 0.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tweens::KillOn(node), 0);
}

TEST_F(TweenTest, TweensDieWithTheirNodeOrOwner) {
  auto node = std::make_unique<engine::Node>("N");
  engine::Lifetime owner;
  int writes = 0;
  Tweens::Scale(*node, 3.0f, 1.0);
  auto owned = std::make_unique<engine::Lifetime>();
  Tweens::Float(owned->Token(), 0, 1, 1.0, [&](float) { ++writes; });
  // One frame shows that the float tween was running before its owner goes.
  Engine::Instance().Advance(1.0 / 60);
  EXPECT_EQ(writes, 1);
  node.reset();
  owned.reset();
  Engine::Instance().Advance(0.5);  // nothing touches the freed node
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(TweenTest, ATweenStartedInACompletionActionBeginsOnTheNextFrame) {
  engine::Node node("N");
  Tweens::Scale(node, 1.0f, 0.5).OnComplete([&] { Tweens::Scale(node, 0.0f, 0.5); });
  Engine::Instance().Advance(0.5);
  EXPECT_FLOAT_EQ(node.scale(), 1.0f);  // the new tween has not stepped yet
  // Half of the new tween's duration, so it is halfway from 1 to 0.
  Engine::Instance().Advance(0.25);
  EXPECT_NEAR(node.scale(), 0.5f, 1e-3);
}

}  // namespace
}  // namespace coretest

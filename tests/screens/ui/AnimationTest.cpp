// The transition components on plain widgets: start states, the values the
// curves give at chosen moments, and when completion is reported.
#include <cmath>

#include "UiTest.h"
#include "engine/core/Tween.h"
#include "game/ui/AdditionalAnimation.h"
#include "game/ui/ComboAnimation.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/FallAnimation.h"
#include "game/ui/PointAnimation.h"
#include "game/ui/PopupAnimation.h"

namespace uitest {
namespace {

using namespace vexilora;

// GoogleTest builds a new fixture for each test, so a widget and its running transition never
// carry over into the next one.
class AnimationTest : public UiTest {
 protected:
  // A widget on the canvas with the component T, loaded as a layout would.
  template <typename T>
  T& Widget(engine::Vec2 position = {0, 0}) {
    auto& n = canvas().CreateChild("Widget");
    // The position has to be set before the load below: PointAnimation takes it as its resting
    // place then, and FallAnimation replaces it.
    n.SetPosition(position);
    auto& anim = n.AddBehaviour<T>();
    // Loading here rather than on the first frame lets a test check the start state before any
    // Advance.
    engine::LayoutBuilder::LoadBehaviours(n);
    return anim;
  }
};

// The other tests step time in fractions of these constants, so they would still pass if the
// values changed; this one pins them in seconds.
TEST_F(AnimationTest, AnimeDurationsAreThirdsOfASecond) {
  EXPECT_FLOAT_EQ(Anime::duration, 0.33333334f);
  EXPECT_FLOAT_EQ(Anime::halfDuration, 0.16666667f);
  EXPECT_FLOAT_EQ(Anime::doubleDuration, 0.6666667f);
}

TEST_F(AnimationTest, PopupOpenSnapsAVisiblePanelShutThenGrowsWithOvershoot) {
  auto& anim = Widget<PopupAnimation>();
  engine::Node& panel = anim.node();
  EXPECT_FLOAT_EQ(panel.scale(), 0.0f);
  EXPECT_FLOAT_EQ(panel.opacity(), 0.0f);

  // Loading already left the panel at zero, so it is made fully visible by hand; otherwise the
  // zeros after Open would prove nothing.
  panel.SetScale(1.0f);
  panel.SetOpacity(1.0f);
  // A counter rather than a flag, so that a completion reported twice shows up.
  int completed = 0;
  anim.Open([&] { ++completed; });
  EXPECT_FLOAT_EQ(panel.scale(), 0.0f);
  EXPECT_FLOAT_EQ(panel.opacity(), 0.0f);

  Advance(Anime::duration / 2);  // halfway: the overshoot
  EXPECT_NEAR(panel.scale(), OutBack(0.5), 1e-3);
  // Checked apart from OutBack itself, so a curve that lost its overshoot fails here even though
  // the line above would still agree with it.
  EXPECT_GT(panel.scale(), 1.0f);
  EXPECT_NEAR(panel.opacity(), 0.5, 1e-3);
  EXPECT_EQ(completed, 0);

  // The extra kFrame carries time past the end, so the final values don't depend on two halves
  // adding up to exactly one duration in floating point.
  Advance(Anime::duration / 2 + kFrame);
  EXPECT_FLOAT_EQ(panel.scale(), 1.0f);
  EXPECT_FLOAT_EQ(panel.opacity(), 1.0f);
  EXPECT_EQ(completed, 1);

  anim.Close([&] { ++completed; });
  Advance(Anime::duration / 2);
  EXPECT_NEAR(panel.scale(), 1.0 - InBack(0.5), 1e-3);  // the wind-up: a little bigger first
  EXPECT_NEAR(panel.opacity(), 0.5, 1e-3);
  Advance(Anime::duration / 2 + kFrame);
  EXPECT_FLOAT_EQ(panel.scale(), 0.0f);
  EXPECT_FLOAT_EQ(panel.opacity(), 0.0f);
  EXPECT_EQ(completed, 2);
  // With nothing left to play, further time must not report completion again.
  Advance(1.0);
  EXPECT_EQ(completed, 2);
}

TEST_F(AnimationTest, FadeRunsOverHalfDurationAndAlwaysOpensFromTransparent) {
  auto& anim = Widget<FadeAnimation>();
  engine::Node& bg = anim.node();
  EXPECT_FLOAT_EQ(bg.opacity(), 0.0f);
  // The callback is optional; here only the opacity is followed.
  anim.Open();
  Advance(Anime::halfDuration / 2);
  EXPECT_NEAR(bg.opacity(), 0.5, 1e-3);
  Advance(Anime::halfDuration / 2 + kFrame);
  EXPECT_FLOAT_EQ(bg.opacity(), 1.0f);

  bool closed = false;
  anim.Close([&] { closed = true; });
  Advance(Anime::halfDuration / 2);
  EXPECT_NEAR(bg.opacity(), 0.5, 1e-3);
  EXPECT_FALSE(closed);
  Advance(Anime::halfDuration / 2 + kFrame);
  EXPECT_FLOAT_EQ(bg.opacity(), 0.0f);
  EXPECT_TRUE(closed);

  // A background left partly visible must drop to 0 within Open itself, so no time is advanced
  // before the check.
  bg.SetOpacity(0.8f);
  anim.Open();
  EXPECT_FLOAT_EQ(bg.opacity(), 0.0f);
}

TEST_F(AnimationTest, AdditionalContinuesFromWhereTheLabelIs) {
  auto& anim = Widget<AdditionalAnimation>();
  engine::Node& label = anim.node();
  EXPECT_FLOAT_EQ(label.scale(), 0.0f);
  EXPECT_FLOAT_EQ(label.opacity(), 0.0f);
  // Half shown, as if an earlier transition had been cut short.
  label.SetScale(0.5f);
  label.SetOpacity(0.5f);
  bool opened = false;
  anim.Open([&] { opened = true; });
  EXPECT_FLOAT_EQ(label.scale(), 0.5f);  // no reset
  Advance(Anime::duration / 2);
  // Only the remaining 0.5 is animated, and the curve scales that part: opacity is 0.5 + 0.5 * 0.5
  // = 0.75 at half time.
  EXPECT_NEAR(label.scale(), 0.5 + 0.5 * OutBack(0.5), 1e-3);
  EXPECT_NEAR(label.opacity(), 0.75, 1e-3);
  Advance(Anime::duration / 2 + kFrame);
  EXPECT_TRUE(opened);
  EXPECT_FLOAT_EQ(label.scale(), 1.0f);

  bool closed = false;
  anim.Close([&] { closed = true; });
  PastPanelAnimation();
  EXPECT_TRUE(closed);
  EXPECT_FLOAT_EQ(label.scale(), 0.0f);
  EXPECT_FLOAT_EQ(label.opacity(), 0.0f);
}

TEST_F(AnimationTest, ComboSpringsInElasticallyOverOneSecond) {
  auto& anim = Widget<ComboAnimation>();
  engine::Node& badge = anim.node();
  bool opened = false;
  anim.Open([&] { opened = true; });
  Advance(0.5);
  EXPECT_NEAR(badge.scale(), 0.5, 1e-3);  // in-out curves cross the middle at half time
  EXPECT_NEAR(badge.opacity(), 0.5, 1e-3);
  Advance(0.25);
  // In-out elastic, period 0.45: 1 + 2^-5 sin((0.5 - 0.1125) 2π / 0.45) / 2.
  const double pi = std::acos(-1.0);
  // At 0.75 s the angle is 0.3875 / 0.45 of a turn, or 310 degrees, with a sine of about -0.766.
  // The scale is then 1 - 0.03125 * 0.766 / 2, about 0.988, just short of full size.
  EXPECT_NEAR(badge.scale(), 1.0 + std::pow(2.0, -5.0) * std::sin((0.5 - 0.1125) * 2 * pi / 0.45) / 2, 1e-3);
  EXPECT_FALSE(opened);
  Advance(0.25 + kFrame);
  EXPECT_TRUE(opened);
  EXPECT_FLOAT_EQ(badge.scale(), 1.0f);

  bool closed = false;
  anim.Close([&] { closed = true; });
  // Closing also takes a full second but follows InBack instead of the elastic curve, so the scale
  // is above 1 here.
  Advance(0.5);
  EXPECT_NEAR(badge.scale(), 1.0 - InBack(0.5), 1e-3);
  EXPECT_FALSE(closed);
  Advance(0.5 + kFrame);
  EXPECT_TRUE(closed);
  EXPECT_FLOAT_EQ(badge.scale(), 0.0f);
  EXPECT_FLOAT_EQ(badge.opacity(), 0.0f);
}

TEST_F(AnimationTest, FallDropsFromAboveWithOvershootAndIsThrownBackUp) {
  // The laid-out {40, -300} is deliberately unlike the start state: loading must discard both
  // coordinates.
  auto& anim = Widget<FallAnimation>({40, -300});
  engine::Node& panel = anim.node();
  EXPECT_FLOAT_EQ(panel.position().x, 0.0f);
  EXPECT_FLOAT_EQ(panel.position().y, FallAnimation::startPosY);

  bool fell = false;
  anim.Open([&] { fell = true; });
  Advance(Anime::doubleDuration / 2);
  // OutBack(0.5) exceeds 1, which makes the expected y negative: the panel passes its resting
  // place at 0 before settling back.
  EXPECT_NEAR(panel.position().y, 1500.0 * (1.0 - OutBack(0.5)), 0.5);  // below its place
  EXPECT_LT(panel.position().y, 0.0f);
  EXPECT_FALSE(fell);
  Advance(Anime::doubleDuration / 2 + kFrame);
  EXPECT_TRUE(fell);
  EXPECT_FLOAT_EQ(panel.position().y, 0.0f);

  bool thrown = false;
  anim.Close([&] { thrown = true; });
  Advance(Anime::doubleDuration / 2);
  EXPECT_NEAR(panel.position().y, 1500.0 * InBack(0.5), 0.5);  // the wind-up dips first
  Advance(Anime::doubleDuration / 2 + kFrame);
  EXPECT_TRUE(thrown);
  EXPECT_FLOAT_EQ(panel.position().y, 1500.0f);
}

TEST_F(AnimationTest, PointRisesFortyUnitsThroughItsPlaceAndNeverDrifts) {
  auto& anim = Widget<PointAnimation>({10, 100});
  engine::Node& label = anim.node();
  EXPECT_FLOAT_EQ(label.opacity(), 0.0f);
  EXPECT_FLOAT_EQ(anim.defaultLocalPosition.y, 100.0f);

  // The second pass starts with the label left at 120. An offset taken from the current position
  // would begin at 100 instead of 80.
  for (int play = 0; play < 2; ++play) {
    // The callback refers to this pass's counter, so the rise has to finish before the pass ends.
    int completed = 0;
    anim.Open([&] { ++completed; });
    EXPECT_FLOAT_EQ(label.position().x, 10.0f);
    EXPECT_FLOAT_EQ(label.position().y, 80.0f);
    EXPECT_FLOAT_EQ(label.scale(), 0.0f);

    Advance(Anime::duration);  // halfway through the rise; the fade-in is done
    // Midway between 80 and 120, which is the laid-out y of 100.
    EXPECT_NEAR(label.position().y, 100.0, 0.1);
    EXPECT_NEAR(label.scale(), OutQuart(0.5), 1e-3);
    EXPECT_NEAR(label.opacity(), 1.0, 1e-3);
    EXPECT_EQ(completed, 0);

    Advance(Anime::duration + kFrame);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(label.position().y, 120.0f);
    EXPECT_FLOAT_EQ(label.scale(), 1.0f);
  }

  bool faded = false;
  anim.Close([&] { faded = true; });
  Advance(Anime::duration / 2);
  EXPECT_NEAR(label.opacity(), 0.5, 1e-3);
  Advance(Anime::duration / 2 + kFrame);
  EXPECT_TRUE(faded);
  EXPECT_FLOAT_EQ(label.opacity(), 0.0f);
  EXPECT_FLOAT_EQ(label.position().y, 120.0f);  // stays where it rose to
  EXPECT_FLOAT_EQ(label.scale(), 1.0f);
}

TEST_F(AnimationTest, PointOpenedBeforeItsLoadKeepsTheLaidOutPlace) {
  // A screen may open a label from its own OnLoad, before the label's
  // components are loaded (parents load first); the later load must not take
  // the moved label for its laid-out place.
  auto& n = canvas().CreateChild("Late");
  n.SetPosition({0, -200});
  // Unlike Widget, this does not load the behaviour, so Open runs first.
  auto& point = n.AddBehaviour<PointAnimation>();
  point.Open();
  EXPECT_FLOAT_EQ(n.position().y, -220.0f);
  Advance(Anime::doubleDuration + kFrame);  // the first frame loads the component
  EXPECT_TRUE(point.loaded());
  EXPECT_FLOAT_EQ(n.position().y, -180.0f);
  point.Open();
  // Still 20 below the laid-out -200. Had the load recorded the moved -220 as the resting place,
  // this would read -240.
  EXPECT_FLOAT_EQ(n.position().y, -220.0f);
}

}  // namespace
}  // namespace uitest

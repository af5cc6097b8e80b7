// The loading indicator: hidden until opened, the dots stepping every 0.3 s
// in a cycle of four, stopped and hidden by Close, restarted by a new Open.
#include <string>

#include "UiTest.h"
#include "engine/core/Scheduler.h"
#include "game/ui/LoadingPopup.h"
#include "game/ui/Popup.h"

namespace uitest {
namespace {

using namespace vexilora;

class LoadingPopupTest : public UiTest {
 protected:
  std::string Label() { return TextOf("LoadingPopup/Card/ContentText"); }
};

TEST_F(LoadingPopupTest, DotsStepEveryThreeTenthsInACycleOfFour) {
  engine::Node& indicator = Popup::CreateLoadingIndicator(canvas());
  auto* loading = indicator.Get<LoadingPopup>();
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(indicator.active());
  EXPECT_EQ(loading->title, "ロード中");

  loading->Open("ロード中");
  EXPECT_TRUE(indicator.active());
  // Checked a little inside each 0.3 s step.
  const char* expected[] = {"ロード中", "ロード中.", "ロード中..", "ロード中...", "ロード中", "ロード中.", "ロード中.."};
  double t = 0.0;
  for (int step = 0; step < 7; ++step) {
    const double at = step * LoadingPopup::DOT_INTERVAL + 0.1;
    Advance(at - t);
    t = at;
    EXPECT_EQ(Label(), expected[step]) << "at " << at << " s";
    Advance(0.15);
    t += 0.15;
    EXPECT_EQ(Label(), expected[step]) << "at " << t << " s";
  }

  loading->Close();
  EXPECT_FALSE(indicator.active());
  const std::string frozen = Label();
  Advance(1.0);
  EXPECT_EQ(Label(), frozen);
  EXPECT_FALSE(loading->dotAnimation.Active());
}

TEST_F(LoadingPopupTest, ReopeningStartsAgainFromTheBareTitle) {
  engine::Node& indicator = Popup::CreateLoadingIndicator(canvas());
  auto* loading = indicator.Get<LoadingPopup>();
  loading->Open("ロード中");
  Advance(0.7);
  EXPECT_EQ(Label(), "ロード中..");
  loading->Close();
  loading->Open("ロード中");
  EXPECT_EQ(Label(), "ロード中");
  Advance(0.25);
  EXPECT_EQ(Label(), "ロード中");
  Advance(0.1);
  EXPECT_EQ(Label(), "ロード中.");

  // Opening while open also restarts, with a single dot timer.
  loading->Open("通信中");
  EXPECT_EQ(Label(), "通信中");
  Advance(0.35);
  EXPECT_EQ(Label(), "通信中.");
  Advance(0.3);
  EXPECT_EQ(Label(), "通信中..");
}

TEST_F(LoadingPopupTest, IconPulsesOnlyWhileOpen) {
  engine::Node& indicator = Popup::CreateLoadingIndicator(canvas());
  auto* loading = indicator.Get<LoadingPopup>();
  engine::Node* icon = Find("LoadingPopup/Card/Icon");
  ASSERT_NE(icon, nullptr);
  loading->Open("ロード中");
  Advance(0.2);
  EXPECT_GT(icon->scale(), 1.0f);
  loading->Close();
  EXPECT_FLOAT_EQ(icon->scale(), 1.0f);
  Advance(0.2);
  EXPECT_FLOAT_EQ(icon->scale(), 1.0f);
}

TEST_F(LoadingPopupTest, LoadingIndicatorGoesWithItsScreen) {
  engine::Node& indicator = Popup::CreateLoadingIndicator(canvas());
  indicator.Get<LoadingPopup>()->Open("ロード中");
  indicator.Destroy();
  Advance(1.0);  // the dot timer dies with the indicator
  EXPECT_EQ(engine::Scheduler::Count(), 0u);
}

}  // namespace
}  // namespace uitest

// The rewarded video: the house video service on virtual time, and how
// RewardMovie turns its events into a reward or the no-video answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/progression/UserModel.h"
#include "game/ui/HouseRewardVideo.h"
#include "game/ui/RewardMovie.h"

namespace {

using vexilora::HouseRewardVideo;
using vexilora::RewardMovie;
using vexilora::RewardVideoClient;

// Gives the tests a fresh engine on virtual time and counts what RewardMovie reports: the
// callbacks passed to Setup raise rewards and noVideo. The canvas and movie pointers lead into the
// engine's scene, so they hold only until the next engine reset.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Instance().Reset();
    engine::Clock::Instance().UseVirtualTime();
    HouseRewardVideo::SetAdsEnabled(true);
    canvas = &engine::SceneManager::Canvas();
  }
  void TearDown() override {
    // The switch is static and one test turns it off, so it is put back for whatever runs next.
    HouseRewardVideo::SetAdsEnabled(true);
    engine::Engine::Instance().Reset();
    engine::Clock::Instance().Reset();
  }

  // A screen with the video object and the component, set up as a screen does.
  template <typename Client = HouseRewardVideo>
  Client& Screen() {
    // The client is not handed to the component, which has to find it in the scene by itself.
    auto& client = canvas->CreateChild("RewardUtility").AddBehaviour<Client>();
    movie = &canvas->CreateChild("RewardMovie").AddBehaviour<RewardMovie>();
    engine::Engine::Instance().Advance(1.0 / 60.0);  // loaded and started
    movie->Setup([this] { ++rewards; }, [this] { ++noVideo; });
    return client;
  }
  void Advance(double seconds) { engine::Engine::Instance().Advance(seconds); }
  engine::Node* Clip() { return canvas->Find(HouseRewardVideo::kOverlayName); }
  // A missing node or a node without text gives an empty string, so a comparison fails instead of
  // crashing.
  std::string Countdown() {
    auto* n = canvas->Find("RewardVideo/Countdown");
    return n && n->text() ? n->text()->value : "";
  }

  engine::Node* canvas = nullptr;
  RewardMovie* movie = nullptr;
  int rewards = 0;
  int noVideo = 0;
};

TEST_F(VideoTest, AskingBeforeAVideoIsReadyGivesTheNoVideoAnswer) {
  auto& client = Screen();
  EXPECT_EQ(movie->rewardUtility, &client);
  EXPECT_EQ(client.placementId, vexilora::AppSettings::kRewardPlacementId);
  // Just one frame has passed, less than the preparation takes, so no video is ready yet.
  movie->PlayCM();
  EXPECT_EQ(noVideo, 1);
  EXPECT_EQ(Clip(), nullptr);
  // The request is not kept waiting: a video that becomes ready in these ten seconds does not
  // start by itself and earns nothing.
  Advance(10.0);
  EXPECT_EQ(rewards, 0);
}

TEST_F(VideoTest, AVideoWatchedToTheEndGivesOneRewardAndPreparesTheNext) {
  auto& client = Screen();
  Advance(HouseRewardVideo::kPrepareSeconds + 0.05);
  ASSERT_TRUE(client.IsPrepared());

  movie->PlayCM();
  ASSERT_NE(Clip(), nullptr);
  EXPECT_TRUE(client.IsPlaying());
  EXPECT_NE(canvas->Find("RewardVideo/CloseButton"), nullptr);
  EXPECT_EQ(Countdown(), "5");
  EXPECT_FALSE(client.IsPrepared());  // the video is used up
  // After 2.2 s of the five, 2.8 s are left, which the countdown rounds up to 3.
  Advance(2.2);
  EXPECT_EQ(Countdown(), "3");
  EXPECT_EQ(rewards, 0);  // nothing on start

  // Brings the total to 5.2 s, just past the end of the clip.
  Advance(3.0);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(noVideo, 0);
  EXPECT_FALSE(client.IsPlaying());
  Advance(0.1);
  EXPECT_EQ(Clip(), nullptr);

  // The next video was asked for at once and is ready a moment later.
  Advance(HouseRewardVideo::kPrepareSeconds + 0.05);
  EXPECT_TRUE(client.IsPrepared());
  // Rewards come from finished plays, so a prepared video that nobody asks for adds none.
  Advance(20.0);
  EXPECT_EQ(rewards, 1);

  movie->PlayCM();
  Advance(HouseRewardVideo::kClipSeconds + 0.1);
  EXPECT_EQ(rewards, 2);
}

TEST_F(VideoTest, ClosingTheVideoEarlyGivesNothing) {
  auto& client = Screen();
  Advance(1.0);
  movie->PlayCM();
  Advance(2.0);
  ASSERT_NE(canvas->Find("RewardVideo/CloseButton"), nullptr);
  canvas->Find("RewardVideo/CloseButton")->button()->Click();
  // No time has passed since the click, so closing must take effect within the click itself.
  EXPECT_FALSE(client.IsPlaying());
  Advance(10.0);
  EXPECT_EQ(rewards, 0);
  // Closing early is not the same as having no video: neither callback may run.
  EXPECT_EQ(noVideo, 0);
  EXPECT_EQ(Clip(), nullptr);
  // A fresh video is prepared for the next request.
  EXPECT_TRUE(client.IsPrepared());
}

TEST_F(VideoTest, WithVideosOffEveryRequestGetsTheNoVideoAnswer) {
  // Turned off before the screen is set up, so that the client already starts with videos off.
  HouseRewardVideo::SetAdsEnabled(false);
  auto& client = Screen();
  for (int i = 1; i <= 3; ++i) {
    Advance(2.0);
    EXPECT_FALSE(client.IsPrepared());
    movie->PlayCM();
    EXPECT_EQ(noVideo, i);
  }
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(Clip(), nullptr);
}

TEST_F(VideoTest, ScreenWithoutAVideoObjectAnswersNoVideo) {
  // Screen() would create a client, so the component is built alone here. PlayCM then has to
  // answer through the no-video callback without using the null pointer.
  movie = &canvas->CreateChild("RewardMovie").AddBehaviour<RewardMovie>();
  movie->Setup([this] { ++rewards; }, [this] { ++noVideo; });
  EXPECT_EQ(movie->rewardUtility, nullptr);
  movie->PlayCM();
  EXPECT_EQ(noVideo, 1);
}

TEST_F(VideoTest, OnlyTheComponentThatStartedTheVideoIsRewarded) {
  Screen();
  auto& other = canvas->CreateChild("OtherMovie").AddBehaviour<RewardMovie>();
  int otherRewards = 0;
  // Both components use the same client, so its finish event does not say who asked. A component
  // has to remember whether it started the play itself.
  other.Setup([&] { ++otherRewards; }, {});
  Advance(1.0);
  movie->PlayCM();
  Advance(HouseRewardVideo::kClipSeconds + 0.1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(otherRewards, 0);
}

TEST_F(VideoTest, LeavingTheScreenDuringTheVideoIsSafe) {
  auto& client = Screen();
  Advance(1.0);
  movie->PlayCM();
  Advance(1.0);
  // The client outlives the component here and still reports the end of the clip, which must no
  // longer reach the destroyed component's callbacks.
  canvas->Find("RewardMovie")->Destroy();
  Advance(HouseRewardVideo::kClipSeconds);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(Clip(), nullptr);  // the video still ends and takes its clip away
  EXPECT_FALSE(client.IsPlaying());
  client.node().Destroy();
  Advance(0.1);
}

TEST_F(VideoTest, OnlyAVideoWatchedToTheEndAddsAHeart) {
  vexilora::UserModel user;
  while (!user.IsNoHeart()) user.DecrementHeart();
  // As the pre-play screen wires it.
  canvas->CreateChild("RewardUtility").AddBehaviour<HouseRewardVideo>();
  movie = &canvas->CreateChild("RewardMovie").AddBehaviour<RewardMovie>();
  movie->Setup([&] { user.IncrementHeart(); }, [this] { ++noVideo; });

  movie->PlayCM();  // not ready yet
  Advance(1.0);
  EXPECT_EQ(user.Entity().heartNum, 0);

  movie->PlayCM();
  Advance(1.0);
  canvas->Find("RewardVideo/CloseButton")->button()->Click();
  // Besides showing that no late reward arrives, the wait gives the next video time to be
  // prepared.
  Advance(10.0);
  EXPECT_EQ(user.Entity().heartNum, 0);

  movie->PlayCM();
  Advance(HouseRewardVideo::kClipSeconds + 0.1);
  EXPECT_EQ(user.Entity().heartNum, 1);
  Advance(10.0);
  EXPECT_EQ(user.Entity().heartNum, 1);
  // The single no-video answer belongs to the first request; the closed video and the watched one
  // add none.
  EXPECT_EQ(noVideo, 1);
}

// A service whose plays fail a given number of times before one works.
class FlakyClient : public RewardVideoClient {
 public:
  int failuresLeft = 0;
  int plays = 0;
  bool prepared = false;
  void Initialize(const std::string&) override {}
  // Ready at once, with no time to wait for, so a request can follow directly after the set-up.
  void Load() override {
    prepared = true;
    onPrepareSuccess.Emit(placementId);
  }
  bool IsPrepared() const override { return prepared; }
  void Play() override {
    ++plays;
    // A failed play leaves prepared set, so a retry finds a video without another Load.
    if (failuresLeft > 0) {
      --failuresLeft;
      onFailedPlaying.Emit(placementId, "flaky");
      return;
    }
    prepared = false;
    // Start and finish are reported within the same call, so the outcome is known when PlayCM
    // returns and no time has to pass.
    onStartPlaying.Emit(placementId, "flaky");
    onFinishPlaying.Emit(placementId, "flaky");
  }
};

TEST_F(VideoTest, AFailedPlayIsRetriedAtMostThreeTimesInARow) {
  struct Case {
    int failures;
    int plays;
    int rewards;
    int noVideo;
  };
  // Three failures mean the first play plus three retries, four plays in all, and the last one
  // earns the reward. With four failures the last retry fails too and one no-video answer is
  // given; a hundred failures change nothing more.
  for (Case c : {Case{0, 1, 1, 0}, {2, 3, 1, 0}, {3, 4, 1, 0}, {4, 4, 0, 1}, {100, 4, 0, 1}}) {
    SCOPED_TRACE(c.failures);
    // The reset takes the previous case's scene away, so the canvas has to be fetched again and
    // Screen builds a new component.
    engine::Engine::Instance().Reset();
    canvas = &engine::SceneManager::Canvas();
    rewards = noVideo = 0;
    auto& client = Screen<FlakyClient>();
    client.failuresLeft = c.failures;
    movie->PlayCM();
    EXPECT_EQ(client.plays, c.plays);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(noVideo, c.noVideo);
    EXPECT_FALSE(movie->Watching());
  }
}

}  // namespace

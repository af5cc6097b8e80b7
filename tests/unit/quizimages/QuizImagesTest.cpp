// Downloading a play's pictures from a real image store on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/media/PictureCodec.h"
#include "engine/net/Http.h"
#include "game/quiz/QuizImages.h"
#include "game/quiz/QuizModel.h"
#include "game/server/ServerSettings.h"
#include "tests/fixtures/DrainUntil.h"
#include "tests/fixtures/LoopbackServer.h"

namespace {

using vexilora::QuizImages;
using vexilora::QuizModel;

std::string Png(int w, int h) {
  engine::Picture picture(w, h, engine::Rgba{255, 111, 165, 255});
  auto bytes = engine::PictureCodec::EncodePng(picture);
  return {bytes.begin(), bytes.end()};
}

using vextest::DrainUntil;

// Lets every request that is still under way end and its answer be handled.
void Settle() {
  // A last drain after the wait handles answers that were queued by the time the count of pending
  // requests reached zero.
  DrainUntil([] { return engine::Http::Instance().Pending() == 0; });
  engine::MainThreadQueue::Instance().Drain();
}

// The key in the requested address decides how the store answers, so a test picks its failure by
// naming a key. The handler runs on the server's side and leaves the counters alone; they change
// only in the two callbacks.
class QuizImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The captured group is the key: "/images/vexilora/photos/q1.jpg" gives "q1".
    store.Get(R"(/images/vexilora/photos/(.+)\.jpg)", [this](const httplib::Request& req,
                                                            httplib::Response& res) {
      const std::string key = req.matches[1];
      // Three seconds is longer than the 0.3 s limit of the timeout tests and shorter than the 5 s
      // limit of the replaced load. After the stall the key is answered with an ordinary picture.
      if (key == "slow") store.Stall(std::chrono::milliseconds(3000));
      if (key == "missing") {
        res.status = 404;
        res.set_content("not found", "text/plain");
      } else if (key == "garbage") {
        // The status is left at success and the type claims an image, so only decoding the body
        // can reject this answer.
        res.set_content("this is not a picture", "image/jpeg");
      } else {
        // The width depends on the key's length, so a test can tell which answer ended up under
        // which key: "answer1" has 7 characters and gets 40, "q1" gets 20.
        const int width = key.size() > 4 ? 40 : 20;
        res.set_content(Png(width, 10), "image/jpeg");
      }
    });
    store.Start();
    vexilora::AppSettings::kS3Path = store.BaseUrl() + "/images/";
    // Counters rather than flags, so that a second report for the same load shows up as 2.
    images.onLoaded = [this] { ++loaded; };
    images.onFailed = [this] { ++failed; };
  }
  void TearDown() override {
    // The store stops first, which ends an answer that is still stalled, and the shared client is
    // reset after it.
    store.Stop();
    engine::Http::Instance().Reset();
  }
  bool Ended() const { return loaded + failed > 0; }

  vextest::LoopbackServer store;
  QuizImages images;
  int loaded = 0;
  int failed = 0;
};

TEST_F(QuizImagesTest, NoKeysReportsLoadedAtOnceWithoutADownload) {
  // The textures are static and outlive a load; this leftover entry shows that even a load without
  // keys empties them.
  QuizImages::textures["old"] = std::make_shared<engine::Texture>();
  images.Load({});
  EXPECT_EQ(loaded, 1);  // before any frame
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(QuizImages::textures.empty());
  EXPECT_EQ(store.RequestCount(), 0u);
}

TEST_F(QuizImagesTest, EveryPictureArrivesUnderItsKey) {
  images.Load({"q1", "answer1", "q2"});
  ASSERT_TRUE(DrainUntil([&] { return Ended(); }));
  Settle();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(failed, 0);
  ASSERT_EQ(QuizImages::textures.size(), 3u);
  ASSERT_NE(QuizImages::GetTexture("answer1"), nullptr);
  EXPECT_EQ(QuizImages::GetTexture("answer1")->width, 40);
  EXPECT_EQ(QuizImages::GetTexture("q1")->width, 20);
  EXPECT_EQ(QuizImages::GetTexture("q1")->height, 10);
  EXPECT_EQ(QuizImages::GetTexture("nothing"), nullptr);

  const auto requests = store.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_FALSE(r.HasHeader("User-Agent")) << "image-store requests carry no agent of the app's own";
  }
  EXPECT_EQ(store.RequestsFor("/images/vexilora/photos/answer1.jpg").size(), 1u);
}

// The failure does not call off the other downloads: all four requests reach the store, yet one
// report is made and no picture is kept, in whatever order the answers come.
TEST_F(QuizImagesTest, OneMissingPictureFailsTheLoadOnce) {
  images.Load({"q1", "missing", "q2", "q3"});
  ASSERT_TRUE(DrainUntil([&] { return Ended(); }));
  Settle();  // the other pictures still arrive, and count for nothing
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(store.RequestCount(), 4u);
  EXPECT_TRUE(QuizImages::textures.empty());
}

TEST_F(QuizImagesTest, AnAnswerThatIsNotAPictureFailsTheLoad) {
  images.Load({"q1", "garbage"});
  ASSERT_TRUE(DrainUntil([&] { return Ended(); }));
  Settle();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(loaded, 0);
}

TEST_F(QuizImagesTest, APictureSlowerThanTheLimitFailsTheLoad) {
  images.timeOut = 0.3;
  const auto started = std::chrono::steady_clock::now();
  images.Load({"q1", "slow"});
  ASSERT_TRUE(DrainUntil([&] { return Ended(); }));
  // Measured before Settle, which may wait for the stalled answer. An end within 2.5 s shows that
  // the 0.3 s limit failed the load and not the answer due after 3 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
  Settle();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(loaded, 0);
}

// Three keys make three requests but only two textures, so the end of a load cannot be told by
// comparing the number of textures with the number of keys.
TEST_F(QuizImagesTest, ARepeatedKeyIsFetchedTwiceAndKeptOnce) {
  images.Load({"q1", "q1", "q2"});
  ASSERT_TRUE(DrainUntil([&] { return Ended(); }));
  Settle();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(store.RequestsFor("/images/vexilora/photos/q1.jpg").size(), 2u);
  EXPECT_EQ(QuizImages::textures.size(), 2u);
  EXPECT_NE(QuizImages::GetTexture("q1"), nullptr);
}

TEST_F(QuizImagesTest, ANewLoadMakesTheEarlierOneCountForNothing) {
  // Longer than the store's 3 s stall, so the first load cannot run into its limit and any report
  // from it would have to come from its answer.
  images.timeOut = 5.0;
  images.Load({"slow"});
  images.Load({"q1"});
  ASSERT_TRUE(DrainUntil([&] { return Ended(); }));
  EXPECT_EQ(loaded, 1);
  store.Stop();  // ends the stalled answer
  Settle();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(QuizImages::textures.size(), 1u);
}

TEST_F(QuizImagesTest, ACancelledLoadReportsNothing) {
  images.timeOut = 0.3;
  images.Load({"slow", "missing"});
  // Cancelled before anything is drained. Left alone, either key would fail the load, "slow" by
  // the limit and "missing" by its 404.
  images.Cancel();
  Settle();
  EXPECT_EQ(loaded + failed, 0);
}

// The catalogue's side: the keys of the drawn play, and the load through the
// catalogue's own loader.
vexilora::QuizData PictureQuiz(int id, int group, std::string question, std::string answer) {
  vexilora::QuizData q;
  q.id = std::to_string(id);
  q.type = "10";
  q.question = "この写真は誰？";
  q.answer = "朝凪 ひより";
  // An empty name stands for no picture, and the test below leaves such names out of the keys it
  // expects.
  q.question_image = std::move(question);
  q.answer_image = std::move(answer);
  q.group = std::to_string(group);
  return q;
}

TEST_F(QuizImagesTest, CatalogueListsThePlaysPicturesInOrderAndLoadsThem) {
  vexilora::QuizResponseData data;
  data.ret = 1;
  // Level 4 draws 2, 2 and 6 quizzes from groups 9, 10 and 11.
  int id = 1;
  // Each group holds exactly as many quizzes as the level draws from it, so the whole catalogue is
  // drawn and the totals below are fixed.
  for (int i = 0; i < 2; ++i) data.quiz.push_back(PictureQuiz(id++, 9, "p9_" + std::to_string(i), ""));
  data.quiz.push_back(PictureQuiz(id++, 10, "shared", "ans10"));
  data.quiz.push_back(PictureQuiz(id++, 10, "", ""));
  for (int i = 0; i < 6; ++i) data.quiz.push_back(PictureQuiz(id++, 11, "shared", ""));
  data.choice.push_back({"c", "x"});
  QuizModel::LoadQuizData(data);
  QuizModel::LoadChoiceData(data);
  QuizModel::SetupPlayQuiz(4);

  // Built from the drawn list itself, question picture before answer picture, so the check holds
  // for whatever order the draw gave.
  std::vector<std::string> expected;
  for (const auto& quiz : QuizModel::QuizList()) {
    if (!quiz.questionImage.empty()) expected.push_back(quiz.questionImage);
    if (!quiz.answerImage.empty()) expected.push_back(quiz.answerImage);
  }
  const auto keys = QuizModel::GetImageKeys();
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(keys.size(), 10u);  // 9 question pictures and one answer picture
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "shared"), 7);

  // The catalogue has its own loader, so the fixture's loader and counters play no part here.
  EXPECT_DOUBLE_EQ(QuizModel::quizImageStorage.timeOut, 20.0);
  int ok = 0, bad = 0;
  QuizModel::SetupPlayQuizImages([&] { ++ok; }, [&] { ++bad; });
  ASSERT_TRUE(DrainUntil([&] { return ok + bad > 0; }));
  Settle();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(QuizImages::textures.size(), 4u);  // p9_0, p9_1, shared, ans10
  // "shared" is fetched once for each of its seven uses, which makes ten requests for four
  // pictures.
  EXPECT_EQ(store.RequestCount(), 10u);
}

}  // namespace

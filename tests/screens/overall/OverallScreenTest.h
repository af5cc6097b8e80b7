#pragma once

// The overall history and overall ranking screens on virtual time with the
// real layouts, against a loopback server whose two answers and faces each
// test sets. "Top" is a stand-in, so that leaving the history screen does
// not start the top screen's requests.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/media/AudioSource.h"
#include "engine/media/PictureCodec.h"
#include "engine/net/Reachability.h"
#include "game/common/SoundManager.h"
#include "tests/fixtures/CannedAnswers.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/screens/member/StandInScenes.h"

namespace vextest {

inline const char* const kHistoriesPath = "/get_election_overall_histories.py";
inline const char* const kOverallPath = "/get_election_overall.py";

// Three finished elections, oldest first: 白石 ゆめ of another group wins the
// first and the latest, the app's own 朝凪 ひより the second.
inline const std::string kHistories =
    R"({"ret":1,"histories":[)"
    R"({"number":"1","period":"2026/09/01〜2026/09/30","group_name":"ルミエコー","ranking":[)"
    R"({"name":"白石 ゆめ","group_name":"ルミエコー"},{"name":"朝凪 ひより","group_name":"ヴェクシローラ"},)"
    R"({"name":"星川 こはる","group_name":"ルミエコー"}]},)"
    R"({"number":"2","period":"2026/10/01〜2026/10/31","group_name":"ヴェクシローラ","ranking":[)"
    R"({"name":"朝凪 ひより","group_name":"ヴェクシローラ"},{"name":"白石 ゆめ","group_name":"ルミエコー"},)"
    R"({"name":"宵宮 つばさ","group_name":"ミカヅキ☆ライン"}]},)"
    R"({"number":"3","period":"2026/11/01〜2026/11/30","group_name":"ルミエコー","ranking":[)"
    R"({"name":"白石 ゆめ","group_name":"ルミエコー"},{"name":"星川 こはる","group_name":"ルミエコー"},)"
    R"({"name":"朝凪 ひより","group_name":"ヴェクシローラ"}]}]})";

// The ranking of election 2: the favourite 月見里 しずく of the app's group
// is fourth.
inline const std::string kOverall2 =
    R"({"ret":1,"number":"2","period":"2026/10/01〜2026/10/31","ranking":[)"
    R"({"name":"朝凪 ひより","group_name":"ヴェクシローラ","point":"9100","ranking":"1"},)"
    R"({"name":"白石 ゆめ","group_name":"ルミエコー","point":"8800","ranking":"2"},)"
    R"({"name":"宵宮 つばさ","group_name":"ミカヅキ☆ライン","point":"7000","ranking":"3"},)"
    R"({"name":"月見里 しずく","group_name":"ヴェクシローラ","point":"6500","ranking":"4"},)"
    R"({"name":"星川 こはる","group_name":"ルミエコー","point":"6500","ranking":"4"}]})";

class OverallScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    UseStandInScenes(root);
    engine::Reachability::SetForcedOffline(false);
    answers.SetAnswer(kHistoriesPath, 200, kHistories);
    answers.SetAnswer(kOverallPath, 200, kOverall2);
    for (const char* path : {kHistoriesPath, kOverallPath}) answers.Serve(path);
    server.Get(R"(/images/overall/(.+)\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mFacesMutex);
      auto it = mFaces.find(req.matches[1].str());
      if (it == mFaces.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "image/jpeg");
    });
  }

  void TearDown() override {
    engine::Reachability::SetForcedOffline(false);
    ScreenTest::TearDown();
  }

  // The image store has a face for `name` from now on.
  void SetFace(const std::string& name, const std::string& jpeg) {
    std::lock_guard lock(mFacesMutex);
    mFaces[name] = jpeg;
  }

  // A small one-coloured JPEG.
  static std::string Jpeg(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const auto bytes = engine::PictureCodec::EncodeJpeg(engine::Picture(8, 8, {r, g, b, 255}));
    return std::string(bytes.begin(), bytes.end());
  }

  // Loads `scene` and runs until its request and the downloads it started
  // have ended.
  void Open(const std::string& scene) {
    StartServer();
    Load(scene);
    Settle();
  }

  // Opens `scene` with its request to `path` held, and a face in the store,
  // and goes back before the answer: the top screen shows, and the answer
  // released then starts no download.
  void LeaveBeforeTheAnswer(const std::string& scene, const std::string& path) {
    answers.Hold(path);
    SetFace("白石 ゆめ", Jpeg(255, 0, 0));
    StartServer();
    Load(scene);
    Advance(0.05);
    ASSERT_TRUE(Tap("TitleBar/BackButton"));
    Advance(0.1);
    EXPECT_EQ(Scene(), "Top");
    ASSERT_TRUE(answers.WaitUntilHeld(path));
    answers.Release(path);
    Settle();
    EXPECT_EQ(Scene(), "Top");
    EXPECT_EQ(server.RequestCount(), 1u);
  }

  std::size_t FaceRequests(const std::string& name) {
    return server.RequestsFor("/images/overall/" + name + ".jpg").size();
  }
  engine::TextureHandle TextureAt(const std::string& path) {
    auto* node = Find(path);
    return node && node->image() ? node->image()->texture : nullptr;
  }
  std::string SpriteAt(const std::string& path) {
    auto* node = Find(path);
    return node && node->image() ? node->image()->sprite : "<no image at " + path + ">";
  }
  // The number of children of the list's content (the plate and the rows).
  std::size_t ContentChildren(const std::string& list) {
    auto* content = Find(list + "/Content");
    return content ? content->ChildCount() : 0;
  }

  engine::SilentAudio& Audio() {
    return dynamic_cast<engine::SilentAudio&>(vexilora::SoundManager::Instance()->Source());
  }
  bool Played(const std::string& clip) {
    for (const auto& s : Audio().OneShots())
      if (s == clip) return true;
    return false;
  }

  // The two answers, each test's to change.
  CannedAnswers answers{server};

 private:
  std::mutex mFacesMutex;
  std::map<std::string, std::string> mFaces;
};

}  // namespace vextest

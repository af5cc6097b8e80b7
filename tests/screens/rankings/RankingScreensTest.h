#pragma once

// Screen tests of the member election screens: the real "Ranking",
// "RankingHistory" and "Score" layouts on virtual time against a loopback
// server; "Top" and "Level" are stand-ins (they talk to the server the moment
// they load, which these tests are not about).

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/progression/UserModel.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/screens/member/StandInScenes.h"

namespace vextest {

inline const std::string kHiyori = "朝凪 ひより";
inline const std::string kShizuku = "月見里 しずく";
inline const std::string kNanase = "柚木 ななせ";
inline const std::string kAoi = "氷室 あおい";
inline const std::string kRinka = "夏目 りんか";

struct Entry {
  std::string name, point, ranking;
};

inline std::string Period(const std::string& number) {
  const std::string month = number.size() < 2 ? "0" + number : number;
  return "2026/" + month + "/01〜2026/" + month + "/28";
}

inline std::string ElectionAnswer(const std::string& number, const std::vector<Entry>& ranking, int ret = 1) {
  nlohmann::json j = {{"ret", ret}, {"number", number}, {"period", Period(number)}, {"ranking", nlohmann::json::array()}};
  for (const auto& e : ranking) j["ranking"].push_back({{"name", e.name}, {"point", e.point}, {"ranking", e.ranking}});
  return j.dump();
}

// Elections 1, 2, ... won by `winners`, oldest first.
inline std::string HistoryAnswer(const std::vector<std::string>& winners, int ret = 1) {
  nlohmann::json j = {{"ret", ret}, {"history", nlohmann::json::array()}};
  for (std::size_t i = 0; i < winners.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    j["history"].push_back({{"number", number}, {"period", Period(number)}, {"name", winners[i]}});
  }
  return j.dump();
}

// Five members, ranked 1 to 5.
inline std::vector<Entry> FiveMembers() {
  return {{kAoi, "18360", "1"}, {kHiyori, "17210", "2"}, {kRinka, "15040", "3"},
          {kShizuku, "9800", "4"}, {kNanase, "7600", "5"}};
}

// An answer a screen is given instead of the one it asked for: an error
// status, a body that is not what it expects, a refusal.
struct OtherAnswer {
  const char* what;
  int status;
  std::string body;
};

class RankingScreensTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    UseStandInScenes(root);
    vexilora::UserModel().Load();
  }

  std::string BoardText() { return TextOf("Board/Viewport/Mask/Content"); }
  std::string Plate(const std::string& list) { return list + "/Content/HeaderBase/RankingHeader/"; }
  std::size_t RowCount(const std::string& list) {
    auto* content = Find(list + "/Content");
    return content ? content->ChildCount() - 1 : 0;  // the plate comes first
  }
  engine::Image* ImageOf(const std::string& path) {
    auto* n = Find(path);
    return n ? n->image() : nullptr;
  }
  bool HasPicture(const std::string& path) {
    auto* image = ImageOf(path);
    return image && image->texture;
  }

  // Serves `path` with each answer in turn, starts the server and runs
  // `visit` once for each, under the answer's name. The answer changes only
  // between visits, while no request is in flight.
  void ForEachAnswer(const std::string& path, const std::vector<OtherAnswer>& answers,
                     const std::function<void()>& visit) {
    server.Get(path, [this](const httplib::Request&, httplib::Response& res) {
      res.status = mStatus;
      res.set_content(mBody, "application/json");
    });
    StartServer();
    for (const auto& a : answers) {
      SCOPED_TRACE(a.what);
      mStatus = a.status;
      mBody = a.body;
      visit();
    }
  }

  // Serves `path` with `body` only once LeaveBeforeTheAnswer() lets it
  // through (or the server stops), so that the screen is left before its
  // answer.
  void AnswerLate(const std::string& path, const std::string& body) {
    server.CloseGate("late");
    server.Get(path, [this, body](const httplib::Request&, httplib::Response& res) {
      server.WaitAtGate("late");
      res.set_content(body, "application/json");
    });
  }

  // Goes back while the screen's request waits for its late answer: the
  // top screen shows, and it is still the top screen once the answer came.
  void LeaveBeforeTheAnswer() {
    ASSERT_TRUE(server.WaitForWaiting("late"));
    ASSERT_TRUE(Tap("TitleBar/BackButton"));
    Advance(0.1);
    EXPECT_EQ(Scene(), "Top");
    server.OpenGate("late");
    Settle();
    EXPECT_EQ(Scene(), "Top");
    EXPECT_EQ(TextOf("StandIn"), "Top");
  }

 private:
  int mStatus = 200;
  std::string mBody;
};

}  // namespace vextest

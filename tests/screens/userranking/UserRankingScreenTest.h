#pragma once

// The player ranking screen on the real layouts, against a loopback server
// whose ranking answers and player icons each test chooses. "Top" is a
// stand-in, so that the back button lands on a screen that stays quiet.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/media/PictureCodec.h"
#include "engine/net/Reachability.h"
#include "engine/platform/Files.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/AppSettings.h"
#include "game/progression/UserModel.h"
#include "game/rankings/UserRankingViewController.h"
#include "tests/screens/member/StandInScenes.h"
#include "tests/screens/progression/WidgetScreenTest.h"

namespace vextest {

// One entry of a ranking answer.
struct Entry {
  // Tests fill this by position and each field is a string, so two swapped values still compile.
  // Points and ranking travel as JSON strings too.
  std::string id, name, image, point, point_w, point_m, ranking, member;
};

inline nlohmann::json RankingAnswer(const std::vector<Entry>& entries, int ret = 1,
                                    const std::string& userPoint = "1234",
                                    const std::string& userRanking = "12",
                                    const std::string& userNum = "345") {
  // An explicit array, so that no entries gives [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& e : entries)
    list.push_back({{"id", e.id}, {"name", e.name}, {"image", e.image}, {"point", e.point},
                    {"point_w", e.point_w}, {"point_m", e.point_m}, {"ranking", e.ranking},
                    {"member", e.member}});
  return {{"ret", ret}, {"user_point", userPoint}, {"user_ranking", userRanking},
          {"user_num", userNum}, {"ranking", list}};
}

// `count` players ranked 1, 2, ... with the points of each period told apart
// by their first digit: 1 total, 2 week, 3 month.
inline std::vector<Entry> Players(int count, const std::string& image = "") {
  std::vector<Entry> out;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    // For i = 3: id "93", points "13", "23" and "33", ranking "3", member index 3; i = 5 wraps to
    // member 0. The leading 9 keeps each id apart from the fixture's own player "42". A non-empty
    // image is a prefix: "icon" becomes "icon3".
    out.push_back({"9" + n, "player" + n, image.empty() ? "" : image + n, "1" + n, "2" + n, "3" + n, n,
                   vexilora::AppSettings::kMemberNames[static_cast<std::size_t>(i) % 5]});
  }
  return out;
}

// A real JPEG of w x h pixels.
inline std::string JpegBytes(int w, int h) {
  engine::Picture p(w, h);
  // Red rises from left to right: at w = 96 the last column gets 95 * 255 / 96 = 252.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.Set(x, y, {static_cast<std::uint8_t>(x * 255 / w), 120, 200, 255});
  const auto bytes = engine::PictureCodec::EncodeJpeg(p, 90);
  return std::string(bytes.begin(), bytes.end());
}

class UserRankingScreenTest : public WidgetScreenTest {
 protected:
  using Controller = vexilora::UserRankingViewController;

  static constexpr const char* kContent = "RankingList/Content";
  static constexpr const char* kOwnLine = "RankingList/Content/HeaderCell/UserPanel";
  static constexpr const char* kRanking = "/get_user_ranking.py";

  void SetUp() override {
    WidgetScreenTest::SetUp();
    UseStandInScenes(root);
    vexilora::UserModel user;
    user.SetId("42");
    user.SetName("ゆい");
    user.SetFavorite(vexilora::AppSettings::kMemberNames[0]);
    vexilora::AppManager::SetPrevSceneName("Top");
    server.Get(kRanking, [this](const httplib::Request& req, httplib::Response& res) {
      const std::string type = req.has_param("ranking_type") ? req.get_param_value("ranking_type") : "";
      Reply reply;
      {
        std::lock_guard lock(mutex);
        if (auto it = replies.find(type); it != replies.end()) reply = it->second;
      }
      server.WaitAtGate(kRanking + type);
      res.status = reply.status;
      res.set_content(reply.body, "application/json");
    });
    server.Get(R"(/images/user_image/vexilora/(.+)\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      auto it = icons.find(req.matches[1]);
      if (it == icons.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "image/jpeg");
    });
  }

  void TearDown() override {
    // The flag is static and would carry over into the next test.
    engine::Reachability::SetForcedOffline(false);
    WidgetScreenTest::TearDown();
  }

  // The answer to the ranking of period `type` (0 total, 1 week, 2 month).
  void ReplyTo(int type, const nlohmann::json& body, int status = 200) {
    std::lock_guard lock(mutex);
    replies[std::to_string(type)] = {body.dump(), status};
  }
  // The ranking of period `type` is answered only once released (or when
  // the server stops).
  void Hold(int type) { server.CloseGate(kRanking + std::to_string(type)); }
  void Release(int type) { server.OpenGate(kRanking + std::to_string(type)); }
  bool WaitUntilHeld(int type) { return server.WaitForWaiting(kRanking + std::to_string(type)); }
  void ServeIcon(const std::string& name, std::string bytes) {
    std::lock_guard lock(mutex);
    icons[name] = std::move(bytes);
  }

  // Opens the screen and waits for its first load to end.
  void Open() {
    StartServer();
    Load("UserRanking");
    Settle();
  }

  // Valid only once the ranking scene is loaded, since the controller is dereferenced unchecked.
  Controller& Screen() { return *Find("")->Get<Controller>(); }

  // The rows of the list, in order (rows being removed left out).
  std::vector<engine::Node*> Rows() {
    std::vector<engine::Node*> rows;
    // The content also holds the header cell, hence the check by name. The tree owns the nodes, so
    // fetch the rows again after a reload.
    for (const auto& child : Find(kContent)->children())
      if (child->name() == Controller::ROW_NAME && !child->IsDestroyed()) rows.push_back(child.get());
    return rows;
  }
  static std::string RowText(engine::Node* row, const char* part) {
    auto* n = row->Find(std::string("UserPanel/") + part);
    // The marker tells a missing part from an empty text.
    return n && n->text() ? n->text()->value : "<no text>";
  }
  static bool RowShows(engine::Node* row, const char* part) {
    auto* n = row->Find(std::string("UserPanel/") + part);
    return n && n->active();
  }
  static engine::Image* RowImage(engine::Node* row, const char* part) {
    auto* n = row->Find(std::string("UserPanel/") + part);
    return n ? n->image() : nullptr;
  }

  std::vector<RecordedRequest> RankingRequests() { return server.RequestsFor(kRanking); }
  std::size_t IconRequests(const std::string& name) {
    return server.RequestsFor("/images/user_image/vexilora/" + name + ".jpg").size();
  }

  struct Reply {
    std::string body = RankingAnswer({}).dump();
    int status = 200;
  };
  std::mutex mutex;
  std::map<std::string, Reply> replies;
  std::map<std::string, std::string> icons;
};

}  // namespace vextest

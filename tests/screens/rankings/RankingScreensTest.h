#pragma once

// Screen tests of the member election screens: the real "Ranking",
// "RankingHistory" and "Score" layouts on virtual time against a loopback
// server; "Top" and "Level" are stand-ins (they talk to the server the moment
// they load, which these tests are not about).

#include <nlohmann/json.hpp>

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
};

}  // namespace vextest

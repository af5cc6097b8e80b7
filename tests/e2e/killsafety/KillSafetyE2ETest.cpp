// Every operation on the player's wallet, run through the real `vexilora`
// binary headless against the reference server it embeds, and stopped dead
// (SIGKILL, through VEXILORA_KILL_AT_STEP) at each durable step of the record
// store in turn, for every step the operation takes. After each kill the game
// is started again and left on the top screen, where it settles what a stop
// cut short; then the wallet (coins, gems, items, level, experience, points,
// challenge, bonuses) must be one the operation leaves between its steps as
// a player sees them: the state before or the state after, never a mix. A
// reward the game had shown before the kill is in the wallet after it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <future>
#include <string>
#include <vector>

#include "tests/fixtures/GameScript.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kDay = "2026-12-23 10:00:00";
constexpr const char* kLater = "2026-12-23 10:05:00";
constexpr const char* kRestart = "2026-12-23 10:30:00";
constexpr int kSeed = 3;
// A killed run: the shell reports the game's SIGKILL as 128 + 9.
constexpr int kKilled = 128 + 9;
// Runs at once; every flow takes far fewer steps than the bound.
constexpr int kParallel = 4;
constexpr int kMaxSteps = 200;

// The first start, a favourite chosen, then the game quits.
const std::string kSetUp = std::string(vextest::kCollectBonuses) +
                           "tap UserMemberButton\n"
                           "wait-scene Member 10\n"
                           "wait 1\n"
                           "tap MemberList/Content/MemberRow3/Button\n"
                           "wait-scene Top 30\n"
                           "wait 2\n"
                           "quit\n";

// The restart: the top screen loads, asks for the server's copy of the
// player and settles with it.
const std::string kSettle =
    "wait-scene Top 10\n"
    "wait 5\n"
    "quit\n";

const std::string kToStart =
    "wait-scene Top 10\n"
    "wait 2\n"
    "tap LevelButton\n"
    "wait-scene Level 30\n"
    "wait 1\n"
    "tap LevelList/Content/Image1/Button\n"
    "wait-scene Start 10\n"
    "wait 2\n";

// A play of ten questions each left to run out of time: three lives lost
// three times, each continued for a heart, to the results screen.
std::string Play() {
  std::string s = kToStart + "tap StartButton\nwait-scene Quiz 60\n";
  for (int question = 1; question <= 10; ++question) {
    s += "wait-for AnswerScreen/Panel/NextButton 90\nwait 0.6\ntap AnswerScreen/Panel/NextButton\nwait 2\n";
    if (question % 3 == 0 && question < 10) {
      s += "wait-for GameOverScreen/Panel/YesButton 10\nwait 1.5\ntap GameOverScreen/Panel/YesButton\nwait 1\n"
           "tap AnswerScreen/Panel/NextButton\nwait 2\n";
    }
  }
  return s + "wait-scene Score 30\nwait 3\n";
}

// `dump` into the run's folder: its file tells that the screen showed what
// came before it.
std::string Shown(const std::string& name) { return "dump @RUN@/" + name + ".json\n"; }

json ReadJson(const fs::path& p) {
  const std::string text = vextest::Slurp(p);
  if (text.empty()) return nullptr;
  return json::parse(text, nullptr, false);
}

// The records of a data folder that make up the wallet, hearts aside.
json Wallet(const fs::path& data) {
  json w;
  const json user = ReadJson(data / "user.txt");
  if (!user.is_object()) return "no user record";
  for (const char* key : {"pointNum", "levelId", "gemNum", "coinNum", "expNum"}) w[key] = user.value(key, -1);
  int items = 0;
  for (const char* key : {"plusPointNum", "plusCoinNum", "plusExpNum", "plusTimeNum", "plusPassNum", "plusLifeNum",
                          "minusAnswerNum"})
    items += user.value(key, 0);
  // The kinds of random items may be drawn differently after a restart; their number may not.
  w["items"] = items;
  w["noAd"] = !user.value("noAdDate", std::string()).empty();
  // Fields a record leaves out read as their fresh values.
  const auto field = [](const json& record, const char* key, const json& fresh) {
    return record.is_object() ? record.value(key, fresh) : fresh;
  };
  const json challenge = ReadJson(data / "challenge.txt");
  for (const char* key : {"sumCorrectCount", "sumCoinNum", "sumComboCount", "sumExcellentCount", "sumExpNum",
                          "sumPointNum", "sumPlayCount", "sumPerfectCount", "sumNoWrongCount", "sumNoPassCount",
                          "stepId"})
    w["challenge"][key] = field(challenge, key, 0);
  // The next step's last digit is drawn at random when a step is paid: not compared.
  w["challenge"]["steps"] = field(challenge, "steps", json::array());
  w["loginDay"] = field(ReadJson(data / "login_bonus.txt"), "bonusItemId", -1);
  w["giftDay"] = field(ReadJson(data / "daily_heart_gift.txt"), "updatedDate", "").get<std::string>().substr(0, 10);
  return w;
}

int Hearts(const fs::path& data) { return ReadJson(data / "user.txt").value("heartNum", -1); }

// A wallet an operation may leave, with the hearts it may hold then: plays
// spend hearts in steps of their own before their end, the no-ad item's play
// after its purchase.
struct State {
  json wallet;
  int minHearts = 0;
  int maxHearts = 0;
};

struct Flow {
  const char* name;
  bool firstStart;                          // runs on a fresh folder, else on one set up and edited
  std::function<void(const fs::path&)> edit;  // changes the set-up records
  std::string script;                       // ends with quit
  std::vector<std::string> boundaries;      // scripts that stop the operation between its steps
  int heartsBefore = 0;                     // hearts a kill may have spent before the operation's end
  int heartsAfter = 0;                      // hearts it may spend after it
  // The "Shown" marks and the first state (0 before, 1.. after) each demands.
  std::vector<std::pair<std::string, int>> shown;
  bool levelReward = false;  // ends with a level-up reward, drawn at random
};

// The level-up reward of `bonusId`: always a gem; 10 hearts, an item or 5000
// coins.
void AddLevelReward(State& state, int bonusId, int sign) {
  json& w = state.wallet;
  w["gemNum"] = w["gemNum"].get<int>() + sign;
  if (bonusId == 0) {
    state.minHearts += 10 * sign;
    state.maxHearts += 10 * sign;
  }
  if (bonusId == 1) w["items"] = w["items"].get<int>() + sign;
  if (bonusId == 2) w["coinNum"] = w["coinNum"].get<int>() + 5000 * sign;
}

void PrintTo(const Flow& flow, std::ostream* os) { *os << flow.name; }

void EditUser(const fs::path& data, const json& changes) {
  json user = ReadJson(data / "user.txt");
  user.update(changes);
  std::ofstream(data / "user.txt", std::ios::binary | std::ios::trunc) << user.dump();
}

void WriteChallenge(const fs::path& data, const std::vector<int>& steps, int sumPlayCount) {
  const json challenge = {{"sumPlayCount", sumPlayCount}, {"lastDigitNumber", 7}, {"stepId", 0},
                          {"steps", steps},               {"updatedDate", kDay}};
  std::ofstream(data / "challenge.txt", std::ios::binary | std::ios::trunc) << challenge.dump();
}

std::string Quit() { return "wait 1\nquit\n"; }

std::vector<Flow> Flows() {
  std::vector<Flow> flows;
  flows.push_back({"FirstStartGrants", true, nullptr,
                   std::string(vextest::kCollectBonuses) + Shown("card_paid") + Quit(),
                   {},
                   0,
                   0,
                   {{"card_paid", 1}}});
  const auto gems = [](const fs::path& data) { EditUser(data, {{"gemNum", 40}}); };
  // The level-up reward is drawn at random: after the level-up, the wallet
  // holds one of the three.
  flows.push_back({"CoinExchange", false, gems,
                   "wait-scene Top 10\nwait 2\ntap Header/Coin\nwait 1\n"
                   "tap ExchangeCoinScreen/Panel/Row1/ExchangeButton\nwait 1\n" +
                       Shown("exchanged") + Quit(),
                   {},
                   0,
                   0,
                   {{"exchanged", 1}}});
  flows.push_back({"HeartExchange", false, gems,
                   kToStart + "tap HeartCountView/Button\nwait 1\n"
                              "tap ExchangeHeartScreen/Panel/Row1/ExchangeButton\nwait 1\n" +
                       Shown("exchanged") + Quit(),
                   {},
                   0,
                   0,
                   {{"exchanged", 1}}});
  flows.push_back({"NoAdItem", false, gems,
                   kToStart + "tap ItemPanel/Item8\nwait 1\ntap StartButton\nwait-scene Quiz 60\n" + Shown("playing") +
                       Quit(),
                   {},
                   0,
                   1,
                   {{"playing", 1}}});
  // The daily challenge's first step is 15 plays; this play is the 15th.
  flows.push_back({"PlayEndWithChallengeStep", false,
                   [](const fs::path& data) { WriteChallenge(data, {13, 1, 2}, 14); },
                   Play() + "wait-for BonusScreen/Popup/DoneButton 30\n" + Shown("step_reward") +
                       "wait 1\ntap BonusScreen/Popup/DoneButton\nwait 2\n" + Quit(),
                   {},
                   4,
                   0,
                   {{"step_reward", 1}}});
  // A full gauge at level 1: the play's credit offers the level-up (free
  // below level 6), the player accepts, the server raises the level and the
  // reward is shown.
  const std::string offer = Play() + "wait-for LevelupScreen/Popup/YesButton 30\nwait 1\n";
  flows.push_back({"PlayEndWithLevelup", false,
                   [](const fs::path& data) {
                     EditUser(data, {{"expNum", 9999}, {"coinNum", 3000}});
                     WriteChallenge(data, {1, 2, 3}, 0);
                   },
                   offer + "tap LevelupScreen/Popup/YesButton\nwait 3\nwait-for BonusScreen/Popup/DoneButton 30\n" +
                       Shown("level_reward") + "wait 1\ntap BonusScreen/Popup/DoneButton\nwait 2\n" + Quit(),
                   {offer + "tap LevelupScreen/Popup/NoButton\nwait 2\n" + Quit()},
                   4,
                   0,
                   {{"level_reward", 2}},
                   true});
  return flows;
}

class KillSafetyE2E : public ::testing::TestWithParam<Flow> {
 protected:
  void SetUp() override { mDir = vextest::FreshTestDir("test-e2e-killsafety"); }

  // Runs `script` on `dir`'s folders; `launcher` goes before the game.
  int Run(const fs::path& dir, const std::string& script, const std::string& now, const std::string& launcher = "") {
    std::string text = script;
    for (auto at = text.find("@RUN@"); at != std::string::npos; at = text.find("@RUN@"))
      text.replace(at, 5, dir.string());
    const fs::path file = dir / ("script-" + std::to_string(mScripts++) + ".txt");
    std::ofstream(file) << text;
    return vextest::RunGameScript(VEXILORA_BIN, dir, file, now, kSeed, launcher);
  }

  // A copy of the base folder to run in.
  fs::path Copy(const std::string& name) {
    const fs::path dir = mDir / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (fs::exists(mDir / "base" / "data")) fs::copy(mDir / "base" / "data", dir / "data", fs::copy_options::recursive);
    return dir;
  }

  // The state after the restart, with what the folder must not hold then.
  State Settled(const fs::path& dir, int heartsBefore, int heartsAfter) {
    EXPECT_EQ(Run(dir, kSettle, kRestart), 0) << vextest::Slurp(dir / "game-err.txt");
    const fs::path data = dir / "data";
    const json pending = ReadJson(data / "pending_credit.txt");
    EXPECT_TRUE(pending.is_null() || pending == json::object()) << dir << ": " << pending;
    for (const auto& entry : fs::directory_iterator(data)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << dir << ": " << name;
      EXPECT_EQ(name.find("journal"), std::string::npos) << dir << ": " << name;
      EXPECT_EQ(name.find(".damaged"), std::string::npos) << dir << ": " << name;
    }
    const int hearts = Hearts(data);
    return {Wallet(data), hearts - heartsBefore, hearts + heartsAfter};
  }

  fs::path mDir;
  std::atomic<int> mScripts{0};
};

TEST_P(KillSafetyE2E, KilledAtEveryDurableStepLeavesTheStateBeforeOrAfter) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;
  const Flow& flow = GetParam();
  if (!flow.firstStart) {
    const fs::path base = mDir / "base";
    fs::create_directories(base);
    ASSERT_EQ(Run(base, kSetUp, kDay), 0) << vextest::Slurp(base / "game-err.txt");
    // A challenge drawn today, so that the pre-play screen draws none.
    WriteChallenge(base / "data", {1, 2, 3}, 0);
    if (flow.edit) flow.edit(base / "data");
  }

  // The states between the operation's steps: before it, at each boundary,
  // after it; each taken after a restart like the killed runs.
  std::vector<State> states;
  states.push_back(Settled(Copy("before"), flow.heartsBefore, 0));
  std::vector<std::string> scripts = flow.boundaries;
  scripts.push_back(flow.script);
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const fs::path dir = Copy("state" + std::to_string(i + 1));
    ASSERT_EQ(Run(dir, scripts[i], kLater), 0) << vextest::Slurp(dir / "game-err.txt");
    states.push_back(Settled(dir, 0, flow.heartsAfter));
  }
  if (flow.levelReward) {
    // The reward the uncut run drew, from the picture its popup showed.
    const std::string shown = ReadJson(mDir / ("state" + std::to_string(scripts.size())) / "level_reward.json").dump();
    const auto at = shown.find("levelup_bonus");
    ASSERT_NE(at, std::string::npos) << "no level-up reward shown";
    const int drawn = shown[at + 13] - '1';
    AddLevelReward(states.back(), drawn, -1);
    const State without = states.back();
    states.pop_back();
    for (int bonusId = 0; bonusId < 3; ++bonusId) {
      states.push_back(without);
      AddLevelReward(states.back(), bonusId, 1);
    }
  }
  const std::size_t afterStates = flow.levelReward ? 3 : 1;
  ASSERT_NE(states.front().wallet, states.back().wallet) << "the operation changed nothing";

  // Kills at every step, a few at once, until a run is no longer killed.
  int steps = 0;
  for (int first = 1; first <= kMaxSteps && steps == 0; first += kParallel) {
    std::vector<std::future<int>> runs;
    for (int step = first; step < first + kParallel; ++step) {
      runs.push_back(std::async(std::launch::async, [this, &flow, step] {
        const fs::path dir = Copy("kill" + std::to_string(step));
        return Run(dir, flow.script, kLater, "VEXILORA_KILL_AT_STEP=" + std::to_string(step));
      }));
    }
    for (int i = 0; i < kParallel; ++i) {
      const int step = first + i;
      const int code = runs[static_cast<std::size_t>(i)].get();
      const fs::path dir = mDir / ("kill" + std::to_string(step));
      if (code == 0) {
        if (steps == 0) steps = step - 1;
        fs::remove_all(dir);
        continue;
      }
      ASSERT_EQ(code, kKilled) << "step " << step << "\n" << vextest::Slurp(dir / "game-err.txt");
      ASSERT_EQ(steps, 0) << "killed at step " << step << " after a run that finished at " << steps + 1;
      SCOPED_TRACE("killed at step " + std::to_string(step));
      const State got = Settled(dir, 0, 0);
      const auto match = std::find_if(states.begin(), states.end(), [&](const State& s) {
        return s.wallet == got.wallet && got.minHearts >= s.minHearts && got.minHearts <= s.maxHearts;
      });
      std::string allowed;
      for (const State& s : states)
        allowed += "\n  " + s.wallet.dump() + " with " + std::to_string(s.minHearts) + "…" +
                   std::to_string(s.maxHearts) + " hearts";
      ASSERT_NE(match, states.end()) << "a mix: " << got.wallet.dump() << " with " << got.minHearts
                                     << " hearts; the states between the steps:" << allowed;
      const int reached = std::min(static_cast<int>(match - states.begin()),
                                   static_cast<int>(states.size() - afterStates));
      for (const auto& [mark, least] : flow.shown) {
        if (fs::exists(dir / (mark + ".json"))) {
          EXPECT_GE(reached, least) << mark << " was shown, then lost";
        }
      }
      // Each run holds a copy of the server's data: only a failed one is kept.
      if (!HasFailure()) fs::remove_all(dir);
    }

  }
  ASSERT_GT(steps, 0) << "the operation took more than " << kMaxSteps << " durable steps";
  std::cout << flow.name << ": killed at each of " << steps << " durable steps\n";
}

INSTANTIATE_TEST_SUITE_P(Flows, KillSafetyE2E, ::testing::ValuesIn(Flows()),
                         [](const ::testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

}  // namespace

// A whole play through the real `vexilora` binary, headless under
// `--control stdio`, against the reference server it embeds: first start
// (both bonuses), a favourite chosen on the member screen, level select,
// pre-play, then ten questions answered as a player would from what the
// screen shows, looked up in the sample catalogue (mostly right, three wrong
// so that the game-over screen comes up and the play is continued, one
// passed), and the results screen with the vote counted: points shown, coins
// credited. Screenshots of every scene, of every question view mid-answer,
// of each answer screen, the game-over screen and the results go to
// BUILD/screenshots/play/.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/play/GameProcess.h"
#include "tests/fixtures/GameScript.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vextest::Probe;
using vextest::Slurp;

// What each screenshot of the play must show: the colours of the style's
// palette where the layouts take them from it, else those of the reviewed
// pictures.
const std::map<std::string, std::vector<Probe>> kProbes = {
    {"01_top", {{"play button", 130, 1110, "#FF6FA5"}, {"ranking button", 62, 950, "#FFC861"}}},
    {"02_member", {{"back button", 38, 171, "#B79CFF"}, {"first member row card", 600, 440, "#FFFFFF"}}},
    {"03_top_favourite", {{"play button", 130, 1110, "#FF6FA5"}, {"favourite heart button", 600, 770, "#FF5A7E"}}},
    {"04_level",
     {{"back button", 38, 171, "#B79CFF"}, {"open first level card", 600, 390, "#FFFFFF"},
      {"second level's lock", 650, 600, "#FFC948"}}},
    {"05_start",
     {{"start button", 150, 1255, "#FF6FA5"}, {"a heart", 72, 298, "#FF6688"}, {"plus button", 690, 285, "#FF6FA5"},
      {"back button", 38, 171, "#B79CFF"}}},
    {"gameover",
     {{"game over card", 200, 600, "#FFFFFF"}, {"continue button", 150, 815, "#3CCB7F"},
      {"hearts button", 600, 920, "#FF6FA5"}, {"dimmed screen", 10, 700, "#8D799A"}}},
    {"score", {{"score card", 200, 600, "#FFFFFF"}, {"top button", 60, 1222, "#B79CFF"}, {"again button", 340, 1235, "#FF6FA5"}}},
};

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// UTF-8 text split into characters.
std::vector<std::string> Letters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

// The game shows catalogue texts with their spaces as ideographic spaces.
std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
      out += "\xE3\x80\x80";
    else
      out += c;
  }
  return out;
}
bool Same(const std::string& a, const std::string& b) { return Shown(a) == Shown(b); }

struct QuizRecord {
  int id = 0;
  int type = 0;
  std::string question, questionExt, choiceId, answer;
};

// The sample catalogue the embedded server serves.
struct Catalogue {
  std::vector<QuizRecord> quizzes;
  std::map<std::string, std::vector<std::string>> choices;

  static Catalogue Load() {
    Catalogue c;
    const auto j = json::parse(Slurp(fs::path(VEX_SOURCE_DIR) / "backend" / "content" / "quizzes.json"));
    for (const auto& q : j["quiz"])
      c.quizzes.push_back({std::stoi(q["id"].get<std::string>()), std::stoi(q["type"].get<std::string>()),
                           q["question"], q["question_ext"], q["choice_id"], q["answer"]});
    for (const auto& ch : j["choice"]) c.choices[ch["choice_id"]].push_back(ch["choice"]);
    return c;
  }
};

// The question view that plays a quiz type.
bool PlayedBy(int type, const std::string& view) {
  if (type == 1) return view == "TypeChoice4View";
  if (type == 2) return view == "TypeYesNoView";
  if (type == 3) return view == "TypeBlankView";
  if (type == 4) return view == "TypeTextInputView";
  if (type == 5) return view == "TypeBlankView" || view == "TypeTextInputView";
  if (type >= 6 && type <= 8) return view == "TypeOrderView";
  if (type == 9) return view == "TypeMultiView";
  if (type >= 10 && type <= 23) return view == (type % 2 == 0 ? "TypeMulti4ImageView" : "TypeMulti8ImageView");
  return false;
}

const char* const kViews[] = {"TypeChoice4View", "TypeYesNoView",     "TypeBlankView",       "TypeTextInputView",
                              "TypeOrderView",   "TypeMultiView",     "TypeMulti4ImageView", "TypeMulti8ImageView"};

const json* NodeAt(const json& node, const std::string& path) {
  if (node.value("path", "") == path) return &node;
  if (node.contains("children"))
    for (const auto& c : node["children"])
      if (const auto* f = NodeAt(c, path)) return f;
  return nullptr;
}

enum class Outcome { Right, Wrong, Pass };

class PlayE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = vextest::TestDir("e2e-play");
    mShots = mDir / "shots";
    fs::create_directories(mShots);
  }

  void Launch() {
    std::string error;
    ASSERT_TRUE(mGame.Start(VEXILORA_BIN,
                            {"--headless", "--control", "stdio", "--now", "2026-12-23 10:00:00", "--seed", "9",
                             "--data-dir", (mDir / "data").string(), "--cache-dir", (mDir / "cache").string()},
                            mDir / "game-err.txt", error))
        << error;
  }

  // Runs one command; a failed or missing reply fails the test with the
  // command, the reply and the end of the game's log.
  json Do(const std::string& command) {
    auto reply = mGame.Send(command);
    if (!reply) {
      ADD_FAILURE() << "no reply to \"" << command << "\"\n" << LogTail();
      throw std::runtime_error("no reply");
    }
    if (!reply->value("ok", false)) {
      ADD_FAILURE() << "\"" << command << "\" failed: " << reply->dump() << "\n" << LogTail();
      throw std::runtime_error("command failed");
    }
    return *reply;
  }
  bool Try(const std::string& command) {
    auto reply = mGame.Send(command);
    return reply && reply->value("ok", false);
  }
  json Dump() { return Do("dump")["dump"]["nodes"]; }
  void Shot(const std::string& name) { Do("screenshot " + (mShots / (name + ".png")).string()); }

  // The favourite's points in the running election, asked of the server the
  // game embeds (its address is in the start-up line of the game's log).
  int RunningPoints(const std::string& member) {
    const std::string log = Slurp(mDir / "game-err.txt");
    const std::string mark = "vexilora server on ";
    const auto at = log.find(mark);
    if (at != std::string::npos) {
      const auto from = at + mark.size();
      httplib::Client server(log.substr(from, log.find_first_of("\r\n\x1b ", from) - from));
      if (auto res = server.Get("/get_election_now.py?app_id=vexilora")) {
        const json election = json::parse(res->body);
        for (const auto& m : election["ranking"])
          if (m["name"] == member) return std::stoi(m["point"].get<std::string>());
      }
    }
    ADD_FAILURE() << "no running election points of " << member << " from the embedded server\n" << LogTail();
    throw std::runtime_error("no election points");
  }

  std::string LogTail() {
    const std::string log = Slurp(mDir / "game-err.txt");
    return log.size() > 4000 ? log.substr(log.size() - 4000) : log;
  }

  static std::string Text(const json& dump, const std::string& path) {
    const json* n = NodeAt(dump, path);
    return n ? n->value("text", "") : "<no " + path + ">";
  }
  static bool Active(const json& dump, const std::string& path) {
    const json* n = NodeAt(dump, path);
    return n && n->value("active", false);
  }
  // Whether a shown toggle or button of the view's panel takes taps (the
  // pass, OK and clear buttons aside, which stay usable on a closed view).
  static bool HasUsableControl(const json& dump, const std::string& view) {
    const json* panel = NodeAt(dump, view + "/Panel");
    if (!panel || !panel->contains("children")) return false;
    for (const auto& c : (*panel)["children"]) {
      const std::string name = c.value("name", "");
      if (name == "PassButton" || name == "OkButton" || name == "ClearButton") continue;
      if (c.value("active", false) && c.value("interactable", false)) return true;
    }
    return false;
  }

  // Runs `wait 0.25` until `done` holds on a fresh dump, for at most
  // `seconds` of game time. The last dump.
  json WaitDump(const std::function<bool(const json&)>& done, double seconds, const std::string& what) {
    json d = Dump();
    for (double t = 0; !done(d); t += 0.25) {
      if (t > seconds) {
        ADD_FAILURE() << "timed out waiting for " << what << "\n" << d.dump().substr(0, 3000);
        throw std::runtime_error("timed out");
      }
      Do("wait 0.25");
      d = Dump();
    }
    return d;
  }

  fs::path mDir, mShots;
  vexplay::GameProcess mGame;
};

// One question on screen: its view, what the dump shows of it, and how it
// is answered.
struct Question {
  std::string view;
  std::string text;
  std::vector<const QuizRecord*> candidates;
};

TEST_F(PlayE2E, AWholePlayFromFirstStartToTheCountedVote) {
  ASSERT_TRUE(fs::exists(VEXILORA_BIN)) << VEXILORA_BIN;
  const Catalogue catalogue = Catalogue::Load();
  ASSERT_FALSE(catalogue.quizzes.empty());
  Launch();
  int pointsBefore = 0;

  try {
    // First start: the heart gift over the stamp card, then the card's coins.
    Do("wait-scene Top 10");
    Do("wait-for DailyHeartGiftPopup/Panel/DoneButton 60");
    Do("wait 1");
    Do("tap DailyHeartGiftPopup/Panel/DoneButton");
    Do("wait 1");
    Do("tap LoginBonusScreen/Card/DoneButton");
    Do("wait-for LoginBonusPopup/Panel/DoneButton 10");
    Do("wait 1");
    Do("tap LoginBonusPopup/Panel/DoneButton");
    Do("wait 2");
    Do("expect-text Header/Coin/CoinText 1000");
    Shot("01_top");

    // The favourite.
    Do("tap UserMemberButton");
    Do("wait-scene Member 10");
    Do("wait 1");
    Shot("02_member");
    Do("tap MemberList/Content/MemberRow3/Button");
    Do("wait-scene Top 30");
    Do("wait 2");
    Do("expect-text FavoriteCard/FavoriteNameText \"氷室 あおい\"");
    Shot("03_top_favourite");
    // The rival players' votes are already in the running election.
    pointsBefore = RunningPoints("氷室 あおい");
    EXPECT_GT(pointsBefore, 0);

    // Play → level select → pre-play → quiz.
    Do("tap LevelButton");
    Do("wait-scene Level 30");
    Do("wait 1");
    Shot("04_level");
    Do("tap LevelList/Content/Image1/Button");
    Do("wait-scene Start 10");
    Do("wait 1");
    Shot("05_start");
    Do("tap StartButton");
    Do("wait-scene Quiz 60");
  } catch (const std::exception&) {
    return;
  }

  // Mostly right answers; three wrong ones (the third loses the last life,
  // so the game-over screen comes up and the play is continued) and one
  // pass, put on questions of a kind already answered right where the draw
  // allows, so that as many kinds as possible are answered right.
  int lives = 3, passes = 3;
  int right = 0, wrong = 0, passed = 0;
  bool sawGameOver = false;
  std::set<std::string> rightKinds;
  std::vector<std::string> notes;

  try {
    for (int step = 0; step < 10; ++step) {
      const std::string stepText = std::to_string(step + 1) + " / 10";
      // The answer timer runs once the question's text is written out and
      // its view has opened: two dumps a quarter second apart differ.
      std::string lastTime;
      json d = WaitDump(
          [&](const json& dump) {
            const std::string time = Text(dump, "TimerBar/TimeText");
            const bool running = !lastTime.empty() && time != lastTime;
            lastTime = Text(dump, "QuizBar/StepText") == stepText ? time : "";
            return running && !Text(dump, "QuestionCard/QuestionText").empty();
          },
          30, "question " + stepText);
      // Let the choices pop in (and the blank form lay itself out).
      Do("wait 0.5");
      d = Dump();

      Question q;
      for (const char* v : kViews)
        if (Active(d, v) && HasUsableControl(d, v)) q.view = v;
      ASSERT_FALSE(q.view.empty()) << stepText << ": no question view open";
      q.text = Text(d, "QuestionCard/QuestionText");
      for (const auto& r : catalogue.quizzes) {
        if (!PlayedBy(r.type, q.view)) continue;
        const bool match = q.view == "TypeYesNoView"
                               ? q.text.rfind(Shown(r.question), 0) == 0 &&
                                     q.text.size() >= Shown(r.question).size() + Shown(r.questionExt).size() &&
                                     q.text.compare(q.text.size() - Shown(r.questionExt).size(),
                                                    std::string::npos, Shown(r.questionExt)) == 0
                               : q.text == Shown(r.question);
        if (match) q.candidates.push_back(&r);
      }
      ASSERT_FALSE(q.candidates.empty()) << "question " << stepText << " in " << q.view << " not in the catalogue: \""
                                         << q.text << "\"";
      // Two quizzes of a kind may ask the same text about different
      // pictures; the dump does not say which picture is up.
      std::set<std::string> answers;
      for (const auto* r : q.candidates) answers.insert(r->answer);
      const bool ambiguous = answers.size() > 1;
      const QuizRecord& quiz = *q.candidates.front();

      const int needWrong = 3 - wrong, needPass = passed == 0 ? 1 : 0, left = 10 - step;
      const bool kindDone = rightKinds.count(q.view) > 0;
      Outcome intent = Outcome::Right;
      if (needWrong > 0 && (kindDone || left <= needWrong + needPass))
        intent = Outcome::Wrong;
      else if (needPass > 0 && (kindDone || left <= needPass))
        intent = Outcome::Pass;
      if (ambiguous && intent == Outcome::Right) {
        intent = passes > 0 ? Outcome::Pass : Outcome::Wrong;
        notes.push_back(stepText + ": quiz " + std::to_string(quiz.id) + " shares its text with another picture " +
                        "quiz of its view, not answered right");
      }
      if (intent == Outcome::Pass && passes == 0) intent = Outcome::Wrong;
      // A wrong answer is wrong for every quiz the question may be.
      std::set<std::string> anyRight;
      for (const auto* r : q.candidates) {
        anyRight.insert(Shown(r->answer));
        for (const auto& a : Split(r->answer, ';')) anyRight.insert(Shown(a));
      }

      std::cout << "[play] " << stepText << " " << q.view << " quiz " << quiz.id << " type " << quiz.type << ": "
                << (intent == Outcome::Right ? "right" : intent == Outcome::Wrong ? "wrong" : "pass") << "\n";
      const std::string panel = q.view + "/Panel/";
      auto labelOf = [&](const std::string& path) { return Text(d, path + "/Text"); };
      auto activeNodes = [&](const std::string& prefix, int count) {
        std::vector<std::string> out;
        for (int i = 1; i <= count; ++i) {
          const std::string path = panel + prefix + std::to_string(i);
          if (Active(d, path)) out.push_back(path);
        }
        return out;
      };
      auto interactable = [&](const std::string& path) {
        const json* n = NodeAt(d, path);
        return n && n->value("interactable", false);
      };

      bool pressOk = true;
      if (intent == Outcome::Pass) {
        // The typed answer's entry panel covers the view: finish it first.
        if (q.view == "TypeTextInputView") {
          Do("key enter");
          Do("wait 0.2");
        }
        Do("tap " + panel + "PassButton");
        pressOk = false;
      } else if (q.view == "TypeChoice4View") {
        const auto toggles = activeNodes("Toggle", 4);
        std::string pick;
        for (const auto& t : toggles)
          if (intent == Outcome::Right ? Same(labelOf(t), quiz.answer) : !anyRight.count(Shown(labelOf(t)))) {
            pick = t;
            break;
          }
        // With no such choice, none switched on is wrong as well.
        ASSERT_TRUE(!pick.empty() || intent == Outcome::Wrong) << stepText << ": no choice for " << quiz.answer;
        if (!pick.empty()) Do("tap " + pick);
      } else if (q.view == "TypeYesNoView") {
        const std::string head = Shown(quiz.question), tail = Shown(quiz.questionExt);
        const std::string statement = q.text.substr(head.size(), q.text.size() - head.size() - tail.size());
        const bool isTrue = statement == Shown(quiz.answer);
        Do("tap " + panel + ((isTrue == (intent == Outcome::Right)) ? "Toggle1" : "Toggle2"));
      } else if (q.view == "TypeMultiView" || q.view == "TypeMulti4ImageView" || q.view == "TypeMulti8ImageView") {
        std::set<std::string> rights;
        for (const auto& a : Split(quiz.answer, ';')) rights.insert(Shown(a));
        // A wrong answer switches on one choice that is right for no quiz
        // the question may be; when every choice shown could be right, it
        // switches none on, which is wrong too (one right answer is always
        // placed).
        for (const auto& t : activeNodes("Toggle", 8)) {
          const std::string label = Shown(labelOf(t));
          if (intent == Outcome::Right ? rights.count(label) > 0 : anyRight.count(label) == 0) {
            Do("tap " + t);
            if (intent == Outcome::Wrong) break;
          }
        }
      } else if (q.view == "TypeBlankView") {
        const auto letters = Letters(quiz.answer);
        std::vector<std::string> buttons = activeNodes("Button", 18);
        std::set<std::string> used;
        auto tapLetter = [&](const std::function<bool(const std::string&)>& fits) {
          for (const auto& b : buttons)
            if (!used.count(b) && interactable(b) && fits(labelOf(b))) {
              used.insert(b);
              Do("tap " + b);
              return true;
            }
          return false;
        };
        std::size_t from = 0;
        if (intent == Outcome::Wrong) {
          ASSERT_TRUE(tapLetter([&](const std::string& l) {
            return std::find(letters.begin(), letters.end(), l) == letters.end();
          })) << stepText << ": no decoy letter on the pad";
          from = 1;
        }
        for (std::size_t i = from; i < letters.size(); ++i)
          ASSERT_TRUE(tapLetter([&](const std::string& l) { return l == letters[i - from]; }))
              << stepText << ": letter " << letters[i - from] << " of " << quiz.answer << " not on the pad";
      } else if (q.view == "TypeTextInputView") {
        Do("type " + json(intent == Outcome::Right ? quiz.answer : quiz.answer + "ん").dump());
        Do("key enter");
        Do("wait 0.2");
      } else if (q.view == "TypeOrderView") {
        const std::vector<std::string> items =
            quiz.type == 8 ? Split(quiz.answer, ';') : catalogue.choices.at(quiz.choiceId);
        auto rank = [&](const std::string& label) {
          for (std::size_t i = 0; i < items.size(); ++i)
            if (Same(items[i], label)) return static_cast<int>(i);
          return -1;
        };
        std::vector<std::string> buttons = activeNodes("Button", 4);
        for (const auto& b : buttons) ASSERT_GE(rank(labelOf(b)), 0) << stepText << ": " << labelOf(b);
        std::sort(buttons.begin(), buttons.end(), [&](const std::string& a, const std::string& b) {
          return quiz.type == 7 ? rank(labelOf(a)) > rank(labelOf(b)) : rank(labelOf(a)) < rank(labelOf(b));
        });
        if (intent == Outcome::Wrong) std::reverse(buttons.begin(), buttons.end());
        // The hint positions are filled already; their buttons take no taps.
        for (const auto& b : buttons)
          if (interactable(b)) Do("tap " + b);
      } else {
        FAIL() << "unknown view " << q.view;
      }

      char name[64];
      std::snprintf(name, sizeof name, "q%02d_%s", step + 1, q.view.c_str());
      if (pressOk) {
        Shot(name);
        Do("tap " + panel + "OkButton");
      }

      Do("wait-for AnswerScreen/Panel/NextButton 10");
      Do("wait 0.6");
      std::snprintf(name, sizeof name, "a%02d_answer", step + 1);
      Shot(name);
      d = Dump();
      const bool resultShown = Active(d, "AnswerScreen/WinLostImage");
      const std::string sprite = resultShown ? NodeAt(d, "AnswerScreen/WinLostImage")->value("sprite", "") : "";
      switch (intent) {
        case Outcome::Right:
          EXPECT_EQ(sprite, "answerScreen/seikai001") << stepText << " quiz " << quiz.id << " in " << q.view;
          ++right;
          rightKinds.insert(q.view);
          break;
        case Outcome::Wrong:
          EXPECT_EQ(sprite, "answerScreen/huseikai001") << stepText << " quiz " << quiz.id << " in " << q.view;
          ++wrong;
          --lives;
          break;
        case Outcome::Pass:
          EXPECT_FALSE(resultShown) << stepText << ": a pass shows no result picture";
          ++passed;
          --passes;
          break;
      }
      if (q.view == "TypeChoice4View" || q.view == "TypeYesNoView" || q.view == "TypeTextInputView" ||
          q.view == "TypeBlankView") {
        EXPECT_EQ(Text(d, "AnswerScreen/Panel/AnswerText"), Shown(quiz.answer)) << stepText;
      }
      EXPECT_EQ(Text(d, "QuizBar/LifeText"), std::to_string(lives) + " / 3") << stepText;
      EXPECT_EQ(Text(d, "QuizBar/PassText"), std::to_string(passes) + " / 3") << stepText;

      Do("tap AnswerScreen/Panel/NextButton");
      if (lives == 0) {
        // The last life is gone: continue for one heart, back on the answer
        // screen, whose Next goes on with the play.
        Do("wait-for GameOverScreen/Panel/YesButton 10");
        Do("wait 1.5");
        Shot("gameover");
        // 14 hearts after the play's: the five marks and "+9".
        EXPECT_EQ(Text(Dump(), "GameOverScreen/Panel/HeartCountView/CountText"), "+9");
        sawGameOver = true;
        Do("tap GameOverScreen/Panel/YesButton");
        WaitDump([](const json& dump) { return !Active(dump, "GameOverScreen/Panel"); }, 10, "the game-over screen to close");
        Do("wait 0.5");
        d = Dump();
        EXPECT_EQ(Text(d, "GameOverScreen/Panel/HeartCountView/CountText"), "+8") << "the continue takes a heart";
        lives = 3;
        passes = 3;
        EXPECT_EQ(Text(d, "QuizBar/LifeText"), "3 / 3");
        EXPECT_EQ(Text(d, "QuizBar/PassText"), "3 / 3");
        Do("tap AnswerScreen/Panel/NextButton");
      }
    }
    Do("wait-scene Score 30");
  } catch (const std::exception&) {
    return;
  }
  EXPECT_TRUE(sawGameOver);
  // Seed 9 draws seven kinds of question; six of them get a right answer.
  EXPECT_GE(rightKinds.size(), 6u) << "kinds answered right: " << rightKinds.size();
  for (const auto& n : notes) std::cout << "[note] " << n << "\n";

  try {
    // The vote: once the server counted it the election is loaded and the
    // favourite's standing shows.
    json d = WaitDump([](const json& dump) { return Text(dump, "FavoritePanel/RankingText").rfind("現在", 0) == 0; },
                      30, "the favourite's standing after the vote");
    Do("wait 1");
    Shot("score");
    d = Dump();
    EXPECT_EQ(Text(d, "ResultCard/CorrectText"), std::to_string(right));
    EXPECT_EQ(Text(d, "ResultCard/WrongText"), std::to_string(wrong));
    EXPECT_EQ(Text(d, "ResultCard/PassText"), std::to_string(passed));
    const std::string pointText = Text(d, "ResultCard/PointText");
    ASSERT_GE(pointText.size(), 4u);
    ASSERT_EQ(pointText.substr(pointText.size() - 3), " pt") << pointText;
    const int points = std::stoi(pointText);
    const int coins = std::stoi(Text(d, "ResultCard/CoinText"));
    EXPECT_GT(points, 0);
    EXPECT_GT(coins, 0);
    EXPECT_EQ(Text(d, "FavoritePanel/NameText"), "氷室 あおい");
    // The member's election total grew by this play's vote.
    EXPECT_EQ(Text(d, "FavoritePanel/PointText"), std::to_string(pointsBefore + points) + " pt");
    EXPECT_EQ(RunningPoints("氷室 あおい"), pointsBefore + points);
    // Coins credited to the wallet the header shows (a challenge reward
    // may come on top, below).
    EXPECT_EQ(Text(d, "Header/Coin/CoinText"), std::to_string(1000 + coins));

    // A finished challenge step or a level-up offer may follow.
    if (Active(d, "BonusScreen/Popup/DoneButton")) {
      Shot("score_bonus");
      Do("tap BonusScreen/Popup/DoneButton");
      Do("wait 2");
      d = Dump();
    }
    if (Active(d, "LevelupScreen/Popup/NoButton")) {
      Shot("score_levelup");
      Do("tap LevelupScreen/Popup/NoButton");
      Do("wait 2");
    }

    // The running election from the results, and back: the vote is not
    // sent again and the wallet stays.
    const std::string coinsShown = Text(Dump(), "Header/Coin/CoinText");
    Do("tap Buttons/RankingButton");
    Do("wait-scene Ranking 30");
    WaitDump([](const json& dump) { return NodeAt(dump, "RankingList/Content/RankingRow4") != nullptr; }, 30,
             "the running election's rows");
    Do("wait 1");
    Do("expect-text RankingList/Content/HeaderBase/RankingHeader/TitleImage/Text 第14回総選挙");
    Shot("score_ranking");
    Do("tap TitleBar/BackButton");
    Do("wait-scene Score 30");
    Do("wait 2");
    Shot("score_again");
    d = Dump();
    EXPECT_EQ(Text(d, "Header/Coin/CoinText"), coinsShown);
    EXPECT_EQ(RunningPoints("氷室 あおい"), pointsBefore + points) << "the vote was sent once";

    // Back to the top screen, which ends the run on the back key.
    Do("tap Buttons/BackButton");
    Do("wait-scene Top 30");
    Do("wait 1");
    Shot("top_after");
    Try("key back");
    EXPECT_EQ(mGame.Stop(), 0) << LogTail();

    const json user = json::parse(Slurp(mDir / "data" / "user.txt"));
    EXPECT_EQ(user["pointNum"], points);
    EXPECT_GE(user["coinNum"].get<int>(), 1000 + coins);
    EXPECT_EQ(user["playCount"], 1);
    // Finishing level 0 opened level 1.
    EXPECT_EQ(Slurp(mDir / "data" / "unlocked_level_id.txt"), "1");
  } catch (const std::exception&) {
    return;
  }
  for (const std::string shot : {"01_top", "02_member", "03_top_favourite", "04_level", "05_start", "gameover", "score"}) {
    const fs::path file = mShots / (shot + ".png");
    EXPECT_TRUE(fs::exists(file)) << shot;
    if (!fs::exists(file)) continue;
    vextest::PublishScreenshot(file, "play");  // to look at, whatever it shows
    const auto probes = kProbes.find(shot);
    EXPECT_TRUE(probes != kProbes.end()) << "no probes for " << shot;
    if (probes != kProbes.end()) vextest::ExpectShows(vextest::PixelsOf(file), shot, probes->second);
  }
}

}  // namespace

// Checks the sample content of the reference server: the invariants that keep
// every level of the game playable with it, the facts the quizzes share with
// the group and election files, and the pictures the build generates.

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/foundation/AppSettings.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The JSON comes from the source tree, but the pictures and the generator come from the build
// tree, so the picture tests need a build that has already produced both.
const fs::path kContentDir = fs::path(VEX_SOURCE_DIR) / "backend" / "content";
const fs::path kImagesDir = fs::path(VEX_BINARY_DIR) / "content" / "images";
const fs::path kGenerator = fs::path(VEX_BINARY_DIR) / "tools" / "content" / "vex_content_gen";

// The game's own members and draw tables: the content must fit them.
const std::vector<std::string>& kMembers = vexilora::AppSettings::kMemberNames;
using Table = vexilora::AppSettings::GroupNumTable;
const Table& kGroupNumOfLevel = vexilora::AppSettings::kGroupNumOfLevel;
const Table& kGroupNumOfLevelDemo = vexilora::AppSettings::kGroupNumOfLevelDemo;

// Throws when the file cannot be opened, and json::parse throws on malformed text, so a broken
// content file fails the test that first asks for it instead of yielding an empty document.
json ReadJson(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return json::parse(in);
}

// Empty items in the middle are kept, but a separator at the end adds nothing: "a;;b" gives "a",
// "", "b", while "a;b;" gives "a", "b". An empty text gives an empty list, not one empty item.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

// Decodes UTF-8 so that lengths and letter ranges are judged per character, not per byte. The
// bytes E3 81 82 start with 3, become 0xC1 after the second byte and 0x3042 after the third. The
// input is not validated; a sequence cut off at the end of the string is decoded from the bytes
// that are there.
std::vector<char32_t> CodePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 110 means two bytes, 1110 three, and whatever
    // is left counts as four.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Walks the string by the same lead byte rule as CodePoints, but keeps each character as its UTF-8
// bytes, so that it can be compared with the lines of the letter set files.
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

// Whether a character belongs to the kind of letter set "a" … "d".
bool InLetterKind(const std::string& set, char32_t cp) {
  // The long vowel mark U+30FC lies in the range of "b", not of "a", so a hiragana answer that
  // contains it is rejected.
  if (set == "a") return cp >= 0x3041 && cp <= 0x309F;
  if (set == "b") return cp >= 0x30A0 && cp <= 0x30FF;
  if (set == "c") return cp >= U'A' && cp <= U'Z';
  if (set == "d") return (cp >= U'0' && cp <= U'9') || (cp >= 0x4E00 && cp <= 0x9FFF);
  return false;
}

// Removes the first entry equal to each of `items` (as the question views do).
std::vector<std::string> Without(std::vector<std::string> pool, const std::vector<std::string>& items) {
  // One copy goes per item, and an item that is not in the pool is passed over: taking x, x, z
  // from x, y, x leaves y. The order of the rest is kept.
  for (const std::string& item : items) {
    auto it = std::find(pool.begin(), pool.end(), item);
    if (it != pool.end()) pool.erase(it);
  }
  return pool;
}

// The four documents are loaded by the member initialisers, before the constructor body runs,
// which is why the body can already read quizzes.
struct Content {
  json quizzes = ReadJson(kContentDir / "quizzes.json");
  json groups = ReadJson(kContentDir / "groups.json");
  json elections = ReadJson(kContentDir / "elections.json");
  json players = ReadJson(kContentDir / "players.json");
  // Maps a choice_id to its choices in file order. The order matters: the "member" list is
  // compared with kMembers position by position.
  std::map<std::string, std::vector<std::string>> choices;

  Content() {
    for (const json& row : quizzes.at("choice")) {
      choices[row.at("choice_id").get<std::string>()].push_back(row.at("choice").get<std::string>());
    }
  }

  std::string Label(const json& q) const { return "quiz " + q.at("id").get<std::string>(); }
};

// Loaded on the first call and then shared by the tests in this process. It is const so that no
// test can change what the next one sees; a test that needs altered content works on a copy.
const Content& TheContent() {
  static const Content content;
  return content;
}

// The records carry their numbers as strings. std::stoi throws on text that does not start with a
// number, which fails the running test.
int Type(const json& q) { return std::stoi(q.at("type").get<std::string>()); }
int Group(const json& q) { return std::stoi(q.at("group").get<std::string>()); }

}  // namespace

TEST(SampleQuizzes, RecordsHaveTheWireShape) {
  const Content& c = TheContent();
  const std::vector<std::string> fields = {"id",     "type",           "question",     "question_ext", "choice_id",
                                           "answer", "question_image", "answer_image", "group"};
  std::set<std::string> ids;
  ASSERT_GE(c.quizzes.at("quiz").size(), 200u);
  for (const json& q : c.quizzes.at("quiz")) {
    ASSERT_TRUE(q.is_object());
    // The equal field count, together with the check that each name is present, also rules out
    // extra fields.
    EXPECT_EQ(q.size(), fields.size()) << q.dump();
    for (const std::string& f : fields) {
      // This must stop the test, not just record a failure, because the reads below throw when a
      // field is missing or not a string.
      ASSERT_TRUE(q.contains(f) && q.at(f).is_string()) << f << " in " << q.dump();
    }
    for (const char* f : {"id", "type", "group"}) {
      const std::string v = q.at(f).get<std::string>();
      EXPECT_TRUE(!v.empty() && std::all_of(v.begin(), v.end(), ::isdigit)) << f << " in " << q.dump();
    }
    EXPECT_TRUE(ids.insert(q.at("id").get<std::string>()).second) << "duplicate id " << q.at("id");
    EXPECT_FALSE(q.at("question").get<std::string>().empty()) << c.Label(q);
    EXPECT_GE(Type(q), 1);
    EXPECT_LE(Type(q), 23);
    EXPECT_GE(Group(q), 1);
    EXPECT_LE(Group(q), 11);
  }
  for (const json& row : c.quizzes.at("choice")) {
    ASSERT_TRUE(row.is_object() && row.size() == 2u) << row.dump();
    ASSERT_TRUE(row.at("choice_id").is_string() && row.at("choice").is_string()) << row.dump();
    EXPECT_FALSE(row.at("choice").get<std::string>().empty()) << row.dump();
  }
  // A repeated entry would break the choice views: Without removes one copy of a right answer, so
  // the second copy would stay in the pool as a wrong choice.
  for (const auto& [id, list] : c.choices) {
    std::set<std::string> unique(list.begin(), list.end());
    EXPECT_EQ(unique.size(), list.size()) << "choice list " << id << " repeats an entry";
  }
}

TEST(SampleQuizzes, EveryTypeIsPresentAndPicturesLiveInTheirGroups) {
  std::set<int> types;
  for (const json& q : TheContent().quizzes.at("quiz")) {
    types.insert(Type(q));
    const bool picture = Type(q) >= 10;
    // Comparing the two conditions checks both directions: types from 10 up must be in groups 9 to
    // 11, and types below 10 must stay in groups 1 to 8.
    EXPECT_EQ(picture, Group(q) >= 9) << TheContent().Label(q) << " type " << Type(q) << " in group " << Group(q);
  }
  for (int t = 1; t <= 23; ++t) EXPECT_TRUE(types.count(t)) << "no quiz of type " << t;
}

TEST(SampleQuizzes, EveryGroupFeedsEveryRowOfBothDrawTables) {
  // Index 0 holds group 1. The counts are of loaded records, not of quizzes in the file.
  std::array<int, 11> records{};
  for (const json& q : TheContent().quizzes.at("quiz")) {
    records[Group(q) - 1] += Type(q) == 5 ? 2 : 1;  // a blank-or-typed quiz loads as two records
  }
  for (const Table* table : {&kGroupNumOfLevel, &kGroupNumOfLevelDemo}) {
    for (int level = 0; level < 7; ++level) {
      int sum = 0;
      for (int g = 0; g < 11; ++g) {
        // A table entry of 3, for example, asks for at least 2 * 3 + 4 = 10 records in that group.
        // The row's entries are added up as well, since each level must draw ten in total.
        sum += (*table)[level][g];
        // Well above what a play draws, so that plays differ from each other.
        EXPECT_GE(records[g], 2 * (*table)[level][g] + 4) << "group " << g + 1 << " level " << level;
      }
      EXPECT_EQ(sum, 10);
    }
  }
}

TEST(SampleQuizzes, ChoiceListsAreLargeEnoughForEveryView) {
  const Content& c = TheContent();
  // Shown choices and the reduction of the MinusAnswer item, by level.
  const int choice4Shown[7] = {3, 3, 4, 4, 4, 4, 4};
  // Each pair is the number shown and what MinusAnswer takes away, so the first level shows 4 - 1
  // = 3 with the item and the fourth 8 - 2 = 6.
  const int multiShown[7][2] = {{4, 1}, {5, 2}, {6, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2}};
  // Differs from multiShown in the fifth level, which shows 6 instead of 8.
  const int multi8Shown[7][2] = {{4, 1}, {5, 2}, {6, 2}, {8, 2}, {6, 2}, {8, 2}, {8, 2}};
  const int memberNames = static_cast<int>(kMembers.size());
  for (const json& q : c.quizzes.at("quiz")) {
    const int type = Type(q);
    const std::string id = q.at("choice_id").get<std::string>();
    const std::string answer = q.at("answer").get<std::string>();
    SCOPED_TRACE(c.Label(q));
    if (type == 3 || type == 4 || type == 5 || type == 8) continue;  // letters, typing, own items
    ASSERT_TRUE(c.choices.count(id)) << "missing choice list '" << id << "'";
    const std::vector<std::string>& list = c.choices.at(id);
    const int size = static_cast<int>(list.size());
    const std::vector<std::string> answers = Split(answer, ';');
    // What remains are the wrong choices. An answer that is not in the list removes nothing, so
    // the pool can be larger than the list size less the answers.
    const std::vector<std::string> pool = Without(list, answers);
    const int poolSize = static_cast<int>(pool.size());
    for (int level = 0; level < 7; ++level) {
      for (int minus = 0; minus < 2; ++minus) {
        SCOPED_TRACE("level " + std::to_string(level) + (minus ? " with MinusAnswer" : ""));
        if (type == 1) {
          // One shown choice is right, so the pool must supply the other n - 1. On the first level
          // with MinusAnswer, 3 - 1 = 2 are shown and one wrong choice is enough.
          const int n = std::min(choice4Shown[level] - minus, size);
          EXPECT_GE(n, 2);
          EXPECT_GE(poolSize, n - 1);
        } else if (type == 2) {
          EXPECT_GE(poolSize, 1);
        } else if (type == 9 || type >= 10) {
          int n, k;
          if (type == 9) {
            n = std::min(multiShown[level][0] - (minus ? multiShown[level][1] : 0), size);
            // Type 9 shows at most half of its choices as right ones. On the second level with
            // MinusAnswer n is 5 - 2 = 3, so k is 1 and the pool must hold two wrong choices.
            k = std::min(n / 2, static_cast<int>(answers.size()));
          } else {
            // Even picture types show four choices whatever the level and the item; odd ones
            // follow multi8Shown and are also capped by the number of members.
            n = type % 2 == 0 ? 4 : multi8Shown[level][0] - (minus ? multi8Shown[level][1] : 0);
            if (type % 2 == 1) n = std::min(n, memberNames);
            n = std::min(n, size);
            // Up to four right answers are shown, which limits the answer lists through the n > k
            // check below. Even types show four, so they can have at most three answers. Odd types
            // drop to 5 - 2 = 3 on the second level with MinusAnswer, so they can have at most
            // two.
            k = std::min({n, 4, static_cast<int>(answers.size())});
          }
          EXPECT_GE(k, 1) << "no right answer is shown";
          EXPECT_GE(poolSize, n - k) << "too few wrong choices";
          EXPECT_GT(n, k) << "every shown choice would be right";
        }
      }
    }
    if (type == 1 || type == 2) {
      EXPECT_EQ(answers.size(), 1u);
    }
    // The level loop has no branch for the ordering types, so the size of their list is what is
    // checked for them.
    if (type == 6 || type == 7) {
      EXPECT_GE(size, 4) << "an ordering needs four items";
    }
    if (type >= 9) {
      // A repeated answer would raise the count that k is taken from, although the list holds just
      // one such entry to show.
      std::set<std::string> unique(answers.begin(), answers.end());
      EXPECT_EQ(unique.size(), answers.size());
      for (const std::string& a : answers) EXPECT_FALSE(a.empty());
    }
  }
}

TEST(SampleQuizzes, LetterAndTypedAnswersFitTheirViews) {
  const Content& c = TheContent();
  for (const json& q : c.quizzes.at("quiz")) {
    const int type = Type(q);
    const std::string answer = q.at("answer").get<std::string>();
    SCOPED_TRACE(c.Label(q) + " " + answer);
    if (type == 3 || type == 5) {
      const std::string set = q.at("choice_id").get<std::string>();
      ASSERT_TRUE(set == "a" || set == "b" || set == "c" || set == "d") << "letter set '" << set << "'";
      const std::vector<char32_t> cps = CodePoints(answer);
      EXPECT_GE(cps.size(), 1u);
      // The limit counts characters, not bytes: twelve kana take 36 bytes in UTF-8.
      EXPECT_LE(cps.size(), 12u) << "longer than the word form";
      for (char32_t cp : cps) EXPECT_TRUE(InLetterKind(set, cp)) << "U+" << std::hex << static_cast<int>(cp);
    }
    if (type == 4 || type == 5) {
      EXPECT_FALSE(answer.empty());
      // Whitespace would have to be typed exactly as stored, and ';' is the separator of answers
      // in the types that hold several.
      EXPECT_EQ(answer.find_first_of(" \t\n;"), std::string::npos) << "typed answers are compared exactly";
    }
    if (type == 8) {
      // Type 8 has its items in the answer itself rather than in a choice list, so the minimum of
      // four is checked here.
      EXPECT_GE(Split(answer, ';').size(), 4u);
    }
  }
}

TEST(SampleQuizzes, LetterSetsLeaveEnoughDecoysForTheFullPad) {
  const fs::path textDir = fs::path(VEX_SOURCE_DIR) / "assets" / "text";
  std::map<std::string, std::vector<std::string>> sets;
  for (const char* key : {"a", "b", "c", "d"}) {
    std::ifstream in(textDir / (std::string("random_word_") + key + ".txt"));
    if (!in) GTEST_SKIP() << "letter sets are not in the tree yet";
    std::string line;
    std::getline(in, line);  // title line
    while (std::getline(in, line)) {
      // A file with CRLF line ends would otherwise give letters that end in a carriage return and
      // match no character of an answer.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) sets[key].push_back(line);
    }
  }
  for (const json& q : TheContent().quizzes.at("quiz")) {
    if (Type(q) != 3 && Type(q) != 5) continue;
    const std::string answer = q.at("answer").get<std::string>();
    const std::vector<std::string> letters = Characters(answer);
    const auto pool = Without(sets.at(q.at("choice_id").get<std::string>()), letters);
    // The answer's letters and the decoys left after removing them must fill 18 places. A
    // five-letter answer therefore needs at least 13 letters left in its set.
    EXPECT_GE(pool.size() + letters.size(), 18u) << TheContent().Label(q) << " " << answer;
  }
}

TEST(SampleGroups, OurMembersAndTheOtherIdolGroups) {
  const Content& c = TheContent();
  const json& groups = c.groups.at("groups");
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].at("app_id"), "vexilora");
  EXPECT_EQ(groups[0].at("group_name"), "ヴェクシローラ");
  // Vector equality makes the order count too, so reordering the members in either place fails
  // here.
  EXPECT_EQ(groups[0].at("members").get<std::vector<std::string>>(), kMembers);
  EXPECT_EQ(c.choices.at("member"), kMembers) << "the picture quizzes choose among the members";
  std::set<std::string> appIds, people;
  for (const json& g : groups) {
    EXPECT_EQ(g.at("app_type"), "idol");
    EXPECT_TRUE(appIds.insert(g.at("app_id").get<std::string>()).second);
    const auto members = g.at("members").get<std::vector<std::string>>();
    EXPECT_GE(members.size(), 4u);
    EXPECT_LE(members.size(), 6u);
    for (const std::string& m : members) {
      // The set spans all groups, so it catches a name used twice within a group as well as one
      // shared between two.
      EXPECT_TRUE(people.insert(m).second) << m << " is in two groups";
      EXPECT_NE(m.find(' '), std::string::npos) << m << " needs family and given name";
      EXPECT_EQ(m.find("\u3000"), std::string::npos) << m << " uses an ideographic space";
    }
  }
}

TEST(SampleElections, PastElectionsTellAHistoryAndAgreeWithTheQuizzes) {
  const Content& c = TheContent();
  const json& past = c.elections.at("past");
  ASSERT_GE(past.size(), 12u);
  std::vector<std::vector<std::string>> ranking;  // our members by points, per election
  std::vector<std::string> overallWinners;        // group of each election's overall winner
  for (const json& e : past) {
    const json& points = e.at("points");
    std::vector<std::pair<int, std::string>> everyone;  // points, group
    for (const json& g : c.groups.at("groups")) {
      const std::string app = g.at("app_id").get<std::string>();
      ASSERT_TRUE(points.contains(app)) << app;
      const auto members = g.at("members").get<std::vector<std::string>>();
      // Equal sizes, with each member found below, mean that the election lists no one outside the
      // group.
      EXPECT_EQ(points.at(app).size(), members.size()) << app;
      for (const std::string& m : members) {
        ASSERT_TRUE(points.at(app).contains(m) && points.at(app).at(m).is_number_integer()) << m;
        EXPECT_GE(points.at(app).at(m).get<int>(), 0);
        everyone.emplace_back(points.at(app).at(m).get<int>(), app);
      }
    }
    // Sorts by points from high to low across all groups. The strict comparison of the first two
    // then demands a single winner.
    std::sort(everyone.begin(), everyone.end(), std::greater<>());
    EXPECT_GT(everyone[0].first, everyone[1].first) << "the overall winner is not shared";
    overallWinners.push_back(everyone[0].second);
    std::vector<std::string> order = kMembers;
    const json& ours = points.at("vexilora");
    // Members with equal points keep their order in kMembers, so the ranking is the same on each
    // run and the quizzes can be checked against it.
    std::stable_sort(order.begin(), order.end(),
                     [&](const std::string& a, const std::string& b) { return ours.at(a) > ours.at(b); });
    EXPECT_GT(ours.at(order[0]).get<int>(), ours.at(order[1]).get<int>()) << "the winner is not shared";
    ranking.push_back(order);
  }
  std::set<std::string> firstThree = {ranking[0][0], ranking[1][0], ranking[2][0]};
  EXPECT_EQ(firstThree.size(), 3u) << "each of the first three elections has a different winner";

  // What the history screen tells: the latest winner on a streak of three, a
  // first win after the start, and two members on the same centre count.
  std::vector<std::string> winners;
  for (const auto& order : ranking) winners.push_back(order[0]);
  // Counts back from the latest election to the first one won by someone else. Winners ending in
  // B, A, A, A give 3; a longer run fails as well, since the streak must be exactly three.
  const auto streak = std::find_if(winners.rbegin(), winners.rend(), [&](const std::string& w) {
                        return w != winners.back();
                      }) - winners.rbegin();
  EXPECT_EQ(streak, 3);
  bool laterFirstWin = false;
  for (std::size_t i = 1; i < winners.size(); ++i) {
    // The search covers the elections before i, and reaching its end means that this winner had
    // not won until then.
    laterFirstWin |= std::find(winners.begin(), winners.begin() + static_cast<long>(i), winners[i]) ==
                     winners.begin() + static_cast<long>(i);
  }
  EXPECT_TRUE(laterFirstWin);
  std::map<std::string, int> centre;
  for (const std::string& w : winners) ++centre[w];
  std::set<int> counts;
  for (const auto& [member, count] : centre) counts.insert(count);
  // Equal counts collapse in the set: wins of 5, 4 and 4 give two counts for three members.
  // Members who have not won are not in the map and do not take part.
  EXPECT_LT(counts.size(), centre.size()) << "two members share a centre count";
  // The overall history is a mix of groups.
  EXPECT_GE(std::set<std::string>(overallWinners.begin(), overallWinners.end()).size(), 3u);

  // Quizzes about election results name the same people.
  const std::regex rank("第([1-3])回総選挙で([1-5])位");
  const std::regex order("第([1-3])回総選挙の結果。1位から順に");
  int checked = 0;
  for (const json& q : c.quizzes.at("quiz")) {
    const std::string text = q.at("question").get<std::string>();
    std::smatch m;
    if (std::regex_search(text, m, rank)) {
      // The text counts from 1 and the vectors from 0, so a question about third place in the
      // second election reads ranking[1][2].
      const int e = std::stoi(m[1]) - 1, r = std::stoi(m[2]) - 1;
      // Yes/no quizzes hold the person in the choice list; the answer is the true one.
      EXPECT_EQ(q.at("answer").get<std::string>(), ranking[e][r]) << text;
      ++checked;
    } else if (std::regex_search(text, m, order)) {
      const int e = std::stoi(m[1]) - 1;
      const auto items = Split(q.at("answer").get<std::string>(), ';');
      // The answer may name just the top of the ranking: with four items, the first four places
      // are compared.
      EXPECT_EQ(items, std::vector<std::string>(ranking[e].begin(), ranking[e].begin() + items.size())) << text;
      ++checked;
    }
  }
  // Without this, rewording the questions so that neither pattern matches would let the test pass
  // without comparing anything.
  EXPECT_GE(checked, 3);
}

TEST(SamplePlayers, RivalsFillEveryRankingWithIconsOfTheirOwn) {
  const json& doc = TheContent().players;
  EXPECT_EQ(doc.at("app_id"), "vexilora");
  const json& players = doc.at("players");
  ASSERT_GE(players.size(), 30u);
  std::set<std::int64_t> ids;
  std::set<std::string> names;
  std::map<std::string, int> fans;
  int nameless = 0;
  for (const json& p : players) {
    const std::int64_t id = p.at("id").get<std::int64_t>();
    SCOPED_TRACE("player " + std::to_string(id));
    EXPECT_TRUE(ids.insert(id).second);
    const std::string name = p.at("name").get<std::string>();
    // Players may lack a name, but just two or three of them, and they are kept out of the
    // uniqueness check because their empty names would collide.
    if (name.empty()) {
      ++nameless;
    } else {
      EXPECT_TRUE(names.insert(name).second) << name;
      EXPECT_LE(CodePoints(name).size(), 40u) << name;
    }
    ++fans[p.at("member").get<std::string>()];
    const auto total = p.at("point").get<std::int64_t>(), month = p.at("point_m").get<std::int64_t>(),
               week = p.at("point_w").get<std::int64_t>();
    EXPECT_TRUE(total >= month && month >= week && week >= 0);
    const std::string image = p.at("image").get<std::string>();
    // The picture name starts with the player's own id, so an icon cannot be listed under another
    // player by mistake.
    EXPECT_TRUE(std::regex_match(image, std::regex(std::to_string(id) + "_[0-9a-f]{32}"))) << image;
    const fs::path icon = kImagesDir / "user_image" / "vexilora" / (image + ".jpg");
    int width = 0, height = 0, comp = 0;
    // stbi_info reads the size from the image header without decoding the pixels.
    ASSERT_TRUE(stbi_info(icon.string().c_str(), &width, &height, &comp)) << icon;
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
  }
  EXPECT_GE(nameless, 2);
  EXPECT_LE(nameless, 3);
  // Looking up a member without fans adds an entry of 0, which fails here. The size check that
  // follows then catches players who support someone outside kMembers.
  for (const std::string& m : kMembers) EXPECT_GE(fans[m], 5) << m;
  EXPECT_EQ(fans.size(), kMembers.size());

  // Every period ranks more than five of them and has a shared place.
  for (const char* period : {"point", "point_w", "point_m"}) {
    SCOPED_TRACE(period);
    std::vector<std::int64_t> points;
    for (const json& p : players) {
      // Zeros are left out so that two players without points do not pass for the shared place.
      if (p.at(period).get<std::int64_t>() > 0) points.push_back(p.at(period).get<std::int64_t>());
    }
    EXPECT_GT(points.size(), 5u);
    EXPECT_LT(std::set<std::int64_t>(points.begin(), points.end()).size(), points.size());
  }
}

TEST(SamplePictures, EveryPictureKeyHasAGeneratedPictureOfTheViewShape) {
  const Content& c = TheContent();
  const fs::path photos = kImagesDir / "vexilora" / "photos";
  // A failed ASSERT in here leaves the lambda, not the test, so the remaining pictures are still
  // checked.
  auto expectJpeg = [](const fs::path& path, int w, int h) {
    int width = 0, height = 0, comp = 0;
    ASSERT_TRUE(fs::exists(path)) << path;
    std::ifstream in(path, std::ios::binary);
    char soi[2] = {};
    in.read(soi, 2);
    // stb_image reads other formats too, so the two leading bytes are checked to prove that the
    // file is a JPEG and not just named like one. The buffer starts as zeros, so an empty file
    // fails.
    EXPECT_EQ(static_cast<unsigned char>(soi[0]), 0xFF) << path;
    EXPECT_EQ(static_cast<unsigned char>(soi[1]), 0xD8) << path;
    ASSERT_TRUE(stbi_info(path.string().c_str(), &width, &height, &comp)) << path;
    EXPECT_EQ(width, w) << path;
    EXPECT_EQ(height, h) << path;
  };
  std::set<std::string> keys, pictureLists;
  for (const json& q : c.quizzes.at("quiz")) {
    const int type = Type(q);
    const std::string qi = q.at("question_image").get<std::string>();
    const std::string ai = q.at("answer_image").get<std::string>();
    SCOPED_TRACE(c.Label(q));
    if (type >= 10) {
      EXPECT_FALSE(qi.empty()) << "a picture quiz needs its picture";
      pictureLists.insert(q.at("choice_id").get<std::string>());
    }
    if (type == 12 || type == 13) {
      EXPECT_FALSE(ai.empty()) << "a two-photo quiz needs its answer picture";
    }
    if (!qi.empty()) keys.insert(qi);
    if (!ai.empty()) keys.insert(ai);
  }
  for (const std::string& key : keys) {
    EXPECT_TRUE(std::regex_match(key, std::regex("[a-z0-9_]+"))) << key << " is used in a URL unescaped";
    expectJpeg(photos / (key + ".jpg"), 500, 256);
  }
  for (const std::string& list : pictureLists) {
    // A choice's picture is stored under the text of the choice itself, next to the question
    // pictures but square.
    for (const std::string& choice : c.choices.at(list)) expectJpeg(photos / (choice + ".jpg"), 256, 256);
  }
  for (const json& g : c.groups.at("groups")) {
    for (const std::string& m : g.at("members").get<std::vector<std::string>>()) {
      expectJpeg(kImagesDir / "overall" / (m + ".jpg"), 256, 256);
    }
  }
}

namespace {

// Returns what the program printed, with stderr merged in. The status is the raw value from
// pclose, or -1 if the pipe could not be opened; 0 means a normal exit with code 0.
std::string RunGenerator(const fs::path& content, const fs::path& out, int& status) {
  const std::string cmd = "\"" + kGenerator.string() + "\" \"" + content.string() + "\" \"" + out.string() + "\" 2>&1";
  std::string output;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) output += buf;
  // Closing waits for the program to end, so it comes after the output has been read to its end.
  status = pclose(pipe);
  return output;
}

std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Paths relative to the root serve as keys, so that trees in different places can be compared.
    files[fs::relative(entry.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The process id and the object's address keep the folders of parallel runs and of objects alive
// at the same time apart.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("vex_content_test_" + std::to_string(::getpid()) + "_" +
                                                std::to_string(reinterpret_cast<uintptr_t>(this)));
  TempDir() { fs::create_directories(path); }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code does not report a failed removal by throwing, which would
    // end the program from inside a destructor.
    fs::remove_all(path, ec);
  }
};

}  // namespace

TEST(PictureGenerator, SameInputGivesTheSameBytes) {
  TempDir tmp;
  int status = 0;
  const std::string output = RunGenerator(kContentDir, tmp.path, status);
  ASSERT_EQ(status, 0) << output;
  const auto fresh = ReadTree(tmp.path);
  const auto built = ReadTree(kImagesDir);
  // Equal counts, with each fresh file found among the built ones, mean that both trees hold the
  // same files. A leftover picture in the build tree fails here.
  EXPECT_EQ(fresh.size(), built.size());
  for (const auto& [name, bytes] : fresh) {
    auto it = built.find(name);
    ASSERT_NE(it, built.end()) << name;
    // Comparing inside EXPECT_TRUE keeps the failure message to the file name instead of printing
    // the picture bytes.
    EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
  }
}

TEST(PictureGenerator, RefusesContentItCannotDraw) {
  struct Case {
    const char* what;
    std::string field;
    std::string value;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"an image key without a recipe", "question_image", "p_nobody", "p_nobody"},
      {"a picture choice without a picture", "choice_id", "hometown", "of a picture quiz has no picture"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    TempDir tmp;
    const fs::path content = tmp.path / "content";
    fs::create_directories(content);
    for (const char* f : {"pictures.json", "groups.json"}) fs::copy_file(kContentDir / f, content / f);
    // A copy, since the shared content must stay as it is for the other tests. Changing one field
    // of the first type 10 quiz keeps the rest of the input valid.
    json quizzes = TheContent().quizzes;
    for (json& q : quizzes.at("quiz")) {
      if (Type(q) == 10) {
        q[tc.field] = tc.value;
        break;
      }
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the generator reads it.
    std::ofstream(content / "quizzes.json") << quizzes.dump();
    int status = 0;
    const std::string output = RunGenerator(content, tmp.path / "out", status);
    EXPECT_NE(status, 0) << output;
    // A non-zero status alone could come from an unrelated failure, so the output must also name
    // the expected cause.
    EXPECT_NE(output.find(tc.message), std::string::npos) << output;
  }
}

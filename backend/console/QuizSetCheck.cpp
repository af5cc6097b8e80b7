/*
 * Turns the text of a quiz catalogue into a list of problems or, when there are none, into the
 * normalised body to store. Check works in passes that lean on one another: both arrays must be
 * there before they are read, the choices come first to collect the list ids, and the quizzes are
 * then held against those ids, the image store and the number each group needs.
 */
#include "backend/console/QuizSetCheck.h"

#include <array>
#include <nlohmann/json.hpp>
#include <set>

#include "backend/Content.h"
#include "backend/ImageStore.h"

namespace vexilora::backend {

namespace {

using json = nlohmann::json;

constexpr int kGroups = 11;
// The most quizzes any level's draw takes from each group (the normal and
// the demo tables together); a group with fewer leaves a play short.
constexpr std::array<int, kGroups> kMostDrawn = {2, 2, 2, 1, 2, 2, 1, 1, 2, 2, 6};

constexpr const char* kQuizKeys[] = {"id",     "type",           "question",     "question_ext", "choice_id",
                                     "answer", "question_image", "answer_image", "group"};

// Nine digits at most keep the later std::stoi within int, as 999999999 still fits. A sign, a
// space or an empty text is refused.
bool IsDecimal(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string QuizSetCheck::PicturePath(const std::string& key) { return "vexilora/photos/" + key + ".jpg"; }

QuizSetCheck::Result QuizSetCheck::Check(const std::string& text) const {
  Result result;
  auto& problems = result.problems;
  std::size_t more = 0;
  auto problem = [&](std::string line) {
    if (problems.size() < kMaxProblems)
      problems.push_back(std::move(line));
    else
      ++more;
  };
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    problem(std::string("JSON として読めません: ") + e.what());
    return result;
  }
  if (!doc.is_object()) {
    problem("全体が JSON のオブジェクトではありません");
    return result;
  }
  for (const char* key : {"quiz", "choice"}) {
    if (!doc.contains(key) || !doc[key].is_array()) problem(std::string("\"") + key + "\" の配列がありません");
  }
  if (!problems.empty()) return result;
  result.quizzes = doc["quiz"].size();
  result.choices = doc["choice"].size();

  std::set<std::string> lists;
  std::size_t index = 0;
  for (const json& c : doc["choice"]) {
    const std::string where = "選択肢 " + std::to_string(++index) + ": ";
    if (!c.is_object() || !c.contains("choice_id") || !c["choice_id"].is_string() || !c.contains("choice") ||
        !c["choice"].is_string()) {
      problem(where + "文字列の \"choice_id\" と \"choice\" が要ります");
      continue;
    }
    if (c["choice_id"].get<std::string>().empty() || c["choice"].get<std::string>().empty())
      problem(where + "\"choice_id\" と \"choice\" は空にできません");
    // Entries may share a choice_id, so a repeat is no problem. An entry reported above for an
    // empty text still registers its id, which spares the quizzes naming it a second message.
    lists.insert(c["choice_id"].get<std::string>());
  }

  std::array<int, kGroups> inGroup{};
  std::set<std::string> ids;
  index = 0;
  for (const json& q : doc["quiz"]) {
    std::string where = "クイズ " + std::to_string(++index);
    if (!q.is_object()) {
      problem(where + ": オブジェクトではありません");
      continue;
    }
    bool complete = true;
    for (const char* key : kQuizKeys) {
      if (!q.contains(key) || !q[key].is_string()) {
        problem(where + ": \"" + key + "\" がないか、文字列ではありません");
        complete = false;
      }
    }
    // The field helper reads a key as a string without asking, so an incomplete quiz is left here,
    // once all its missing keys are listed.
    if (!complete) continue;
    auto field = [&q](const char* key) { return q[key].get<std::string>(); };
    where += " (id " + field("id") + ")";
    for (const char* key : {"id", "type", "group"}) {
      if (!IsDecimal(field(key))) {
        problem(where + ": \"" + key + "\" が 10 進の数ではありません");
        complete = false;
      }
    }
    if (!complete) continue;
    if (!ids.insert(field("id")).second) problem(where + ": 同じ id のクイズがほかにもあります");
    const int type = std::stoi(field("type"));
    const int group = std::stoi(field("group"));
    if (type < 1 || type > 23) problem(where + ": 種類 " + field("type") + " はゲームが出題しません (1〜23)");
    if (group < 1 || group > kGroups)
      problem(where + ": グループ " + field("group") + " はゲームが出題しません (1〜11)");
    if (field("question").empty()) problem(where + ": 問題文が空です");
    if (field("answer").empty() && type != 6 && type != 7) problem(where + ": 答えが空です");
    // The group is about to index inGroup and the rules below are for known types, so a type or
    // group out of range ends this quiz's checks.
    if (type < 1 || type > 23 || group < 1 || group > kGroups) continue;
    // Type 5 counts twice: a single such quiz meets the 2 that group 1 needs. A quiz counts even
    // when it has other problems, so a missing picture is not also reported as a short group.
    inGroup[static_cast<std::size_t>(group - 1)] += type == 5 ? 2 : 1;

    // The choice kinds draw their other choices from a list, the ordering
    // kinds from the top or the bottom take the order of one, and the
    // blank-filling kinds their decoy letters from a letter set.
    const std::string choiceId = field("choice_id");
    const bool letters = type == 3 || type == 5;
    // Types 2, 4 and 8 are left out: their choice_id may be empty, but one they do name must
    // exist. Types 3 and 5 skip the list test, as theirs names a letter set.
    const bool needsList = type == 1 || type == 6 || type == 7 || type >= 9;
    if (letters && choiceId != "a" && choiceId != "b" && choiceId != "c" && choiceId != "d")
      problem(where + ": 穴埋めの文字セット \"" + choiceId + "\" はありません (a, b, c, d)");
    if (!letters && (needsList || !choiceId.empty()) && !lists.count(choiceId))
      problem(where + ": 選択肢リスト \"" + choiceId + "\" がありません");
    if (type >= 10 && field("question_image").empty()) problem(where + ": 画像クイズに問題の画像がありません");
    for (const char* key : {"question_image", "answer_image"}) {
      const std::string name = field(key);
      if (!name.empty() && !images_.Resolve(PicturePath(name)))
        problem(where + ": 画像 " + PicturePath(name) + " が画像ストアにありません");
    }
  }
  for (int g = 0; g < kGroups; ++g) {
    if (inGroup[static_cast<std::size_t>(g)] < kMostDrawn[static_cast<std::size_t>(g)]) {
      problem("グループ " + std::to_string(g + 1) + ": クイズが " +
              std::to_string(inGroup[static_cast<std::size_t>(g)]) + " 問しかありません (出題に " +
              std::to_string(kMostDrawn[static_cast<std::size_t>(g)]) + " 問要ります)");
    }
  }
  // Added directly, because the list is already full whenever more is above zero; the result then
  // holds kMaxProblems + 1 lines.
  if (more > 0) problems.push_back("ほかに " + std::to_string(more) + " 件の問題があります");
  if (problems.empty()) {
    try {
      // A ContentError becomes a problem like the others and leaves body empty, so a filled body
      // goes with an empty problem list.
      result.body = NormalizeQuizSet(doc);
    } catch (const ContentError& e) {
      problems.push_back(e.what());
    }
  }
  return result;
}

}  // namespace vexilora::backend

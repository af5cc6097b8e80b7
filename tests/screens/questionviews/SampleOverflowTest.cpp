// Every quiz of the sample catalogue, laid out in the quiz screen's real
// layout with the real fonts and text engine: its question on the question
// card, every entry it can put on a choice or item button, and every answer
// the answer screen can show for it. Each text must fit its label's box as it
// is drawn (wrapped, then shrunk at most to the label's floor) and none may
// be cut short.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Components.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Utf8.h"
#include "engine/render/Screen.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/TextEngine.h"
#include "game/play/TextAnim.h"
#include "game/play/TypeBaseView.h"
#include "game/quiz/QuizResponseData.h"
#include "game/quiz/QuizType.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/Screenshots.h"

namespace questionviews {
namespace {

namespace fs = std::filesystem;
using vexilora::QuizSceneType;
using vexilora::TypeBaseView;

// The view of each kind in the quiz scene, and how many choice labels it has.
struct ViewLabels {
  const char* view;
  const char* label;  // below the view's panel, the number appended
  int count;
};

ViewLabels LabelsOf(QuizSceneType type) {
  switch (type) {
    case QuizSceneType::Choice4: return {"TypeChoice4View", "Toggle", 4};
    case QuizSceneType::Order: return {"TypeOrderView", "Button", 4};
    case QuizSceneType::Multi: return {"TypeMultiView", "Toggle", 8};
    case QuizSceneType::Multi4Image: return {"TypeMulti4ImageView", "Toggle", 4};
    case QuizSceneType::Multi8Image: return {"TypeMulti8ImageView", "Toggle", 8};
    default: return {nullptr, nullptr, 0};
  }
}

// Quoted items joined by `separator`, as the order and several-answer views
// show their answers.
std::string Quoted(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += "「" + TypeBaseView::ReplaceWhitespace(item) + "」";
  }
  return out;
}

class SampleOverflowTest : public vextest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
    scene = engine::LayoutBuilder::BuildFile(fs::path(VEX_SOURCE_DIR) / "assets" / "layouts" / "scenes" / "Quiz.json");
    std::ifstream in(fs::path(VEX_SOURCE_DIR) / "backend" / "content" / "quizzes.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    catalogue = vexilora::QuizResponseData::Parse(text.str());
    for (const auto& c : catalogue.choice) choices[c.choice_id].push_back(c.choice);
  }
  void TearDown() override {
    engine::Engine::Instance().SetRenderer(nullptr);
    scene.reset();
    renderer.reset();
    ScreenTest::TearDown();
    engine::Screen::Reset();
  }

  // Lays `value` out in the label at `path` as it would be drawn.
  void Check(const vexilora::QuizData& quiz, const std::string& path, const std::string& value) {
    engine::Node* node = scene->Find(path);
    ASSERT_TRUE(node && node->text()) << path;
    engine::Text& label = *node->text();
    label.value = value;
    const engine::TextLayout& l = engine::TextEngine::Instance().Fit(label);
    const engine::Vec2 box = node->size();
    EXPECT_TRUE(!l.cut && l.width <= box.x + 0.01f && l.height <= box.y + 0.01f)
        << "quiz " << quiz.id << ", " << path << " (" << box.x << " x " << box.y << "): \"" << value << "\" takes "
        << l.width << " x " << l.height << " at size " << l.fontSize << (l.cut ? ", cut short" : "");
    ++checked;
    if (l.fontSize < label.fontSize) ++shrunk;
    if (label.minFontSize > 0.0f && l.fontSize <= label.minFontSize) atFloor.insert(quiz.id + " " + path);
  }

  std::unique_ptr<engine::OffscreenRenderer> renderer;
  std::unique_ptr<engine::Node> scene;
  vexilora::QuizResponseData catalogue;
  std::map<std::string, std::vector<std::string>> choices;
  int checked = 0, shrunk = 0;
  std::set<std::string> atFloor;
};

TEST_F(SampleOverflowTest, EveryQuestionChoiceAndAnswerFitsItsBox) {
  ASSERT_TRUE(engine::TextEngine::Instance().Available());
  ASSERT_GT(catalogue.quiz.size(), 200u);
  const std::string question = "QuestionCard/QuestionText";
  const std::string answer = "AnswerScreen/Panel/AnswerText";
  for (const auto& quiz : catalogue.quiz) {
    const int type = std::stoi(quiz.type);
    const std::vector<std::string>& list = choices[quiz.choice_id];
    const std::vector<std::string> rights = TypeBaseView::Split(quiz.answer, ';');

    // The question; a yes/no question with each entry it may show.
    if (type == static_cast<int>(vexilora::QuizType::YesNo)) {
      for (const auto& entry : list)
        Check(quiz, question, TypeBaseView::ReplaceWhitespace(quiz.question + entry + quiz.question_ext));
    } else {
      Check(quiz, question, TypeBaseView::ReplaceWhitespace(quiz.question));
    }

    // Every entry the view may put on a label, spread over its labels.
    const ViewLabels labels = LabelsOf(vexilora::SceneTypeOf(type));
    if (labels.view) {
      std::vector<std::string> entries = list;
      if (type == static_cast<int>(vexilora::QuizType::Choice4)) entries.push_back(quiz.answer);
      if (type == static_cast<int>(vexilora::QuizType::Order) || type >= 9)
        entries.insert(entries.end(), rights.begin(), rights.end());
      for (std::size_t i = 0; i < entries.size(); ++i)
        Check(quiz,
              std::string(labels.view) + "/Panel/" + labels.label + std::to_string(i % labels.count + 1) + "/Text",
              entries[i]);
    }

    // Every answer the answer screen may show: each run of four neighbours
    // of an ordered list (read backwards for the bottom-up kind), the four
    // items of an order quiz, all right answers of the several-answer kinds
    // (the views place up to four), the plain answer otherwise.
    if (type == static_cast<int>(vexilora::QuizType::OrderTop) ||
        type == static_cast<int>(vexilora::QuizType::OrderBottom)) {
      std::vector<std::string> ordered = list;
      if (type == static_cast<int>(vexilora::QuizType::OrderBottom)) ordered.assign(list.rbegin(), list.rend());
      for (std::size_t s = 0; s + 4 <= ordered.size(); ++s)
        Check(quiz, answer, Quoted({ordered.begin() + static_cast<long>(s), ordered.begin() + static_cast<long>(s + 4)}, "→"));
    } else if (type == static_cast<int>(vexilora::QuizType::Order)) {
      Check(quiz, answer, Quoted(rights, "→"));
    } else if (type >= 9) {
      Check(quiz, answer, Quoted({rights.begin(), rights.begin() + static_cast<long>(std::min<std::size_t>(4, rights.size()))}, ""));
    } else {
      Check(quiz, answer, TypeBaseView::ReplaceWhitespace(quiz.answer));
    }
  }
  EXPECT_GT(checked, 1000);
  std::cout << checked << " texts laid out, " << shrunk << " drawn smaller than their size, " << atFloor.size()
            << " at their floor\n";
  for (const auto& where : atFloor) std::cout << "  at the floor: quiz " << where << "\n";
}

// The question comes in letter by letter: each letter appears where it will
// stay, and a question too long for the card at its size is drawn at the
// size the whole text needs from the first letter on, rather than shrinking
// half-way; the next question starts from the layout's size again.
TEST_F(SampleOverflowTest, AQuestionsLettersComeInWhereTheyStayAtOneSize) {
  const engine::Node* real = scene->Find("QuestionCard/QuestionText");
  ASSERT_TRUE(real && real->text() && real->text()->minFontSize > 0.0f);
  engine::Node& node = engine::SceneManager::Canvas().CreateChild("QuestionText");
  node.SetSize(real->size());
  engine::Text& label = node.AddText();
  label.fontSize = real->text()->fontSize;
  label.lineSpacing = real->text()->lineSpacing;
  label.minFontSize = real->text()->minFontSize;
  auto& anim = node.AddBehaviour<vexilora::TextAnim>();
  Advance(engine::Engine::kFixedStep);  // the behaviour loads

  std::string longest;
  for (const auto& quiz : catalogue.quiz)
    if (engine::utf8::Length(quiz.question) > engine::utf8::Length(longest)) longest = quiz.question;
  const std::string question = TypeBaseView::ReplaceWhitespace(longest + longest);
  anim.StartAnim(question);
  std::vector<engine::TextLayout> frames;
  for (int i = 0; i < 400 && anim.IsAnimating(); ++i) {
    Advance(anim.textAnimInterval);
    frames.push_back(engine::TextEngine::Instance().Fit(label));
  }
  EXPECT_EQ(label.value, question);
  ASSERT_FALSE(frames.empty());
  const engine::TextLayout whole = frames.back();
  EXPECT_LT(whole.fontSize, real->text()->fontSize);
  EXPECT_FALSE(whole.cut);
  for (const engine::TextLayout& frame : frames) {
    EXPECT_EQ(frame.fontSize, whole.fontSize);
    ASSERT_EQ(frame.lines.size(), whole.lines.size());
    for (std::size_t i = 0; i < whole.lines.size(); ++i)
      EXPECT_EQ(whole.lines[i].rfind(frame.lines[i], 0), 0u) << frame.lines[i] << " is not where it stays";
  }

  anim.StartAnim("ひよりのメンバーカラーは何色？");
  Advance(1.0);
  EXPECT_EQ(engine::TextEngine::Instance().Fit(label).fontSize, real->text()->fontSize);
}

// The longest sample texts drawn where the player meets them, published in
// BUILD/screenshots/overflow/ for a person to look at: the longest question
// over the order view with the longest items, and the answer screen with the
// longest answer; every one of them drawn inside its label.
TEST_F(SampleOverflowTest, TheLongestSampleTextsDrawn) {
  const auto shoot = [&](const std::string& name, const std::vector<engine::Node*>& labels) {
    const auto file = vextest::ScreenshotDraft("overflow", name);
    std::string error;
    ASSERT_TRUE(renderer->Screenshot(*scene, file, error)) << error;
    vextest::PublishScreenshot(file, "overflow");
    vextest::ExpectPicture(*renderer, *scene, name, {}, labels);
  };
  for (std::size_t i = 0; i < scene->ChildCount(); ++i) {
    engine::Node* child = scene->Child(i);
    if (child->name().rfind("Type", 0) == 0 || child->name() == "AnswerScreen" || child->name() == "GameOverScreen")
      child->SetActive(false);
  }
  std::string longestQuestion, longestAnswer;
  for (const auto& quiz : catalogue.quiz) {
    if (engine::utf8::Length(quiz.question) > engine::utf8::Length(longestQuestion)) longestQuestion = quiz.question;
  }
  // The four neighbours of the ordered event list with the longest answer.
  const std::vector<std::string>& list = choices["event_order"];
  ASSERT_GE(list.size(), 4u);
  std::vector<std::string> events;
  for (std::size_t s = 0; s + 4 <= list.size(); ++s) {
    std::vector<std::string> run(list.begin() + static_cast<long>(s), list.begin() + static_cast<long>(s + 4));
    if (engine::utf8::Length(Quoted(run, "→")) > engine::utf8::Length(longestAnswer)) {
      longestAnswer = Quoted(run, "→");
      events = run;
    }
  }

  scene->Find("QuestionCard/QuestionText")->text()->value = TypeBaseView::ReplaceWhitespace(longestQuestion);
  engine::Node* order = scene->Find("TypeOrderView");
  order->SetActive(true);
  for (int i = 0; i < 4; ++i)
    order->Find("Panel/Button" + std::to_string(i + 1) + "/Text")->text()->value = events[static_cast<std::size_t>(i)];
  std::vector<engine::Node*> labels = {scene->Find("QuestionCard/QuestionText")};
  for (int i = 0; i < 4; ++i) labels.push_back(order->Find("Panel/Button" + std::to_string(i + 1) + "/Text"));
  shoot("order_longest", labels);

  engine::Node* answerScreen = scene->Find("AnswerScreen");
  answerScreen->SetActive(true);
  for (const char* hidden : {"Panel/PassMark", "Panel/LostMark", "ComboPointImage"}) answerScreen->Find(hidden)->SetActive(false);
  answerScreen->Find("Panel/AnswerText")->text()->value = longestAnswer;
  shoot("answer_longest", {answerScreen->Find("Panel/AnswerText")});
}

}  // namespace
}  // namespace questionviews

#pragma once

// The question views as the quiz screen holds them: each view's template
// placed at the bottom of a 750 x 1334 canvas, over the quiz screen's sky and
// question card, with the real sound player, catalogue and letter sets.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/play/TypeBaseView.h"
#include "game/common/SoundManager.h"
#include "game/quiz/Quiz.h"
#include "game/quiz/QuizModel.h"
#include "game/quiz/QuizType.h"
#include "game/quiz/RandomLetters.h"
#include "tests/fixtures/ScreenTest.h"

namespace questionviews {

// What a view reported.
struct Outcomes {
  int win = 0, lose = 0, pass = 0;
  int total() const { return win + lose + pass; }
};

class QuestionViewTest : public vextest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    canvas().SetSize({750.0f, 1334.0f});
    auto& backdrop = canvas().CreateChild("Backdrop");
    backdrop.SetSize({750.0f, 1334.0f});
    backdrop.AddImage().sprite = "bg/quiz";
    auto& card = canvas().CreateChild("QuestionCard");
    card.SetPosition({0.0f, 400.0f});
    card.SetSize({702.0f, 340.0f});
    card.AddImage().sprite = "quiz/question_card";
    auto& text = card.CreateChild("Text");
    text.SetSize({620.0f, 280.0f});
    auto& t = text.AddText();
    t.fontSize = 34;
    t.lineSpacing = 1.4f;
    canvas().CreateChild("SoundManager").AddBehaviour<vexilora::SoundManager>();
    vexilora::RandomLetters::Init();
  }

  static engine::Node& canvas() { return engine::SceneManager::Canvas(); }

  // Builds a view's template where the quiz screen puts it, hidden as the
  // screen keeps it between questions, with its callbacks counted.
  template <typename View>
  View& Place(const std::string& name) {
    engine::Node& node = engine::Templates::Instantiate(name, canvas());
    node.SetPosition({0.0f, -257.0f});
    auto* view = node.Get<View>();
    EXPECT_NE(view, nullptr) << name;
    view->onDidWin = [this] { ++outcomes.win; };
    view->onDidLose = [this] { ++outcomes.lose; };
    view->onDidPass = [this] { ++outcomes.pass; };
    Advance(0.05);
    node.SetActive(false);
    return *view;
  }

  // A question as the quiz screen plays it: Init, the question text, then
  // the choices once the text has run; the opening animations are let finish.
  template <typename View>
  void Ask(View& view, const vexilora::Quiz& quiz, int level, bool minus = false) {
    view.Init(quiz, minus);
    questionText = view.GetQuestionText();
    if (auto* label = canvas().Find("QuestionCard/Text")) label->text()->value = questionText;
    view.StartChoice(level);
    Advance(0.5);
  }

  // Replaces the catalogue's choice lists.
  static void SetChoices(const std::map<std::string, std::vector<std::string>>& lists) {
    vexilora::QuizResponseData data;
    for (const auto& [key, entries] : lists)
      for (const auto& entry : entries) data.choice.push_back({key, entry});
    vexilora::QuizModel::LoadChoiceData(data);
  }

  static vexilora::Quiz MakeQuiz(vexilora::QuizType type, std::string question, std::string answer,
                                 std::string choiceId = "list") {
    vexilora::Quiz q;
    q.id = 7;
    q.typeId = static_cast<int>(type);
    q.sceneTypeId = static_cast<int>(vexilora::SceneTypeOf(q.typeId));
    q.question = std::move(question);
    q.answer = std::move(answer);
    q.choiceId = std::move(choiceId);
    return q;
  }

  // The path of a part of the view below its panel.
  static std::string PathOf(const std::string& view, const std::string& part) {
    return view + "/Panel/" + part;
  }

  Outcomes outcomes;
  std::string questionText;
};

}  // namespace questionviews

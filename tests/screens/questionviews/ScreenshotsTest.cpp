// Every question view mid-answer and every picture effect half-way through
// the answer time, drawn by the window backend's software renderer and
// published in BUILD/screenshots/questionviews/ for a person to look at;
// each picture checked for its labels, its chosen and unchosen choices, its
// buttons and what its picture effect lets through.
#include <filesystem>

#include "engine/core/Components.h"
#include "engine/core/Input.h"
#include "engine/core/Utf8.h"
#include "engine/render/Screen.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/TestPicture.h"
#include "game/play/TypeBlankView.h"
#include "game/play/TypeChoice4View.h"
#include "game/play/TypeMulti4ImageView.h"
#include "game/play/TypeMulti8ImageView.h"
#include "game/play/TypeMultiView.h"
#include "game/play/TypeOrderView.h"
#include "game/play/TypeTextInputView.h"
#include "game/play/TypeYesNoView.h"
#include "game/quiz/QuizImages.h"
#include "tests/fixtures/Screenshots.h"
#include "tests/screens/questionviews/QuestionViewFixture.h"

namespace questionviews {
namespace {

using vexilora::Quiz;
using vexilora::QuizType;

// This is both the "members" choice list and the source of the names used as answers in the
// picture tests, so a name changed here must change in those quizzes too.
const std::vector<std::string> kMembers = {"朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか"};

class ScreenshotsTest : public QuestionViewTest {
 protected:
  void SetUp() override {
    QuestionViewTest::SetUp();
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
    SetChoices({{"members", kMembers},
                {"colors", {"ピンク", "水色", "黄色", "紫", "緑", "オレンジ", "白", "赤", "黒"}},
                {"songs", {"はじまりのステージ", "ミルキーウェイ・デイズ", "約束のリボン", "夏色シグナル", "きみと歩く坂道"}}});
    auto question = engine::MakeTestPicture(500, 256);
    vexilora::QuizImages::textures["question"] = question;
    // The answer picture: the same picture, warmer.
    auto answer = std::make_shared<engine::Texture>(*question);
    for (std::size_t i = 0; i + 3 < answer->rgba.size(); i += 4) answer->rgba[i + 2] /= 2;
    vexilora::QuizImages::textures["answer"] = answer;
  }
  void TearDown() override {
    engine::Engine::Instance().SetRenderer(nullptr);
    QuestionViewTest::TearDown();
    renderer.reset();
    engine::Screen::Reset();
  }
  // Draws the screen, publishes it, and checks the probes and that every
  // label in view but the `covered` one shows its letters.
  void Shot(const std::string& name, const std::vector<vextest::Probe>& probes, const engine::Node* covered = nullptr) {
    std::string error;
    const auto file = vextest::ScreenshotDraft("questionviews", name);
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
    vextest::PublishScreenshot(file, "questionviews");
    auto labels = vextest::LabelsUnder(canvas());
    std::erase(labels, covered);
    vextest::ExpectPicture(*renderer, engine::SceneManager::World(), name, probes, labels);
  }
  // A probe at the point (fx, fy) of a part of a view.
  static vextest::Probe At(const std::string& view, const std::string& part, const char* what, const char* colour,
                           int tolerance, float fx, float fy) {
    return vextest::On(canvas().Find(PathOf(view, part)), what, colour, tolerance, fx, fy);
  }
  // A choice drawn chosen (pink) or not (white), seen beside its label.
  static vextest::Probe Choice(const std::string& view, const std::string& part, bool chosen) {
    return chosen ? At(view, part, "a chosen choice", "#FF6FA5", 40, 0.1f, 0.7f)
                  : At(view, part, "a choice not chosen", "#FFFFFF", 8, 0.1f, 0.5f);
  }
  // The row of pass, clear and OK buttons in their colours, below their
  // gloss.
  static std::vector<vextest::Probe> Buttons(const std::string& view) {
    return {At(view, "PassButton", "the pass button", "#B79CFF", 30, 0.1f, 0.75f),
            At(view, "ClearButton", "the clear button", "#7CC8FF", 30, 0.1f, 0.75f),
            At(view, "OkButton", "the OK button", "#FF6FA5", 30, 0.1f, 0.75f)};
  }
  // The shown picture at one of the test picture's dots (fractions of the
  // picture), or what stands over it there.
  static vextest::Probe Picture(const std::string& view, const char* what, const char* colour, float fx, float fy,
                                int tolerance = 24) {
    return vextest::On(canvas().Find(view + "/QuestionImage/Image"), what, colour, tolerance, fx, fy);
  }
  static std::vector<vextest::Probe> With(std::vector<vextest::Probe> a, const std::vector<vextest::Probe>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  void TapOk(const std::string& path) { ASSERT_TRUE(Tap(path)) << path; }
  engine::Color Pixel(int x, int y) const { return renderer->Pixel(x, y); }
  // What a picture's effect still hides shows the stage-curtain cover of the
  // picture frame, away from what is revealed (at half time the bars and the
  // first circle are at the picture's far edges): a fold of the curtain and
  // the valance above it, never the flat lavender of an empty frame.
  void ExpectCover(const std::string& name) {
    renderer->Render(engine::SceneManager::World());
    const vextest::PixelSource pixel = [this](int x, int y) { return Pixel(x, y); };
    vextest::ExpectShows(pixel, name, {{"a fold of the curtain", 216, 686, "#A3466F"}, {"the valance", 193, 540, "#F273A3"}});
    EXPECT_FALSE(vextest::Shows(pixel, 216, 686, "#F3ECF8")) << name;
  }

  std::unique_ptr<engine::OffscreenRenderer> renderer;
};

TEST_F(ScreenshotsTest, ToggleViewsMidAnswer) {
  auto& choice4 = Place<vexilora::TypeChoice4View>("TypeChoice4View");
  Ask(choice4, MakeQuiz(QuizType::Choice4, "ひよりのメンバーカラーは何色？", "ピンク", "colors"), 3);
  TapOk(PathOf("TypeChoice4View", "Toggle2"));
  Shot("choice4", With(Buttons("TypeChoice4View"), {Choice("TypeChoice4View", "Toggle2", true),
                                                     Choice("TypeChoice4View", "Toggle1", false),
                                                     Choice("TypeChoice4View", "Toggle4", false)}));
  choice4.FinishChoice();
  Advance(0.5);

  auto& yesno = Place<vexilora::TypeYesNoView>("TypeYesNoView");
  Quiz yn = MakeQuiz(QuizType::YesNo, "しずくの出身地は ", "北海道", "colors");
  yn.questionExt = " である。○か×か？";
  Ask(yesno, yn, 0);
  TapOk(PathOf("TypeYesNoView", "Toggle1"));
  Shot("yesno", With(Buttons("TypeYesNoView"),
                     {At("TypeYesNoView", "Toggle1/On", "the chosen ○'s gold ring", "#FFC53D", 30, 0.5f, 0.02f)}));
  yesno.FinishChoice();
  Advance(0.5);

  // No pass left: the pass button is grey.
  auto& multi = Place<vexilora::TypeMultiView>("TypeMultiView");
  multi.EnablePassButton(false);
  Ask(multi, MakeQuiz(QuizType::Multi, "ななせが好きな色をすべて選んでね", "黄色;オレンジ;白", "colors"), 3);
  TapOk(PathOf("TypeMultiView", "Toggle1"));
  TapOk(PathOf("TypeMultiView", "Toggle4"));
  Shot("multi", {At("TypeMultiView", "PassButton", "the greyed pass button", "#8F82AE", 16, 0.1f, 0.75f),
                 At("TypeMultiView", "OkButton", "the OK button", "#FF6FA5", 30, 0.1f, 0.75f),
                 Choice("TypeMultiView", "Toggle1", true), Choice("TypeMultiView", "Toggle4", true),
                 Choice("TypeMultiView", "Toggle2", false)});
}

TEST_F(ScreenshotsTest, PictureViewsMidAnswer) {
  auto& four = Place<vexilora::TypeMulti4ImageView>("TypeMulti4ImageView");
  Quiz q = MakeQuiz(QuizType::Multi4ImageMosaic, "この写真のメンバーは誰？", "柚木 ななせ", "members");
  q.questionImage = "question";
  Ask(four, q, 4);
  four.UpdateImage(15.0f, 9.0f);
  TapOk(PathOf("TypeMulti4ImageView", "Toggle3"));
  Shot("multi4image", With(Buttons("TypeMulti4ImageView"),
                           {Choice("TypeMulti4ImageView", "Toggle3", true),
                            Choice("TypeMulti4ImageView", "Toggle1", false),
                            Picture("TypeMulti4ImageView", "the picture's pink dot", "#FF8FB1", 0.18f, 0.35f),
                            Picture("TypeMulti4ImageView", "its blue dot", "#7CC8FF", 0.4f, 0.7f)}));
  four.FinishChoice();
  Advance(0.5);

  auto& eight = Place<vexilora::TypeMulti8ImageView>("TypeMulti8ImageView");
  q = MakeQuiz(QuizType::Multi8ImageCircleMask, "写っているメンバーをすべて選んでね", "朝凪 ひより;氷室 あおい", "members");
  q.questionImage = "question";
  Ask(eight, q, 5);
  eight.UpdateImage(10.0f, 6.0f);
  TapOk(PathOf("TypeMulti8ImageView", "Toggle2"));
  Shot("multi8image", With(Buttons("TypeMulti8ImageView"),
                           {Choice("TypeMulti8ImageView", "Toggle2", true),
                            Choice("TypeMulti8ImageView", "Toggle1", false),
                            Picture("TypeMulti8ImageView", "the blue dot through a circle", "#69AAD8", 0.4f, 0.7f)}));
  // The pink dot lies outside both circles: the cover hides it.
  const auto hidden = Picture("TypeMulti8ImageView", "the pink dot", "#FF8FB1", 0.18f, 0.35f);
  EXPECT_FALSE(vextest::Shows([this](int x, int y) { return Pixel(x, y); }, hidden.x, hidden.y, hidden.colour))
      << "the cover hides the pink dot";
}

TEST_F(ScreenshotsTest, EveryPictureEffectHalfWay) {
  auto& view = Place<vexilora::TypeMulti4ImageView>("TypeMulti4ImageView");
  const std::string v = "TypeMulti4ImageView";
  // Half-way, what each effect lets through of the test picture (its dots at
  // known places); what it hides shows the cover (ExpectCover).
  const struct {
    QuizType type;
    const char* name;
    std::vector<vextest::Probe> probes;
  } effects[] = {
      {QuizType::Multi4ImageMosaic, "mosaic",
       {Picture(v, "the pink dot in blocks", "#FF8FB1", 0.18f, 0.35f),
        Picture(v, "the blue dot", "#7CC8FF", 0.4f, 0.7f)}},
      {QuizType::Multi4Image2Photo, "twophoto",
       {Picture(v, "the pink dot", "#FF8FB1", 0.18f, 0.35f), Picture(v, "the purple dot", "#8477D8", 0.8f, 0.68f)}},
      {QuizType::Multi4ImageBarVMask, "barv",
       {Picture(v, "the strip let through at the right", "#C9EFFB", 0.985f, 0.9f, 16)}},
      {QuizType::Multi4ImageBarHMask, "barh",
       {Picture(v, "the strip let through at the bottom", "#C4CEFE", 0.15f, 0.985f, 16)}},
      {QuizType::Multi4ImageCircleMask, "circle",
       {Picture(v, "the green dot through the circle", "#6FD6A8", 0.92f, 0.21f)}},
      {QuizType::Multi4Image2BarVMask, "twobarv", {}},
      {QuizType::Multi4Image2BarHMask, "twobarh",
       {Picture(v, "the line let through at the bottom", "#C3CEFE", 0.15f, 0.995f, 16)}},
  };
  for (const auto& [type, name, probes] : effects) {
    Quiz q = MakeQuiz(type, "この写真のメンバーは誰？", "月見里 しずく", "members");
    q.questionImage = "question";
    q.answerImage = "answer";
    Ask(view, q, 4);
    view.UpdateImage(10.0f, 5.0f);
    Shot(std::string("effect_") + name, With(Buttons(v), probes));
    const auto effect = view.GetQuizImage()->type();
    if (effect != vexilora::QuizImage::Type::Mosaic && effect != vexilora::QuizImage::Type::TwoPhoto) ExpectCover(name);
    view.FinishChoice();
    Advance(0.5);
  }
  // The answer of a two-photo question.
  Quiz q = MakeQuiz(QuizType::Multi4Image2Photo, "この写真のメンバーは誰？", "月見里 しずく", "members");
  q.questionImage = "question";
  q.answerImage = "answer";
  Ask(view, q, 4);
  TapOk(PathOf("TypeMulti4ImageView", "PassButton"));
  Shot("effect_twophoto_answer", {Picture(v, "the answer picture's pink dot", "#FF8F58", 0.18f, 0.35f)});
}

TEST_F(ScreenshotsTest, LetterViewsMidAnswer) {
  auto& blank = Place<vexilora::TypeBlankView>("TypeBlankView");
  Ask(blank, MakeQuiz(QuizType::Blank, "しずくのキャッチフレーズは？", "みずいろのかぜ", "a"), 2, true);
  // The first two blanks filled right.
  const auto blanks = engine::utf8::Decode(blank.GetBlankAnswerText());
  for (std::size_t k = 0; k < 2; ++k) {
    std::string letter;
    engine::utf8::Append(letter, blanks[k]);
    for (int i = 0; i < 18; ++i) {
      engine::Node* b = blank.buttons()[i];
      if (b->button()->interactable && b->Find("Text")->text()->value == letter) {
        blank.OnTapLetter(i);
        break;
      }
    }
  }
  EXPECT_EQ(engine::utf8::Length(blank.GetChoicedText()), 2u);
  Shot("blank", With(Buttons("TypeBlankView"),
                     {At("TypeBlankView", "FormImage/Form/Blank3", "an empty blank", "#FFF6FA", 8, 0.5f, 0.5f),
                      At("TypeBlankView", "FormImage/Form/Blank3", "its pink rim", "#FF9CC2", 30, 0.5f, 0.0f)}));
  blank.FinishChoice();
  Advance(0.5);

  auto& longWord = blank;
  Ask(longWord, MakeQuiz(QuizType::Blank, "グループのデビュー曲は？", "ミルキーウェイデイズ", "b"), 0);
  Shot("blank_long", Buttons("TypeBlankView"));
  longWord.FinishChoice();
  Advance(0.5);

  auto& order = Place<vexilora::TypeOrderView>("TypeOrderView");
  Ask(order, MakeQuiz(QuizType::OrderTop, "発売された順に並べてね", "", "songs"), 0);
  for (int p = 0, taps = 0; p < 4 && taps < 1; ++p) {
    const auto& hints = order.GetHintFormIndexes();
    if (std::find(hints.begin(), hints.end(), p) != hints.end()) continue;
    order.OnTapButton(order.GetButtonIdListAsAnswer()[p]);
    ++taps;
  }
  Shot("order", With(Buttons("TypeOrderView"),
                     {At("TypeOrderView", "Button1/Letter", "a choice's letter badge", "#B79CFF", 30, 0.2f, 0.5f)}));
  order.FinishChoice();
  Advance(0.5);

  auto& text = Place<vexilora::TypeTextInputView>("TypeTextInputView");
  Ask(text, MakeQuiz(QuizType::TextInput, "りんかの愛称をひらがなで答えてね", "りんりん"), 0);
  ASSERT_TRUE(engine::Input::TypeText("りんり"));
  Advance(0.1);
  // The entry card floats above the pass and OK buttons, which stay in view;
  // the keyboard covers the button that opens it.
  Shot("textinput_keyboard",
       {{"pass button", 135, 1266, "#B79CFF", 30}, {"OK button", 615, 1266, "#FF6FA5", 30},
        {"entry card", 375, 1140, "#FFFFFF", 8}},
       canvas().Find(PathOf("TypeTextInputView", "KeyboardButton")));
  ASSERT_TRUE(Command("type ん").ok);
  ASSERT_TRUE(Command("key enter").ok);
  Advance(0.1);
  Shot("textinput", With(Buttons("TypeTextInputView"),
                         {At("TypeTextInputView", "FormImage", "the answer's card", "#FFFFFF", 4, 0.03f, 0.5f)}));
}

}  // namespace
}  // namespace questionviews

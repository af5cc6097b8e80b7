// Every question view mid-answer and every picture effect half-way through
// the answer time, drawn by the window backend's software renderer into
// BUILD/screenshots/questionviews/ for a person to look at.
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

const std::vector<std::string> kMembers = {"朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか"};

class ScreenshotsTest : public QuestionViewTest {
 protected:
  void SetUp() override {
    QuestionViewTest::SetUp();
    renderer = std::make_unique<engine::OffscreenRenderer>();
    engine::Engine::Instance().SetRenderer(renderer.get());
    dir = std::filesystem::path(VEX_BINARY_DIR) / "screenshots" / "questionviews";
    std::filesystem::create_directories(dir);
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
  void Shot(const std::string& name) {
    std::string error;
    const auto file = dir / (name + ".png");
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 10000u) << name;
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
  std::filesystem::path dir;
};

TEST_F(ScreenshotsTest, ToggleViewsMidAnswer) {
  auto& choice4 = Place<vexilora::TypeChoice4View>("TypeChoice4View");
  Ask(choice4, MakeQuiz(QuizType::Choice4, "ひよりのメンバーカラーは何色？", "ピンク", "colors"), 3);
  TapOk(PathOf("TypeChoice4View", "Toggle2"));
  Shot("choice4");
  choice4.FinishChoice();
  Advance(0.5);

  auto& yesno = Place<vexilora::TypeYesNoView>("TypeYesNoView");
  Quiz yn = MakeQuiz(QuizType::YesNo, "しずくの出身地は ", "北海道", "colors");
  yn.questionExt = " である。○か×か？";
  Ask(yesno, yn, 0);
  TapOk(PathOf("TypeYesNoView", "Toggle1"));
  Shot("yesno");
  yesno.FinishChoice();
  Advance(0.5);

  // No pass left: the pass button is grey.
  auto& multi = Place<vexilora::TypeMultiView>("TypeMultiView");
  multi.EnablePassButton(false);
  Ask(multi, MakeQuiz(QuizType::Multi, "ななせが好きな色をすべて選んでね", "黄色;オレンジ;白", "colors"), 3);
  TapOk(PathOf("TypeMultiView", "Toggle1"));
  TapOk(PathOf("TypeMultiView", "Toggle4"));
  Shot("multi");
}

TEST_F(ScreenshotsTest, PictureViewsMidAnswer) {
  auto& four = Place<vexilora::TypeMulti4ImageView>("TypeMulti4ImageView");
  Quiz q = MakeQuiz(QuizType::Multi4ImageMosaic, "この写真のメンバーは誰？", "柚木 ななせ", "members");
  q.questionImage = "question";
  Ask(four, q, 4);
  four.UpdateImage(15.0f, 9.0f);
  TapOk(PathOf("TypeMulti4ImageView", "Toggle3"));
  Shot("multi4image");
  four.FinishChoice();
  Advance(0.5);

  auto& eight = Place<vexilora::TypeMulti8ImageView>("TypeMulti8ImageView");
  q = MakeQuiz(QuizType::Multi8ImageCircleMask, "写っているメンバーをすべて選んでね", "朝凪 ひより;氷室 あおい", "members");
  q.questionImage = "question";
  Ask(eight, q, 5);
  eight.UpdateImage(10.0f, 6.0f);
  TapOk(PathOf("TypeMulti8ImageView", "Toggle2"));
  Shot("multi8image");
}

TEST_F(ScreenshotsTest, EveryPictureEffectHalfWay) {
  auto& view = Place<vexilora::TypeMulti4ImageView>("TypeMulti4ImageView");
  const std::pair<QuizType, const char*> effects[] = {
      {QuizType::Multi4ImageMosaic, "mosaic"},         {QuizType::Multi4Image2Photo, "twophoto"},
      {QuizType::Multi4ImageBarVMask, "barv"},         {QuizType::Multi4ImageBarHMask, "barh"},
      {QuizType::Multi4ImageCircleMask, "circle"},     {QuizType::Multi4Image2BarVMask, "twobarv"},
      {QuizType::Multi4Image2BarHMask, "twobarh"},
  };
  for (const auto& [type, name] : effects) {
    Quiz q = MakeQuiz(type, "この写真のメンバーは誰？", "月見里 しずく", "members");
    q.questionImage = "question";
    q.answerImage = "answer";
    Ask(view, q, 4);
    view.UpdateImage(10.0f, 5.0f);
    Shot(std::string("effect_") + name);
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
  Shot("effect_twophoto_answer");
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
  Shot("blank");
  blank.FinishChoice();
  Advance(0.5);

  auto& longWord = blank;
  Ask(longWord, MakeQuiz(QuizType::Blank, "グループのデビュー曲は？", "ミルキーウェイデイズ", "b"), 0);
  Shot("blank_long");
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
  Shot("order");
  order.FinishChoice();
  Advance(0.5);

  auto& text = Place<vexilora::TypeTextInputView>("TypeTextInputView");
  Ask(text, MakeQuiz(QuizType::TextInput, "りんかの愛称をひらがなで答えてね", "りんりん"), 0);
  ASSERT_TRUE(engine::Input::TypeText("りんり"));
  Advance(0.1);
  Shot("textinput_keyboard");
  // The entry card floats above the pass and OK buttons, which stay in view.
  renderer->Render(engine::SceneManager::World());
  vextest::ExpectShows([this](int x, int y) { return renderer->Pixel(x, y); }, "textinput_keyboard",
                       {{"pass button", 135, 1266, "#B79CFF", 30},
                        {"OK button", 615, 1266, "#FF6FA5", 30},
                        {"entry card", 375, 1140, "#FFFFFF", 8}});
  ASSERT_TRUE(Command("type ん").ok);
  ASSERT_TRUE(Command("key enter").ok);
  Advance(0.1);
  Shot("textinput");
}

}  // namespace
}  // namespace questionviews

// Where the parts of the answer and game-over overlays sit once their
// entrance has played: the answer overlay leaves a picture quiz's picture in
// view, and the game-over panel keeps its parts apart and inside its card.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/screens/quiz/QuizScreenTest.h"

namespace quizscreen {
namespace {

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The space between two rectangles that do not overlap (the larger of the
// horizontal and vertical gaps).
float Gap(const engine::Rect& a, const engine::Rect& b) {
  const float dx = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
  const float dy = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
  return std::max(dx, dy);
}

class OverlayLayoutTest : public QuizScreenTest {
 protected:
  // The answer overlay's parts that are shown, with their rectangles.
  std::vector<std::pair<std::string, engine::Rect>> ShownAnswerParts() {
    std::vector<std::pair<std::string, engine::Rect>> out;
    for (const char* part :
         {"WinLostImage", "ComboPointImage", "AdditionalPointImage", "PointImage", "Panel"}) {
      auto* n = Find(std::string("AnswerScreen/") + part);
      if (n && n->ActiveInHierarchy() && n->opacity() > 0.0f) out.emplace_back(part, n->CanvasRect());
    }
    return out;
  }
};

TEST_F(OverlayLayoutTest, TheAnswerOverlayLeavesThePictureInView) {
  User().heartNum = 5;
  StartPlay(4, QuizType::Multi4ImageMosaic);
  const std::string picture = ViewName() + "/QuestionImage";
  ASSERT_TRUE(IsActive(picture));
  const engine::Rect shown = Find(picture)->CanvasRect();

  const auto check = [&](const char* outcome) {
    SCOPED_TRACE(outcome);
    // While the points rise (the panel and stamp have popped in), and once
    // the entrance has settled.
    for (double wait : {0.0, 1.0}) {
      Advance(wait);
      const auto parts = ShownAnswerParts();
      EXPECT_FALSE(parts.empty());
      for (const auto& [name, rect] : parts) EXPECT_FALSE(Overlap(rect, shown)) << name;
    }
  };
  AnswerChoice(true);
  check("right");
  Next();
  AnswerChoice(true);
  check("right again, with the combo badge");
  Next();
  AnswerChoice(false);
  check("wrong");
  Next();
  PassQuestion();
  check("passed");
}

TEST_F(OverlayLayoutTest, TheGameOverPanelKeepsItsPartsApartAndInsideItsCard) {
  User().heartNum = 2;
  StartPlay(0);
  for (int i = 0; i < 3; ++i) {
    AnswerChoice(false);
    if (i < 2) Next();
  }
  ASSERT_TRUE(Tap("AnswerScreen/Panel/NextButton"));
  Advance(1.0);
  ASSERT_TRUE(GameOver()->IsOpen());

  // The panel picture's white card lies 12 in from its sides and 20 from its
  // top and bottom; its question line ends 402 below the picture's top.
  const engine::Rect panel = Find("GameOverScreen/Panel")->CanvasRect();
  const engine::Rect card{panel.x + 12, panel.y + 20, panel.w - 24, panel.h - 40};
  const float questionBottom = panel.y + 402;
  constexpr float kMargin = 24.0f;
  constexpr float kSpacing = 16.0f;

  const char* parts[] = {"HeartCountView", "YesButton", "CMButton", "HeartButton", "CloseButton"};
  std::vector<engine::Rect> rects;
  for (const char* part : parts) {
    SCOPED_TRACE(part);
    auto* n = Find(std::string("GameOverScreen/Panel/") + part);
    ASSERT_TRUE(n && n->ActiveInHierarchy());
    const engine::Rect r = n->CanvasRect();
    EXPECT_GE(r.x, card.x + kMargin);
    EXPECT_LE(r.x + r.w, card.x + card.w - kMargin);
    EXPECT_GE(r.y, questionBottom + kMargin);
    EXPECT_LE(r.y + r.h, card.y + card.h - kMargin);
    rects.push_back(r);
  }
  for (std::size_t i = 0; i < rects.size(); ++i)
    for (std::size_t j = i + 1; j < rects.size(); ++j)
      EXPECT_GE(Gap(rects[i], rects[j]), kSpacing) << parts[i] << " and " << parts[j];
}

}  // namespace
}  // namespace quizscreen

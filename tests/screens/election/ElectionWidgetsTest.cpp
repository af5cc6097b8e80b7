// The election widgets: the title plate with its faces and pulses, the
// scrolling board and its message, and the sliding decoration.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>
#include <string>

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Tween.h"
#include "game/rankings/Board.h"
#include "game/rankings/BoardAnimation.h"
#include "game/rankings/RankingHeader.h"
#include "tests/screens/progression/WidgetScreenTest.h"

namespace {

using vexilora::Board;
using vexilora::BoardAnimation;
using vexilora::MemberData;
using vexilora::RankingHeader;

// Fixture for the widget tests. Both helpers look their node up by name on each call and
// dereference the result unchecked, so a test has to load or instantiate that widget before it
// calls them.
class ElectionWidgetsTest : public vextest::WidgetScreenTest {
 protected:
  RankingHeader& Plate() { return *Find("RankingHeader")->Get<RankingHeader>(); }
  Board& TheBoard() { return *Find("Board")->Get<Board>(); }
};

TEST_F(ElectionWidgetsTest, PlateShowsThePlaceholderThenTheTitleAndTheFacesOfTheList) {
  LoadScene("Top", {Placed("RankingHeader")});
  EXPECT_EQ(TextOf("RankingHeader/TitleImage/Text"), "第  回総選挙");
  EXPECT_EQ(Plate().personNum, 5);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(IsActive("RankingHeader/Image" + std::to_string(i)));

  // Two members with pictures and one without: the third face keeps its own.
  Plate().UpdateContents("第12回総選挙", {MemberData{"氷室 あおい", "900", "1"},
                                          MemberData{"朝凪 ひより", "800", "2"},
                                          MemberData{"知らない人", "700", "3"}});
  // The title is replaced as a whole, so the number in the placeholder's gap comes from the
  // caller's string and not from the plate.
  EXPECT_EQ(TextOf("RankingHeader/TitleImage/Text"), "第12回総選挙");
  auto face = [&](int i) { return Find("RankingHeader/Image" + std::to_string(i))->image()->texture; };
  ASSERT_NE(face(1), nullptr);
  ASSERT_NE(face(2), nullptr);
  EXPECT_NE(face(1), face(2));
  // A null texture here means that no picture was assigned since loading. Face 3 had a list entry
  // whose name has no picture; face 4 had no entry at all.
  EXPECT_EQ(face(3), nullptr);
  EXPECT_EQ(face(4), nullptr);

  // A shorter list later leaves the faces beyond it as they were.
  auto first = face(1), second = face(2);
  // One entry against two filled faces: face 1 must change to the new member's picture, while face
  // 2 must still hold the very texture remembered above. A list is written over the faces from the
  // front, without clearing the rest.
  Plate().UpdateContents("第13回総選挙", {MemberData{"夏目 りんか", "1", "1"}});
  EXPECT_NE(face(1), first);
  EXPECT_EQ(face(2), second);
}

TEST_F(ElectionWidgetsTest, PlateWithThreeMembersHidesTheFourthAndFifthFaceAndMark) {
  LoadScene("Top");
  // Built by hand so the member count can be set between load and start.
  auto& node = engine::Templates::Instantiate("RankingHeader", engine::SceneManager::Canvas());
  node.Get<RankingHeader>()->personNum = 3;
  // The first step runs the plate's start, where personNum decides which faces and marks stay
  // visible. Setting the count after this step would come too late for the checks below.
  Advance(0.1);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(IsActive("RankingHeader/Image" + std::to_string(i)), i <= 3);
    EXPECT_EQ(IsActive("RankingHeader/RankImage" + std::to_string(i)), i <= 3);
  }
  // Only the faces in use are filled.
  node.Get<RankingHeader>()->UpdateContents("第1回総選挙", {{"朝凪 ひより", "", ""}, {"月見里 しずく", "", ""},
                                                           {"柚木 ななせ", "", ""}, {"氷室 あおい", "", ""}});
  EXPECT_NE(Find("RankingHeader/Image3")->image()->texture, nullptr);
  // The fourth member of the list is one whose picture loads in the test above, so an empty
  // texture here comes from the count of three and not from a missing picture.
  EXPECT_EQ(Find("RankingHeader/Image4")->image()->texture, nullptr);
}

TEST_F(ElectionWidgetsTest, CrownAndFirstPlaceMarkPulseUntilThePlateIsDestroyed) {
  LoadScene("Top", {Placed("RankingHeader")});
  auto* crown = Find("RankingHeader/Crown");
  auto* no1 = Find("RankingHeader/No1");
  ASSERT_TRUE(crown && no1);
  EXPECT_EQ(Plate().crownObj, crown);
  EXPECT_EQ(Plate().no1Obj, no1);
  // The pulse swings between 1.0 and 1.05, one PULSE_DURATION each way. Half a duration gives the
  // midpoint, 1 + 0.05 / 2 = 1.025.
  Advance(RankingHeader::PULSE_DURATION / 2);
  EXPECT_NEAR(crown->scale(), 1.025f, 0.003f);
  Advance(RankingHeader::PULSE_DURATION / 2);
  EXPECT_NEAR(crown->scale(), 1.05f, 0.003f);
  EXPECT_NEAR(no1->scale(), 1.05f, 0.003f);
  Advance(RankingHeader::PULSE_DURATION);
  EXPECT_NEAR(crown->scale(), 1.0f, 0.003f);
  // Two durations have passed, so this ends at 12.5. After 12 the scale is back at 1.0, and the
  // remaining half brings it up to 1.025 again; a pulse that stopped or drifted would miss that
  // value.
  Advance(RankingHeader::PULSE_DURATION * 10.5);
  EXPECT_NEAR(crown->scale(), 1.025f, 0.003f);  // still going, never beyond 1.05

  const auto running = engine::Tweens::Count();
  Find("RankingHeader")->Destroy();
  Advance(0.1);
  // The crown and the first place mark each run a tween, so at least two must be gone. The check
  // is an upper bound because other tweens may end in the same step.
  EXPECT_LE(engine::Tweens::Count(), running - 2);
}

// The message is built by a static function of two strings, so this test needs neither a scene nor
// the fixture.
TEST(BoardMessage, NamesTheRunningElectionAndCheersTheFavourite) {
  struct Case {
    const char* number;
    const char* favorite;
    const char* text;
  };
  // The number passed in is one less than the number shown: "12" gives 第13回 and "0" gives 第1回. An
  // empty number leaves a gap in its place, and an empty favourite drops the whole second sentence
  // but keeps the wide space before it.
  const Case cases[] = {
      {"", "", "第 回総選挙開催中！！！　"},
      {"", "柚木 ななせ", "第 回総選挙開催中！！！　クイズに答えて柚木 ななせを応援しよう！！！"},
      {"12", "", "第13回総選挙開催中！！！　"},
      {"12", "朝凪 ひより", "第13回総選挙開催中！！！　クイズに答えて朝凪 ひよりを応援しよう！！！"},
      {"0", "", "第1回総選挙開催中！！！　"},
  };
  for (const auto& c : cases) EXPECT_EQ(Board::ElectionMessage(c.number, c.favorite), c.text) << c.number;
  // The number has to be readable to its last character: "12a" is refused and not taken as 12. The
  // empty string is the one non-number that is accepted, as the first two cases show.
  EXPECT_THROW(Board::ElectionMessage("12a", ""), std::invalid_argument);
  EXPECT_THROW(Board::ElectionMessage("abc", ""), std::invalid_argument);
}

TEST_F(ElectionWidgetsTest, BoardStartsEmptyAndScrollsLeftAt150UnitsASecond) {
  LoadScene("Top", {Placed("Board", 0, 480)});
  auto* text = Find("Board/Viewport/Mask/Content");
  ASSERT_EQ(TheBoard().contentText, text);
  EXPECT_EQ(text->text()->value, "");
  TheBoard().SetText("第13回総選挙開催中！！！　");
  EXPECT_FLOAT_EQ(TheBoard().TextWidth(), text->text()->PreferredWidth());
  EXPECT_FLOAT_EQ(text->size().x, TheBoard().TextWidth());
  // The start is read after SetText and compared with a later reading, so the test does not depend
  // on how far the board moved while loading.
  const float start = TheBoard().TextPositionX();
  Advance(1.0);
  EXPECT_NEAR(TheBoard().TextPositionX(), start - 150.0f, 0.5f);
  // The object's left edge sits at the position, counted from the board's left edge.
  const float left = text->position().x - text->size().x / 2 + text->parent()->size().x / 2;
  // The node is expected one frame's step, 150 / 60 = 2.5 units, to the right of the stored
  // position.
  EXPECT_NEAR(left, TheBoard().TextPositionX() + 150.0f / 60.0f, 0.5f);
}

TEST_F(ElectionWidgetsTest, AWideTextScrollsFullyOutBeforeEnteringAgainAt800) {
  LoadScene("Top", {Placed("Board", 0, 480)});
  std::string wide;
  // Six copies make the text wider than 750, which the assertion below confirms, so the restart
  // has to depend on the text's own width.
  for (int i = 0; i < 6; ++i) wide += "第13回総選挙開催中！！！　";
  TheBoard().SetText(wide);
  const float width = TheBoard().TextWidth();
  ASSERT_GT(width, 750.0f);
  float lowest = Board::TEXT_START_POSITION_X;
  bool restarted = false;
  // Long enough to cross 800 + width once.
  const int frames = static_cast<int>((800.0f + width) / 150.0f * 60.0f) + 120;
  float previous = TheBoard().TextPositionX();
  for (int i = 0; i < frames && !restarted; ++i) {
    Advance(1.0 / 60.0);
    const float now = TheBoard().TextPositionX();
    // Scrolling lowers the position, so a rise between two frames can be nothing but the restart.
    if (now > previous) {
      restarted = true;
      EXPECT_FLOAT_EQ(now, Board::TEXT_START_POSITION_X);
    }
    lowest = std::min(lowest, now);
    previous = now;
  }
  ASSERT_TRUE(restarted);
  // Its right edge reached the board's left edge (within one frame's step)
  // before it started again; it never restarted any earlier.
  EXPECT_GE(lowest, -width);
  // For a width of 1000 the lowest position seen must lie from -1000 up to just under -997.49. The
  // frame that crosses the end already reports the restart position, so the last reading before it
  // may be up to 2.5 short.
  EXPECT_LT(lowest, -width + 150.0f / 60.0f + 0.01f);
}

TEST_F(ElectionWidgetsTest, ATextGivenBeforeTheBoardStartsIsKept) {
  LoadScene("Top");
  auto& node = engine::Templates::Instantiate("Board", engine::SceneManager::Canvas());
  // The text is set before the first step has run the board's start. A board without a text starts
  // out empty, so this checks that start does not wipe a text it was already given.
  node.Get<Board>()->SetText("第 回総選挙開催中！！！　");
  Advance(0.1);
  EXPECT_EQ(TextOf("Board/Viewport/Mask/Content"), "第 回総選挙開催中！！！　");
}

TEST_F(ElectionWidgetsTest, NewTextContinuesFromTheCurrentPosition) {
  LoadScene("Top", {Placed("Board", 0, 480)});
  TheBoard().SetText("第 回総選挙開催中！！！　");
  Advance(2.0);
  const float at = TheBoard().TextPositionX();
  TheBoard().SetText("第13回総選挙開催中！！！　クイズに答えて朝凪 ひよりを応援しよう！！！");
  // No time passes between the two readings, so they must be equal. Resetting the position in
  // SetText would make the line jump at each new message.
  EXPECT_FLOAT_EQ(TheBoard().TextPositionX(), at);
  EXPECT_EQ(TextOf("Board/Viewport/Mask/Content"), "第13回総選挙開催中！！！　クイズに答えて朝凪 ひよりを応援しよう！！！");
  Advance(1.0);
  EXPECT_NEAR(TheBoard().TextPositionX(), at - 150.0f, 0.5f);
}

// What is drawn is the ticker: copies of the message one after another, so
// that the line never runs empty, whatever the message's length.
TEST_F(ElectionWidgetsTest, TheTickerKeepsTheLineFullWhileTheMessageScrolls) {
  LoadScene("Top", {Placed("Board", 0, 480)});
  auto* ticker = Find("Board/Viewport/Mask/Ticker");
  ASSERT_EQ(TheBoard().ticker, ticker);
  // Content is fully transparent: it still carries the text, width and position that the other
  // tests measure, while the ticker's copies are what the player sees.
  EXPECT_EQ(Find("Board/Viewport/Mask/Content")->text()->color.a, 0);
  std::string wide;
  for (int i = 0; i < 3; ++i) wide += "第13回総選挙開催中！！！　";
  for (const std::string& message : {std::string("第 回総選挙"), std::string("第13回総選挙開催中！！！　"),
                                     std::string("第13回総選挙開催中！！！　クイズに答えて朝凪 ひよりを応援しよう！！！"), wide}) {
    SCOPED_TRACE(message);
    TheBoard().SetText(message);
    const float line = ticker->size().x;
    // The period depends on the message's width, so it is read again after each SetText.
    const float period = TheBoard().TickerPeriod();
    ASSERT_GE(period, TheBoard().TextWidth() + Board::TICKER_GAP);
    // Two whole turns of the ticker, frame by frame: the widest stretch of
    // the line without text is never more than one gap between copies.
    const int frames = static_cast<int>(2 * period / Board::SCROLL_SPEED * 60.0f);
    for (int f = 0; f < frames; ++f) {
      Advance(1.0 / 60.0);
      std::vector<std::pair<float, float>> spans;
      for (const auto& copy : ticker->children()) {
        ASSERT_EQ(copy->text()->value, message);
        // Converts the copy's centre, measured from the middle of the ticker, to a left edge
        // counted from the line's left end, so the visible line runs from 0 to line.
        const float left = copy->position().x - copy->size().x / 2 + line / 2;
        spans.emplace_back(left, left + copy->size().x);
      }
      // The sweep below needs the spans from left to right, and the order of the children need not
      // be their order on the line.
      std::sort(spans.begin(), spans.end());
      float covered = 0.0f, widestGap = 0.0f;
      for (const auto& [left, right] : spans) {
        // On a line of 750, the spans -100 to 200, 260 to 560 and 620 to 920 leave two gaps of 60.
        // Clipping with line keeps a copy beyond the right end from adding space nobody sees, and
        // taking the larger right edge ignores copies that have already left on the left.
        if (left > covered) widestGap = std::max(widestGap, std::min(left, line) - covered);
        covered = std::max(covered, right);
      }
      // The stretch after the last copy counts as a gap too; without it a line that runs empty
      // from the right would pass.
      widestGap = std::max(widestGap, line - std::min(covered, line));
      // The period may be longer than the text plus TICKER_GAP, so the real distance between
      // copies, period minus text width, is allowed when it is larger.
      ASSERT_LE(widestGap, std::max(Board::TICKER_GAP, period - TheBoard().TextWidth()) + 0.5f) << "frame " << f;
      ASSERT_LT(widestGap, line / 2) << "frame " << f;
    }
  }
}

TEST_F(ElectionWidgetsTest, DecorationSlidesFrom870ToMinus870AndStartsAgain) {
  LoadScene("Top", {Placed("Board", 0, 480)});
  auto* shine = Find("Board/Viewport/Mask/Shine");
  ASSERT_NE(shine->Get<BoardAnimation>(), nullptr);
  // Loading has already let some time pass, hence the wide tolerance of 15 on the first reading.
  EXPECT_NEAR(shine->position().x, 870.0f, 15.0f);
  EXPECT_FLOAT_EQ(shine->position().y, 0.0f);
  Advance(BoardAnimation::DURATION / 2);
  EXPECT_NEAR(shine->position().x, 0.0f, 2.0f);
  Advance(BoardAnimation::DURATION / 2 - 0.1);
  // The way is 870 * 2 = 1740 units at even speed, so 0.1 seconds before the end the decoration is
  // still 1740 * 0.1 / DURATION short of -870.
  EXPECT_NEAR(shine->position().x, -870.0f + 870.0f * 2 * 0.1 / BoardAnimation::DURATION, 2.0f);
  Advance(0.2);  // past the end: back on the right
  EXPECT_GT(shine->position().x, 850.0f);

  Find("Board")->Destroy();
  Advance(0.1);
  // The decoration is a child of the board, so destroying the board must end its endless slide as
  // well. Nothing else in this scene may leave a tween running.
  EXPECT_EQ(engine::Tweens::Count(), 0u);
}

}  // namespace

// The election plate, the scrolling board and the favourite icon as the top
// screen shows them, drawn as the window backend draws them and written to
// BUILD/screenshots/election_widgets.png for a person to look at.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "game/progression/FavoriteSettingButton.h"
#include "game/rankings/Board.h"
#include "game/rankings/RankingHeader.h"
#include "tests/screens/progression/WidgetScreenTest.h"

namespace {

using namespace vexilora;

class ElectionScreenshotTest : public vextest::WidgetScreenTest {};

TEST_F(ElectionScreenshotTest, PlateBoardAndFavourite) {
  UseRenderer();
  LoadScene("Top", {{{"name", "Bg"}, {"size", {750, 1334}}, {"image", {{"sprite", "bg/main"}}}},
                    Placed("Board", 0, 500), Placed("RankingHeader", 0, 240),
                    Placed("FavoriteSettingButton", 0, -80)});
  Find("RankingHeader")->Get<RankingHeader>()->UpdateContents(
      "第12回総選挙", {{"氷室 あおい", "", ""}, {"朝凪 ひより", "", ""}, {"夏目 りんか", "", ""},
                       {"月見里 しずく", "", ""}, {"柚木 ななせ", "", ""}});
  auto* board = Find("Board")->Get<Board>();
  board->SetText(Board::ElectionMessage("12", "朝凪 ひより"));
  Find("FavoriteSettingButton")->Get<FavoriteSettingButton>()->UpdateImage("朝凪 ひより");
  Advance(3.0);  // the message has come in from the right
  Screenshot("election_widgets");

  // The board's text is white on the dark strip and cut at the strip's ends;
  // the plate's title on its ribbon, the favourite's round icon.
  ExpectPicture("election_widgets",
                {{"the light sky beside the strip, no text", 8, 667 - 500, "#F6E4F0", 24},
                 vextest::On(Find("Board"), "the dark strip", "#4A3B5C", 30, 0.2f, 0.15f),
                 vextest::On(Find("RankingHeader/TitleImage"), "the title ribbon", "#FF6FA5", 50, 0.15f, 0.5f),
                 vextest::On(Find("RankingHeader/No1"), "the gold No.1", "#FFC53D", 40, 0.5f, 0.5f)},
                {Find("Board/Viewport/Mask/Ticker/Copy1"), Find("RankingHeader/TitleImage/Text")});
}

}  // namespace

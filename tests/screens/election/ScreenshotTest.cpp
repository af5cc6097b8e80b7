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

  // The board's text is white on the dark strip and cut at the strip's ends.
  renderer->Render(engine::SceneManager::World());
  const engine::Color outside = renderer->Pixel(8, 667 - 500);
  EXPECT_GT(outside.r, 180);  // the light sky, not text or strip
}

}  // namespace

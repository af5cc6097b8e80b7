// Every dialog drawn open over a screen background, published as
// BUILD/screenshots/ui/NAME.png for a person to look at, and checked where
// its layout puts its card, its buttons and its labels.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "UiTest.h"
#include "tests/fixtures/Screenshots.h"
#include "engine/core/Resources.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/ui/LoadingPopup.h"
#include "game/ui/NetworkPopup.h"
#include "game/ui/Popup.h"
#include "game/ui/YesNoPopup.h"

namespace uitest {
namespace {

using namespace vexilora;

// Draws the scene with a software renderer and checks pixels, rectangles and text sizes of the
// dialogs on it. SetUp hands the renderer to the engine and puts a background on the canvas as its
// first child. A test then opens a dialog, advances virtual time to the moment it wants to see,
// and reads either the drawn picture or the canvas rectangles. The canvas is shared by all passes
// of a loop, so each pass destroys its dialog and runs one frame before the next one opens.
class ScreenshotTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    try {
      renderer = std::make_unique<engine::OffscreenRenderer>();
    } catch (const std::exception& e) {
      // The skip returns from SetUp, so the test body does not run, but TearDown still does. It
      // therefore has to cope with a null renderer and with a canvas that never got its
      // background.
      GTEST_SKIP() << "no software renderer: " << e.what();
    }
    engine::Engine::Instance().SetRenderer(renderer.get());
    auto& bg = canvas().CreateChild("Background");
    bg.SetSize({750, 1334});
    bg.AddImage().sprite = "bg/main";
  }
  void TearDown() override {
    // The engine was given a raw pointer while the fixture keeps ownership. It is detached first,
    // so nothing in the base teardown can reach the renderer, and the object is freed last.
    engine::Engine::Instance().SetRenderer(nullptr);
    UiTest::TearDown();
    renderer.reset();
  }

  // Draws the screen and publishes it; the renderer's picture is the one
  // written until the tree is drawn again.
  void Shot(const std::string& name) {
    // The picture is written as a draft and published only after the drawing succeeded. A failed
    // assertion leaves this helper early, but the calling test goes on.
    const auto file = vextest::ScreenshotDraft("ui", name);
    std::string error;
    ASSERT_TRUE(renderer->Screenshot(engine::SceneManager::World(), file, error)) << error;
    vextest::PublishScreenshot(file, "ui");
  }
  void ExpectPicture(const std::string& name, const std::vector<vextest::Probe>& probes,
                     const std::vector<engine::Node*>& labels = {}) {
    vextest::ExpectPicture(*renderer, engine::SceneManager::World(), name, probes, labels);
  }

  std::unique_ptr<engine::OffscreenRenderer> renderer;
};

TEST_F(ScreenshotTest, EveryDialogOpen) {
  struct Part {
    const char* path;  // under the dialog
    const char* what;
    const char* colour;
    // Fractions of the part's width and height, so 0.5 and 0.85 mean the middle of the button, 85%
    // of the way down.
    float fx, fy;      // where in its rectangle: the lower end of a button, below its gloss
  };
  struct Dialog {
    const char* name;
    std::function<void()> open;
    std::vector<Part> parts;
  };
  const Part ok{"Panel/Button", "OK button", "#FF6FA5", 0.5f, 0.85f};
  const Part yes{"Panel/YesButton", "yes button", "#FF6FA5", 0.15f, 0.8f};
  const Part no{"Panel/NoButton", "no button", "#B79CFF", 0.15f, 0.8f};
  const Part card{"Panel", "card's lower corner", "#FFFFFF", 0.08f, 0.92f};
  // Each entry holds how to open the dialog and which parts to probe; the openers run one at a
  // time in the loop below. Part paths start at the dialog's root, which is why the loading
  // indicator names Card where the others name Panel. The heart dialog reuses the no button's
  // place with its own colour.
  const Dialog dialogs[] = {
      {"YesPopup", [&] { Popup::OpenYesPopup(canvas(), Popup::ExistNewAppMessage); }, {card, ok}},
      {"YesPopup_CreateUserError", [&] { Popup::OpenYesPopup(canvas(), Popup::CreateUserError + "\ncode = -1"); },
       {card, ok}},
      {"ClosePopup", [&] { Popup::OpenClosePopup(canvas(), "ゲームが中断されたのでトップに戻ります。"); }, {card, ok}},
      {"YesNoPopup",
       [&] {
         engine::Templates::Instantiate(Popup::YES_NO_POPUP, canvas())
             .Get<YesNoPopup>()
             ->Open(canvas(), "アプリのレビューをすると遊べるようになります。\nレビューしますか？");
       },
       {card, yes, no}},
      {"NoCoinPopup", [&] { Popup::OpenNoCoinPopup(canvas(), nullptr); }, {card, yes, no}},
      {"NoHeartPopup", [&] { Popup::OpenNoHeartPopup(canvas(), nullptr, nullptr); },
       {card, yes, {"Panel/NoButton", "video button", "#7CC8FF", 0.15f, 0.8f}}},
      {"NoGemPopup", [&] { Popup::OpenNoGemPopup(canvas(), nullptr); }, {card, yes}},
      {"LoadingPopup", [&] { Popup::CreateLoadingIndicator(canvas()).Get<LoadingPopup>()->Open("ロード中"); },
       {{"Card", "card's lower corner", "#FFFFFF", 0.1f, 0.9f}}},
      {"NetworkPopup", [&] { engine::Templates::Instantiate("NetworkPopup", canvas()).Get<NetworkPopup>()->Show(); },
       {card, ok, {"Panel/RetryButton", "retry button", "#B79CFF", 0.15f, 0.8f}}},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    d.open();
    // The dots step every 0.3 s, so 0.95 s falls in the step from 0.9 to 1.2 s, the one with three
    // dots.
    Advance(0.95);  // past every entrance; the loading dots show three
    Shot(d.name);
    // A new dialog is appended to the canvas, so the last child is the one just opened, whatever
    // its template is called.
    engine::Node& dialog = *canvas().Child(canvas().ChildCount() - 1);
    std::vector<vextest::Probe> probes;
    for (const Part& p : d.parts)
      probes.push_back(vextest::On(dialog.Find(p.path), p.what, p.colour, 30, p.fx, p.fy));
    const auto labels = vextest::LabelsUnder(dialog);
    // With no labels found, the label check in the next call would pass without looking at
    // anything.
    EXPECT_FALSE(labels.empty());
    ExpectPicture(d.name, probes, labels);
    dialog.Destroy();
    Advance(kFrame);
    // The one child left is the background. A dialog still standing here would show up in the next
    // picture, so the test stops.
    ASSERT_EQ(canvas().ChildCount(), 1u);
  }
}

TEST_F(ScreenshotTest, MessagesKeepTheirLineBreaksAndFitTheCard) {
  // Measured with the real fonts: every written line of the game's messages
  // stays whole on the card (the yes/no and close dialogs share its size).
  const std::string messages[] = {Popup::DataFetchError, Popup::NoUserMemberMessage, Popup::NotRequiredLevelMessage,
                                  Popup::ExistNewAppMessage, Popup::RewardMovieNoAd,
                                  Popup::CreateUserError + "\ncode = -1", "間違い報告ありがとうございました！",
                                  "アプリのレビューをすると遊べるようになります。\nレビューしますか？",
                                  "ゲームが中断されたのでトップに戻ります。",
                                  "サーバーへのアクセスに失敗しました。\nインターネットに接続してください。"};
  // Zero means not measured yet. The first message's label sets it, and the later messages are
  // compared with the same height.
  float oneLine = 0.0f;
  for (const auto& message : messages) {
    SCOPED_TRACE(message);
    engine::Node& dialog = Popup::OpenYesPopup(canvas(), message);
    const engine::Node* label = dialog.Find("Panel/TitleText");
    ASSERT_NE(label, nullptr);
    const engine::TextMetrics m = label->text()->Preferred();
    if (oneLine == 0.0f) {
      // A copy keeps the label's font settings while its value is replaced, so the dialog's own
      // text stays as it was.
      engine::Text single = *label->text();
      single.value = "推";
      oneLine = single.Preferred().height;
      ASSERT_GT(oneLine, 0.0f);
    }
    const auto breaks = static_cast<float>(std::count(message.begin(), message.end(), '\n'));
    // A message with one break must be two lines high. If a written line were too long and
    // wrapped, the height would come to three lines and miss by far more than the 0.5 allowed.
    EXPECT_NEAR(m.height, (breaks + 1) * oneLine, 0.5f);
    EXPECT_LE(m.width, label->size().x);
    EXPECT_LE(m.height, label->size().y);
    dialog.Destroy();
    Advance(kFrame);
  }
}

TEST_F(ScreenshotTest, AMessageCardIsSizedToItsLinesWithEvenRoomRoundThem) {
  struct Case {
    const char* name;
    std::string message;
    bool close;  // the close dialog, else the one-button message
  };
  // The order matters: the one-button messages go from fewest lines to most, because each card is
  // compared with the one before it.
  const Case cases[] = {{"one line", Popup::NotRequiredLevelMessage, false},
                        {"two lines", Popup::DataFetchError, false},
                        {"four lines", Popup::CreateUserError + "\ncode = -1", false},
                        {"close dialog, one line", "ゲームが中断されたのでトップに戻ります。", true}};
  float previous = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Node& dialog =
        c.close ? Popup::OpenClosePopup(canvas(), c.message) : Popup::OpenYesPopup(canvas(), c.message);
    Advance(0.95);
    // Canvas rectangles, y down.
    const engine::Rect card = dialog.Find("Panel")->CanvasRect();
    const engine::Rect text = dialog.Find("Panel/TitleText")->CanvasRect();
    const engine::Rect button = dialog.Find("Panel/Button")->CanvasRect();
    const engine::Rect badge = dialog.Find("Panel/Mark")->CanvasRect();
    // The text's box has no spare height of its own, so the gaps measured next are true distances
    // to the lettering's box.
    EXPECT_NEAR(text.h, dialog.Find("Panel/TitleText")->text()->PreferredHeight(), 0.5f);
    // Together the three gaps fix the card's height: 96 + text + 48 + button + 48, that is 192
    // plus the heights of the text and the button.
    EXPECT_NEAR(text.y - card.y, 96.0f, 0.5f) << "under the badge";
    EXPECT_NEAR(button.y - (text.y + text.h), 48.0f, 0.5f) << "between the text and the button";
    EXPECT_NEAR(card.y + card.h - (button.y + button.h), 48.0f, 0.5f) << "under the button";
    EXPECT_NEAR(badge.Centre().y, card.y, 0.5f) << "the badge on the card's top edge";
    // The close dialog is left out because its single line follows the four-line card and could
    // not be taller.
    if (!c.close) {
      EXPECT_GT(card.h, previous) << "more lines, a taller card";
      previous = card.h;
    }
    // The badge's medallion and the card under the text are drawn.
    renderer->Render(engine::SceneManager::World());
    // Canvas positions are used directly as pixel positions here, one unit to a pixel. The badge
    // is probed 20 below its top edge, the card at x 60, level with the middle of the text.
    vextest::ExpectShows([this](int x, int y) { return renderer->Pixel(x, y); }, c.name,
                         {{"badge", static_cast<int>(badge.Centre().x), static_cast<int>(badge.y) + 20, "#FF85B3", 30},
                          {"card beside the text", 60, static_cast<int>(text.Centre().y), "#FFFFFF", 4}});
    dialog.Destroy();
    Advance(kFrame);
  }
}

TEST_F(ScreenshotTest, NetworkNoticeAsABannerAfterItWasClosed) {
  auto* notice = engine::Templates::Instantiate("NetworkPopup", canvas()).Get<NetworkPopup>();
  notice->Show();
  Advance(0.5);
  // Closing the notice by its button is what makes the second Show use the banner. That memory
  // outlives the dialog, which is why UiTest resets it around every test.
  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));
  notice->Show();
  Advance(0.5);
  Shot("NetworkPopup_banner");
  // These are fixed screen positions. The last one, 375 and 667, is the exact middle of the 750 by
  // 1334 background, where a dialog's dim would be seen.
  ExpectPicture("NetworkPopup_banner",
                {{"the banner's dark strip", 200, 1263, "#564869", 30},
                 {"its retry button", 571, 1263, "#FF6FA5", 30},
                 {"the screen undimmed above it", 375, 667, "#F3E2F4", 30}},
                {canvas().Find("NetworkPopup/Banner/Heading"),
                 canvas().Find("NetworkPopup/Banner/RetryButton/Label")});
}

TEST_F(ScreenshotTest, PanelHalfwayThroughItsEntrance) {
  Popup::OpenNoHeartPopup(canvas(), nullptr, nullptr);
  // Half of the 1/3 s entrance. The expected card colour is the midpoint of white and the dim: for
  // red, (255 + 146) / 2 is about 201, which is the C9 in #C9C1D1.
  Advance(Anime::duration / 2);
  Shot("NoHeartPopup_opening");
  // Half-way the card is half see-through over the full dim: neither the
  // white of the open card nor the dim alone.
  ExpectPicture("NoHeartPopup_opening",
                {vextest::On(canvas().Find("NoHeartPopup/Panel"), "the card half faded in", "#C9C1D1", 12, 0.06f,
                             0.94f),
                 {"the dim beside it", 20, 1300, "#9285A6", 12}});
}

}  // namespace
}  // namespace uitest

// Window events to engine input: the letterbox mapping of taps and touches,
// drags of scroll lists, the back key, pause and resume.
#include <SDL.h>

#include "RenderFixture.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Input.h"
#include "engine/render/sdl/Letterbox.h"
#include "engine/render/sdl/WindowLoop.h"

using engine::Letterbox;
using engine::Vec2;

namespace {

TEST(LetterboxTest, FitsTheCanvasAndMapsWindowPoints) {
  struct Case {
    const char* name;
    int pw, ph, ww, wh;
    float scale, ox, oy;
    Vec2 window, canvas;
  };
  const Case cases[] = {
      {"exact", 750, 1334, 0, 0, 1.0f, 0, 0, {10, 20}, {10, 20}},
      {"wide: bars left and right", 1500, 1334, 0, 0, 1.0f, 375, 0, {375, 0}, {0, 0}},
      {"tall: bars above and below", 375, 1000, 0, 0, 0.5f, 0, 166.5f, {187.5f, 500}, {375, 667}},
      {"high-DPI: twice the pixels", 1500, 2668, 750, 1334, 2.0f, 0, 0, {375, 667}, {375, 667}},
      {"half size", 375, 667, 0, 0, 0.5f, 0, 0, {100, 300}, {200, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Letterbox l = Letterbox::Fit(c.pw, c.ph, c.ww, c.wh);
    EXPECT_FLOAT_EQ(l.scale, c.scale);
    EXPECT_FLOAT_EQ(l.offsetX, c.ox);
    EXPECT_FLOAT_EQ(l.offsetY, c.oy);
    Vec2 p = l.WindowToCanvas(c.window);
    EXPECT_NEAR(p.x, c.canvas.x, 1e-3);
    EXPECT_NEAR(p.y, c.canvas.y, 1e-3);
  }
  Letterbox wide = Letterbox::Fit(1500, 1334);
  EXPECT_FALSE(wide.InsideCanvas({100, 600}));  // in the bar
  EXPECT_TRUE(wide.InsideCanvas({400, 600}));
}

class Recorder : public engine::Behaviour {
 public:
  void OnBackKey() override { ++backs; }
  int backs = 0;
};

class InputTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    engine::Node& canvas = engine::SceneManager::Canvas();
    button = &canvas.CreateChild("Button");
    button->SetSize({200, 100});
    button->SetPosition({0, 300});  // canvas rect x 275..475, y 317..417
    button->AddButton().OnClick([this] { ++clicks; });
    recorder = &canvas.AddBehaviour<Recorder>();
    recorder->DoLoad();
    recorder->DoStart();
  }
  // A wide window: 1500 x 1334 pixels, the canvas between x 375 and 1125.
  engine::WindowEvents events{[] { return Letterbox::Fit(1500, 1334); }};

  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = 0;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      e.button.which = 0;
    }
    events.Handle(e);
  }
  void Finger(Uint32 type, float fx, float fy) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = fx;
    e.tfinger.y = fy;
    events.Handle(e);
  }
  void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    events.Handle(e);
  }

  engine::Node* button = nullptr;
  Recorder* recorder = nullptr;
  int clicks = 0;
};

TEST_F(InputTest, ClicksAndTouchesReachTheButtonThroughTheLetterbox) {
  // The button's centre (375, 367) on the canvas is window point (750, 367).
  Mouse(SDL_MOUSEBUTTONDOWN, 750, 367);
  EXPECT_TRUE(button->button()->pressed());
  Mouse(SDL_MOUSEBUTTONUP, 750, 367);
  EXPECT_EQ(clicks, 1);
  // The same place without the bar offset is outside the button.
  Mouse(SDL_MOUSEBUTTONDOWN, 375, 367);
  Mouse(SDL_MOUSEBUTTONUP, 375, 367);
  EXPECT_EQ(clicks, 1);
  // A finger at half the window width, 367 / 1334 down.
  Finger(SDL_FINGERDOWN, 0.5f, 367.0f / 1334.0f);
  Finger(SDL_FINGERUP, 0.5f, 367.0f / 1334.0f);
  EXPECT_EQ(clicks, 2);
  // Released off the button: no click.
  Mouse(SDL_MOUSEBUTTONDOWN, 750, 367);
  Mouse(SDL_MOUSEBUTTONUP, 750, 600);
  EXPECT_EQ(clicks, 2);
  // Not interactable: pressed and released, nothing.
  button->button()->interactable = false;
  Mouse(SDL_MOUSEBUTTONDOWN, 750, 367);
  Mouse(SDL_MOUSEBUTTONUP, 750, 367);
  EXPECT_EQ(clicks, 2);
}

TEST_F(InputTest, ScrollListsTakeDragsPastFifteenPixels) {
  engine::Node& canvas = engine::SceneManager::Canvas();
  engine::Node& list = canvas.CreateChild("List");
  list.SetSize({750, 400});
  list.SetPosition({0, -300});  // canvas y 767..1167
  engine::Node& content = list.CreateChild("Content");
  content.SetSize({750, 1000});
  engine::Node& row = content.CreateChild("Row");
  row.SetSize({750, 1000});
  int rowClicks = 0;
  row.AddButton().OnClick([&] { ++rowClicks; });
  list.AddScrollList().SetContent(&content);

  // 10 pixels: still a tap.
  Mouse(SDL_MOUSEBUTTONDOWN, 750, 900);
  Mouse(SDL_MOUSEMOTION, 750, 890);
  Mouse(SDL_MOUSEBUTTONUP, 750, 890);
  EXPECT_EQ(rowClicks, 1);
  EXPECT_FLOAT_EQ(list.scrollList()->offset(), 0.0f);
  // 60 pixels up: a drag that scrolls by 60 and taps nothing.
  Mouse(SDL_MOUSEBUTTONDOWN, 750, 900);
  Mouse(SDL_MOUSEMOTION, 750, 880);
  Mouse(SDL_MOUSEMOTION, 750, 840);
  Mouse(SDL_MOUSEBUTTONUP, 750, 840);
  EXPECT_EQ(rowClicks, 1);
  EXPECT_NEAR(list.scrollList()->offset(), 60.0f, 0.01f);
}

TEST_F(InputTest, EscapeIsTheBackKeyAndMinimisingPauses) {
  Key(SDLK_ESCAPE);
  Key(SDLK_AC_BACK);
  EXPECT_EQ(recorder->backs, 2);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  events.Handle(e);
  EXPECT_TRUE(engine::Engine::Instance().Paused());
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  events.Handle(e);
  EXPECT_FALSE(engine::Engine::Instance().Paused());
  e = SDL_Event{};
  e.type = SDL_QUIT;
  EXPECT_FALSE(events.Handle(e));
}

TEST_F(InputTest, TypedTextAndEditKeysGoToTheFocusedInput) {
  engine::Node& canvas = engine::SceneManager::Canvas();
  engine::Node& field = canvas.CreateChild("Field");
  field.SetSize({400, 80});
  field.SetPosition({0, -100});  // canvas y 727..807, window x 550..950
  field.AddText();
  auto& in = field.AddTextInput();
  std::string submitted;
  in.onSubmit.Connect([&](const std::string& s) { submitted = s; });
  Mouse(SDL_MOUSEBUTTONDOWN, 750, 767);
  Mouse(SDL_MOUSEBUTTONUP, 750, 767);
  ASSERT_TRUE(in.focused());
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, "ひよりx", sizeof(e.text.text));
  events.Handle(e);
  Key(SDLK_BACKSPACE);
  Key(SDLK_RETURN);
  EXPECT_EQ(in.text(), "ひより");
  EXPECT_EQ(submitted, "ひより");
  in.Blur();
}

// An input method's composition arrives as SDL's text-editing events (the
// long form when it does not fit SDL's buffer); the field shows it at the
// caret without taking it, and the commit arrives as typed text.
TEST_F(InputTest, TheInputMethodsCompositionShowsInTheFocusedFieldUntilCommitted) {
  engine::Node& field = engine::SceneManager::Canvas().CreateChild("Field");
  field.SetSize({400, 80});
  field.AddText();
  auto& in = field.AddTextInput();
  in.placeholder = "ここに入力";
  in.Focus();
  in.Insert("答え:");
  auto editing = [&](const char* text, int start) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, text, sizeof(e.edit.text));
    e.edit.start = start;
    e.edit.length = 0;
    events.Handle(e);
  };
  editing("はじ", 1);
  EXPECT_EQ(in.text(), "答え:");
  EXPECT_EQ(in.composition(), "はじ");
  EXPECT_EQ(field.text()->value, "答え:はじ");
  EXPECT_EQ(in.shownCaret(), 4);

  // A composition longer than the event's buffer comes whole, its text for
  // the receiver to free.
  const std::string longer = "はじまりのステージはじまりのステージ";
  SDL_Event ext{};
  ext.type = SDL_TEXTEDITING_EXT;
  ext.editExt.text = SDL_strdup(longer.c_str());
  ext.editExt.start = 18;
  events.Handle(ext);
  EXPECT_EQ(field.text()->value, "答え:" + longer);
  EXPECT_EQ(in.shownCaret(), 21);

  SDL_Event commit{};
  commit.type = SDL_TEXTINPUT;
  SDL_strlcpy(commit.text.text, "始まり", sizeof(commit.text.text));
  events.Handle(commit);
  EXPECT_EQ(in.text(), "答え:始まり");
  EXPECT_FALSE(in.composing());
  EXPECT_EQ(field.text()->value, "答え:始まり");

  // An empty composition ends it with nothing typed; with no text at all the
  // placeholder is back.
  in.SetText("");
  editing("あ", 1);
  EXPECT_EQ(field.text()->value, "あ");
  editing("", 0);
  EXPECT_EQ(field.text()->value, "ここに入力");
  EXPECT_EQ(in.text(), "");
  in.Blur();
}

}  // namespace

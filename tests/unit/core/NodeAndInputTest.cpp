/*
 * Checks the node tree, colours, pointer and text input, click throttling and photo picker
 * answers. The tests build nodes by hand or load a small JSON scene, feed canvas points and keys
 * to the static Input functions, and read the outcome from the components. Canvas points start at
 * the top left with y growing downward, while node positions are offsets from the parent's centre
 * with y growing upward, so most points are taken from CanvasRect. Time and frames advance only
 * where a test says so.
 */
#include <gtest/gtest.h>

#include "engine/core/Color.h"
#include "engine/core/Input.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/PhotoPickerRequests.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/SceneManager.h"
#include "tests/unit/core/EngineFixture.h"

namespace coretest {
namespace {

using engine::Engine;
using engine::Input;
using engine::Node;
using engine::SceneManager;
using engine::Vec2;

class NodeTest : public EngineTest {};

TEST_F(NodeTest, FindWalksNamesAndPathNamesTheChain) {
  Node root("Root");
  Node& a = root.CreateChild("A");
  Node& b1 = a.CreateChild("B");
  a.CreateChild("B").CreateChild("C");  // a second "B": lookups take the first
  Node& c = b1.CreateChild("C");
  EXPECT_EQ(root.Find("A/B/C"), &c);
  // Empty segments are skipped, so leading, doubled and trailing slashes make no difference, and a
  // path without segments names the starting node itself.
  EXPECT_EQ(root.Find("/A//B/C/"), &c);
  EXPECT_EQ(root.Find(""), &root);
  EXPECT_EQ(root.Find("A/X/C"), nullptr);
  EXPECT_EQ(root.Find("A/B/C/D"), nullptr);
  EXPECT_EQ(a.Find("B/C"), &c);
  // The root's own name is left out, so the result can be handed back to Find on the root.
  EXPECT_EQ(c.Path(), "A/B/C");
  EXPECT_EQ(c.PathFrom(a), "B/C");
  EXPECT_EQ(root.Path(), "");
}

TEST_F(NodeTest, FitFontSizeShrinksLongTextIntoItsBoxAndKeepsShortTextLarge) {
  Node root("Root");
  Node& label = root.CreateChild("Label");
  label.SetSize({300, 90});
  engine::Text& text = label.AddText();
  text.value = "短い";
  // Two characters fit the 300 by 90 box at the upper bound of 32, so that size is kept; the
  // second argument is the floor.
  text.FitFontSize(32, 20);
  EXPECT_EQ(text.fontSize, 32);

  text.value = "とても長い答えがここに入って三行を超えてしまうほどの長さになっています";
  text.FitFontSize(32, 16);
  EXPECT_LT(text.fontSize, 32);
  EXPECT_GE(text.fontSize, 16);
  EXPECT_LE(text.PreferredHeight(), 90);
  // One size larger would not fit.
  engine::Text larger = text;
  // A copy is measured so that the label keeps its fitted size. The width of 300 has to match the
  // label's, or the height would belong to another box.
  larger.fontSize = text.fontSize + 1;
  EXPECT_GT(engine::Text::EstimateMetrics(larger, 300).height, 90);

  // A text that fits at no size gets the smallest.
  text.value = std::string(400, 'W');
  text.FitFontSize(32, 20);
  EXPECT_EQ(text.fontSize, 20);
}

TEST_F(NodeTest, PlacementScaleAndOpacityCombineDownTheTree) {
  Node root("Root");
  root.SetSize({750, 1334});
  Node& panel = root.CreateChild("Panel");
  panel.SetPosition({100, 200});
  panel.SetScale(0.5f);
  panel.SetOpacity(0.5f);
  Node& label = panel.CreateChild("Label");
  // The canvas centre is (375, 667). The panel's scale halves both the label's offset and its
  // size, 80 by 40 becoming 40 by 20, and the rect's corner lies half of that from its centre: x
  // is 375 + 120 - 20 = 475 and y is 667 - 190 - 10 = 467.
  label.SetPosition({40, -20});
  label.SetSize({80, 40});
  label.SetOpacity(0.5f);
  // Centre: 100 + 0.5 * 40 = 120 right, 200 - 10 = 190 up of the canvas centre.
  EXPECT_EQ(label.CanvasRect(), (engine::Rect{375 + 120 - 20, 667 - 190 - 10, 40, 20}));
  // The panel's 0.5 times the label's own 0.5.
  EXPECT_FLOAT_EQ(label.EffectiveOpacity(), 0.25f);
  // Only the panel's flag changes: active() answers for the node alone, ActiveInHierarchy() for
  // its ancestors too.
  panel.SetActive(false);
  EXPECT_FALSE(label.ActiveInHierarchy());
  EXPECT_TRUE(label.active());
}

TEST_F(NodeTest, ReparentingKeepsLocalPlacementAndRefusesCycles) {
  Node root("Root");
  Node& a = root.CreateChild("A");
  Node& b = root.CreateChild("B");
  b.SetPosition({5, 6});
  // The offset (5, 6) is carried over as it stands and now counts from the new parent.
  b.SetParent(a);
  EXPECT_EQ(b.parent(), &a);
  EXPECT_EQ(b.position(), (Vec2{5, 6}));
  // The call is ignored. Carried out, it would cut both nodes off from the root in a ring, and a
  // walk up through parent() would never end.
  a.SetParent(b);  // would be a cycle
  EXPECT_EQ(a.parent(), &root);
}

// A widget kind the engine does not know: held, found and dropped by its
// type, told of its node's end, and in the pointer's way unless it says not.
struct Badge : engine::Component {
  // Has to point at a live counter before the node goes, as OnNodeDestroyed writes through it
  // without a check.
  int* destroyed = nullptr;
  bool blocks = true;
  Node* on() const { return mNode; }
  bool BlocksPointer() const override { return blocks; }
  void OnNodeDestroyed() override { ++*destroyed; }
};

TEST_F(NodeTest, AComponentKindIsHeldByItsType) {
  int destroyed = 0;
  // The root is on the heap so that the test can end the tree with reset() and count what that
  // causes. The counter is declared before it and so outlives the badges that write to it.
  auto root = std::make_unique<Node>("Root");
  Node& a = root->CreateChild("A");
  EXPECT_EQ(a.GetComponent<Badge>(), nullptr);
  EXPECT_FALSE(a.BlocksPointer());
  Badge& badge = a.AddComponent<Badge>();
  badge.destroyed = &destroyed;
  EXPECT_EQ(&a.AddComponent<Badge>(), &badge) << "one of each kind";
  EXPECT_EQ(a.GetComponent<Badge>(), &badge);
  EXPECT_EQ(badge.on(), &a);
  EXPECT_TRUE(a.BlocksPointer());
  a.AddText().value = "x";
  EXPECT_EQ(a.image(), nullptr);
  badge.blocks = false;
  EXPECT_FALSE(a.BlocksPointer()) << "a text alone lets the pointer through";
  a.AddImage();
  EXPECT_TRUE(a.BlocksPointer());
  a.RemoveComponent<Badge>();
  EXPECT_EQ(a.GetComponent<Badge>(), nullptr);
  EXPECT_EQ(a.text()->value, "x") << "the other kinds stay";

  Node& b = root->CreateChild("B");
  b.AddComponent<Badge>().destroyed = &destroyed;
  b.Destroy();
  // Removing the badge from the first node did not count, since that node lived on. Destroy()
  // tells the badge at once, although its node is freed only later.
  EXPECT_EQ(destroyed, 1);
  root.reset();
  // The second call reaches the same badge, so an OnNodeDestroyed override has to cope with
  // running twice for one component.
  EXPECT_EQ(destroyed, 2) << "marked for removal, then freed";
}

TEST(ColorTest, ParsesHexColoursAndRejectsEverythingElse) {
  using engine::Color;
  // Six digits leave alpha at 0xFF; eight give it as the last pair. Hex letters may be of either
  // case.
  EXPECT_EQ(Color::Parse("#FF6FA5"), (Color{0xFF, 0x6F, 0xA5, 0xFF}));
  EXPECT_EQ(Color::Parse("#783c8c2e"), (Color{0x78, 0x3C, 0x8C, 0x2E}));
  // In order: empty, no hash, five digits, seven digits, a digit that is not hex, a trailing
  // space, a colour name. The whole string has to match, so nothing left over at the end is
  // ignored.
  for (const char* bad : {"", "FF6FA5", "#FF6FA", "#FF6FA5F", "#GG0000", "#FF6FA5 ", "red"})
    EXPECT_FALSE(Color::Parse(bad)) << bad;
  // Each channel is below 0x10, so the text comes back intact only if each is padded to two
  // digits.
  EXPECT_EQ(Color::Parse("#01020304")->ToString(), "#01020304");
}

class InputTest : public EngineTest {
 protected:
  void SetUp() override {
    // Has to come first: it resets the engine and sets the assets folder that Scene writes to and
    // LoadNow reads from.
    EngineTest::SetUp();
    // On the canvas Play centres on (375, 667), List on (375, 1067) and Tabs on (375, 267), and
    // none of them overlap. Content is 1000 high in a view of 300, which leaves 700 to scroll. The
    // tests below count on these numbers.
    Scene("A", R"({"name": "Canvas", "size": [750, 1334], "children": [
        {"name": "Play", "pos": [0, 0], "size": [300, 100], "button": {},
         "children": [{"name": "Label", "size": [280, 80], "text": {"value": "Play"}}]},
        {"name": "List", "pos": [0, -400], "size": [400, 300], "scroll": {}, "children": [
          {"name": "Content", "size": [400, 1000], "children": [
            {"name": "Row", "pos": [0, 400], "size": [400, 100], "button": {}}]}]},
        {"name": "Tabs", "pos": [0, 400], "size": [600, 100], "children": [
          {"name": "One", "pos": [-150, 0], "size": [200, 80], "toggle": {"group": "tabs", "isOn": true}},
          {"name": "Two", "pos": [150, 0], "size": [200, 80], "toggle": {"group": "tabs"}}]}]})");
    SceneManager::LoadNow("A");
  }
  // The path has to name a node of the loaded scene, as Find's result is used unchecked. The point
  // is where the node lies at the time of the call and does not follow later scrolling.
  static Vec2 CentreOf(const char* path) { return SceneManager::Canvas().Find(path)->CanvasRect().Centre(); }
  static void Tap(Vec2 p) {
    Input::PointerDown(p);
    Input::PointerUp(p);
  }
};

TEST_F(InputTest, ATapOnALabelClicksTheButtonUnderIt) {
  int clicks = 0;
  SceneManager::Canvas().Find("Play")->button()->OnClick([&] { ++clicks; });
  // A text alone does not block the pointer, so the hit falls through the label to the button that
  // shares its centre.
  Tap(CentreOf("Play/Label"));
  EXPECT_EQ(clicks, 1);
  // Pressed, then released elsewhere: no click.
  Input::PointerDown(CentreOf("Play"));
  EXPECT_TRUE(SceneManager::Canvas().Find("Play")->button()->pressed());
  // The point (10, 10) is in an empty corner. The release ends the pressed state wherever it
  // lands, but clicks only over the button.
  Input::PointerUp({10, 10});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(SceneManager::Canvas().Find("Play")->button()->pressed());
  SceneManager::Canvas().Find("Play")->button()->interactable = false;
  Tap(CentreOf("Play"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, AModalBackgroundStopsTapsOnWhatIsBelowIt) {
  // The panel covers the whole canvas and has no button, so it takes the hit and does nothing with
  // it.
  Template("Dim", R"({"name": "Dim", "size": [750, 1334], "panel": {"fill": "#00000080"}})");
  int clicks = 0;
  SceneManager::Canvas().Find("Play")->button()->OnClick([&] { ++clicks; });
  Node& dim = engine::Templates::Instantiate("Dim", SceneManager::Canvas());
  EXPECT_EQ(Input::HitTest(CentreOf("Play")), &dim);
  Tap(CentreOf("Play"));
  EXPECT_EQ(clicks, 0);
  dim.SetOpacity(0.0f);  // faded out: no longer in the way
  Tap(CentreOf("Play"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, ADragPastTheThresholdScrollsInsteadOfTapping) {
  Node* list = SceneManager::Canvas().Find("List");
  int rowClicks = 0;
  list->Find("Content/Row")->button()->OnClick([&] { ++rowClicks; });
  Vec2 row = CentreOf("List/Content/Row");

  Input::PointerDown(row);
  Input::PointerMove(row + Vec2{0, -14});  // within 15 px: still a tap
  Input::PointerUp(row + Vec2{0, -14});
  EXPECT_EQ(rowClicks, 1);
  EXPECT_FLOAT_EQ(list->scrollList()->offset(), 0.0f);

  Input::PointerDown(row);
  // 16 px passes the threshold and turns the press into a drag. The list then follows the full
  // distance from the press, 116 px and not just the 100 after the threshold, and the release no
  // longer clicks the row.
  Input::PointerMove(row + Vec2{0, -16});
  Input::PointerMove(row + Vec2{0, -116});
  Input::PointerUp(row + Vec2{0, -116});
  EXPECT_EQ(rowClicks, 1);
  EXPECT_FLOAT_EQ(list->scrollList()->offset(), 116.0f);
  list->scrollList()->SetOffset(5000);
  EXPECT_FLOAT_EQ(list->scrollList()->offset(), 700.0f);  // 1000 content - 300 view
  // The clipped list hides the row outside it: the row sits below the view now.
  EXPECT_EQ(Input::HitTest(list->Find("Content/Row")->CanvasRect().Centre()), nullptr);
}

TEST_F(InputTest, TheMouseWheelScrollsTheListUnderThePointerWithinItsEnds) {
  Node* list = SceneManager::Canvas().Find("List");
  const Vec2 row = CentreOf("List/Content/Row");
  Input::Wheel(row, -1.0f);  // towards the player: further down the list
  EXPECT_FLOAT_EQ(list->scrollList()->offset(), Input::WHEEL_STEP);
  // Half a notch back leaves 1 - 0.5 = 0.5 steps, so fractions count in proportion.
  Input::Wheel(row, 0.5f);
  EXPECT_FLOAT_EQ(list->scrollList()->offset(), Input::WHEEL_STEP * 0.5f);
  Input::Wheel(row, 20.0f);
  EXPECT_FLOAT_EQ(list->scrollList()->offset(), 0.0f);
  // Twenty notches from offset 0 have to reach the end at 700, so this holds only while WHEEL_STEP
  // is at least 35.
  Input::Wheel(row, -20.0f);
  EXPECT_FLOAT_EQ(list->scrollList()->offset(), 700.0f);
  // Away from the list the wheel moves nothing.
  list->scrollList()->SetOffset(0);
  // At offset 0 a turn of -1 would have room to scroll, so a list that stays put shows that the
  // pointer's place decided it, not the end of the range.
  Input::Wheel(CentreOf("Play"), -1.0f);
  EXPECT_FLOAT_EQ(list->scrollList()->offset(), 0.0f);
}

TEST_F(InputTest, TogglesOfAGroupAreExclusiveAndSetWithoutNotifyIsSilent) {
  auto* one = SceneManager::Canvas().Find("Tabs/One")->toggle();
  auto* two = SceneManager::Canvas().Find("Tabs/Two")->toggle();
  std::vector<std::string> changes;
  one->onValueChanged.Connect([&](bool on) { changes.push_back(std::string("one ") + (on ? "on" : "off")); });
  two->onValueChanged.Connect([&](bool on) { changes.push_back(std::string("two ") + (on ? "on" : "off")); });
  Tap(CentreOf("Tabs/Two"));
  // The toggle that loses its place reports before the one that was tapped.
  EXPECT_EQ(changes, (std::vector<std::string>{"one off", "two on"}));
  Tap(CentreOf("Tabs/Two"));  // already on in a group: stays on
  EXPECT_TRUE(two->isOn());
  // The group rule still applies and turns the other toggle off, but neither listener hears of it,
  // so the count stays at the two changes from the first tap.
  one->SetIsOnWithoutNotify(true);
  EXPECT_FALSE(two->isOn());
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(InputTest, TextInputTakesFocusTypingAndKeys) {
  Template("Field", R"({"name": "Field", "size": [400, 80], "pos": [0, 200],
      "input": {"placeholder": "名前", "limit": 4}, "text": {"size": 30}})");
  Node& field = engine::Templates::Instantiate("Field", SceneManager::Canvas());
  // While the field is empty its text component shows the placeholder, so the typed value has to
  // be read from textInput()->text().
  EXPECT_EQ(field.text()->value, "名前");
  EXPECT_FALSE(Input::TypeText("x"));
  Tap(field.CanvasRect().Centre());
  ASSERT_TRUE(field.textInput()->focused());
  std::string submitted;
  field.textInput()->onSubmit.Connect([&](const std::string& t) { submitted = t; });
  // True means that a focused field took the text, even though part of it is cut off. The limit
  // counts characters, not bytes: the three kana alone take nine bytes in UTF-8.
  EXPECT_TRUE(Input::TypeText("ひより123"));
  EXPECT_EQ(field.textInput()->text(), "ひより1");  // cut at four characters
  Input::KeyPress(engine::Key::Backspace);
  Input::KeyPress(engine::Key::Enter);
  EXPECT_EQ(submitted, "ひより");
  EXPECT_EQ(field.text()->value, "ひより");
}

// A composition the field still shows when it loses the focus is typed
// into it (cut at the limit, listeners told); a field that goes away drops
// it; while composing, Enter and Backspace are the input method's.
TEST_F(InputTest, ACompositionIsCommittedWhenTheFocusGoesAndDroppedWithTheField) {
  Template("Field", R"({"name": "Field", "size": [400, 80], "pos": [0, 200],
      "input": {"placeholder": "名前", "limit": 4}, "text": {"size": 30}})");
  Node& field = engine::Templates::Instantiate("Field", SceneManager::Canvas());
  engine::TextInput& in = *field.textInput();
  std::vector<std::string> changes;
  in.onChanged.Connect([&](const std::string& t) { changes.push_back(t); });
  EXPECT_FALSE(Input::EditText("あ", 1));  // nothing focused
  Tap(field.CanvasRect().Centre());
  Input::TypeText("ひ");
  // The second argument is the caret within the composition: one typed letter plus 2 puts the
  // shown caret at 3. The composed letters are only displayed, and text() does not hold them yet.
  EXPECT_TRUE(Input::EditText("よりみち", 2));
  EXPECT_EQ(field.text()->value, "ひよりみち");  // shown whole, over the limit
  EXPECT_EQ(in.shownCaret(), 3);
  std::string submitted = "none";
  in.onSubmit.Connect([&](const std::string& t) { submitted = t; });
  Input::KeyPress(engine::Key::Enter);
  Input::KeyPress(engine::Key::Backspace);
  EXPECT_EQ(submitted, "none");
  EXPECT_EQ(in.text(), "ひ");
  // One typed letter and four composed ones make five, so the last is cut, and listeners get the
  // whole new value in a single call.
  Tap({5, 5});  // away from the field
  EXPECT_FALSE(in.focused());
  EXPECT_EQ(in.text(), "ひよりみ");  // four letters at most
  EXPECT_EQ(changes, (std::vector<std::string>{"ひ", "ひよりみ"}));

  Tap(field.CanvasRect().Centre());
  Input::EditText("ち", 1);
  field.Destroy();
  // The reference is still readable because Destroy() marks the node and leaves the freeing for
  // later.
  EXPECT_EQ(in.text(), "ひよりみ");
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_EQ(engine::TextInput::Focused(), nullptr);
}

class ThrottleTest : public EngineTest {};

TEST_F(ThrottleTest, ASecondTapWithinTheWindowIsIgnoredAndOneAfterItIsTaken) {
  Node node("B");
  engine::Button& button = node.AddButton();
  int throttled = 0, other = 0, plain = 0;
  // The taps below fall at 0, 0.99, 1.01, 1.51 and 2.02 seconds. The 1 second listener takes those
  // at 0, 1.01 and 2.02; the 3 second one takes only the first.
  button.OnClickThrottled([&] { ++throttled; }, 1.0);
  button.OnClickThrottled([&] { ++other; }, 3.0);
  button.OnClick([&] { ++plain; });
  button.Click();
  engine::Clock::Instance().Advance(0.99);
  button.Click();
  EXPECT_EQ(throttled, 1);
  engine::Clock::Instance().Advance(0.02);
  button.Click();
  EXPECT_EQ(throttled, 2);
  EXPECT_EQ(other, 1);  // each listener keeps its own window
  EXPECT_EQ(plain, 3);
  // The window counts from the accepted tap, not from the ignored ones.
  engine::Clock::Instance().Advance(0.5);
  button.Click();
  engine::Clock::Instance().Advance(0.51);
  button.Click();
  // The last tap comes 1.01 seconds after the accepted one at 1.01. Had the ignored tap at 1.51
  // restarted the window, it would have been refused.
  EXPECT_EQ(throttled, 3);
}

class PhotoPickerTest : public EngineTest {};

TEST_F(PhotoPickerTest, AnswersReachTheRequestOnTheNextFrameUnlessTheOwnerIsGone) {
  using engine::PhotoPickerRequests;
  std::vector<std::string> got;
  PhotoPickerRequests::Request([&](std::optional<std::string> p) { got.push_back(p.value_or("-")); });
  EXPECT_TRUE(PhotoPickerRequests::HasPending());
  EXPECT_TRUE(PhotoPickerRequests::Answer("/tmp/a.png"));
  // Answer reports that a request was waiting, but the callback runs only inside the next Frame,
  // not within the call.
  EXPECT_TRUE(got.empty());
  Engine::Instance().Frame(1.0 / 60);
  EXPECT_EQ(got, (std::vector<std::string>{"/tmp/a.png"}));

  // An answer given first waits for the next request.
  EXPECT_FALSE(PhotoPickerRequests::Answer(std::nullopt));
  // The waiting answer is nullopt, which the callback records as "-". It too is delivered by a
  // frame.
  PhotoPickerRequests::Request([&](std::optional<std::string> p) { got.push_back(p.value_or("-")); });
  Engine::Instance().Frame(1.0 / 60);
  EXPECT_EQ(got.back(), "-");

  auto owner = std::make_unique<engine::Lifetime>();
  PhotoPickerRequests::Request([&](std::optional<std::string>) { got.push_back("late"); }, owner->Token());
  PhotoPickerRequests::Answer("/tmp/b.png");
  // The owner goes after the answer was given and before the frame that would deliver it, so the
  // token has to be checked at delivery. The list therefore keeps its two earlier entries.
  owner.reset();
  Engine::Instance().Frame(1.0 / 60);
  EXPECT_EQ(got.size(), 2u);
}

}  // namespace
}  // namespace coretest

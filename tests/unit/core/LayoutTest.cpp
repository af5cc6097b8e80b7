/*
 * Checks how JSON layouts become node trees and how failures along the way are reported. The tests
 * hand JSON to Template or Scene under a name, let SceneManager::LoadNow or Templates::Instantiate
 * build it, then inspect the nodes by path. Behaviours in a layout are found by registered name,
 * so Marker has to be registered before a scene that mentions it loads. Broken input has to
 * surface as a LayoutError while the scene already showing stays in place. The last test needs no
 * scene: it covers how resource names turn into file paths under two configurable roots.
 */
#include <gtest/gtest.h>

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "tests/unit/core/EngineFixture.h"

namespace coretest {
namespace {

using engine::LayoutError;
using engine::SceneManager;

// Adds no callbacks of its own; the tests look at whether it sits on a node and which props it was
// given.
struct Marker : engine::Behaviour {};

class LayoutTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The string is the key layouts use under "behaviours". A name without a registration makes
    // the load fail, as the UnknownBehaviour case shows.
    engine::BehaviourRegistry::Register<Marker>("Marker");
  }
};

TEST_F(LayoutTest, BuildsNodesComponentsStyleTemplatesAndBehaviours) {
  Template("Badge", R"({"name": "Badge", "size": [60, 60], "image": {"sprite": "ui/badge"},
      "children": [{"name": "Count", "text": {"value": "3"}}]})");
  Scene("Main", R"({
    "name": "Canvas", "size": [750, 1334], "behaviours": ["Marker"],
    "children": [
      {"name": "Card", "pos": [0, 120], "size": [640, 300], "opacity": 0.5, "scale": 2,
       "panel": {"gradient": ["#FFE3F0", "#E6E0FF"], "radius": 28, "border": "#FFFFFF", "borderWidth": 2,
                 "shadow": {"offset": [0, 6], "blur": 16, "color": "#783C8C2E"}},
       "children": [
         {"name": "Title", "text": {"value": "タイトル", "size": 44, "bold": true, "align": "left", "wrap": -1}},
         {"name": "Gauge", "fillBar": {"amount": 0.25, "direction": "rightToLeft"}},
         {"name": "Picture", "image": {"material": "mosaic", "floats": {"_BlockNum": 20}}},
         {"template": "Badge", "name": "Hearts", "pos": [200, 0],
          "behaviours": [{"type": "Marker", "props": {"kind": "heart"}}]},
         {"name": "Hidden", "active": false, "button": {"interactable": false}}]}]})");
  SceneManager::LoadNow("Main");
  engine::Node& canvas = SceneManager::Canvas();
  ASSERT_NE(canvas.Get<Marker>(), nullptr);
  engine::Node* card = canvas.Find("Card");
  ASSERT_NE(card, nullptr);
  EXPECT_FLOAT_EQ(card->opacity(), 0.5f);
  EXPECT_FLOAT_EQ(card->scale(), 2.0f);
  ASSERT_NE(card->panel(), nullptr);
  EXPECT_TRUE(card->panel()->HasGradient());
  EXPECT_TRUE(card->panel()->HasShadow());
  // The second entry of "gradient" is the bottom colour.
  EXPECT_EQ(card->panel()->gradientBottom, engine::Color::Parse("#E6E0FF"));
  EXPECT_EQ(canvas.Find("Card/Title")->text()->value, "タイトル");
  EXPECT_EQ(canvas.Find("Card/Title")->text()->align, engine::TextAlign::Left);
  EXPECT_EQ(canvas.Find("Card/Title")->size(), (engine::Vec2{640, 300}));  // no size: the parent's
  EXPECT_EQ(canvas.Find("Card/Hearts")->size(), (engine::Vec2{60, 60}));  // the template's own
  EXPECT_FLOAT_EQ(canvas.Find("Card/Gauge")->fillBar()->amount(), 0.25f);
  EXPECT_FLOAT_EQ(canvas.Find("Card/Picture")->image()->GetFloat("_BlockNum"), 20.0f);
  // Hearts mixes two sources: its name, position and behaviour come from the entry that includes
  // the template, while size, sprite and the Count child come from Badge.
  engine::Node* hearts = canvas.Find("Card/Hearts");
  ASSERT_NE(hearts, nullptr);
  EXPECT_EQ(hearts->image()->sprite, "ui/badge");
  EXPECT_EQ(hearts->position(), (engine::Vec2{200, 0}));
  EXPECT_EQ(hearts->Find("Count")->text()->value, "3");
  // The empty default turns a lost prop into a failed comparison.
  EXPECT_EQ(hearts->Get<Marker>()->props().value("kind", ""), "heart");
  // The search goes down from Card, so the Marker on the Canvas above it is not a candidate.
  EXPECT_EQ(card->FindBehaviourInChildren<Marker>(), hearts->Get<Marker>());
  // Find returns inactive nodes too, so a non-null result says nothing about visibility.
  EXPECT_FALSE(canvas.Find("Card/Hidden")->active());
  EXPECT_EQ(canvas.Find("Card/Picture")->button(), nullptr);
}

TEST_F(LayoutTest, BrokenFilesFailWithOneMessageNamingFileNodeAndProblem) {
  // nodePath is compared whole and starts with the root's name, unlike Node::Path, which leaves
  // the root out. It is empty when the JSON cannot be parsed, because there is no node to name
  // yet. problem is a fragment, so the full message may say more.
  struct Case {
    const char* name;
    const char* json;
    const char* nodePath;
    const char* problem;
  };
  const Case cases[] = {
      {"Malformed", R"({"name": "Canvas", "children": [)", "", "malformed JSON"},
      {"UnknownComponent", R"({"name": "Canvas", "children": [{"name": "Play", "buton": {}}]})", "Canvas/Play",
       "unknown component or key \"buton\""},
      {"UnknownBehaviour", R"({"name": "Canvas", "children": [{"name": "Top", "behaviours": ["NoSuchScreen"]}]})",
       "Canvas/Top", "unknown behaviour \"NoSuchScreen\""},
      {"MissingTemplate", R"({"name": "Canvas", "children": [{"name": "Box", "children": [
          {"template": "NoSuchPopup", "name": "Pop"}]}]})",
       "Canvas/Box/Pop", "missing template \"NoSuchPopup\""},
      {"BadColour", R"({"name": "Canvas", "text": {"color": "pink"}})", "Canvas", "\"text.color\" must be a colour"},
      {"BadPair", R"({"name": "Canvas", "children": [{"name": "A", "pos": [1]}]})", "Canvas/A",
       "\"pos\" must be an array of two numbers"},
  };
  // A working scene goes first so that each failed load has something it could wrongly replace.
  Scene("Good", R"({"name": "Canvas", "children": [{"name": "Still"}]})");
  SceneManager::LoadNow("Good");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene(c.name, c.json);
    try {
      SceneManager::LoadNow(c.name);
      // Records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const LayoutError& e) {
      const std::string file = (mRoot / "layouts/scenes" / (std::string(c.name) + ".json")).string();
      EXPECT_EQ(e.file(), file);
      EXPECT_EQ(e.nodePath(), c.nodePath);
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.problem();
      const std::string what = e.what();
      // Position 0 means the message opens with the file name.
      EXPECT_EQ(what.find(file), 0u) << what;
      EXPECT_NE(what.find(c.problem), std::string::npos) << what;
      // An empty string is found in any text, so without a node path this check would prove
      // nothing.
      if (*c.nodePath) {
        EXPECT_NE(what.find(c.nodePath), std::string::npos) << what;
      }
    }
    // The scene on screen stays.
    EXPECT_EQ(SceneManager::CurrentName(), "Good");
    // The name alone could survive a load that had already swapped the tree, so a node of the old
    // scene is looked up as well.
    EXPECT_NE(SceneManager::Canvas().Find("Still"), nullptr);
  }
}

TEST_F(LayoutTest, MissingTemplatesAndScenesAndSelfIncludingTemplatesAreErrorsNotCrashes) {
  EXPECT_THROW(engine::Templates::Instantiate("Nope", SceneManager::Canvas()), LayoutError);
  // A failed instantiate leaves no half-built node under the parent.
  EXPECT_EQ(SceneManager::Canvas().ChildCount(), 0u);
  // Loop contains itself, so expanding it has no natural end; a depth limit turns that into a
  // LayoutError.
  Template("Loop", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  try {
    engine::Templates::Instantiate("Loop", SceneManager::Canvas());
    ADD_FAILURE() << "no error";
  } catch (const LayoutError& e) {
    EXPECT_NE(e.problem().find("nested too deep"), std::string::npos);
  }
  // A deferred load of a missing scene is logged; the frame loop goes on.
  SceneManager::Load("NoSuchScene");
  // The attempt to load happens inside this call, and its error must not escape from Frame.
  engine::Engine::Instance().Frame(1.0 / 60);
  EXPECT_EQ(SceneManager::CurrentName(), "");
  // The failed request is used up, not kept for another try in the next frame.
  EXPECT_FALSE(SceneManager::HasPending());
}

TEST_F(LayoutTest, ATemplateEditedOnDiskIsReadAgain) {
  Template("Note", R"({"name": "Note", "text": {"value": "old"}})");
  EXPECT_EQ(engine::Templates::Instantiate("Note", SceneManager::Canvas()).text()->value, "old");
  // Instantiating between the two writes makes the old text get read first, so a cache that went
  // by name alone would return "old" again below.
  Template("Note", R"({"name": "Note", "text": {"value": "newer"}})");
  EXPECT_EQ(engine::Templates::Instantiate("Note", SceneManager::Canvas()).text()->value, "newer");
}

TEST(ResourcesTest, PathsFollowTheRootsAndNamesCannotClimbOut) {
  engine::Resources::SetAssetsRoot("/a");
  engine::Resources::SetGeneratedRoot("/g");
  EXPECT_EQ(engine::Resources::SpritePath("members/hiyori"), "/g/sprites/members/hiyori.png");
  EXPECT_EQ(engine::Resources::SoundPath("tap"), "/g/sounds/tap.wav");
  EXPECT_EQ(engine::Resources::MusicPath("top"), "/g/music/top.wav");
  EXPECT_EQ(engine::Resources::TextPath("settings_level"), "/a/text/settings_level.txt");
  EXPECT_EQ(engine::Resources::LayoutPath(engine::LayoutKind::Template, "YesPopup"),
            "/a/layouts/templates/YesPopup.json");
  // Two things must hold for each name: IsSafeName refuses it, and the path functions stay inside
  // their folder even when given it. The path is normalised first because
  // "/g/sprites/../secret.png" also begins with "/g/sprites/" until the dots are resolved.
  for (const char* bad : {"../secret", "a/../../b", "/etc/passwd", "a\\b", "", "a//b"}) {
    EXPECT_FALSE(engine::Resources::IsSafeName(bad)) << bad;
    EXPECT_TRUE(engine::Resources::SpritePath(bad).lexically_normal().string().starts_with("/g/sprites/")) << bad;
    EXPECT_TRUE(engine::Resources::TextPath(bad).lexically_normal().string().starts_with("/a/text/")) << bad;
  }
  // The roots are static state and this test has no fixture, so without the reset they would carry
  // over into tests that run later in the same process.
  engine::Resources::Reset();
}

}  // namespace
}  // namespace coretest

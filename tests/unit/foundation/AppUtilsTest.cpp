/*
 * Builds small node trees in memory to check how far a button switch spreads, then checks which
 * names the text loader accepts. Refused and unknown names both give an empty string, so a caller
 * cannot tell them apart.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "game/foundation/AppUtils.h"
#include "game/foundation/TextResource.h"

using namespace vexilora;

namespace {

TEST(AppUtils, EnableUIWithChildrenReachesEveryButtonAtAnyDepth) {
  engine::Node panel("Panel");
  panel.AddButton();
  auto& row = panel.CreateChild("Row");  // no button
  auto& ok = row.CreateChild("OkButton");
  ok.AddButton();
  auto& deep = row.CreateChild("Inner").CreateChild("Deep");
  deep.AddButton().interactable = false;  // disabled before the call
  auto& label = panel.CreateChild("Label");
  label.AddText();

  AppUtils::EnableUIWithChildren(panel, false);
  EXPECT_FALSE(panel.button()->interactable);
  EXPECT_FALSE(ok.button()->interactable);
  EXPECT_FALSE(deep.button()->interactable);
  EXPECT_EQ(row.button(), nullptr);  // widgets without buttons stay so
  EXPECT_EQ(label.button(), nullptr);

  // Enabling does not bring back earlier states: deep was already off before the first call and
  // still ends up on.
  AppUtils::EnableUIWithChildren(panel, true);
  EXPECT_TRUE(panel.button()->interactable);
  EXPECT_TRUE(ok.button()->interactable);
  EXPECT_TRUE(deep.button()->interactable);

  // deep sits under Inner, beside ok, so switching ok alone leaves it on.
  AppUtils::EnableUI(ok, false);
  EXPECT_FALSE(ok.button()->interactable);
  EXPECT_TRUE(deep.button()->interactable);
}

TEST(TextResource, FoundByNameAndRefusedOutsideTheTextFolder) {
  EXPECT_EQ(LoadTextResource("settings_level").rfind("1,60,0,", 0), 0u);
  EXPECT_EQ(LoadTextResource("../text/settings_level"), "");
  EXPECT_EQ(LoadTextResource("no_such_resource"), "");
}

}  // namespace

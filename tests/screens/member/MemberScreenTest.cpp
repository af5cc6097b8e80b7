// The "Member" screen: its three ways in and out, the choice confirmed (or
// refused) by the server, and member photos picked and stored.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/PhotoPickerRequests.h"
#include "engine/media/PictureCodec.h"
#include "engine/platform/Files.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/AppSettings.h"
#include "game/profile/MemberViewController.h"
#include "game/common/SoundManager.h"
#include "game/progression/UserModel.h"
#include "tests/fixtures/Screenshots.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/TestPhotos.h"
#include "tests/screens/member/StandInScenes.h"

namespace {

using vexilora::AppManager;
using vexilora::MemberViewController;
using vexilora::UserModel;
namespace AppSettings = vexilora::AppSettings;
using vextest::WritePhoto;

// Enters the member screen from a given previous screen, taps its controls and compares the scene,
// the stored favourite and the scenes loaded since with what the server answered. A choice leaves
// the screen at once while its request is still running, so the answer may arrive on another
// screen; Settle or RunUntil waits for it. A ret of 1 stores the favourite and reloads the screen
// the choice led to if it is still shown, while 110 is a refusal. Picked photos take a path of
// their own, from the row's image button through the picker request to the member's icon file.
const std::string kPopupText = "YesPopup/Panel/TitleText";

// Joins the JSON without escaping, so a member name must hold no quotes or backslashes. The user
// id is the one SetUp stores.
std::string Answer(int ret, const std::string& member) {
  return R"({"ret":)" + std::to_string(ret) + R"(,"user_id":"42","user_member":")" + member + R"("})";
}

class MemberScreenTest : public vextest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    vextest::UseStandInScenes(root);
    UserModel().SetId("42");
    engine::SceneManager::SetOnSceneLoaded([this](const std::string& name) { loads.push_back(name); });
  }
  void TearDown() override {
    // The callback holds a pointer to this fixture, so it is taken out before the fixture goes
    // away.
    engine::SceneManager::SetOnSceneLoaded(nullptr);
    ScreenTest::TearDown();
  }

  // Opens the member screen the way `prev` does.
  void Enter(const std::string& prev) {
    // This name decides where a choice and the back button lead.
    AppManager::SetPrevSceneName(prev);
    Load("Member");
    Advance(0.1);
    // Drops the load made by entering, so that later comparisons list only what the test's own
    // actions caused.
    loads.clear();
  }
  std::string Row(int i) { return "MemberList/Content/MemberRow" + std::to_string(i); }
  // Reads through a new UserModel on each call and so sees what the screen has stored through its
  // own.
  std::string Favorite() { return UserModel().Entity().favorite; }

  // Shows a reload of the same scene, which the name of the current scene cannot.
  std::vector<std::string> loads;
};

TEST_F(MemberScreenTest, ListsEveryMemberInOrderWithTheirPictures) {
  StartServer();
  UserModel().SetFavorite(AppSettings::kMemberNames[2]);
  Enter("Top");
  ASSERT_EQ(Scene(), "Member");
  for (std::size_t i = 0; i < AppSettings::kMemberNames.size(); ++i) {
    const std::string row = Row(static_cast<int>(i));
    EXPECT_EQ(TextOf(row + "/Button/NameText"), AppSettings::kMemberNames[i]);
    auto* icon = Find(row + "/Button/IconImage");
    ASSERT_NE(icon, nullptr);
    // The packaged picture of each member, found by the name's NFD form.
    ASSERT_TRUE(icon->image()->texture) << row;
    // Packaged pictures are 256 wide and stored photos 512, so the width tells which of the two a
    // row shows.
    EXPECT_EQ(icon->image()->texture->width, 256);
    EXPECT_NE(Find(row + "/ImageButton"), nullptr);
    EXPECT_EQ(IsActive(row + "/Button/FavoriteMark"), i == 2) << "only the favourite's row is marked";
  }
  // The rows stack downwards without overlapping.
  EXPECT_GT(Find(Row(0))->CanvasRect().y + Find(Row(0))->size().y, 0);
  // The first row's top plus its height is its bottom edge, which may touch but not pass the
  // second row's top.
  EXPECT_LE(Find(Row(0))->CanvasRect().y + Find(Row(0))->size().y, Find(Row(1))->CanvasRect().y);
  EXPECT_EQ(vexilora::SoundManager::CurrentBgmName(), "Top");
}

// Where each way in leads back: choosing a member, and the back button.
TEST_F(MemberScreenTest, ChoosingAndBackLeadWhereTheScreenWasEnteredFrom) {
  struct Case {
    std::string prev, afterChoice, afterBack;
  };
  // "TopPopup" is the one entry where the two ways out differ: a choice goes on to Level, back
  // returns to Top. Without a previous screen both stay on Member.
  const std::vector<Case> cases = {
      {"Top", "Top", "Top"},
      {"TopPopup", "Level", "Top"},
      {"Profile", "Profile", "Profile"},
      {"", "Member", "Member"},
  };
  // A refusal stores no favourite and loads nothing again, so only the navigation itself is seen.
  server.Answer("/edit_user_member.py", 200, Answer(110, ""));
  StartServer();
  for (const auto& c : cases) {
    SCOPED_TRACE("previous screen \"" + c.prev + "\"");
    Enter(c.prev);
    ASSERT_TRUE(Tap(Row(1) + "/Button"));
    Settle();
    EXPECT_EQ(Scene(), c.afterChoice);

    Enter(c.prev);
    ASSERT_TRUE(Tap("TitleBar/BackButton"));
    Advance(0.1);
    EXPECT_EQ(Scene(), c.afterBack);
    Settle();
  }
  // The back key leaves as the back button does.
  Enter("TopPopup");
  ASSERT_TRUE(Command("key back").ok);
  Advance(0.1);
  EXPECT_EQ(Scene(), "Top");
  EXPECT_EQ(Favorite(), "");
}

TEST_F(MemberScreenTest, LeavesAtOnceAndTheServersYesStoresItsMemberAndLoadsTheScreenAgain) {
  // The server answers only when the test says, and names another member
  // than the one tapped: its value is the one stored.
  server.CloseGate("member");
  server.Get("/edit_user_member.py", [this](const httplib::Request&, httplib::Response& res) {
    server.WaitAtGate("member");
    res.set_content(Answer(1, "氷室 あおい"), "application/json");
  });
  StartServer();
  Enter("Profile");
  ASSERT_TRUE(Tap(Row(0) + "/Button"));
  ASSERT_TRUE(server.WaitForWaiting("member"));
  Advance(0.05);
  EXPECT_EQ(Scene(), "Profile");
  EXPECT_EQ(Favorite(), "") << "nothing is stored before the server answers";
  EXPECT_EQ(TextOf("FavoriteCard/FavoriteNameText"), "未設定");

  server.OpenGate("member");
  Settle();
  EXPECT_EQ(Favorite(), "氷室 あおい");
  EXPECT_EQ(loads, (std::vector<std::string>{"Profile", "Profile"}));
  EXPECT_EQ(TextOf("FavoriteCard/FavoriteNameText"), "氷室 あおい");
  auto* icon = Find("FavoriteCard/Favorite/IconImage");
  ASSERT_TRUE(icon && icon->image()->texture);
  EXPECT_EQ(icon->image()->texture->rgba, AppManager::GetMemberIconImage("氷室 あおい")->rgba);
  // Stored in the user record on disk, not only in memory.
  UserModel::Reset();
  EXPECT_EQ(Favorite(), "氷室 あおい");

  const auto requests = server.RequestsFor("/edit_user_member.py");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Param("user_id"), "42");
  EXPECT_EQ(requests[0].Param("user_member"), "朝凪 ひより");
  EXPECT_EQ(requests[0].Param("app_id"), "vexilora");
}

// A yes that makes another member the favourite is kept for the screen
// loaded again to show it (which greets them), for one taking only.
TEST_F(MemberScreenTest, AYesForAnotherMemberIsKeptOnceForTheScreenLoadedAgain) {
  struct Case {
    const char* what;
    std::string before, prev, askedBy, kept;
  };
  const std::vector<Case> cases = {
      {"a first favourite, back on the top screen", "", "Top", "Top", "氷室 あおい"},
      {"another favourite, on to level select", "夏目 りんか", "TopPopup", "Level", "氷室 あおい"},
      {"the same favourite again", "氷室 あおい", "Top", "Top", ""},
      {"asked for by another screen", "", "Profile", "Top", ""},
  };
  server.Answer("/edit_user_member.py", 200, Answer(1, "氷室 あおい"));
  StartServer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UserModel().SetFavorite(c.before);
    Enter(c.prev);
    ASSERT_TRUE(Tap(Row(0) + "/Button"));
    Settle();
    EXPECT_EQ(MemberViewController::TakeNewFavorite(c.askedBy), c.kept);
    EXPECT_EQ(MemberViewController::TakeNewFavorite(Scene()), "") << "taken once, whoever asked";
  }
}

// A late yes stores the favourite but does not pull back a player who has
// gone on from the screen the choice led to.
TEST_F(MemberScreenTest, ALateYesDoesNotPullThePlayerBackFromFurtherOn) {
  server.CloseGate("member");
  server.Get("/edit_user_member.py", [this](const httplib::Request&, httplib::Response& res) {
    server.WaitAtGate("member");
    res.set_content(Answer(1, "夏目 りんか"), "application/json");
  });
  StartServer();
  Enter("Profile");
  ASSERT_TRUE(Tap(Row(4) + "/Button"));
  ASSERT_TRUE(server.WaitForWaiting("member"));
  Advance(0.05);
  ASSERT_EQ(Scene(), "Profile");
  ASSERT_TRUE(Tap("TitleBar/BackButton"));
  Advance(0.1);
  ASSERT_EQ(Scene(), "Top");
  server.OpenGate("member");
  Settle();
  EXPECT_EQ(Scene(), "Top");
  EXPECT_EQ(Favorite(), "夏目 りんか");
  EXPECT_EQ(loads, (std::vector<std::string>{"Profile", "Top"}));
}

TEST_F(MemberScreenTest, FromThePlayButtonAConfirmedChoiceEndsOnLevelSelect) {
  server.Answer("/edit_user_member.py", 200, Answer(1, "柚木 ななせ"));
  StartServer();
  Enter("TopPopup");
  ASSERT_TRUE(Tap(Row(2) + "/Button"));
  Settle();
  EXPECT_EQ(Scene(), "Level");
  EXPECT_EQ(Favorite(), "柚木 ななせ");
  EXPECT_EQ(loads, (std::vector<std::string>{"Level", "Level"}));
}

// While the screen is still shown, a refusal, a failed request and an
// answer that cannot be read all show the message; the favourite stays.
TEST_F(MemberScreenTest, RefusalsAndFailuresShowTheMessageAndKeepTheFavourite) {
  struct Case {
    const char* what;
    int status;
    std::string body;
  };
  // The server error carries a ret of 1, which shows that a bad HTTP status outweighs a good body.
  // The last row is valid JSON whose ret is not a number.
  const std::vector<Case> cases = {
      {"refused", 200, Answer(110, "月見里 しずく")},
      {"server error", 500, Answer(1, "月見里 しずく")},
      {"unreadable answer", 200, "<html>busy</html>"},
      {"ret not a number", 200, R"({"ret":"x","user_id":"42","user_member":"月見里 しずく"})"},
  };
  int index = 0;
  // The handler sees index by reference and answers with the current row, so index moves on only
  // after that row's message has been checked.
  server.Get("/edit_user_member.py", [&](const httplib::Request&, httplib::Response& res) {
    res.status = cases[index].status;
    res.set_content(cases[index].body, "application/json");
  });
  StartServer();
  UserModel().SetFavorite("夏目 りんか");
  for (; index < static_cast<int>(cases.size()); ++index) {
    SCOPED_TRACE(cases[index].what);
    Enter("");  // nowhere to go: the screen stays
    ASSERT_TRUE(Tap(Row(1) + "/Button"));
    ASSERT_TRUE(RunUntil([&] { return Find("YesPopup") != nullptr; }));
    EXPECT_EQ(TextOf(kPopupText), MemberViewController::FAILED_USER_MEMBER_MESSAGE);
    EXPECT_EQ(Favorite(), "夏目 りんか");
    EXPECT_EQ(Scene(), "Member");
    // The message closes with its button.
    Advance(0.5);
    ASSERT_TRUE(Tap("YesPopup/Panel/Button"));
    Advance(0.6);
    // The old message has to be gone, or the RunUntil of the next round could be satisfied by it.
    EXPECT_EQ(Find("YesPopup"), nullptr);
  }
}

TEST_F(MemberScreenTest, AnAnswerOtherThanYesOrRefusalChangesNothing) {
  // 7 is neither the yes (1) nor the refusal (110), so it may neither store the name nor show the
  // message.
  server.Answer("/edit_user_member.py", 200, Answer(7, "月見里 しずく"));
  StartServer();
  Enter("");
  ASSERT_TRUE(Tap(Row(1) + "/Button"));
  Settle();
  EXPECT_EQ(Find("YesPopup"), nullptr);
  EXPECT_EQ(Favorite(), "");
}

TEST_F(MemberScreenTest, ARefusalAfterTheScreenWasLeftShowsNothing) {
  server.Answer("/edit_user_member.py", 200, Answer(110, ""));
  StartServer();
  UserModel().SetFavorite("夏目 りんか");
  Enter("Top");
  ASSERT_TRUE(Tap(Row(3) + "/Button"));
  Settle();
  EXPECT_EQ(Scene(), "Top");
  EXPECT_EQ(Find("YesPopup"), nullptr);
  EXPECT_EQ(Favorite(), "夏目 りんか");
  // A single load: without a new favourite there is nothing to reload Top for.
  EXPECT_EQ(loads, (std::vector<std::string>{"Top"}));
}

// A photo for a member: the centre square at 512 × 512, stored as JPEG in
// the member's icon file and shown in the row at once and on later visits.
TEST_F(MemberScreenTest, APickedPhotoBecomesTheMembersIcon) {
  StartServer();
  // The photo's red channel rises from left to right, so the crop can be read off the edges of the
  // stored icon.
  const auto photo = WritePhoto(root / "landscape.jpg", 1200, 800, true);
  Enter("Top");
  const std::string& member = AppSettings::kMemberNames[3];
  ASSERT_TRUE(Tap(Row(3) + "/ImageButton"));
  // The button only leaves a request behind; the pick command below answers it.
  EXPECT_TRUE(engine::PhotoPickerRequests::HasPending());
  auto picked = Command("pick " + photo.string());
  ASSERT_TRUE(picked.ok) << picked.error;
  EXPECT_TRUE(picked.data["answered"].get<bool>());
  Advance(0.1);

  const std::string file = AppManager::GetMemberIconPath(member);
  auto bytes = engine::Files::ReadBytes(file);
  ASSERT_TRUE(bytes);
  // Ends the test on a file too short for the bytes read by index below.
  ASSERT_GE(bytes->size(), 3u);
  EXPECT_EQ((*bytes)[0], 0xFF);  // a JPEG
  EXPECT_EQ((*bytes)[1], 0xD8);
  auto stored = engine::PictureCodec::Decode(std::span<const std::uint8_t>(*bytes));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, 512);
  EXPECT_EQ(stored->height, 512);
  // The crop starts at column 200 of 1200: red channel 200 * 255 / 1200 = 42
  // at the left edge, 999 * 255 / 1200 = 212 at the right.
  EXPECT_NEAR(stored->At(0, 256).r, 42, 6);
  // The centre square keeps columns 200 to 999. The margin of 6 allows for scaling and for JPEG,
  // which does not keep exact values.
  EXPECT_NEAR(stored->At(511, 256).r, 212, 6);

  auto* icon = Find(Row(3) + "/Button/IconImage");
  ASSERT_TRUE(icon->image()->texture);
  EXPECT_EQ(icon->image()->texture->width, 512);
  // The other rows keep their packaged pictures.
  EXPECT_EQ(Find(Row(2) + "/Button/IconImage")->image()->texture->width, 256);

  Enter("Top");
  // The row was built anew on this visit, so its 512 picture has to come from the stored file.
  EXPECT_EQ(Find(Row(3) + "/Button/IconImage")->image()->texture->width, 512);
  EXPECT_EQ(Scene(), "Member");
}

TEST_F(MemberScreenTest, ACancelledPickOrAFileThatIsNoPictureChangesNothing) {
  StartServer();
  const auto notAPicture = root / "notes.png";
  ASSERT_TRUE(engine::Files::WriteText(notAPicture.string(), "not a picture"));
  Enter("Top");
  const std::string file = AppManager::GetMemberIconPath(AppSettings::kMemberNames[0]);

  ASSERT_TRUE(Tap(Row(0) + "/ImageButton"));
  // An empty optional is a cancelled pick; the true result shows that a request was waiting for
  // it.
  EXPECT_TRUE(engine::PhotoPickerRequests::Answer(std::nullopt));
  Advance(0.1);
  EXPECT_FALSE(engine::Files::Exists(file));

  ASSERT_TRUE(Tap(Row(0) + "/ImageButton"));
  // The command succeeds because a file was handed over, even though its content cannot be decoded
  // as a picture.
  ASSERT_TRUE(Command("pick " + notAPicture.string()).ok);
  Advance(0.1);
  // An icon file left behind here would be taken up by later visits in place of the packaged
  // picture.
  EXPECT_FALSE(engine::Files::Exists(file));
  EXPECT_EQ(Find(Row(0) + "/Button/IconImage")->image()->texture->width, 256);
  EXPECT_EQ(Scene(), "Member");
}

TEST_F(MemberScreenTest, Screenshots) {
  engine::OffscreenRenderer renderer;
  engine::Engine::Instance().SetRenderer(&renderer);
  server.Answer("/edit_user_member.py", 200, Answer(110, ""));
  StartServer();
  // Drawn as the automation's screenshot command does, published as
  // BUILD/screenshots/member/NAME.png, and checked on the picture written.
  const auto shoot = [&](const std::string& name) {
    const auto file = vextest::ScreenshotDraft("member", name);
    auto shot = Command("screenshot " + file.string());
    EXPECT_TRUE(shot.ok) << shot.error;
    vextest::PublishScreenshot(file, "member");
  };
  const auto expect = [&](const std::string& name, const std::vector<vextest::Probe>& probes,
                          const std::vector<engine::Node*>& labels) {
    vextest::ExpectPicture(renderer, engine::SceneManager::World(), name, probes, labels);
  };

  const auto photo = WritePhoto(root / "portrait.png", 600, 900, false);
  UserModel().SetFavorite(AppSettings::kMemberNames[0]);
  Enter("");
  Advance(0.5);
  shoot("member");
  // Each row in its member's colour; the favourite (ひより) framed in hers.
  const auto pixel = [&renderer](int x, int y) { return renderer.Pixel(x, y); };
  vextest::ExpectShows(pixel, "member", {{"ひより's frame", 714, 425, "#FF8FB1", 30}, {"ひより's ring", 62, 395, "#FF8FB1", 40}});
  const char* colours[] = {"#7CC8FF", "#FFC861", "#9C8CFF", "#6FD6A8"};
  const char* tints[] = {"#E2F3FF", "#FFF3DC", "#ECE9FF", "#E3F7EE"};
  for (int i = 0; i < 4; ++i) {
    const int y = 591 + 196 * i;
    vextest::ExpectShows(pixel, "member row " + std::to_string(i + 2),
                         {{"face ring", 62, y, colours[i], 40}, {"tinted corner", 44, y + 60, tints[i], 16}});
  }

  ASSERT_TRUE(Tap(Row(1) + "/ImageButton"));
  ASSERT_TRUE(Command("pick " + photo.string()).ok);
  Advance(0.1);
  shoot("member_photo");
  // しずく's row shows the middle of the portrait (blue 200, red and green
  // half way); the names written.
  expect("member_photo",
         {vextest::On(Find(Row(1) + "/Button/IconImage"), "the photo's middle", "#7F7FC8", 30)},
         {Find(Row(0) + "/Button/NameText"), Find(Row(1) + "/Button/NameText"),
          Find(Row(0) + "/Button/FavoriteMark/Label")});
  ASSERT_TRUE(Tap(Row(2) + "/Button"));
  ASSERT_TRUE(RunUntil([&] { return Find("YesPopup") != nullptr; }));
  Advance(0.6);
  shoot("member_photo_and_refusal");
  expect("member_photo_and_refusal",
         {vextest::On(Find("YesPopup/Panel/Button"), "the OK button", "#FF6FA5", 30, 0.5f, 0.85f)},
         vextest::LabelsUnder(*Find("YesPopup/Panel")));
  engine::Engine::Instance().SetRenderer(nullptr);
}

}  // namespace

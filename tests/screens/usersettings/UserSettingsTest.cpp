// The nickname dialog and the user settings (the profile screen's panel and
// the dialog form): names the server takes or refuses, the own icon that is
// uploaded and stored only once the server has it, and the favourite
// member's photo stored on the phone.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/PhotoPickerRequests.h"
#include "engine/media/AudioSource.h"
#include "engine/media/PictureCodec.h"
#include "engine/net/Reachability.h"
#include "engine/net/UrlEscape.h"
#include "engine/platform/Files.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/foundation/AppManager.h"
#include "game/foundation/AppSettings.h"
#include "game/profile/EditUserPopup.h"
#include "game/common/SoundManager.h"
#include "game/profile/UserSettingsForm.h"
#include "game/profile/UserSettingsPopup.h"
#include "game/progression/UserModel.h"
#include "game/ui/Popup.h"
#include "tests/fixtures/Screenshots.h"
#include "tests/fixtures/JpegFiles.h"
#include "tests/fixtures/ReferenceServer.h"
#include "tests/fixtures/ScreenTest.h"
#include "tests/fixtures/TestPhotos.h"
#include "tests/screens/member/StandInScenes.h"

namespace {

using vexilora::AppManager;
using vexilora::EditUserPopup;
using vexilora::UserModel;
using vexilora::UserSettingsForm;
using vexilora::UserSettingsPopup;
using vextest::WritePhoto;
namespace AppSettings = vexilora::AppSettings;

const std::string kPanel = "UserSettings";
const std::string kDialog = "EditUserPopup";
const std::string kFavorite = "月見里 しずく";
// A port nothing listens on: every request fails at once.
const std::string kNowhere = "http://127.0.0.1:1";

std::string NameAnswer(int ret) { return R"({"ret":)" + std::to_string(ret) + R"(,"user_id":"42","user_member":""})"; }

std::optional<engine::Picture> DecodeFile(const std::string& path) {
  auto bytes = engine::Files::ReadBytes(path);
  if (!bytes) return std::nullopt;
  return engine::PictureCodec::Decode(std::span<const std::uint8_t>(*bytes));
}

class UserSettingsTest : public vextest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    assets = vextest::UseStandInScenes(root);
    UserModel().SetId("42");
  }
  void TearDown() override {
    if (reference) reference->Stop();
    ScreenTest::TearDown();
  }

  void OpenProfile() {
    Load("Profile");
    Advance(0.1);
  }
  // The nickname dialog from a form, fully open at `dialog`.
  void OpenNameDialog(const std::string& form = kPanel, const std::string& dialog = kDialog) {
    ASSERT_TRUE(Tap(form + "/UserNameButton"));
    Advance(0.5);
    ASSERT_NE(Find(dialog), nullptr);
  }
  // Taps Yes once the throttle window of an earlier tap has passed.
  void TapYes() {
    Advance(1.1);
    ASSERT_TRUE(Tap(kDialog + "/Panel/YesButton"));
  }
  void Type(const std::string& text) { ASSERT_TRUE(Command("type " + text).ok); }
  std::string Field() { return Find(kDialog + "/Panel/UserNameInput")->textInput()->text(); }
  std::string Title() { return TextOf(kDialog + "/Panel/TitleText"); }
  // The name in the user record as stored on disk.
  std::string StoredName() {
    UserModel::Reset();
    return UserModel().Entity().name;
  }
  // Taps an icon button and answers the photo picker with `photo`.
  void PickFor(const std::string& button, const std::filesystem::path& photo) {
    ASSERT_TRUE(Tap(button));
    ASSERT_TRUE(engine::PhotoPickerRequests::HasPending());
    auto picked = Command("pick " + photo.string());
    ASSERT_TRUE(picked.ok) << picked.error;
  }
  engine::TextureHandle Shown(const std::string& path) {
    auto* n = Find(path);
    return n && n->image() ? n->image()->texture : nullptr;
  }
  std::string YesPopupText() { return Find("YesPopup") ? TextOf("YesPopup/Panel/TitleText") : ""; }
  engine::SilentAudio& Audio() {
    return dynamic_cast<engine::SilentAudio&>(vexilora::SoundManager::Instance()->Source());
  }

  // The reference server in this process, with the game pointed at it.
  void StartReferenceServer() {
    reference = std::make_unique<vextest::ReferenceServer>(root);
    AppSettings::kServerUrl = reference->BaseUrl();
  }
  nlohmann::json ServerGet(const std::string& target) { return reference->Get(target); }
  // A new player on the reference server; its id.
  std::string AddServerUser() {
    const auto created = ServerGet("/add_user.py?app_id=vexilora&point=0");
    EXPECT_EQ(created["ret"], 1);
    return created["user_id"].get<std::string>();
  }

  std::filesystem::path assets;
  std::unique_ptr<vextest::ReferenceServer> reference;
};

// --- the nickname dialog ---

TEST_F(UserSettingsTest, AnEmptyNameIsAskedForAndNothingIsSent) {
  server.Answer("/edit_user_name.py", 200, NameAnswer(1));
  StartServer();
  UserModel().SetFavorite(kFavorite);
  OpenProfile();
  OpenNameDialog();
  EXPECT_EQ(Title(), UserSettingsForm::EDIT_USER_TITLE);
  EXPECT_EQ(Field(), "");
  TapYes();
  Settle();
  EXPECT_EQ(Title(), "ニックネームが入力されていません");
  // Enter in the field is a tap on Yes.
  Advance(1.1);
  ASSERT_TRUE(Command("key enter").ok);
  Settle();
  EXPECT_EQ(Title(), "ニックネームが入力されていません");
  EXPECT_NE(Find(kDialog), nullptr);
  EXPECT_TRUE(server.RequestsFor("/edit_user_name.py").empty());
}

// An input method's composition shows in the nickname field while the
// player composes; the keys it takes (Enter, Backspace) are not the field's;
// what was committed, and a composition the Yes tap ends, is what is sent.
TEST_F(UserSettingsTest, TheNicknameFieldShowsTheCompositionAndSendsWhatWasTyped) {
  server.Answer("/edit_user_name.py", 200, NameAnswer(111));
  StartServer();
  UserModel().SetFavorite(kFavorite);
  OpenProfile();
  OpenNameDialog();
  Type("ひより");
  ASSERT_TRUE(Command("compose おし").ok);
  EXPECT_EQ(TextOf(kDialog + "/Panel/UserNameInput"), "ひよりおし");
  EXPECT_EQ(Field(), "ひより");
  Advance(1.1);
  ASSERT_TRUE(Command("key enter").ok);
  ASSERT_TRUE(Command("key backspace").ok);
  Settle();
  EXPECT_TRUE(server.RequestsFor("/edit_user_name.py").empty());
  Type("推し");  // the input method commits
  EXPECT_EQ(Field(), "ひより推し");
  EXPECT_EQ(TextOf(kDialog + "/Panel/UserNameInput"), "ひより推し");

  ASSERT_TRUE(Command("compose 2").ok);
  TapYes();
  Settle();
  const auto requests = server.RequestsFor("/edit_user_name.py");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Param("user_name"), "ひより推し2");
  EXPECT_EQ(Field(), "ひより推し2");
  EXPECT_EQ(Title(), "そのニックネームは利用されています");
}

// Every answer but the server's yes leaves the dialog open with the typed
// name, so that the player can correct it; the record keeps the old name.
TEST_F(UserSettingsTest, ARefusedOrFailedNameKeepsTheDialogOpenAndSaysWhy) {
  struct Case {
    const char* what;
    int status;  // 0: nothing listens
    std::string body;
    std::string title;  // empty: the title stays as it was
  };
  const std::vector<Case> cases = {
      {"not registered", 200, NameAnswer(110), "登録できませんでした"},
      {"taken", 200, NameAnswer(111), "そのニックネームは利用されています"},
      {"too long", 200, NameAnswer(112), "ニックネームは40文字まで"},
      {"another code", 200, NameAnswer(113), ""},
      {"server error", 500, NameAnswer(1), "インターネットに接続してください"},
      {"unreadable answer", 200, "<html>busy</html>", "インターネットに接続してください"},
      {"ret not a number", 200, R"({"ret":"1","user_id":"42"})", "インターネットに接続してください"},
      {"no connection", 0, "", "インターネットに接続してください"},
  };
  std::size_t index = 0;
  server.Get("/edit_user_name.py", [&](const httplib::Request&, httplib::Response& res) {
    res.status = cases[index].status;
    res.set_content(cases[index].body, "application/json");
  });
  StartServer();
  UserModel().SetFavorite(kFavorite);
  UserModel().SetName("みか");
  OpenProfile();
  OpenNameDialog();
  EXPECT_EQ(Field(), "みか");
  Type("ひより推し");
  std::size_t sent = 0;
  for (; index < cases.size(); ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.what);
    AppSettings::kServerUrl = c.status == 0 ? kNowhere : server.BaseUrl();
    const std::string before = Title();
    TapYes();
    Settle();
    if (c.status != 0) ++sent;
    EXPECT_EQ(Title(), c.title.empty() ? before : c.title);
    ASSERT_NE(Find(kDialog), nullptr);
    EXPECT_EQ(Field(), "みかひより推し");
    EXPECT_EQ(StoredName(), "みか");
    EXPECT_EQ(TextOf(kPanel + "/UserNameText"), "みか");
  }
  const auto requests = server.RequestsFor("/edit_user_name.py");
  ASSERT_EQ(requests.size(), sent) << "one request for each accepted tap";
  EXPECT_EQ(requests[0].Param("user_id"), "42");
  EXPECT_EQ(requests[0].Param("user_name"), "みかひより推し");
}

// The reference server rules on the name: taken, too long, then taken by
// this player. The accepted name reaches the record and the panel.
TEST_F(UserSettingsTest, TheServerRulesOnTheNameAndTheAcceptedOneIsStored) {
  StartReferenceServer();
  const std::string other = AddServerUser();
  ASSERT_EQ(ServerGet("/edit_user_name.py?app_id=vexilora&user_id=" + other +
                      "&user_name=" + engine::UrlEscape("ひより推し"))["ret"],
            1);
  const std::string id = AddServerUser();
  UserModel().SetId(id, reference->SecretOf(id));
  UserModel().SetFavorite(kFavorite);
  OpenProfile();
  EXPECT_EQ(TextOf(kPanel + "/UserNameText"), "未設定");
  OpenNameDialog();

  Type("ひより推し");
  TapYes();
  Settle();
  EXPECT_EQ(Title(), "そのニックネームは利用されています");

  std::string letters;
  for (int i = 0; i < 36; ++i) letters += "あ";
  Type(letters);
  EXPECT_EQ(Field().size(), std::string("ひより推し").size() + 36 * 3) << "41 letters";
  TapYes();
  Settle();
  EXPECT_EQ(Title(), "ニックネームは40文字まで");

  for (int i = 0; i < 36; ++i) ASSERT_TRUE(Command("key backspace").ok);
  Type("&仲間 2");
  const std::string name = "ひより推し&仲間 2";
  ASSERT_EQ(Field(), name);
  TapYes();
  Settle();
  Advance(0.5);
  EXPECT_EQ(Find(kDialog), nullptr);
  EXPECT_EQ(TextOf(kPanel + "/UserNameText"), name);
  EXPECT_EQ(StoredName(), name);
  EXPECT_EQ(ServerGet("/get_user.py?app_id=vexilora&user_id=" + id)["user_name"], name);
}

// An answer that arrives after the dialog was closed, or after the screen
// was left, touches no widget; the name the server took is still stored.
TEST_F(UserSettingsTest, AYesArrivingAfterTheDialogIsGoneStillStoresTheName) {
  // Each answer waits until the dialog or the screen is gone.
  server.Get("/edit_user_name.py", [this](const httplib::Request&, httplib::Response& res) {
    server.WaitAtGate("name");
    res.set_content(NameAnswer(1), "application/json");
  });
  StartServer();
  UserModel().SetFavorite(kFavorite);
  OpenProfile();

  OpenNameDialog();
  Type("あおい");
  server.CloseGate("name");
  TapYes();
  ASSERT_TRUE(server.WaitForWaiting("name"));
  Advance(0.05);
  ASSERT_TRUE(Tap(kDialog + "/Panel/NoButton"));
  Advance(0.5);
  EXPECT_EQ(Find(kDialog), nullptr);
  server.OpenGate("name");
  Settle();
  EXPECT_EQ(StoredName(), "あおい");
  EXPECT_EQ(Find(kDialog), nullptr);
  EXPECT_EQ(TextOf(kPanel + "/UserNameText"), "未設定") << "the panel shows names confirmed in the dialog";

  Advance(1.1);
  OpenNameDialog();
  EXPECT_EQ(Field(), "あおい");
  Type("りんか");
  server.CloseGate("name");
  TapYes();
  ASSERT_TRUE(server.WaitForWaiting("name"));
  Advance(0.05);
  // The back key leaves the screen under the open dialog.
  ASSERT_TRUE(Command("key back").ok);
  ASSERT_TRUE(RunUntil([&] { return Scene() == "Top"; }, 5.0));
  server.OpenGate("name");
  Settle();
  EXPECT_EQ(Scene(), "Top");
  EXPECT_EQ(StoredName(), "あおいりんか");
  EXPECT_EQ(server.RequestsFor("/edit_user_name.py").size(), 2u);
}

TEST_F(UserSettingsTest, TheNameButtonWithoutAFavouriteOnlyClicks) {
  StartServer();
  OpenProfile();
  Audio().ClearOneShots();
  ASSERT_TRUE(Tap(kPanel + "/UserNameButton"));
  Advance(0.5);
  EXPECT_EQ(Find(kDialog), nullptr);
  EXPECT_EQ(Audio().OneShots(), (std::vector<std::string>{"sounds/click"}));
  EXPECT_TRUE(server.Requests().empty());
}

// The top screen asks for a nickname before the player ranking; the
// confirmed name leads there.
TEST_F(UserSettingsTest, ANicknameConfirmedOnTheTopScreenOpensThePlayerRanking) {
  namespace fs = std::filesystem;
  fs::copy_file(fs::path(VEX_SOURCE_DIR) / "assets/layouts/scenes/Top.json", assets / "layouts/scenes/Top.json",
                fs::copy_options::overwrite_existing);
  std::ofstream(assets / "layouts/scenes/UserRanking.json", std::ios::trunc)
      << R"({"name": "Canvas", "size": [750, 1334], "children": [{"name": "StandIn", "text": {"value": "UserRanking"}}]})";
  engine::Reachability::SetForcedOffline(false);
  server.Answer("/get_user.py", 200,
                R"({"ret":1,"user_id":"42","user_name":"","favorite_member":"月見里 しずく","user_level":"1","user_point":"0"})");
  server.Answer("/edit_user_name.py", 200, NameAnswer(1));
  StartServer();
  Load("Top");
  if (IsActive("NetworkPopup")) Tap("NetworkPopup/Panel/Button");
  Settle();
  ASSERT_EQ(UserModel().Entity().favorite, kFavorite);

  ASSERT_TRUE(Tap("RankingButtons/UserRankingButton"));
  Advance(0.5);
  ASSERT_NE(Find(kDialog), nullptr);
  EXPECT_EQ(Title(), "ニックネームを入力すると見れます");
  Type("みか");
  TapYes();
  Settle();
  Advance(0.5);
  EXPECT_EQ(Scene(), "UserRanking");
  EXPECT_EQ(StoredName(), "みか");
  EXPECT_EQ(AppManager::GetPrevSceneName(), "Top");
}

// --- icons ---

// The own icon against the reference server: the centre square of the
// photo at 256 × 256 goes up as a multipart form, and the file the server
// keeps is the one stored on the phone.
TEST_F(UserSettingsTest, TheOwnIconIsUploadedAndStoredOnceTheServerHasIt) {
  StartReferenceServer();
  const std::string id = AddServerUser();
  UserModel().SetId(id, reference->SecretOf(id));
  const auto photo = WritePhoto(root / "landscape.jpg", 1200, 800, true);
  OpenProfile();
  PickFor(kPanel + "/UserIconButton", photo);
  ASSERT_TRUE(RunUntil([&] { return IsActive(kPanel + "/LoadingPopup"); }, 1.0));
  EXPECT_EQ(TextOf(kPanel + "/LoadingPopup/Card/ContentText"), "ロード中");
  Settle();
  EXPECT_FALSE(IsActive(kPanel + "/LoadingPopup"));
  EXPECT_EQ(YesPopupText(), "");

  const auto stored = DecodeFile(AppManager::GetUserIconPath());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, 256);
  EXPECT_EQ(stored->height, 256);
  // The crop starts at column 200 of 1200 and ends at column 999.
  EXPECT_NEAR(stored->At(0, 128).r, 200 * 255 / 1200, 6);
  EXPECT_NEAR(stored->At(255, 128).r, 999 * 255 / 1200, 6);
  ASSERT_TRUE(Shown(kPanel + "/UserIconImage"));
  EXPECT_EQ(Shown(kPanel + "/UserIconImage")->width, 256);

  std::vector<std::filesystem::path> kept;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "server"))
    if (e.is_regular_file() && e.path().extension() == ".jpg") kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(engine::Files::ReadBytes(kept[0].string()), engine::Files::ReadBytes(AppManager::GetUserIconPath()));
}

// The file is written only after the server's yes; a refusal, an answer
// that cannot be read and a failed upload keep the old icon and say so.
TEST_F(UserSettingsTest, TheOwnIconChangesOnlyOnTheServersYes) {
  struct Answer {
    int status;
    std::string body;
  };
  Answer answer{200, R"({"ret":1,"data":"42_a"})"};
  server.Post("/upload_user_image.py", [&](const httplib::Request&, httplib::Response& res) {
    server.WaitAtGate("upload");
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
  });
  StartServer();
  const std::string icon = AppManager::GetUserIconPath();
  const auto old = [&] {
    WritePhoto(icon, 64, 64, true);
    return engine::Files::ReadBytes(icon);
  };
  auto before = old();
  const auto photo = WritePhoto(root / "landscape.png", 1200, 800, false);
  OpenProfile();
  EXPECT_EQ(Shown(kPanel + "/UserIconImage")->width, 64);

  server.CloseGate("upload");
  PickFor(kPanel + "/UserIconButton", photo);
  Advance(0.1);
  EXPECT_TRUE(IsActive(kPanel + "/LoadingPopup"));
  ASSERT_TRUE(server.WaitForWaiting("upload"));
  EXPECT_EQ(engine::Files::ReadBytes(icon), before) << "nothing is written before the server answers";
  server.OpenGate("upload");
  Settle();
  EXPECT_FALSE(IsActive(kPanel + "/LoadingPopup"));
  const auto uploads = server.RequestsFor("/upload_user_image.py");
  ASSERT_EQ(uploads.size(), 1u);
  ASSERT_EQ(uploads[0].parts.size(), 3u);
  EXPECT_EQ(uploads[0].parts[0].name, "app_id");
  EXPECT_EQ(uploads[0].parts[0].content, "vexilora");
  EXPECT_EQ(uploads[0].parts[1].name, "user_id");
  EXPECT_EQ(uploads[0].parts[1].content, "42");
  EXPECT_EQ(uploads[0].parts[2].name, "file");
  EXPECT_EQ(uploads[0].parts[2].fileName, "vexilora_42.jpg");
  EXPECT_EQ(uploads[0].parts[2].contentType, "image/jpeg");
  // Written at quality 75: the tables libjpeg makes for 75, not another's.
  const auto tables = vextest::QuantTables(uploads[0].parts[2].content);
  EXPECT_EQ(tables, vextest::QuantTables(vextest::MakeJpeg(16, 16, 75)));
  EXPECT_NE(tables, vextest::QuantTables(vextest::MakeJpeg(16, 16, 74)));
  EXPECT_NE(tables, vextest::QuantTables(vextest::MakeJpeg(16, 16, 76)));
  const auto after = engine::Files::ReadBytes(icon);
  ASSERT_TRUE(after);
  EXPECT_EQ(std::string(after->begin(), after->end()), uploads[0].parts[2].content);
  EXPECT_EQ(Shown(kPanel + "/UserIconImage")->width, 256);
  EXPECT_EQ(YesPopupText(), "");

  struct Case {
    const char* what;
    Answer answer;  // status 0: nothing listens
    std::string message;
  };
  const std::vector<Case> cases = {
      {"refused", {200, R"({"ret":140,"data":""})"}, UserSettingsForm::UPLOAD_REFUSED_MESSAGE},
      {"unreadable answer", {502, "<html>bad gateway</html>"}, UserSettingsForm::UPLOAD_FAILED_MESSAGE},
      {"no connection", {0, ""}, UserSettingsForm::UPLOAD_FAILED_MESSAGE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer = c.answer;
    AppSettings::kServerUrl = c.answer.status == 0 ? kNowhere : server.BaseUrl();
    before = old();
    Advance(1.1);
    PickFor(kPanel + "/UserIconButton", photo);
    Settle();
    EXPECT_FALSE(IsActive(kPanel + "/LoadingPopup"));
    EXPECT_EQ(engine::Files::ReadBytes(icon), before);
    EXPECT_EQ(YesPopupText(), c.message);
    Advance(0.5);
    ASSERT_TRUE(Tap("YesPopup/Panel/Button"));
    Advance(0.5);
    EXPECT_EQ(Find("YesPopup"), nullptr);
  }
}

// A member photo is for the favourite: its centre square at 512 × 512 in
// the favourite's icon file, shown at once, never uploaded. Without a
// favourite nothing is stored.
TEST_F(UserSettingsTest, AMemberPhotoBecomesTheFavouritesIcon) {
  StartServer();
  const auto photo = WritePhoto(root / "portrait.png", 600, 900, false);
  OpenProfile();
  PickFor(kPanel + "/MemberIconButton", photo);
  Advance(0.1);
  for (const auto& member : AppSettings::kMemberNames)
    EXPECT_FALSE(engine::Files::Exists(AppManager::GetMemberIconPath(member))) << member;

  UserModel().SetFavorite(kFavorite);
  OpenProfile();
  EXPECT_EQ(Shown(kPanel + "/MemberIconImage")->width, 256) << "the packaged picture";
  PickFor(kPanel + "/MemberIconButton", photo);
  Advance(0.1);
  const auto stored = DecodeFile(AppManager::GetMemberIconPath(kFavorite));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, 512);
  EXPECT_EQ(stored->height, 512);
  // Rows 150 to 749 of 900 (150 left below the block and 150 above).
  EXPECT_NEAR(stored->At(256, 0).g, 150 * 255 / 900, 6);
  EXPECT_NEAR(stored->At(256, 511).g, 749 * 255 / 900, 6);
  EXPECT_NEAR(stored->At(0, 256).r, 0, 6);
  EXPECT_EQ(Shown(kPanel + "/MemberIconImage")->width, 512);
  EXPECT_FALSE(engine::Files::Exists(AppManager::GetUserIconPath()));
  EXPECT_TRUE(server.Requests().empty());

  OpenProfile();
  EXPECT_EQ(Shown(kPanel + "/MemberIconImage")->width, 512);
}

TEST_F(UserSettingsTest, TheProfileScreenShowsTheNameAndTheStoredIcons) {
  StartServer();
  OpenProfile();
  EXPECT_EQ(TextOf(kPanel + "/UserNameText"), "未設定");
  EXPECT_FALSE(Shown(kPanel + "/UserIconImage")) << "the layout's picture";
  EXPECT_FALSE(Shown(kPanel + "/MemberIconImage"));

  UserModel().SetName("みか");
  UserModel().SetFavorite(kFavorite);
  WritePhoto(AppManager::GetUserIconPath(), 256, 256, true);
  WritePhoto(AppManager::GetMemberIconPath(kFavorite), 512, 512, true);
  OpenProfile();
  EXPECT_EQ(TextOf(kPanel + "/UserNameText"), "みか");
  ASSERT_TRUE(Shown(kPanel + "/UserIconImage"));
  EXPECT_EQ(Shown(kPanel + "/UserIconImage")->rgba, AppManager::GetUserIconImage()->rgba);
  ASSERT_TRUE(Shown(kPanel + "/MemberIconImage"));
  EXPECT_EQ(Shown(kPanel + "/MemberIconImage")->width, 512);
  EXPECT_EQ(TextOf("FavoriteCard/FavoriteNameText"), kFavorite);
}

// The dialog form: its own animation and close button, and the same
// behaviour as the panel, with the nickname dialog and the loading
// indicator inside it.
TEST_F(UserSettingsTest, TheSettingsDialogOpensWorksAndCloses) {
  server.Answer("/edit_user_name.py", 200, NameAnswer(1));
  server.Post("/upload_user_image.py", [this](const httplib::Request&, httplib::Response& res) {
    server.WaitAtGate("upload");
    res.set_content(R"({"ret":1,"data":"42_a"})", "application/json");
  });
  StartServer();
  UserModel().SetName("みか");
  UserModel().SetFavorite(kFavorite);
  OpenProfile();
  auto& canvas = engine::SceneManager::Canvas();
  auto* popup = vexilora::Popup::Create(UserSettingsPopup::TEMPLATE, canvas).Get<UserSettingsPopup>();
  ASSERT_NE(popup, nullptr);
  int opened = 0, closed = 0;
  popup->Open(canvas, [&] { ++opened; }, [&] { ++closed; });
  Advance(0.2);
  EXPECT_EQ(opened, 0);
  Advance(0.2);
  EXPECT_EQ(opened, 1);
  const std::string form = "UserSettingsPopup/Panel";
  EXPECT_EQ(TextOf(form + "/UserNameText"), "みか");
  EXPECT_EQ(Shown(form + "/MemberIconImage")->rgba, AppManager::GetMemberIconImage(kFavorite)->rgba);

  // The nickname dialog is drawn over the settings, inside them.
  OpenNameDialog(form, "UserSettingsPopup/" + kDialog);
  Type("2");
  ASSERT_TRUE(Tap("UserSettingsPopup/" + kDialog + "/Panel/YesButton"));
  Settle();
  Advance(0.5);
  EXPECT_EQ(Find("UserSettingsPopup/" + kDialog), nullptr);
  EXPECT_EQ(TextOf(form + "/UserNameText"), "みか2");

  server.CloseGate("upload");
  PickFor(form + "/UserIconButton", WritePhoto(root / "square.png", 300, 300, false));
  Advance(0.1);
  EXPECT_TRUE(IsActive(form + "/LoadingPopup"));
  EXPECT_FALSE(IsActive(kPanel + "/LoadingPopup"));
  ASSERT_TRUE(server.WaitForWaiting("upload"));
  server.OpenGate("upload");
  Settle();
  EXPECT_FALSE(IsActive(form + "/LoadingPopup"));
  EXPECT_EQ(Shown(form + "/UserIconImage")->width, 256);

  ASSERT_TRUE(Tap(form + "/CloseButton"));
  Advance(0.2);
  EXPECT_EQ(closed, 0);
  Advance(0.3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Find("UserSettingsPopup"), nullptr);
}

// --- the look ---

TEST_F(UserSettingsTest, Screenshots) {
  engine::OffscreenRenderer renderer;
  engine::Engine::Instance().SetRenderer(&renderer);
  server.Answer("/edit_user_name.py", 200, NameAnswer(111));
  server.Post("/upload_user_image.py", [this](const httplib::Request&, httplib::Response& res) {
    server.WaitAtGate("upload");
    res.set_content(R"({"ret":140,"data":""})", "application/json");
  });
  StartServer();
  // Drawn as the automation's screenshot command does, published as
  // BUILD/screenshots/usersettings/NAME.png, and checked on the picture
  // written: the probes, and the letters of the labels.
  auto shoot = [&](const std::string& name) {
    const auto file = vextest::ScreenshotDraft("usersettings", name);
    auto shot = Command("screenshot " + file.string());
    EXPECT_TRUE(shot.ok) << shot.error;
    vextest::PublishScreenshot(file, "usersettings");
  };
  const auto expect = [&](const std::string& name, const std::vector<vextest::Probe>& probes,
                          const std::vector<engine::Node*>& labels) {
    vextest::ExpectPicture(renderer, engine::SceneManager::World(), name, probes, labels);
  };
  // The middle of the 256 × 256 icon written below: blue 200, red and green
  // half way.
  const char* iconMiddle = "#7F7FC8";

  UserModel().SetName("ひより推しのみか");
  UserModel().SetFavorite(kFavorite);
  WritePhoto(AppManager::GetUserIconPath(), 256, 256, true);
  OpenProfile();
  Advance(0.5);
  shoot("profile");
  expect("profile", {vextest::On(Find(kPanel + "/UserIconImage"), "the player's icon", iconMiddle, 30)},
         {Find(kPanel + "/UserNameText"), Find(kPanel + "/UserNameButton/Label")});

  OpenNameDialog();
  Type("ちゃん");
  shoot("name_dialog");
  {
    // The card's badge on its top edge, the field across it, the buttons
    // inside it with the card's margin under them.
    const engine::Rect card = Find(kDialog + "/Panel")->CanvasRect();
    const engine::Rect badge = Find(kDialog + "/Panel/Mark")->CanvasRect();
    const engine::Rect field = Find(kDialog + "/Panel/UserNameInput")->CanvasRect();
    const engine::Rect yes = Find(kDialog + "/Panel/YesButton")->CanvasRect();
    EXPECT_NEAR(badge.Centre().y, card.y, 0.5f);
    EXPECT_GE(field.w, card.w - 100.0f);
    EXPECT_GE(card.y + card.h - (yes.y + yes.h), 40.0f);
    expect("name_dialog",
           {{"badge", static_cast<int>(badge.x) + 50, static_cast<int>(badge.Centre().y) + 30, "#BFA8FF", 30},
            {"card under the badge", static_cast<int>(card.x) + 40, static_cast<int>(card.y) + 40, "#FFFFFF", 4},
            vextest::On(Find(kDialog + "/Panel/UserNameInput"), "the field's pink rim", "#FF6FA5", 30, 0.5f, 0.0f)},
           vextest::LabelsUnder(*Find(kDialog + "/Panel")));
  }
  TapYes();
  Settle();
  shoot("name_dialog_taken");
  expect("name_dialog_taken",
         {vextest::On(Find(kDialog + "/Panel/YesButton"), "the yes button", "#FF6FA5", 30, 0.15f, 0.8f)},
         vextest::LabelsUnder(*Find(kDialog + "/Panel")));
  ASSERT_TRUE(Tap(kDialog + "/Panel/NoButton"));
  Advance(0.5);

  server.CloseGate("upload");
  PickFor(kPanel + "/UserIconButton", WritePhoto(root / "photo.png", 600, 900, false));
  Advance(0.4);
  ASSERT_TRUE(server.WaitForWaiting("upload"));
  shoot("profile_uploading");
  expect("profile_uploading",
         {vextest::On(Find(kPanel + "/LoadingPopup/Card"), "the loading card", "#FFFFFF", 4, 0.1f, 0.9f)},
         {Find(kPanel + "/LoadingPopup/Card/ContentText")});
  server.OpenGate("upload");
  Settle();
  Advance(0.5);
  shoot("profile_upload_refused");
  ASSERT_NE(Find("YesPopup"), nullptr);
  expect("profile_upload_refused",
         {vextest::On(Find("YesPopup/Panel/Button"), "the OK button", "#FF6FA5", 30, 0.5f, 0.85f)},
         vextest::LabelsUnder(*Find("YesPopup/Panel")));
  ASSERT_TRUE(Tap("YesPopup/Panel/Button"));
  Advance(0.5);

  auto& canvas = engine::SceneManager::Canvas();
  auto* popup = vexilora::Popup::Create(UserSettingsPopup::TEMPLATE, canvas).Get<UserSettingsPopup>();
  ASSERT_NE(popup, nullptr);
  popup->Open(canvas, nullptr, nullptr);
  Advance(0.5);
  shoot("settings_popup");
  const std::string form = "UserSettingsPopup/Panel/";
  expect("settings_popup",
         {vextest::On(Find(form + "UserIconImage"), "the player's icon", iconMiddle, 30),
          vextest::On(Find(form + "UserIconButton"), "the icon's blue button", "#7CC8FF", 30, 0.1f, 0.75f),
          vextest::On(Find(form + "MemberIconButton"), "the member picture's pink button", "#FF6FA5", 30, 0.1f, 0.75f)},
         vextest::LabelsUnder(*Find("UserSettingsPopup/Panel")));
  OpenNameDialog("UserSettingsPopup/Panel", "UserSettingsPopup/" + kDialog);
  shoot("settings_popup_name_dialog");
  const std::string dialog = "UserSettingsPopup/" + kDialog + "/Panel";
  expect("settings_popup_name_dialog",
         {vextest::On(Find(dialog + "/YesButton"), "the yes button", "#FF6FA5", 30, 0.15f, 0.8f),
          vextest::On(Find(dialog + "/NoButton"), "the cancel button", "#B79CFF", 30, 0.15f, 0.8f)},
         vextest::LabelsUnder(*Find(dialog)));
  engine::Engine::Instance().SetRenderer(nullptr);
}

}  // namespace

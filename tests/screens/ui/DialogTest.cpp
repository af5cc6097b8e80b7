// Every dialog from its template: its texts, its buttons' callbacks (once,
// at the moment the kit promises), removal after the close animation, the
// one-second throttle and the sounds.
#include <string>
#include <vector>

#include "UiTest.h"
#include "engine/net/Reachability.h"
#include "game/foundation/AppUtils.h"
#include "game/ui/BackgroundPopup.h"
#include "game/ui/FadeAnimation.h"
#include "game/ui/LoadingPopup.h"
#include "game/ui/NetworkPopup.h"
#include "game/ui/Popup.h"
#include "game/ui/PopupAnimation.h"
#include "game/ui/TwoButtonPopup.h"
#include "game/ui/YesNoPopup.h"
#include "game/ui/YesPopup.h"

namespace uitest {
namespace {

using namespace vexilora;

// Drives every dialog through the node tree it builds on the canvas: a test opens one, moves time
// on with Advance or PastPanelAnimation, taps buttons by path and reads what the callbacks
// counted. Time moves only in those calls, so a check straight after Tap shows what happens within
// the tap, and one after the animation shows what waits for the close. Paths begin with the
// dialog's own name, so one dialog must be gone before another of that name is opened. The forced
// offline switch and the network notice's memory of a close live outside the nodes, so the tests
// that use them set or reset them themselves.
class DialogTest : public UiTest {
 protected:
  // Tells removal from hiding: Find also returns inactive nodes, so a dialog that is merely
  // switched off is not gone. Network notices hide and stay in the tree, which is why their tests
  // ask active() instead.
  bool Gone(const std::string& path) { return Find(path) == nullptr; }
};

TEST_F(DialogTest, SharedMessageTexts) {
  // The first half of each pair is a reference, so an entry has to be a std::string that outlives
  // the table, not a literal or a joined text.
  const std::pair<const std::string&, const char*> cases[] = {
      {Popup::DataFetchError, "データの取得に失敗しました。\n通信状態を確認してお試しください。"},
      {Popup::NoUserMemberMessage, "推しメンを設定してください。"},
      {Popup::NotRequiredLevelMessage, "必要レベルに達していません。"},
      {Popup::ExistNewAppMessage, "アプリのアップデートがあります。\nストアから最新版をダウンロードしてください。"},
      {Popup::RewardMovieNoAd, "CMが在庫切れです。\nしばらくしてからお試しください。"},
      {Popup::CreateUserError,
       "アプリの初期設定に失敗しました。\nアプリの初期設定をするので\n通信状態を確認してお試しください。"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST_F(DialogTest, YesPopupShowsItsMessageAndReportsCloseOnceAfterTheAnimation) {
  // With another child already on the canvas, being the last child means something; on an empty
  // canvas the check below would pass wherever the dialog was inserted.
  canvas().CreateChild("ScreenContent");
  int closed = 0;
  engine::Node& dialog = Popup::OpenYesPopup(canvas(), Popup::CreateUserError + "\ncode = -1", [&] { ++closed; });
  EXPECT_EQ(&dialog, canvas().Child(canvas().ChildCount() - 1));  // drawn over the screen
  EXPECT_EQ(TextOf("YesPopup/Panel/TitleText"), Popup::CreateUserError + "\ncode = -1");
  auto* popup = dialog.Get<YesPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->viewAnim, Find("YesPopup/Panel")->Get<PopupAnimation>());
  // No time has passed since opening, so the panel must still be at its starting scale; a dialog
  // that appeared at full size for one frame would fail here.
  EXPECT_FLOAT_EQ(Find("YesPopup/Panel")->scale(), 0.0f);
  PastPanelAnimation();
  EXPECT_FLOAT_EQ(Find("YesPopup/Panel")->scale(), 1.0f);
  EXPECT_FLOAT_EQ(Find("YesPopup/Background")->opacity(), 1.0f);

  ASSERT_TRUE(Tap("YesPopup/Panel/Button"));
  // The close has to end between 0.25 s and 0.35 s after the first tap. The second tap comes at
  // 0.15 s; had it restarted the close, the end would fall after 0.40 s and the check at 0.35 s
  // would still find zero calls. Tap returns true for it all the same, so its result tells that
  // the button was reached, not that anything ran.
  Advance(0.15);
  EXPECT_TRUE(Tap("YesPopup/Panel/Button"));  // within the second: swallowed
  Advance(0.1);
  EXPECT_EQ(closed, 0);  // the result comes when the panel has shrunk away
  EXPECT_FALSE(Gone("YesPopup"));
  Advance(0.1);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(Gone("YesPopup"));
  Advance(1.0);
  EXPECT_EQ(closed, 1);
}

TEST_F(DialogTest, YesPopupWithoutCallbackJustGoes) {
  Popup::OpenYesPopup(canvas(), Popup::NoUserMemberMessage);
  PastPanelAnimation();
  ASSERT_TRUE(Tap("YesPopup/Panel/Button"));
  PastPanelAnimation();
  EXPECT_TRUE(Gone("YesPopup"));
  EXPECT_EQ(canvas().ChildCount(), 0u);
}

TEST_F(DialogTest, YesPopupInstantiatedDirectlyRunsItsOpenedCallbackWhenOpen) {
  engine::Node& dialog = engine::Templates::Instantiate(Popup::YES_POPUP, canvas());
  auto* popup = dialog.Get<YesPopup>();
  ASSERT_NE(popup, nullptr);
  bool opened = false, closed = false;
  // Opened directly, the popup takes two callbacks, the first for the end of the opening and the
  // second for the end of the closing; Popup::OpenYesPopup is only ever given the closing one
  // here.
  popup->Open(canvas(), "写真の読み込みに失敗しました。", [&] { opened = true; }, [&] { closed = true; });
  // Stops two frames short of the full duration and then steps four frames, so the opened callback
  // has to land within two frames of the end on either side. The margin allows for the clock
  // moving in whole frames.
  Advance(Anime::duration - 2 * kFrame);
  EXPECT_FALSE(opened);
  Advance(4 * kFrame);
  EXPECT_TRUE(opened);
  // Close is called directly, so the button's throttle plays no part and the popup itself has to
  // cope with the repeated call.
  popup->Close();
  popup->Close();  // a second close while closing changes nothing
  PastPanelAnimation();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(Gone("YesPopup"));
}

TEST_F(DialogTest, ClosePopupFadesItsBackgroundInAndOutWithThePanel) {
  bool closed = false;
  engine::Node& dialog = Popup::OpenClosePopup(canvas(), "ゲームが中断されたのでトップに戻ります。", [&] { closed = true; });
  auto* popup = dialog.Get<BackgroundPopup>();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->bgImageAnim, nullptr);
  EXPECT_EQ(TextOf("ClosePopup/Panel/TitleText"), "ゲームが中断されたのでトップに戻ります。");
  engine::Node* bg = Find("ClosePopup/Background");
  EXPECT_FLOAT_EQ(bg->opacity(), 0.0f);
  // The background needs only half the panel's time, so one frame past the half it is fully in
  // while the panel is still on its way.
  Advance(Anime::halfDuration + kFrame);
  EXPECT_FLOAT_EQ(bg->opacity(), 1.0f);  // the background is in before the panel
  EXPECT_LT(Find("ClosePopup/Panel")->opacity(), 1.0f);
  PastPanelAnimation();

  ASSERT_TRUE(Tap("ClosePopup/Panel/Button"));
  // The background fades out in the first half of the close, but the dialog and its callback wait
  // for the panel. The bg pointer is still good here because the node lives until then; it must
  // not be read after the next Advance.
  Advance(Anime::halfDuration + kFrame);
  EXPECT_FLOAT_EQ(bg->opacity(), 0.0f);
  EXPECT_FALSE(closed);
  Advance(Anime::halfDuration + kFrame);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(Gone("ClosePopup"));
}

TEST_F(DialogTest, YesNoPopupRunsTheCallbackOfTheButtonThatClosedIt) {
  // Both rounds use the same canvas and the same paths, so the first dialog must be gone before
  // the second one is made.
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    engine::Node& dialog = engine::Templates::Instantiate(Popup::YES_NO_POPUP, canvas());
    auto* popup = dialog.Get<YesNoPopup>();
    ASSERT_NE(popup, nullptr);
    int yesClosed = 0, noClosed = 0;
    // One callback is set before Open and the other after it. Together the rounds show that Open
    // neither clears what was set earlier nor works from a copy taken at that moment.
    popup->onYesClosed = [&] { ++yesClosed; };
    popup->Open(canvas(), "アプリのレビューをすると遊べるようになります。\nレビューしますか？");
    popup->onNoClosed = [&] { ++noClosed; };  // set after Open, as callers may
    EXPECT_EQ(TextOf("YesNoPopup/Panel/TitleText"), "アプリのレビューをすると遊べるようになります。\nレビューしますか？");
    // The answer is yes before anything is tapped, so only the round that taps No shows that a tap
    // really changes it.
    EXPECT_TRUE(popup->isPressedYes);
    PastPanelAnimation();

    ASSERT_TRUE(Tap(yes ? "YesNoPopup/Panel/YesButton" : "YesNoPopup/Panel/NoButton"));
    EXPECT_EQ(popup->isPressedYes, yes);
    // The other button while the panel shrinks does not change the answer.
    EXPECT_TRUE(Tap(yes ? "YesNoPopup/Panel/NoButton" : "YesNoPopup/Panel/YesButton"));
    EXPECT_EQ(yesClosed + noClosed, 0);
    PastPanelAnimation();
    EXPECT_EQ(yesClosed, yes ? 1 : 0);
    EXPECT_EQ(noClosed, yes ? 0 : 1);
    EXPECT_TRUE(Gone("YesNoPopup"));
    Advance(1.0);
    EXPECT_EQ(yesClosed + noClosed, 1);
  }
}

TEST_F(DialogTest, TwoButtonPopupsAreHiddenUntilStartedAndWordedByTheirTemplates) {
  // The flag says whether the template has a close button. The no-coin dialog has none and its
  // closeButton stays null, so code that handles all three must allow for that.
  const std::pair<const char*, bool> cases[] = {
      {Popup::NO_COIN_POPUP, false}, {Popup::NO_HEART_POPUP, true}, {Popup::NO_GEM_POPUP, true}};
  for (const auto& [name, hasClose] : cases) {
    SCOPED_TRACE(name);
    // Create only builds the dialog and leaves it inactive; ScreenStart is what shows it. The
    // Popup::Open functions used in the later tests do both, as their dialogs are active on
    // return.
    engine::Node& dialog = Popup::Create(name, canvas());
    auto* popup = dialog.Get<TwoButtonPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(dialog.active());
    EXPECT_NE(popup->yesButton, nullptr);
    EXPECT_EQ(popup->closeButton != nullptr, hasClose);
    ASSERT_NE(popup->popupAnim, nullptr);
    ASSERT_NE(popup->bgImageAnim, nullptr);
    EXPECT_EQ(popup->openClip.name, "sounds/popup_open");
    EXPECT_EQ(popup->closeClip.name, "sounds/popup_close");
    EXPECT_FALSE(TextOf(std::string(name) + "/Panel/Heading").empty());
    EXPECT_FALSE(TextOf(std::string(name) + "/Panel/BodyText").empty());
    popup->ScreenStart();
    EXPECT_TRUE(dialog.active());
    // The frame after Destroy lets the node leave the canvas before the next template is tried.
    dialog.Destroy();
    Frame();
  }
}

TEST_F(DialogTest, NoCoinYesRunsItsTapCallbackAtOnceAndItsExitCallbackAfterClosing) {
  // The sound player has to exist before the dialog opens, or the opening sound would be missing
  // from the list.
  auto audio = AddSoundPlayer();
  std::vector<std::string> events;
  // The lambda finds the popup by its path because the variable that points to it is declared only
  // after this call.
  engine::Node& dialog = Popup::OpenNoCoinPopup(canvas(), [&] {
    auto* popup = Find("NoCoinPopup")->Get<TwoButtonPopup>();
    // Records the order inside the tap: the callback must run before the close begins, so the
    // popup is not yet closing and the panel still has its full scale.
    events.push_back(popup->closing() ? "tap while closing" : "tap");
    EXPECT_FLOAT_EQ(Find("NoCoinPopup/Panel")->scale(), 1.0f);  // not yet shrinking
  });
  auto* popup = dialog.Get<TwoButtonPopup>();
  popup->onDidExitYes = [&] { events.push_back("exit yes"); };
  popup->onDidExitNo = [&] { events.push_back("exit no"); };
  EXPECT_TRUE(dialog.active());
  EXPECT_EQ(audio->OneShots(), std::vector<std::string>{"sounds/popup_open"});
  PastPanelAnimation();

  ASSERT_TRUE(Tap("NoCoinPopup/Panel/YesButton"));
  EXPECT_EQ(events, std::vector<std::string>{"tap"});
  // No time has passed since the tap, so the closing sound belongs to the start of the close and
  // not to its end.
  EXPECT_EQ(audio->OneShots(), (std::vector<std::string>{"sounds/popup_open", "sounds/popup_close"}));
  EXPECT_TRUE(Tap("NoCoinPopup/Panel/YesButton"));  // swallowed by the throttle
  EXPECT_TRUE(Tap("NoCoinPopup/Panel/NoButton"));   // the dialog is already closing
  PastPanelAnimation();
  EXPECT_EQ(events, (std::vector<std::string>{"tap", "exit yes"}));
  EXPECT_TRUE(Gone("NoCoinPopup"));
  // Still two sounds: neither of the ignored taps played the closing sound again.
  EXPECT_EQ(audio->OneShots().size(), 2u);
}

TEST_F(DialogTest, NoHeartNoStartsTheVideoAtOnceWhileTheDialogCloses) {
  int yes = 0, no = 0, exitNo = 0;
  engine::Node& dialog = Popup::OpenNoHeartPopup(canvas(), [&] { ++yes; }, [&] { ++no; });
  dialog.Get<TwoButtonPopup>()->onDidExitNo = [&] { ++exitNo; };
  PastPanelAnimation();
  ASSERT_TRUE(Tap("NoHeartPopup/Panel/NoButton"));
  // The two kinds of callback differ in time: the one handed over at opening runs inside the tap,
  // while onDidExitNo waits until the panel has closed.
  EXPECT_EQ(no, 1);
  EXPECT_EQ(exitNo, 0);
  EXPECT_FALSE(dialog.Get<TwoButtonPopup>()->isTapYes);
  PastPanelAnimation();
  EXPECT_EQ(exitNo, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_TRUE(Gone("NoHeartPopup"));
}

TEST_F(DialogTest, CloseButtonRemovesTheDialogWithoutAnyCallback) {
  auto audio = AddSoundPlayer();
  int calls = 0;
  // All four callbacks raise the same counter, so a single zero at the end rules out each of them.
  engine::Node& dialog = Popup::OpenNoHeartPopup(canvas(), [&] { ++calls; }, [&] { ++calls; });
  auto* popup = dialog.Get<TwoButtonPopup>();
  popup->onDidExitYes = [&] { ++calls; };
  popup->onDidExitNo = [&] { ++calls; };
  PastPanelAnimation();
  ASSERT_TRUE(Tap("NoHeartPopup/Panel/CloseButton"));
  EXPECT_EQ(audio->OneShots().back(), "sounds/popup_close");
  PastPanelAnimation();
  EXPECT_TRUE(Gone("NoHeartPopup"));
  EXPECT_EQ(calls, 0);
}

TEST_F(DialogTest, NoGemInformsWithOneButton) {
  int tapped = 0;
  Popup::OpenNoGemPopup(canvas(), [&] { ++tapped; });
  PastPanelAnimation();
  ASSERT_TRUE(Tap("NoGemPopup/Panel/YesButton"));
  EXPECT_EQ(tapped, 1);
  PastPanelAnimation();
  EXPECT_TRUE(Gone("NoGemPopup"));
}

TEST_F(DialogTest, TwoButtonPopupWithoutSoundPlayerStillOpensAndCloses) {
  // No SoundManager on the screen: the sounds are skipped.
  bool exited = false;
  // With no tap callback the Yes button must still close the dialog and reach its exit callback.
  engine::Node& dialog = Popup::OpenNoCoinPopup(canvas(), nullptr);
  dialog.Get<TwoButtonPopup>()->onDidExitYes = [&] { exited = true; };
  PastPanelAnimation();
  ASSERT_TRUE(Tap("NoCoinPopup/Panel/YesButton"));  // no tap callback set
  PastPanelAnimation();
  EXPECT_TRUE(exited);
  EXPECT_TRUE(Gone("NoCoinPopup"));
}

TEST_F(DialogTest, EnableUIWithChildrenLocksAndUnlocksEveryButtonOfADialog) {
  int taps = 0;
  engine::Node& dialog = Popup::OpenNoHeartPopup(canvas(), [&] { ++taps; }, [&] { ++taps; });
  PastPanelAnimation();
  // One button is switched off by hand first, to show what unlocking does with it: the earlier
  // state is not remembered and the button comes back on. A caller that wants it off must switch
  // it off again afterwards.
  Find("NoHeartPopup/Panel/NoButton")->button()->interactable = false;
  AppUtils::EnableUIWithChildren(dialog, false);
  for (const char* b : {"YesButton", "NoButton", "CloseButton"}) {
    EXPECT_FALSE(Find(std::string("NoHeartPopup/Panel/") + b)->button()->interactable) << b;
    // A locked button makes Tap return false, unlike a throttled one, which is reached but does
    // nothing.
    EXPECT_FALSE(Tap(std::string("NoHeartPopup/Panel/") + b)) << b;
  }
  EXPECT_EQ(Find("NoHeartPopup/Panel/Heading")->button(), nullptr);  // labels stay without buttons
  EXPECT_EQ(taps, 0);

  AppUtils::EnableUIWithChildren(dialog, true);
  EXPECT_TRUE(Find("NoHeartPopup/Panel/NoButton")->button()->interactable);  // also the one off before
  ASSERT_TRUE(Tap("NoHeartPopup/Panel/NoButton"));
  EXPECT_EQ(taps, 1);
}

TEST_F(DialogTest, DialogsBlockTapsOnTheScreenBelowUntilTheyAreGone) {
  // Created before the dialog, so the dialog lies above it and takes the pointer first.
  auto& below = canvas().CreateChild("ScreenButton");
  below.SetSize({300, 100});
  int screenTaps = 0;
  below.AddButton().OnClick([&] { ++screenTaps; });
  bool closed = false;
  Popup::OpenClosePopup(canvas(), Popup::DataFetchError, [&] { closed = true; });
  EXPECT_FALSE(Tap("ScreenButton"));  // not even before the background has faded in
  PastPanelAnimation();
  EXPECT_FALSE(Tap("ScreenButton"));
  ASSERT_TRUE(Tap("ClosePopup/Panel/Button"));
  // At this point the background is fully transparent but the dialog is still there, so blocking
  // must not depend on opacity.
  Advance(Anime::halfDuration + 2 * kFrame);  // the background is out, the panel still closing
  EXPECT_FALSE(Tap("ScreenButton"));
  EXPECT_EQ(screenTaps, 0);
  PastPanelAnimation();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(Tap("ScreenButton"));
  EXPECT_EQ(screenTaps, 1);
}

TEST_F(DialogTest, LoadingIndicatorLeavesTheScreenTappable) {
  // Requests have no time limit: a screen must stay usable (its back button)
  // while one is in flight.
  auto& below = canvas().CreateChild("ScreenButton");
  below.SetSize({750, 1334});
  int screenTaps = 0;
  below.AddButton().OnClick([&] { ++screenTaps; });
  Popup::CreateLoadingIndicator(canvas()).Get<LoadingPopup>()->Open("ロード中");
  // Gives the indicator time to run, so the tap is tried while it is showing and not just on its
  // first frame.
  Advance(0.5);
  EXPECT_TRUE(Tap("ScreenButton"));
  EXPECT_EQ(screenTaps, 1);
}

TEST_F(DialogTest, NetworkNoticeHidesOnItsButtonWhichTakesOneTapASecond) {
  engine::Node& notice = engine::Templates::Instantiate("NetworkPopup", canvas());
  auto* network = notice.Get<NetworkPopup>();
  ASSERT_NE(network, nullptr);
  EXPECT_FALSE(notice.active());
  EXPECT_FALSE(TextOf("NetworkPopup/Panel/MessageText").empty());

  network->Show();
  PastPanelAnimation();
  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));
  EXPECT_FALSE(notice.active());

  // A close is remembered beyond the single Show, and without this reset the next one would bring
  // the banner, whose button sits on another path than the one tapped below.
  NetworkPopup::Reset();  // the card again, as for a new offline spell
  network->Show();
  PastPanelAnimation();
  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));  // 0.36 s after the first tap
  EXPECT_TRUE(notice.active());
  // The first tap is now about 1.06 s old (0.36 + 0.7), but the swallowed one only 0.7 s. The next
  // tap works, so the second is counted from the last accepted tap and a swallowed one does not
  // extend it.
  Advance(0.7);
  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));  // more than a second after it
  EXPECT_FALSE(notice.active());
}

TEST_F(DialogTest, AClosedNetworkNoticeComesBackAsABannerAndRetriesTheConnection) {
  // The switch is static and does not go away with the canvas, so the test turns it off again at
  // its end.
  engine::Reachability::SetForcedOffline(true);
  struct Screen {
    engine::Node* node;
    NetworkPopup* notice;
  };
  // Stands for entering a new screen: a fresh notice from the template, shown and fully animated
  // in. The caller destroys the previous node first, since each has the same name.
  const auto open = [this] {
    engine::Node& n = engine::Templates::Instantiate("NetworkPopup", canvas());
    NetworkPopup* notice = n.Get<NetworkPopup>();
    notice->Show();
    PastPanelAnimation();
    return Screen{&n, notice};
  };
  // The first screen of the spell: the dimmed card, which blocks the screen.
  Screen first = open();
  EXPECT_FALSE(first.notice->IsBanner());
  EXPECT_TRUE(IsActive("NetworkPopup/Panel/RetryButton"));
  // Retry while still offline: the card shakes and stays.
  ASSERT_TRUE(Tap("NetworkPopup/Panel/RetryButton"));
  // Looks at the panel in mid-shake, when it is off centre; a second later it must be back at
  // exactly zero and not left displaced.
  Advance(0.1);
  EXPECT_NE(Find("NetworkPopup/Panel")->position().x, 0.0f);
  EXPECT_TRUE(first.notice->IsShown());
  Advance(1.0);
  EXPECT_FLOAT_EQ(Find("NetworkPopup/Panel")->position().x, 0.0f);
  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));
  // The notice that was closed is destroyed here, yet the next one must know of the close, so that
  // memory cannot sit in the popup object.
  first.node->Destroy();
  Advance(kFrame);

  // The next screens of the spell: the banner, which lets taps through.
  Screen second = open();
  EXPECT_TRUE(second.notice->IsShown());
  EXPECT_TRUE(second.notice->IsBanner());
  EXPECT_FALSE(IsActive("NetworkPopup/Panel"));
  EXPECT_FALSE(IsActive("NetworkPopup/Background"));
  EXPECT_FALSE(second.node->BlocksPointer());
  // Retry with the connection back: the notice goes and the screen reloads.
  int retried = 0;
  second.notice->onRetry = [&retried] { ++retried; };
  // The connection has to be back before the tap, because retry checks it at that moment; the same
  // tap while offline kept the card on the screen above.
  engine::Reachability::SetForcedOffline(false);
  ASSERT_TRUE(Tap("NetworkPopup/Banner/RetryButton"));
  EXPECT_FALSE(second.notice->IsShown());
  EXPECT_EQ(retried, 1);
  second.node->Destroy();
  Advance(kFrame);

  // Offline again later: the spell has ended, so the card comes first again;
  // and a close long ago counts no more.
  engine::Reachability::SetForcedOffline(true);
  Screen third = open();
  EXPECT_FALSE(third.notice->IsBanner());
  ASSERT_TRUE(Tap("NetworkPopup/Panel/Button"));
  // A close counts only for FRESH_SECONDS. One second past that, showing the very same notice
  // again gives the card, although the connection never came back in between.
  Advance(NetworkPopup::FRESH_SECONDS + 1.0);
  third.notice->Show();
  EXPECT_FALSE(third.notice->IsBanner());
  engine::Reachability::SetForcedOffline(false);
}

TEST_F(DialogTest, NetworkNoticeInAScreenLayoutTakesItsWordingAndButtonFromThere) {
  // As a screen lays it out: its own wording through props, or its own
  // notice with the button somewhere inside.
  auto doc = nlohmann::json::parse(R"({
    "name": "Screen", "children": [
      {"name": "Notice", "template": "NetworkPopup",
       "behaviours": [{"type": "NetworkPopup", "props": {"message": "ランキングを読み込めません。"}}]},
      {"name": "OwnNotice", "active": false, "behaviours": ["NetworkPopup"], "children": [
        {"name": "Card", "size": [400, 300], "panel": {}, "children": [
          {"name": "Ok", "size": [200, 80], "button": {}}]}]}
    ]})");
  auto screen = engine::LayoutBuilder::Build(doc, "test");
  // The canvas takes over the built tree, so from here on it is reached through root; the
  // moved-from pointer is no longer of use.
  engine::Node& root = canvas().AddChild(std::move(screen));
  engine::LayoutBuilder::LoadBehaviours(root);
  EXPECT_EQ(TextOf("Screen/Notice/Panel/MessageText"), "ランキングを読み込めません。");

  auto* own = Find("Screen/OwnNotice")->Get<NetworkPopup>();
  ASSERT_NE(own, nullptr);
  // This notice has no Panel/Button as the template does, so the popup must have found the button
  // further down in its own children.
  EXPECT_EQ(own->button(), Find("Screen/OwnNotice/Card/Ok"));
  // Show is skipped on purpose: the button has to hide the notice even when the node was merely
  // switched on.
  Find("Screen/OwnNotice")->SetActive(true);  // a screen may just show it
  ASSERT_TRUE(Tap("Screen/OwnNotice/Card/Ok"));
  EXPECT_FALSE(Find("Screen/OwnNotice")->active());
}

}  // namespace
}  // namespace uitest

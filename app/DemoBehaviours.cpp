/*
 * Drives a small screen and the popup it opens, with a status text showing the latest event. A tap
 * on the open button schedules the popup, which is created under the screen's node and given an
 * onClosed callback; the close button and the back key both end in DemoPopup::Close, which shrinks
 * the panel, reports back and destroys the node. Child nodes are looked up by name and skipped
 * when absent.
 */
#include "app/DemoBehaviours.h"

#include <string>

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/PhotoPickerRequests.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Tween.h"

namespace vexilora {

namespace {
constexpr double kOpenDelay = 0.5;
constexpr double kAnimation = 1.0 / 3.0;
constexpr double kThrottle = 1.0;
}  // namespace

void DemoScreen::OnLoad() {
  SetStatus("待機中");
  if (auto* open = node().Find("OpenButton"); open && open->button()) {
    open->button()->OnClickThrottled(
        [this] {
          SetStatus("ひらいています…");
          engine::Scheduler::After(Token(), kOpenDelay, [this] {
            // Being created under this node is what lets OnBackKey find the popup among the
            // children.
            engine::Node& popup = engine::Templates::Instantiate("DemoPopup", node());
            SetStatus("ポップアップ");
            if (auto* p = popup.Get<DemoPopup>())
              p->onClosed = [this] {
                ++mClosedCount;
                SetStatus("閉じた回数: " + std::to_string(mClosedCount));
              };
          });
        },
        kThrottle);
  }
  if (auto* input = node().Find("NameInput"); input && input->textInput())
    input->textInput()->onSubmit.Connect([this](const std::string& name) { SetStatus("こんにちは、" + name); });
  if (auto* pick = node().Find("PickButton"); pick && pick->button())
    pick->button()->OnClickThrottled(
        [this] {
          SetStatus("写真を待っています");
          engine::PhotoPickerRequests::Request(
              [this](std::optional<std::string> path) { SetStatus(path ? "写真: " + *path : "写真なし"); }, Token());
        },
        kThrottle);
}

void DemoScreen::OnBackKey() {
  if (auto* popup = node().FindBehaviourInChildren<DemoPopup>(); popup && !popup->destroyed()) {
    popup->Close();
    return;
  }
  SetStatus("戻るキー");
}

void DemoScreen::SetStatus(const std::string& text) {
  if (auto* status = node().Find("Status"); status && status->text()) status->text()->value = text;
}

void DemoPopup::OnLoad() {
  engine::Node* panel = node().Find("Panel");
  if (panel) {
    panel->SetScale(0.0f);
    engine::Tweens::Scale(*panel, 1.0f, kAnimation).SetEase(engine::Ease::BackOut);
  }
  if (auto* close = node().Find("Panel/CloseButton"); close && close->button())
    close->button()->OnClickThrottled([this] { Close(); }, kThrottle);
}

void DemoPopup::Close() {
  // A second tap or a back key during the shrinking would otherwise run onClosed again and count
  // one closing twice.
  if (mClosing) return;
  mClosing = true;
  engine::Node* panel = node().Find("Panel");
  auto finish = [this] {
    // The callback runs before Destroy because it is a member of the behaviour that goes away with
    // the node.
    if (onClosed) onClosed();
    node().Destroy();
  };
  // With no panel there is nothing to animate, so the popup closes within this call.
  if (!panel) {
    finish();
    return;
  }
  engine::Tweens::Scale(*panel, 0.0f, kAnimation).SetEase(engine::Ease::BackIn).SetOwner(Token()).OnComplete(finish);
}

void RegisterDemoBehaviours() {
  VEX_REGISTER_BEHAVIOUR(DemoScreen);
  VEX_REGISTER_BEHAVIOUR(DemoPopup);
}

}  // namespace vexilora

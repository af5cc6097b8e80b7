/*
 * Gives the ranking screens their shared start and exit. FindNoticeAndBack has to run before
 * OnStart, because OnStart skips the notice while networkPopup is still null.
 */
#include "game/rankings/RankingScreen.h"

#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/common/SoundManager.h"
#include "game/common/ViewHelpers.h"
#include "game/server/InternetAccess.h"
#include "game/ui/NetworkPopup.h"

namespace vexilora {

void RankingScreen::OnStart() {
  if (auto* sound = SoundManager::Instance()) sound->StartBgm(SoundManager::BGM_RANKING);
  if (InternetAccess::NotActive() && networkPopup) networkPopup->Show();
  // Runs with or without a connection: the notice does not hold back the derived screen's own
  // start.
  OnScreenStart();
}

void RankingScreen::OnBackKey() { OnBackButtonClicked(); }

void RankingScreen::FindNoticeAndBack(engine::Node& root) {
  const auto& p = props();
  networkPopup = views::BehaviourAt<NetworkPopup>(root, views::Prop(p, "networkPopup", "NetworkPopup"));
  backButton = root.Find(views::Prop(p, "backButton", "TitleBar/BackButton"));
  views::Bind(backButton, [this] { OnBackButtonClicked(); });
}

void RankingScreen::BackToTop() {
  if (auto* sound = SoundManager::Instance()) sound->PlaySeOff();
  engine::SceneManager::Load("Top");
}

}  // namespace vexilora

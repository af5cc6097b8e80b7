/*
 * Shows one election result in the comment, the plate and the board, whether it comes from the
 * local cache or from the server. ShowLastElection fills the gap at the start, with the cached
 * result or a shimmering placeholder. LoadElectionResult then asks the server, and an accepted
 * answer goes into the shared Election state, onto the screen and into the cache. Both routes end
 * in ShowElection, which also takes away a placeholder that is still visible.
 */
#include "game/screens/top/TopElectionPresenter.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Components.h"
#include "engine/core/Node.h"
#include "game/common/ViewHelpers.h"
#include "game/progression/UserModel.h"
#include "game/rankings/Board.h"
#include "game/rankings/RankingHeader.h"
#include "game/screens/top/ElectionCache.h"
#include "game/server/Election.h"
#include "game/server/Endpoints.h"
#include "game/server/NetworUtils.h"
#include "game/server/ResponseRecords.h"

namespace vexilora {

TopElectionPresenter::TopElectionPresenter(const engine::Behaviour& screen, UserModel& userModel,
                                           NetworUtils& networkUtils)
    : mScreen(screen), mUserModel(userModel), mNetworkUtils(networkUtils) {}

void TopElectionPresenter::Find(engine::Node& root) {
  mCommentText = views::TextAt(root, "CommentText");
  mRankingHeader = views::BehaviourAt<RankingHeader>(root, "RankingHeader");
  mElectionPlaceholder = root.Find("ElectionPlaceholder");
  mBoard = views::BehaviourAt<Board>(root, "Board");
}

void TopElectionPresenter::LoadElectionResult() {
  mNetworkUtils.Request<ElectionResponseData>(
      "get_election_result", Endpoints::ElectionResult(),
      [this](const ElectionResponseData& answer) {
        // A refused answer changes neither the texts nor the cache, so the result or placeholder
        // already on screen stays.
        if (!Election::StoreResponse(answer)) return;
        UpdateElectionTexts();
        // Saves from Election, the same state the texts were just drawn from, so the next start
        // shows what the player saw here.
        ElectionCache::Save(Election::number, Election::ranking);
      },
      [] {}, mScreen.Token());
}

void TopElectionPresenter::UpdateElectionTexts() { ShowElection(Election::number, Election::ranking); }

void TopElectionPresenter::ShowElection(const std::string& number, const std::vector<MemberData>& ranking) {
  // front() on an empty list is undefined behaviour, so an empty ranking leaves the old comment
  // standing.
  if (mCommentText && !ranking.empty())
    mCommentText->value = "総選挙結果：" + ranking.front().name + "がセンター獲得！！";
  // A number of "12" gives the title "第12回総選挙".
  if (mRankingHeader) mRankingHeader->UpdateContents("第" + number + "回総選挙", ranking);
  if (mBoard) mBoard->SetText(Board::ElectionMessage(number, mUserModel.Entity().favorite));
  // True only while the placeholder is showing. ShowLastElection hides it before it draws a cached
  // result, so that path starts no fade, and neither does a later refresh after the fade has
  // finished.
  if (mElectionPlaceholder && mElectionPlaceholder->active()) {
    // The shimmer repeats without end on the child "Glow", so it is stopped by hand before its
    // parent fades.
    mPlaceholderShimmer.Kill();
    engine::Node* placeholder = mElectionPlaceholder;
    engine::Tweens::Opacity(*placeholder, 0.0f, PLACEHOLDER_FADE)
        .SetOwner(mScreen.Token())
        .OnComplete([placeholder] { placeholder->SetActive(false); });
  }
}

void TopElectionPresenter::ShowLastElection() {
  if (const auto last = ElectionCache::Load()) {
    // Shown at once, without the placeholder's fade.
    if (mElectionPlaceholder) mElectionPlaceholder->SetActive(false);
    // The cached values are passed directly and are not put into Election, which keeps only what
    // the server's answers gave it here.
    ShowElection(last->number, last->ranking);
    return;
  }
  if (!mElectionPlaceholder) return;
  mElectionPlaceholder->SetActive(true);
  if (engine::Node* glow = mElectionPlaceholder->Find("Glow")) {
    // Each pass takes 0.9 seconds, down to 0.45 opacity and then back, so a full breath lasts 1.8
    // seconds. The handle is kept so that ShowElection or Stop can end it.
    mPlaceholderShimmer = engine::Tweens::Opacity(*glow, PLACEHOLDER_SHIMMER_LOW, PLACEHOLDER_SHIMMER_DURATION)
                              .SetEase(engine::Ease::Linear)
                              .SetLoops(-1, engine::LoopType::Yoyo)
                              .SetOwner(mScreen.Token());
  }
}

void TopElectionPresenter::Stop() { mPlaceholderShimmer.Kill(); }

}  // namespace vexilora

#pragma once

#include <string>
#include <vector>

#include "engine/core/Tween.h"

namespace engine {
class Behaviour;
class Node;
class Text;
}  // namespace engine

namespace vexilora {

class Board;
class NetworUtils;
class RankingHeader;
class UserModel;
struct MemberData;

// The latest election on the top screen: the comment about the centre, the
// election plate and the board's message about the favourite member. Until
// a result is shown it shows the last one the screen showed, or, on a first
// start, a shimmering placeholder.
//
// Layout children it looks for (each optional): "CommentText",
// "RankingHeader", "Board", "ElectionPlaceholder" (with its "Glow").
class TopElectionPresenter {
 public:
  // The placeholder's shimmer: its shapes breathe between this opacity and
  // full in this many seconds; it fades out in PLACEHOLDER_FADE once a
  // result is shown.
  static constexpr float PLACEHOLDER_SHIMMER_LOW = 0.45f;
  static constexpr double PLACEHOLDER_SHIMMER_DURATION = 0.9;
  static constexpr double PLACEHOLDER_FADE = 0.3;

  TopElectionPresenter(const engine::Behaviour& screen, UserModel& userModel, NetworUtils& networkUtils);

  void Find(engine::Node& root);
  // Until a result is shown: the last one this screen showed, or the shimmer.
  void ShowLastElection();
  // Asks for the latest result; an accepted one is shown and kept.
  void LoadElectionResult();
  // Shows the result held in Election.
  void UpdateElectionTexts();
  void Stop();

 private:
  // The election texts of one result, and the placeholder taken away.
  void ShowElection(const std::string& number, const std::vector<MemberData>& ranking);

  const engine::Behaviour& mScreen;
  UserModel& mUserModel;
  NetworUtils& mNetworkUtils;
  engine::Text* mCommentText = nullptr;
  RankingHeader* mRankingHeader = nullptr;
  engine::Node* mElectionPlaceholder = nullptr;
  Board* mBoard = nullptr;
  engine::Tween mPlaceholderShimmer;
};

}  // namespace vexilora

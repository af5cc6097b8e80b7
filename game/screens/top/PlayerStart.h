#pragma once

#include <cstdint>
#include <functional>

namespace engine {
class Behaviour;
}  // namespace engine

namespace vexilora {

class NetworUtils;
class TopOverlays;
class UserModel;

// The player on the server, at each visit of the top screen: a player with
// no id yet is created (the error dialog asks again until it works); one
// with an id gets the server's copy of their record, which also settles
// what a stop cut short on the server's side.
class PlayerStart {
 public:
  // `screen` bounds the answers that touch the screen; `onRefreshed` runs
  // after the server's copy was applied.
  PlayerStart(const engine::Behaviour& screen, UserModel& userModel, NetworUtils& networkUtils,
              TopOverlays& overlays, std::function<void()> onRefreshed);

  // Refreshes a player who has an id, creates one who has none.
  void Start();
  void CreateUser();
  void RefreshUser();

 private:
  void ShowCreateUserError(std::int32_t code);

  const engine::Behaviour& mScreen;
  UserModel& mUserModel;
  NetworUtils& mNetworkUtils;
  TopOverlays& mOverlays;
  std::function<void()> mOnRefreshed;
};

}  // namespace vexilora

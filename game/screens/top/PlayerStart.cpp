#include "game/screens/top/PlayerStart.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "game/progression/CreditSettlement.h"
#include "game/progression/UserModel.h"
#include "game/screens/top/TopOverlays.h"
#include "game/server/Endpoints.h"
#include "game/server/NetworUtils.h"
#include "game/server/ResponseRecords.h"
#include "game/ui/Popup.h"

namespace vexilora {

PlayerStart::PlayerStart(const engine::Behaviour& screen, UserModel& userModel, NetworUtils& networkUtils,
                         TopOverlays& overlays, std::function<void()> onRefreshed)
    : mScreen(screen),
      mUserModel(userModel),
      mNetworkUtils(networkUtils),
      mOverlays(overlays),
      mOnRefreshed(std::move(onRefreshed)) {}

void PlayerStart::Start() {
  if (mUserModel.ExistId())
    RefreshUser();
  else
    CreateUser();
}

void PlayerStart::CreateUser() {
  // The answer is stored on the network worker as soon as it is read, not
  // after it has waited in the main-thread queue behind other answers whose
  // saves a stop could fall between: once the server has made the player,
  // keeping it comes first. An id that is not one the server issues is
  // refused by SetId, which fails the call. The id is kept whatever screen
  // is shown when it arrives; only the error popup needs this screen.
  const engine::LifeToken token = mScreen.Token();
  auto shown = [this, token] { return !engine::IsExpired(token) && !mScreen.destroyed(); };
  // Written on the worker before the continuation is posted, read by the
  // continuation after it: the main-thread queue orders the two.
  auto answered = std::make_shared<std::int32_t>(0);
  mNetworkUtils.Get(
      Endpoints::AddUser(),
      [this, shown, answered](const std::string&) {
        if (*answered == 1) return;
        engine::Log::Warn("add_user failed: ret = {}", *answered);
        if (shown()) ShowCreateUserError(*answered);
      },
      [this, shown](const std::string& error) {
        engine::Log::Warn("add_user failed: {}", error);
        if (shown()) ShowCreateUserError(-1);
      },
      {},
      [answered](std::string& body) {
        const auto answer = NetworUtils::ReadAnswer<UserResponseData>(body);
        if (answer.ret == 1) UserModel().SetId(answer.user_id, answer.user_secret);
        *answered = answer.ret;
      });
}

void PlayerStart::ShowCreateUserError(std::int32_t code) {
  mOverlays.OpenYesPopup(Popup::CreateUserError + "\ncode = " + std::to_string(code), [this] { CreateUser(); });
}

void PlayerStart::RefreshUser() {
  mNetworkUtils.Request<UserInfoResponseData>(
      "get_user", Endpoints::GetUser(mUserModel.GetId()),
      [this](const UserInfoResponseData& answer) {
        if (answer.ret != 1) {
          engine::Log::Debug("get_user: ret = {}", answer.ret);
          return;
        }
        // Values the record cannot hold make Update throw: the call ends in
        // its failure branch and the record stays as it was.
        const int level = ParseServerInt(answer.user_level, "user_level");
        const int point = ParseServerInt(answer.user_point, "user_point");
        // Settles, with the copy, what a stop cut short on the server's side.
        CreditSettlement::ApplyServerCopy(mUserModel, answer.user_name, answer.favorite_member, level, point,
                                          answer.last_vote_id);
        if (mOnRefreshed) mOnRefreshed();
      },
      [] {}, mScreen.Token());
}

}  // namespace vexilora

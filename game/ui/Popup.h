#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

namespace vexilora {

// Dialogs made from the packaged templates, and the message texts several
// screens share. Every operation creates the dialog as the last child of
// `parent` (the screen's canvas) and returns its node, so that the caller
// can reach its components.
class Popup {
 public:
  static inline const std::string DataFetchError =
      "データの取得に失敗しました。\n通信状態を確認してお試しください。";
  static inline const std::string NoUserMemberMessage = "推しメンを設定してください。";
  static inline const std::string NotRequiredLevelMessage = "必要レベルに達していません。";
  static inline const std::string ExistNewAppMessage =
      "アプリのアップデートがあります。\nストアから最新版をダウンロードしてください。";
  static inline const std::string RewardMovieNoAd = "CMが在庫切れです。\nしばらくしてからお試しください。";
  static inline const std::string CreateUserError =
      "アプリの初期設定に失敗しました。\nアプリの初期設定をするので\n通信状態を確認してお試しください。";

  // Template names.
  static constexpr const char* YES_POPUP = "YesPopup";
  static constexpr const char* CLOSE_POPUP = "ClosePopup";
  static constexpr const char* YES_NO_POPUP = "YesNoPopup";
  static constexpr const char* NO_COIN_POPUP = "NoCoinPopup";
  static constexpr const char* NO_HEART_POPUP = "NoHeartPopup";
  static constexpr const char* NO_GEM_POPUP = "NoGemPopup";
  static constexpr const char* LOADING_POPUP = "LoadingPopup";

  // A one-button message (YesPopup); `onClosed` runs after it has closed.
  static engine::Node& OpenYesPopup(engine::Node& parent, const std::string& title,
                                    std::function<void()> onClosed = nullptr);
  // A one-button message over a dimmed background (BackgroundPopup).
  static engine::Node& OpenClosePopup(engine::Node& parent, const std::string& title,
                                      std::function<void()> onClosed = nullptr);
  // A hidden loading indicator; the caller keeps it and opens and closes its
  // LoadingPopup.
  static engine::Node& CreateLoadingIndicator(engine::Node& parent);
  // The not-enough notices (TwoButtonPopup), started at once; the callbacks
  // run at the moment their button is tapped.
  static engine::Node& OpenNoCoinPopup(engine::Node& parent, std::function<void()> onDidTapYes);
  static engine::Node& OpenNoHeartPopup(engine::Node& parent, std::function<void()> onDidTapYes,
                                        std::function<void()> onDidTapNo);
  static engine::Node& OpenNoGemPopup(engine::Node& parent, std::function<void()> onDidTapYes);

  // Instantiates the template `name` as the last child of `parent`, keeping
  // its local placement, with its behaviours loaded. Throws
  // engine::LayoutError when the template is missing (a packaging fault).
  static engine::Node& Create(const std::string& name, engine::Node& parent);
};

}  // namespace vexilora

#pragma once

#include <string>

// The app's identity towards the game server and the image store, and the
// addresses of both. The two base URLs are chosen when the game starts (the
// embedded server picks a free port, --server and --images name others), so
// they are the only settings here that are not constants.
namespace vexilora::AppSettings {

inline const std::string kAppId = "vexilora";
inline const std::string kS3QuizImagePath = "vexilora";
inline const std::string kOverallRankingType = "idol";
inline const std::string kAppBundleId = "com.quorbafelt.quiz.vexilora";
inline const std::string kDeveloperName = "quorbafelt";

// The request header that carries the player's secret.
inline const std::string kUserSecretHeader = "X-User-Secret";

// Game server base URL, scheme and host without a trailing "/".
inline std::string kServerUrl = "http://127.0.0.1:8610";
// Image store base URL, ending with "/".
inline std::string kS3Path = "http://127.0.0.1:8610/images/";

// Endpoint settings: the server base URL followed by the script's path.
inline std::string kCheckUpdateUrl() { return kServerUrl + "/check_update.py"; }
inline std::string kAddUserUrl() { return kServerUrl + "/add_user.py"; }
inline std::string kGetUserUrl() { return kServerUrl + "/get_user.py"; }
inline std::string kEditUserNameUrl() { return kServerUrl + "/edit_user_name.py"; }
inline std::string kEditUserMemberUrl() { return kServerUrl + "/edit_user_member.py"; }
inline std::string kPostUserImageUrl() { return kServerUrl + "/upload_user_image.py"; }
inline std::string kQuizEndpoint() { return kServerUrl + "/get_quiz.py"; }
inline std::string kReportMistakeUrl() { return kServerUrl + "/report_mistake.py"; }
inline std::string kDateTimeUrl() { return kServerUrl + "/get_datetime.py"; }
inline std::string kRefUrl() { return kServerUrl + "/ref.py"; }
inline std::string kVoteUrl() { return kServerUrl + "/add_point.py"; }
inline std::string kLevelupUrl() { return kServerUrl + "/add_level.py"; }
inline std::string kElectionResultEndpoint() { return kServerUrl + "/get_election_result.py"; }
inline std::string kElectionNowEndpoint() { return kServerUrl + "/get_election_now.py"; }
inline std::string kElectionEndpoint() { return kServerUrl + "/get_election.py"; }
inline std::string kElectionHistoryEndpoint() { return kServerUrl + "/get_election_history_list.py"; }
inline std::string kElectionOverallEndpoint() { return kServerUrl + "/get_election_overall.py"; }
inline std::string kElectionOverallHistoriesEndpoint() {
  return kServerUrl + "/get_election_overall_histories.py";
}
inline std::string kUserRakingEndpoint() { return kServerUrl + "/get_user_ranking.py"; }

// Store pages, opened in the desktop's browser.
inline std::string kAppStoreUrl() {
  return "https://play.google.com/store/apps/details?id=" + kAppBundleId;
}
inline std::string kDeveloperStoreUrl() {
  return "https://play.google.com/store/apps/developer?id=" + kDeveloperName;
}

}  // namespace vexilora::AppSettings

#pragma once

#include "backend/ImageStore.h"
#include "backend/ServerTime.h"
#include "backend/Store.h"

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The game's endpoints, apart from HTTP: each takes the decoded query values
// and answers the JSON text of its answer record. `ret` is 1 on success and
// one of the codes below otherwise; every other scalar is a JSON string.
namespace vexilora::backend {

namespace ret {
inline constexpr int kOk = 1;
inline constexpr int kBadRequest = 100;     // a value is missing, malformed or too long
inline constexpr int kUnknownApp = 101;     // app_id or app_type the server does not hold
inline constexpr int kUnknownUser = 110;    // no such player (also: not a member, edit_user_member.py)
inline constexpr int kNameTaken = 111;      // another player uses the nickname
inline constexpr int kNameTooLong = 112;    // more than 40 characters
inline constexpr int kNameInvalid = 113;    // empty, blank, control characters or not UTF-8
inline constexpr int kUnknownMember = 120;  // add_point.py / get_user_ranking.py: not a member
inline constexpr int kBadPoints = 121;      // points not a whole number from 1 to the ceiling
inline constexpr int kUnknownElection = 130;
inline constexpr int kNoClosedElection = 131;
inline constexpr int kBadImage = 140;       // not a decodable JPEG of at most 2 MB
// A call acting for a player whose secret did not come with it (or, with
// require_secret, for a player who has none).
inline constexpr int kWrongSecret = 150;
// The store stayed busy (another process held it) through a short wait:
// nothing was changed, and the call may be sent again.
inline constexpr int kBusy = 160;
}  // namespace ret

// Settings the admin command may change, with their defaults.
namespace setting {
inline constexpr const char* kAppVersion = "app_version";
inline constexpr const char* kAppRelease = "app_release";
inline constexpr const char* kReview = "review";
inline constexpr const char* kDemoMode = "demo_mode";
inline constexpr const char* kElectionPeriod = "election_period";
inline constexpr const char* kMaxVotePoints = "max_vote_points";
// "1": every call acting for a player needs that player's secret, also for
// players created before secrets existed.
inline constexpr const char* kRequireSecret = "require_secret";
// Default of every changeable setting.
const std::map<std::string, std::string>& Defaults();
// Checks a value for a key; answers the reason when it is refused, "" when fine.
std::string Check(const std::string& key, const std::string& value);
}  // namespace setting

using Params = std::multimap<std::string, std::string>;

inline constexpr int kMaxLevel = 99;
inline constexpr std::size_t kMaxNameLength = 40;         // Unicode characters
inline constexpr std::size_t kMaxImageBytes = 2 * 1024 * 1024;

// Nickname rules: valid UTF-8, something visible once normalised
// (NicknameKey), no control, line separator, bidi control, private-use,
// unassigned or tag characters (IsBarredFromNicknames), at most 40
// characters (code points, not bytes).
// Answers ret::kOk, kNameInvalid or kNameTooLong.
int CheckNickname(const std::string& name);

// The JSON text of an answer, or the error that kept it.
using Answered = std::function<void(std::string answer, std::exception_ptr error)>;

class Api {
 public:
  // The store must be seeded: its groups are read once, here.
  Api(Store& store, ServerClock& clock, ImageStore& images);

  // Script names of the 18 GET endpoints ("add_point.py").
  static const std::vector<std::string>& GetEndpoints();
  static constexpr const char* kVoteEndpoint = "add_point.py";
  // Answers one GET endpoint but add_point.py (CastVote answers that one);
  // an unknown name answers ret 100. secret is the request's X-User-Secret
  // header ("" when it has none). May wait for the store.
  std::string Handle(const std::string& endpoint, const Params& params, const std::string& secret = "");
  // Answers add_point.py without waiting for anything: its values are checked
  // at once, from what the Api holds in memory (the groups and the settings
  // as last read), and the vote goes to the store, so it may be called from a
  // thread that must never wait for the database. answered runs on the
  // store's thread once the vote's transaction has committed, or at once on
  // this thread for a value refused here.
  void CastVote(const Params& params, const std::string& secret, Answered answered);
  // The multipart upload: the form's app_id and user_id, the file bytes and the secret header.
  std::string UploadUserImage(const std::string& appId, const std::string& userId, const std::string& bytes,
                              const std::string& secret = "");

  // Closes elections whose period has ended (the server's timer calls it).
  void Tick();

 private:
  using Json = std::string;
  Json CheckUpdate(const Params& p);
  Json AddUser(const Params& p);
  Json GetUser(const Params& p);
  Json EditUserName(const Params& p, const std::string& secret);
  Json EditUserMember(const Params& p, const std::string& secret);
  Json GetQuiz(const Params& p);
  Json ReportMistake(const Params& p, const std::string& secret);
  Json GetDateTime(const Params& p);
  Json Ref(const Params& p);
  Json AddLevel(const Params& p, const std::string& secret);
  Json ElectionResult(const Params& p);
  Json ElectionNow(const Params& p);
  Json ElectionByNumber(const Params& p);
  Json ElectionHistory(const Params& p);
  Json Overall(const Params& p);
  Json OverallHistories(const Params& p);
  Json UserRanking(const Params& p);

  // ret::kOk when a call carrying secret may act for the player (an unknown
  // player passes: the endpoint answers for them as before), else kWrongSecret.
  int CheckSecret(const std::string& appId, std::int64_t id, const std::string& secret);
  std::string ElectionAnswer(const ElectionInfo& e, const Group& group);
  ElectionSchedule Schedule(const std::map<std::string, std::string>& settings) const;
  std::int64_t MaxVotePoints(const std::map<std::string, std::string>& settings) const;
  // Closes a due election before an answer that depends on which one runs.
  void CatchUp();
  // Groups never change once the store is seeded: none for an unknown app,
  // and those of one app_type in display order.
  const Group* FindGroup(const std::string& appId) const;
  std::vector<const Group*> GroupsOfType(const std::string& appType) const;
  // The settings, read at most once a second (an admin change shows within a second).
  std::map<std::string, std::string> Settings();
  // What a vote needs of the settings, as last read by Settings().
  struct VoteSettings {
    std::int64_t maxPoints = 0;
    ElectionSchedule schedule = ElectionSchedule::Monthly();
    bool requireSecret = false;
  };
  VoteSettings CurrentVoteSettings();

  Store& store_;
  ServerClock& clock_;
  ImageStore& images_;
  const std::vector<Group> groups_;  // in display order
  std::mutex settingsMutex_;
  std::map<std::string, std::string> settings_;
  VoteSettings voteSettings_;
  std::chrono::steady_clock::time_point settingsRead_{};
  std::mutex quizMutex_;
  int cachedQuizSet_ = 0;
  std::string cachedQuizMode_;
  std::shared_ptr<const std::string> cachedQuiz_;
};

}  // namespace vexilora::backend

/*
 * Answers the game's requests with JSON text whose "ret" tells the outcome. Handle picks a method
 * by endpoint name, while CastVote answers through a callback and UploadUserImage takes picture
 * bytes. Methods check their parameters, find the group and then work through the store. Settings
 * are cached for a second; votes read only the parsed copy that Settings leaves behind, so calls
 * from elsewhere must keep it fresh. Methods that report elections call CatchUp first, so that an
 * election past its end is not read as still running.
 */
#include "backend/Api.h"

#include "backend/Content.h"
#include "backend/Nickname.h"
#include "backend/UserSecret.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <utf8proc.h>

#include <cctype>
#include <functional>
#include <unordered_map>

#ifndef VEX_BACKEND_APP_VERSION
// Used only when the build defines no version. It becomes the app_version default, so it should
// have the form setting::Check accepts.
#define VEX_BACKEND_APP_VERSION "0.1.0"
#endif

namespace vexilora::backend {

using Ordered = nlohmann::ordered_json;

namespace setting {

// Built once, on the first call. CheckUpdate and MaxVotePoints look their keys up here with at(),
// which throws for a missing key, so an entry they use cannot simply be dropped.
const std::map<std::string, std::string>& Defaults() {
  static const std::map<std::string, std::string> defaults = {
      {kAppVersion, VEX_BACKEND_APP_VERSION},
      {kAppRelease, "1"},
      {kReview, "1"},
      {kDemoMode, "0"},
      {kElectionPeriod, "month"},
      // A play earns well under a thousand points; the ceiling only stops
      // requests that no play can produce.
      {kMaxVotePoints, "10000"},
      {kRequireSecret, "0"},
  };
  return defaults;
}

// Answers an empty string for a good value and otherwise the reason to show, so callers test
// empty(). A new setting needs a branch here, or it is refused as unknown.
std::string Check(const std::string& key, const std::string& value) {
  auto isFlag = [&] { return value == "0" || value == "1"; };
  // With the digit loop below, every part has at least one digit: "7" and "0.1.0" pass, while
  // ".1", "1." and "1..2" do not.
  if (key == kAppVersion) {
    // Dot-separated decimal parts, as the game compares them.
    if (value.empty() || value.size() > 32 || value.front() == '.' || value.back() == '.' ||
        value.find("..") != std::string::npos)
      return "the app version is dot-separated decimal parts, such as 0.1.0";
    // isdigit is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast here and in the other digit loops.
    for (char c : value) {
      if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.')
        return "the app version is dot-separated decimal parts, such as 0.1.0";
    }
    return "";
  }
  if (key == kAppRelease || key == kReview || key == kDemoMode || key == kRequireSecret)
    return isFlag() ? "" : key + " is 0 or 1";
  // Uses the same parser as Api::Schedule, so a value accepted here can also be read there.
  if (key == kElectionPeriod) {
    return ElectionSchedule::Parse(value) ? "" : "the election period is \"month\" or a span such as 30d, 12h, 90m, 45s";
  }
  if (key == kMaxVotePoints) {
    // Nine digits cannot overflow stoll, and they stay within the 12 that ParsePoints reads, so a
    // vote can reach any ceiling accepted here.
    if (value.empty() || value.size() > 9) return "max_vote_points is a whole number from 1 to 999999999";
    for (char c : value) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return "max_vote_points is a whole number from 1 to 999999999";
    }
    // Catches zero in any spelling: "000" passes the digit loop and is refused here, while "0500"
    // is read as 500.
    return std::stoll(value) >= 1 ? "" : "max_vote_points is a whole number from 1 to 999999999";
  }
  return "unknown setting " + key + " (known: app_version, app_release, review, demo_mode, election_period, "
         "max_vote_points, require_secret)";
}

}  // namespace setting

namespace {

// The limit in bytes, not characters. Get only flags a longer value; it is up to the caller to
// refuse it.
constexpr std::size_t kMaxValueBytes = 1024;

// Invalid UTF-8 becomes the replacement character; the library's default handler would throw
// instead. ordered_json keeps insertion order, so keys are sent in the order the methods add them.
std::string Dump(const Ordered& j) { return j.dump(-1, ' ', false, Ordered::error_handler_t::replace); }

std::string Refuse(int code) { return Dump(Ordered{{"ret", code}}); }

// Appends text as a JSON string, as Dump writes it: as it is when nothing in
// it needs escaping (valid UTF-8 without controls, quotes or backslashes,
// as nicknames, icon names and members are), else through Dump. A ranking
// is a hundred rows of eight strings; a JSON object per row costs more than
// the database's part of the answer.
void AppendJsonString(std::string& out, std::string_view text) {
  // Stays true while every character can be copied as it is. Ann is only put between quotes, while
  // a name with a quote mark inside stops the loop there and goes through Dump.
  bool plain = true;
  for (std::size_t i = 0; i < text.size() && plain;) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      plain = c >= 0x20 && c != '"' && c != '\\';
      ++i;
      continue;
    }
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                                                static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    // utf8proc_iterate answers the length of the character in bytes, or a negative error for
    // malformed text. Malformed text is not plain, so Dump gets to replace the bad bytes.
    plain = n > 0;
    i += n > 0 ? static_cast<std::size_t>(n) : 1;
  }
  if (!plain) {
    out += Dump(Ordered(std::string(text)));
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

// A request value: none when absent; refused when longer than any field the
// server keeps.
struct Value {
  // A key sent with an empty value is present with empty text. CastVote, ReportMistake and
  // UserRanking treat an empty user_id like an absent one.
  bool present = false;
  bool tooLong = false;
  std::string text;
};

// An absent key gives empty text, which ParseId and ParsePoints refuse. They also have tighter
// length limits of their own, so their callers pass text on without looking at the flags.
Value Get(const Params& p, const char* key) {
  Value v;
  auto it = p.find(key);
  if (it == p.end()) return v;
  v.present = true;
  v.tooLong = it->second.size() > kMaxValueBytes;
  v.text = it->second;
  return v;
}

// A positive decimal id: digits only, no sign, at most 18 of them.
std::optional<std::int64_t> ParseId(const std::string& text) {
  // The largest 18-digit number is below the int64 maximum of 9223372036854775807, so stoll cannot
  // throw for being out of range.
  if (text.empty() || text.size() > 18) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const std::int64_t v = std::stoll(text);
  // Only zero gets this far, as "0" or "000". Leading zeros are otherwise accepted: "007" is 7,
  // and answers built from the number say "7".
  if (v <= 0) return std::nullopt;
  return v;
}

// A client's vote id: 1 to 64 letters, digits, "-" and "_".
bool IsVoteId(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// Points: a whole number from 0 to max. A play can end with no points (every
// answer wrong), and the game still sends that play's vote: it counts, adding
// nothing, so the play's other rewards are not refused with it.
std::optional<std::int64_t> ParsePoints(const std::string& text, std::int64_t max) {
  // The length limit keeps stoll in range and counts leading zeros too. With a max of 10000, "0"
  // and "10000" are accepted and "10001" is refused.
  if (text.empty() || text.size() > 12) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const std::int64_t v = std::stoll(text);
  if (v < 0 || v > max) return std::nullopt;
  return v;
}

// Compares bytes exactly, without folding case or normalizing, so a client must send a member's
// name just as the group holds it.
bool IsMember(const Group& g, const std::string& name) {
  for (const auto& m : g.members) {
    if (m == name) return true;
  }
  return false;
}

}  // namespace

// Answers the first fault found. The length is judged only after the whole name has been read, so
// a name that is both too long and holds a barred character answers kNameInvalid, not
// kNameTooLong.
int CheckNickname(const std::string& name) {
  if (name.empty()) return ret::kNameInvalid;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(name.data());
  utf8proc_ssize_t pos = 0;
  const auto size = static_cast<utf8proc_ssize_t>(name.size());
  // Counts code points, not bytes: a three-byte kana counts as one, and a letter followed by a
  // combining accent as two.
  std::size_t count = 0;
  while (pos < size) {
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(bytes + pos, size - pos, &cp);
    // A negative n means malformed UTF-8. Going on with it would move pos backwards.
    if (n <= 0) return ret::kNameInvalid;
    pos += n;
    ++count;
    const auto category = utf8proc_category(cp);
    // Refuses control characters and the line and paragraph separators by category;
    // IsBarredFromNicknames adds further code points.
    if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP ||
        IsBarredFromNicknames(cp))
      return ret::kNameInvalid;
  }
  // Only spaces or characters that show nothing.
  if (NicknameKey(name).empty()) return ret::kNameInvalid;
  if (count > kMaxNameLength) return ret::kNameTooLong;
  return ret::kOk;
}

Api::Api(Store& store, ServerClock& clock, ImageStore& images)
    : store_(store), clock_(clock), images_(images), groups_(store.Groups()) {
  // The result is dropped on purpose: the call fills voteSettings_, which CastVote reads without
  // ever loading it itself.
  Settings();
}

// Kept apart from the table in Handle, so a new endpoint that Handle serves has to be added in
// both places.
const std::vector<std::string>& Api::GetEndpoints() {
  static const std::vector<std::string> names = {
      "check_update.py",   "add_user.py",           "get_user.py",
      "edit_user_name.py", "edit_user_member.py",   "get_quiz.py",
      "report_mistake.py", "get_datetime.py",       "ref.py",
      "add_point.py",      "add_level.py",          "get_election_result.py",
      "get_election_now.py", "get_election.py",     "get_election_history_list.py",
      "get_election_overall.py", "get_election_overall_histories.py", "get_user_ranking.py"};
  return names;
}

// Catches nothing, so an exception from the store or the JSON library reaches the caller. An
// endpoint without an entry in the table answers kBadRequest.
std::string Api::Handle(const std::string& endpoint, const Params& params, const std::string& secret) {
  // Endpoints that act for a player also take the request's secret.
  using Handler = std::function<Json(Api&, const Params&, const std::string&)>;
  // Adapts methods that do not take the secret, which is dropped here. A method that has to call
  // CheckSecret needs the two-argument form and the adapter below.
  auto open = [](Json (Api::*f)(const Params&)) {
    return Handler([f](Api& api, const Params& p, const std::string&) { return (api.*f)(p); });
  };
  auto acting = [](Json (Api::*f)(const Params&, const std::string&)) {
    return Handler([f](Api& api, const Params& p, const std::string& s) { return (api.*f)(p, s); });
  };
  // The table is static and so shared by all Api objects; that is why handlers get the Api as an
  // argument instead of capturing this. add_point.py has no entry: Handle returns its answer,
  // whereas CastVote gives its answer to a callback.
  static const std::unordered_map<std::string, Handler> handlers = {
      {"check_update.py", open(&Api::CheckUpdate)},
      {"add_user.py", open(&Api::AddUser)},
      {"get_user.py", open(&Api::GetUser)},
      {"edit_user_name.py", acting(&Api::EditUserName)},
      {"edit_user_member.py", acting(&Api::EditUserMember)},
      {"get_quiz.py", open(&Api::GetQuiz)},
      {"report_mistake.py", acting(&Api::ReportMistake)},
      {"get_datetime.py", open(&Api::GetDateTime)},
      {"ref.py", open(&Api::Ref)},
      {"add_level.py", acting(&Api::AddLevel)},
      {"get_election_result.py", open(&Api::ElectionResult)},
      {"get_election_now.py", open(&Api::ElectionNow)},
      {"get_election.py", open(&Api::ElectionByNumber)},
      {"get_election_history_list.py", open(&Api::ElectionHistory)},
      {"get_election_overall.py", open(&Api::Overall)},
      {"get_election_overall_histories.py", open(&Api::OverallHistories)},
      {"get_user_ranking.py", open(&Api::UserRanking)},
  };
  auto it = handlers.find(endpoint);
  if (it == handlers.end()) return Refuse(ret::kBadRequest);
  return it->second(*this, params, secret);
}

int Api::CheckSecret(const std::string& appId, std::int64_t id, const std::string& secret) {
  const auto hash = store_.SecretHash(appId, id);
  // With no entry for the player there is nothing to compare. The store call that follows, such as
  // SetUserName in EditUserName, then reports the unknown player.
  if (!hash) return ret::kOk;
  // Only a player from before secrets depends on the setting.
  auto requireSecret = [this] {
    const auto settings = Settings();
    const auto it = settings.find(setting::kRequireSecret);
    return it != settings.end() && it->second == "1";
  };
  // The && keeps the settings lookup to players whose stored hash is empty; for all others the
  // last argument is simply false.
  return MayActFor(HashUserSecret(secret), *hash, hash->empty() && requireSecret()) ? ret::kOk : ret::kWrongSecret;
}

// Takes the settings as an argument because Settings itself calls this while refreshing; asking
// for them here would recurse. A missing or unreadable period falls back to monthly.
ElectionSchedule Api::Schedule(const std::map<std::string, std::string>& settings) const {
  auto it = settings.find(setting::kElectionPeriod);
  if (it != settings.end()) {
    if (auto s = ElectionSchedule::Parse(it->second)) return *s;
  }
  return ElectionSchedule::Monthly();
}

std::int64_t Api::MaxVotePoints(const std::map<std::string, std::string>& settings) const {
  auto it = settings.find(setting::kMaxVotePoints);
  // Check runs first because stoll would throw on a stored value such as "abc". A value that fails
  // it gives way to the default of 10000.
  if (it != settings.end() && setting::Check(setting::kMaxVotePoints, it->second).empty()) return std::stoll(it->second);
  return std::stoll(setting::Defaults().at(setting::kMaxVotePoints));
}

// Several elections can be closed by one call, and each is logged. The schedule passed along may
// be up to a second old.
void Api::CatchUp() {
  const auto closed = store_.AdvanceElections(clock_.Now(), Schedule(Settings()));
  for (const auto& e : closed) spdlog::info("election {} closed", e.number);
}

// Through CatchUp this also calls Settings, which renews voteSettings_. If only votes arrived and
// nothing ticked, they would go on using the old values.
void Api::Tick() { CatchUp(); }

// The pointer leads into groups_ and is not the caller's to free; it is null for an unknown app
// id.
const Group* Api::FindGroup(const std::string& appId) const {
  for (const Group& g : groups_) {
    if (g.appId == appId) return &g;
  }
  return nullptr;
}

// Several groups can share one type. An empty result means no group has it, which callers answer
// with kUnknownApp.
std::vector<const Group*> Api::GroupsOfType(const std::string& appType) const {
  std::vector<const Group*> out;
  for (const Group& g : groups_) {
    if (g.appType == appType) out.push_back(&g);
  }
  return out;
}

std::map<std::string, std::string> Api::Settings() {
  // Taken before the store is read, so the cache's age counts from the start of the read. The
  // steady clock is not moved by changes to the system time.
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(settingsMutex_);
    // A call 0.9 seconds after the last read gets the cached copy, and one at 1.0 seconds reads
    // again. An empty map is never taken as cached.
    if (!settings_.empty() && now - settingsRead_ < std::chrono::seconds(1)) return settings_;
  }
  // The lock is not held during the read, so other threads are not kept waiting for the store. Two
  // threads may both refresh at once; the later one's values stay.
  auto fresh = store_.Settings();
  // Parsed once here rather than at every vote. Both forms are then stored under one lock, so they
  // come from the same read.
  VoteSettings vote{MaxVotePoints(fresh), Schedule(fresh), false};
  if (auto it = fresh.find(setting::kRequireSecret); it != fresh.end()) vote.requireSecret = it->second == "1";
  std::lock_guard lock(settingsMutex_);
  settings_ = fresh;
  voteSettings_ = vote;
  settingsRead_ = now;
  return fresh;
}

// Never reads the store, so a vote does not wait for a settings query. The copy is as old as the
// last refresh by Settings.
Api::VoteSettings Api::CurrentVoteSettings() {
  std::lock_guard lock(settingsMutex_);
  return voteSettings_;
}

// ---------------------------------------------------------------- helpers for every endpoint

#define VEX_REQUIRE_GROUP(params, group)                              \
  const Value appIdValue = Get(params, "app_id");                     \
  if (!appIdValue.present || appIdValue.tooLong) return Refuse(ret::kBadRequest); \
  const Group* const group = FindGroup(appIdValue.text);            \
  if (!group) return Refuse(ret::kUnknownApp)

std::string Api::CheckUpdate(const Params& p) {
  // The macro declares group and returns from this method on a bad app_id, so group is never null
  // after it. It has to come before any other use of group.
  VEX_REQUIRE_GROUP(p, group);
  auto settings = Settings();
  const auto quiz = store_.CurrentQuizSet();
  // 0 stands for no quiz set at all; GetQuiz refuses in that case.
  const std::string quizNumber = std::to_string(quiz ? quiz->number : 0);
  // A key the store does not hold gets its default, so the game receives every field.
  auto value = [&](const char* key) {
    auto it = settings.find(key);
    return it != settings.end() ? it->second : setting::Defaults().at(key);
  };
  Ordered j;
  j["ret"] = ret::kOk;
  j["app_version"] = value(setting::kAppVersion);
  j["quiz_version"] = quizNumber;
  j["quiz_update"] = quizNumber;
  j["app_release"] = value(setting::kAppRelease);
  j["datetime_now"] = FormatDateTime(clock_.Now());
  j["use_demo_quiz_list"] = value(setting::kDemoMode);
  return Dump(j);
}

std::string Api::AddUser(const Params& p) {
  VEX_REQUIRE_GROUP(p, group);
  // Every new player starts with 0 points, whatever "point" says. The secret
  // is answered this once; the store keeps only its hash.
  const std::string secret = NewUserSecret();
  // The hash is handed over in the same call that creates the player. The plain secret exists only
  // here and in the answer, so it cannot be read back from the store later.
  const std::int64_t id = store_.AddUser(group->appId, HashUserSecret(secret), clock_.Now());
  return Dump(Ordered{{"ret", ret::kOk}, {"user_id", std::to_string(id)}, {"user_member", ""}, {"user_secret", secret}});
}

std::string Api::GetUser(const Params& p) {
  VEX_REQUIRE_GROUP(p, group);
  // A missing, malformed or zero id is answered like an unknown player, whereas CastVote answers
  // kBadRequest for a malformed one.
  const auto id = ParseId(Get(p, "user_id").text);
  if (!id) return Refuse(ret::kUnknownUser);
  const auto user = store_.FindUser(group->appId, *id, clock_.Now());
  if (!user) return Refuse(ret::kUnknownUser);
  Ordered j;
  j["ret"] = ret::kOk;
  j["user_id"] = std::to_string(user->id);
  j["user_name"] = user->name;
  j["favorite_member"] = user->favorite;
  j["user_level"] = std::to_string(user->level);
  j["user_point"] = std::to_string(user->pointTotal);
  // Only for players whose client sends vote ids: others get the answer as before.
  if (!user->lastVoteId.empty()) j["last_vote_id"] = user->lastVoteId;
  return Dump(j);
}

std::string Api::EditUserName(const Params& p, const std::string& secret) {
  VEX_REQUIRE_GROUP(p, group);
  const auto id = ParseId(Get(p, "user_id").text);
  if (!id) return Refuse(ret::kUnknownUser);
  // Comes before the name is looked at, so a wrong secret is answered the same whatever name was
  // sent.
  if (const int check = CheckSecret(group->appId, *id, secret); check != ret::kOk) return Refuse(check);
  const Value name = Get(p, "user_name");
  if (!name.present) return Refuse(ret::kNameInvalid);
  if (name.tooLong) return Refuse(ret::kNameTooLong);
  if (const int check = CheckNickname(name.text); check != ret::kOk) return Refuse(check);
  // The store decides whether the name is free in the call that writes it. A separate lookup here
  // could be overtaken by another request.
  switch (store_.SetUserName(group->appId, *id, name.text)) {
    case NameChange::UnknownUser: return Refuse(ret::kUnknownUser);
    case NameChange::Taken: return Refuse(ret::kNameTaken);
    case NameChange::Stored: break;
  }
  // Read only to return the favorite. The name is already stored by now, so a player not found
  // here gives an empty member rather than a refusal.
  const auto user = store_.FindUser(group->appId, *id, clock_.Now());
  return Dump(Ordered{{"ret", ret::kOk}, {"user_id", std::to_string(*id)}, {"user_member", user ? user->favorite : ""}});
}

std::string Api::EditUserMember(const Params& p, const std::string& secret) {
  VEX_REQUIRE_GROUP(p, group);
  const auto id = ParseId(Get(p, "user_id").text);
  // An id that does not parse skips the secret check and is refused just below.
  if (id) {
    if (const int check = CheckSecret(group->appId, *id, secret); check != ret::kOk) return Refuse(check);
  }
  const Value member = Get(p, "user_member");
  // A member outside the group answers kUnknownUser here, not kUnknownMember as in CastVote.
  if (!id || !member.present || !IsMember(*group, member.text)) return Refuse(ret::kUnknownUser);
  if (!store_.SetFavorite(group->appId, *id, member.text)) return Refuse(ret::kUnknownUser);
  return Dump(Ordered{{"ret", ret::kOk}, {"user_id", std::to_string(*id)}, {"user_member", member.text}});
}

std::string Api::GetQuiz(const Params& p) {
  VEX_REQUIRE_GROUP(p, group);
  const auto quiz = store_.CurrentQuizSet();
  if (!quiz) return Refuse(ret::kBadRequest);
  const auto settings = Settings();
  // The mode is written into the answer, so it is part of the cache key: switching demo mode must
  // rebuild the text even though the quiz set is the same.
  auto mode = settings.count(setting::kDemoMode) ? settings.at(setting::kDemoMode) : "0";
  std::shared_ptr<const std::string> answer;
  {
    // Copies the shared pointer under the lock, so the text stays alive if another request
    // replaces the cache before it is returned.
    std::lock_guard lock(quizMutex_);
    if (cachedQuiz_ && cachedQuizSet_ == quiz->number && cachedQuizMode_ == mode) answer = cachedQuiz_;
  }
  // Put together outside the lock. Requests that miss at the same moment may each build it, and
  // the last one stored is kept.
  if (!answer) {
    // The catalogue is the largest answer; it is put together once per quiz set.
    const auto body = Ordered::parse(quiz->body);
    Ordered j;
    j["ret"] = ret::kOk;
    j["mode"] = mode == "1" ? 1 : 0;
    // at() throws if the stored catalogue lacks "quiz" or "choice". In that case nothing is
    // cached, and the next request tries again.
    j["quiz"] = body.at("quiz");
    j["choice"] = body.at("choice");
    answer = std::make_shared<const std::string>(Dump(j));
    std::lock_guard lock(quizMutex_);
    cachedQuiz_ = answer;
    cachedQuizSet_ = quiz->number;
    cachedQuizMode_ = mode;
  }
  return *answer;
}

std::string Api::ReportMistake(const Params& p, const std::string& secret) {
  VEX_REQUIRE_GROUP(p, group);
  const auto quizId = ParseId(Get(p, "quiz_id").text);
  if (!quizId) return Refuse(ret::kBadRequest);
  const Value user = Get(p, "user_id");
  // A report may come without a player and needs no secret then. An id that is given must parse
  // and pass CheckSecret.
  if (user.present && !user.text.empty()) {
    const auto id = ParseId(user.text);
    if (!id) return Refuse(ret::kBadRequest);
    if (const int check = CheckSecret(group->appId, *id, secret); check != ret::kOk) return Refuse(check);
  }
  store_.AddMistakeReport(group->appId, user.text, *quizId, clock_.Now());
  return Dump(Ordered{{"ret", ret::kOk}, {"data", "1"}});
}

std::string Api::GetDateTime(const Params&) {
  return Dump(Ordered{{"ret", ret::kOk}, {"datetime_now", FormatDateTime(clock_.Now())}});
}

std::string Api::Ref(const Params& p) {
  VEX_REQUIRE_GROUP(p, group);
  const auto settings = Settings();
  auto it = settings.find(setting::kReview);
  // Falls back to "1", the same value Defaults holds for review.
  return Dump(Ordered{{"ret", ret::kOk}, {"data", it != settings.end() ? it->second : "1"}});
}

void Api::CastVote(const Params& p, const std::string& secret, Answered answered) {
  // Holds answered by reference, so it must not be used once answered has been moved into the
  // store's callback below.
  auto refuse = [&answered](int code) { answered(Refuse(code), nullptr); };
  // The same checks as VEX_REQUIRE_GROUP, written out because the macro returns a string and a
  // refusal here has to go through answered.
  const Value appId = Get(p, "app_id");
  if (!appId.present || appId.tooLong) return refuse(ret::kBadRequest);
  const Group* const group = FindGroup(appId.text);
  if (!group) return refuse(ret::kUnknownApp);
  // One copy serves the whole vote, so the points ceiling, the schedule and the secret rule all
  // come from the same read.
  const VoteSettings settings = CurrentVoteSettings();
  const Value member = Get(p, "name");
  if (!member.present || !IsMember(*group, member.text)) return refuse(ret::kUnknownMember);
  const auto points = ParsePoints(Get(p, "point").text, settings.maxPoints);
  if (!points) return refuse(ret::kBadPoints);
  VoteOrder vote;
  vote.appId = group->appId;
  vote.member = member.text;
  vote.points = *points;
  // The member and the player get the same points unless user_point is sent. With point 120 and
  // user_point 150, the member's order says 120 and the player's 150.
  vote.userPoints = *points;
  // Without a player, user_point and vote_id are not even checked, and the vote counts for the
  // member alone.
  if (const Value u = Get(p, "user_id"); u.present && !u.text.empty()) {
    vote.userId = ParseId(u.text);
    if (!vote.userId) return refuse(ret::kBadRequest);
    if (const Value up = Get(p, "user_point"); up.present) {
      const auto parsed = ParsePoints(up.text, settings.maxPoints);
      if (!parsed) return refuse(ret::kBadPoints);
      vote.userPoints = *parsed;
    }
    if (const Value v = Get(p, "vote_id"); v.present) {
      // An empty vote_id is refused rather than taken as absent, since IsVoteId wants at least one
      // character.
      if (!IsVoteId(v.text)) return refuse(ret::kBadRequest);
      vote.voteId = v.text;
    }
    // The store checks the secret with the vote: a vote naming a player it
    // may not act for is refused whole, neither the member's nor the
    // player's points.
    vote.secretHash = HashUserSecret(secret);
    vote.requireSecret = settings.requireSecret;
  }
  // This method does not call CatchUp. The time and the schedule travel with the vote instead, for
  // the store to use when it counts it.
  vote.now = clock_.Now();
  vote.schedule = settings.schedule;
  // Owns answered from here on, as it may run after CastVote has returned.
  store_.CastVote(std::move(vote), [answered = std::move(answered)](const VoteResult& r, std::exception_ptr error) {
    static const std::string counted = Dump(Ordered{{"ret", ret::kOk}, {"ret_user", 0}});
    static const std::string countedForPlayer = Dump(Ordered{{"ret", ret::kOk}, {"ret_user", 1}});
    // Passes the error on with empty text and does not look at the result, so the receiver has to
    // test the error first.
    if (error) return answered({}, error);
    // Tested before counted, because a vote refused for its secret is not counted either and would
    // otherwise be answered as an unknown member.
    if (r.wrongSecret) return answered(Refuse(ret::kWrongSecret), nullptr);
    if (!r.counted) return answered(Refuse(ret::kUnknownMember), nullptr);
    answered(r.userCounted ? countedForPlayer : counted, nullptr);
  });
}

std::string Api::AddLevel(const Params& p, const std::string& secret) {
  VEX_REQUIRE_GROUP(p, group);
  const auto id = ParseId(Get(p, "user_id").text);
  if (!id) return Refuse(ret::kUnknownUser);
  if (const int check = CheckSecret(group->appId, *id, secret); check != ret::kOk) return Refuse(check);
  // No value means an unknown player. A false is still a success: the answer is kOk with "0",
  // telling the game that the level did not go up.
  const auto raised = store_.RaiseLevel(group->appId, *id, kMaxLevel);
  if (!raised) return Refuse(ret::kUnknownUser);
  return Dump(Ordered{{"ret", ret::kOk}, {"data", *raised ? "1" : "0"}});
}

// Shared by the three single-election endpoints, which differ only in how they find the election.
// One without ranked members answers an empty ranking, not a refusal.
std::string Api::ElectionAnswer(const ElectionInfo& e, const Group& group) {
  Ordered j;
  j["ret"] = ret::kOk;
  j["number"] = std::to_string(e.number);
  j["period"] = PeriodText(e.starts, e.ends);
  j["ranking"] = Ordered::array();
  for (const RankedPerson& m : store_.ElectionRanking(e.number, {group.appId})) {
    j["ranking"].push_back(
        Ordered{{"name", m.name}, {"point", std::to_string(m.points)}, {"ranking", std::to_string(m.rank)}});
  }
  return Dump(j);
}

std::string Api::ElectionResult(const Params& p) {
  VEX_REQUIRE_GROUP(p, group);
  CatchUp();
  const auto closed = store_.ClosedElections();
  if (closed.empty()) return Refuse(ret::kNoClosedElection);
  // Takes the last entry as the most recent, so it relies on ClosedElections listing the oldest
  // first.
  return ElectionAnswer(closed.back(), *group);
}

std::string Api::ElectionNow(const Params& p) {
  VEX_REQUIRE_GROUP(p, group);
  CatchUp();
  const auto running = store_.RunningElection();
  if (!running) return Refuse(ret::kUnknownElection);
  return ElectionAnswer(*running, *group);
}

std::string Api::ElectionByNumber(const Params& p) {
  VEX_REQUIRE_GROUP(p, group);
  const auto number = ParseId(Get(p, "election").text);
  // ParseId lets through 18 digits, more than an int holds. Without this limit, 4294967297 would
  // turn into 1 in the cast below and answer the wrong election.
  if (!number || *number > 1000000) return Refuse(ret::kUnknownElection);
  CatchUp();
  const auto e = store_.FindElection(static_cast<int>(*number));
  if (!e) return Refuse(ret::kUnknownElection);
  return ElectionAnswer(*e, *group);
}

std::string Api::ElectionHistory(const Params& p) {
  VEX_REQUIRE_GROUP(p, group);
  CatchUp();
  Ordered j;
  j["ret"] = ret::kOk;
  j["history"] = Ordered::array();
  for (const ElectionInfo& e : store_.ClosedElections()) {
    // Asks for one ranking per closed election. One without votes stays in this list with an empty
    // name, while OverallHistories leaves it out.
    const auto ranking = store_.ElectionRanking(e.number, {group->appId});
    j["history"].push_back(Ordered{{"number", std::to_string(e.number)},
                                   {"period", PeriodText(e.starts, e.ends)},
                                   {"name", ranking.empty() ? "" : ranking.front().name}});
  }
  return Dump(j);
}

namespace {
std::vector<std::string> AppIds(const std::vector<const Group*>& groups) {
  std::vector<std::string> out;
  for (const Group* g : groups) out.push_back(g->appId);
  return out;
}
}  // namespace

std::string Api::Overall(const Params& p) {
  const Value type = Get(p, "app_type");
  // Selects by app_type, which may cover several groups, so VEX_REQUIRE_GROUP does not fit here.
  if (!type.present || type.tooLong) return Refuse(ret::kBadRequest);
  const auto groups = GroupsOfType(type.text);
  if (groups.empty()) return Refuse(ret::kUnknownApp);
  const auto number = ParseId(Get(p, "election").text);
  if (!number || *number > 1000000) return Refuse(ret::kUnknownElection);
  CatchUp();
  const auto e = store_.FindElection(static_cast<int>(*number));
  if (!e) return Refuse(ret::kUnknownElection);
  Ordered j;
  j["ret"] = ret::kOk;
  j["number"] = std::to_string(e->number);
  j["period"] = PeriodText(e->starts, e->ends);
  j["ranking"] = Ordered::array();
  // All the groups' ids go into one call, so members are ranked against each other across groups;
  // group_name tells them apart.
  for (const RankedPerson& m : store_.ElectionRanking(e->number, AppIds(groups))) {
    j["ranking"].push_back(Ordered{{"name", m.name},
                                   {"group_name", m.groupName},
                                   {"point", std::to_string(m.points)},
                                   {"ranking", std::to_string(m.rank)}});
  }
  return Dump(j);
}

std::string Api::OverallHistories(const Params& p) {
  const Value type = Get(p, "app_type");
  if (!type.present || type.tooLong) return Refuse(ret::kBadRequest);
  const auto groups = GroupsOfType(type.text);
  if (groups.empty()) return Refuse(ret::kUnknownApp);
  CatchUp();
  const auto appIds = AppIds(groups);
  Ordered j;
  j["ret"] = ret::kOk;
  j["histories"] = Ordered::array();
  for (const ElectionInfo& e : store_.ClosedElections()) {
    const auto ranking = store_.ElectionRanking(e.number, appIds);
    // An election nobody voted in has no winner; the game reads a history's
    // first person as its winner, so such an election is left out here.
    if (ranking.empty()) continue;
    Ordered people = Ordered::array();
    // Cuts by position, not by rank: three ranked people give three entries, and an eleventh is
    // left out even if tied with the tenth.
    for (std::size_t i = 0; i < ranking.size() && i < 10; ++i) {
      people.push_back(Ordered{{"name", ranking[i].name}, {"group_name", ranking[i].groupName}});
    }
    j["histories"].push_back(Ordered{{"number", std::to_string(e.number)},
                                     {"period", PeriodText(e.starts, e.ends)},
                                     {"ranking", std::move(people)},
                                     {"group_name", ranking.empty() ? "" : ranking.front().groupName}});
  }
  return Dump(j);
}

std::string Api::UserRanking(const Params& p) {
  VEX_REQUIRE_GROUP(p, group);
  const std::string type = Get(p, "ranking_type").text;
  RankingQuery q;
  if (type == "0") q.period = RankingPeriod::Total;
  else if (type == "1") q.period = RankingPeriod::Week;
  else if (type == "2") q.period = RankingPeriod::Month;
  else return Refuse(ret::kBadRequest);
  const Value member = Get(p, "user_member");
  // An empty user_member means no filter, the same as leaving it out.
  if (member.present && !member.text.empty()) {
    if (!IsMember(*group, member.text)) return Refuse(ret::kUnknownMember);
    q.member = member.text;
  }
  if (const Value u = Get(p, "user_id"); u.present && !u.text.empty()) {
    q.requester = ParseId(u.text);
    if (!q.requester) return Refuse(ret::kBadRequest);
  }
  q.appId = group->appId;
  q.now = clock_.Now();
  const auto ranking = store_.RankUsers(q);
  // Written out directly, key by key as a JSON object of these keys dumps.
  std::string out;
  // Only an estimate to avoid regrowing: for 100 rows it is 128 + 100 * 160 = 16128 bytes, and
  // longer names still fit by growing the string.
  out.reserve(128 + ranking.top.size() * 160);
  // Only ret is a bare number; the other figures are quoted, as in the other answers. Digits need
  // no escaping, but quotes, commas and braces must be kept balanced by hand in any change.
  out += R"({"ret":)" + std::to_string(ret::kOk) + R"(,"user_point":")" + std::to_string(ranking.requesterPoints);
  // A requester who is not ranked in the period has no place yet.
  out += R"(","user_ranking":")" + (ranking.requesterRank ? std::to_string(*ranking.requesterRank) : "-");
  out += R"(","user_num":")" + std::to_string(ranking.rankedCount) + R"(","ranking":[)";
  const char* sep = "";
  // sep is empty before the first row and a comma after it, so no comma trails and an empty list
  // gives [].
  for (const RankedUser& r : ranking.top) {
    out += sep;
    sep = ",";
    out += R"({"id":")" + std::to_string(r.user.id) + R"(","name":)";
    AppendJsonString(out, r.user.name);
    out += R"(,"image":)";
    AppendJsonString(out, r.user.image);
    out += R"(,"point":")" + std::to_string(r.user.pointTotal) + R"(","point_w":")" + std::to_string(r.user.pointWeek) +
           R"(","point_m":")" + std::to_string(r.user.pointMonth) + R"(","ranking":")" + std::to_string(r.rank) +
           R"(","member":)";
    AppendJsonString(out, r.user.favorite);
    out += '}';
  }
  out += "]}";
  return out;
}

std::string Api::UploadUserImage(const std::string& appId, const std::string& userId, const std::string& bytes,
                                 const std::string& secret) {
  // The app id does not come through Get here, so its length is checked by hand.
  if (appId.size() > kMaxValueBytes) return Refuse(ret::kBadRequest);
  const Group* const group = FindGroup(appId);
  if (!group) return Refuse(ret::kUnknownApp);
  const auto id = ParseId(userId);
  // The player is looked up first because CheckSecret answers kOk when the store has no hash
  // entry, and the picture would then be decoded and saved for nobody.
  if (!id || !store_.FindUser(group->appId, *id, clock_.Now())) return Refuse(ret::kUnknownUser);
  if (const int check = CheckSecret(group->appId, *id, secret); check != ret::kOk) return Refuse(check);
  // The size is tested first, so an oversized upload is never decoded.
  if (bytes.size() > kMaxImageBytes || !ImageStore::IsDecodableJpeg(bytes)) return Refuse(ret::kBadImage);
  // The order matters: the new file is saved, then the player is pointed to it, and only then is
  // the old file removed. A failure in between can leave a spare file, but not a player whose
  // picture is gone.
  const std::string name = images_.SaveUserImage(group->appId, *id, bytes);
  const auto previous = store_.SetUserImage(group->appId, *id, name);
  // The player was there at the lookup but not at the write, so the file just saved belongs to
  // nobody and is removed.
  if (!previous) {
    images_.RemoveUserImage(group->appId, name);
    return Refuse(ret::kUnknownUser);
  }
  // An empty name means the player had no picture before. The removal relies on SaveUserImage
  // giving a name different from the previous one, or it would delete the new picture.
  if (!previous->empty()) images_.RemoveUserImage(group->appId, *previous);
  return Dump(Ordered{{"ret", ret::kOk}, {"data", name}});
}

}  // namespace vexilora::backend

/*
 * Builds the URLs of the server requests and stored images as plain text, without sending
 * anything. Most requests start with WithApp, which opens the query, and add escaped parameters
 * through Param; the user ranking fills a format text instead. Image addresses go through
 * PathSegment, because a name there is part of the path and not of the query.
 */
#include "game/server/Endpoints.h"

#include <cctype>

#include "engine/net/UrlEscape.h"
#include "game/server/ServerSettings.h"

namespace vexilora::Endpoints {

namespace {

using namespace AppSettings;

// Supplies the "?" of the URL, so it has to come before any Param, which starts with "&".
std::string WithApp(const std::string& url) { return url + "?app_id=" + kAppId; }

// "&key=value" with the value escaped: ids, numbers and names alike, so that
// no value can end its parameter or add another.
std::string Param(const char* key, const std::string& value) {
  return std::string("&") + key + "=" + engine::UrlEscape(value);
}

// Fills "{0}", "{1}"... of a format text with the given values in order.
std::string Format(std::string text, std::initializer_list<std::string> values) {
  int index = 0;
  for (const auto& value : values) {
    const std::string mark = "{" + std::to_string(index++) + "}";
    // The search resumes behind the inserted value, so a value that contains its own mark is not
    // replaced again without end. A mark without a value stays in the text.
    for (auto pos = text.find(mark); pos != std::string::npos;
         pos = text.find(mark, pos + value.size())) {
      text.replace(pos, mark.size(), value);
    }
  }
  return text;
}

// Person and image names come from the server and may hold spaces, Japanese
// text or "/": each is sent as one path segment, with every byte outside the
// unreserved set percent-encoded, so the request names exactly that file.
std::string PathSegment(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a negative char would be outside what isalnum accepts and would
  // give a negative index into hex. A space (0x20) becomes "%20" and "/" (0x2F) becomes "%2F"; a
  // multi-byte character is escaped byte by byte.
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string CheckUpdate() { return WithApp(kCheckUpdateUrl()); }
std::string AddUser() { return WithApp(kAddUserUrl()) + "&point=0"; }
std::string GetUser(const std::string& userId) { return WithApp(kGetUserUrl()) + Param("user_id", userId); }
std::string GetQuiz() { return WithApp(kQuizEndpoint()); }
std::string ElectionResult() { return WithApp(kElectionResultEndpoint()); }
std::string ElectionNow() { return WithApp(kElectionNowEndpoint()); }
std::string ElectionByNumber(const std::string& number) {
  return WithApp(kElectionEndpoint()) + Param("election", number);
}
std::string ElectionHistory() { return WithApp(kElectionHistoryEndpoint()); }
// The overall ranking is asked for by app_type instead of app_id, so the query is opened by hand
// here and Param can follow.
std::string ElectionOverall(const std::string& number) {
  return kElectionOverallEndpoint() + "?app_type=" + kOverallRankingType + Param("election", number);
}
std::string ElectionOverallHistories() {
  return kElectionOverallHistoriesEndpoint() + "?app_type=" + kOverallRankingType;
}

std::string AddPoint(const std::string& member, int points, const std::optional<std::string>& userId,
                     const std::string& voteId) {
  const std::string p = std::to_string(points);
  std::string url = WithApp(kVoteUrl()) + Param("name", member) + Param("point", p);
  // Tests whether an id is present, not whether it has text: an empty one still adds both user
  // parameters. Without an id the vote id is dropped as well, leaving only name and point.
  if (userId) {
    url += Param("user_id", *userId) + Param("user_point", p);
    if (!voteId.empty()) url += Param("vote_id", voteId);
  }
  return url;
}

std::string AddLevel(const std::string& userId) { return WithApp(kLevelupUrl()) + Param("user_id", userId); }
std::string DateTime() { return kDateTimeUrl(); }
std::string Ref() { return WithApp(kRefUrl()); }

std::string EditUserName(const std::string& userId, const std::string& nickname) {
  return WithApp(kEditUserNameUrl()) + Param("user_id", userId) + Param("user_name", nickname);
}

std::string EditUserMember(const std::string& userId, const std::string& member) {
  return WithApp(kEditUserMemberUrl()) + Param("user_id", userId) + Param("user_member", member);
}

// Format inserts values as they are, so the id and the member are escaped before they are passed.
// An empty member still sends "user_member=" with nothing behind it.
std::string UserRanking(const std::string& userId, const std::string& member, int rankingType) {
  return Format("{0}?app_id={1}&user_id={2}&user_member={3}&ranking_type={4}",
                {kUserRakingEndpoint(), kAppId, engine::UrlEscape(userId), engine::UrlEscape(member),
                 std::to_string(rankingType)});
}

std::string PostUserImage() { return kPostUserImageUrl(); }

std::string ReportMistake(const std::string& userId, int quizId) {
  return WithApp(kReportMistakeUrl()) + Param("user_id", userId) + Param("quiz_id", std::to_string(quizId));
}

// No separator is added after kS3Path, so it must end in its own "/", while kS3QuizImagePath gets
// one here.
std::string QuizPhoto(const std::string& imageKey) {
  return kS3Path + kS3QuizImagePath + "/photos/" + PathSegment(imageKey) + ".jpg";
}
std::string OverallFace(const std::string& personName) { return kS3Path + "overall/" + PathSegment(personName) + ".jpg"; }
std::string UserIcon(const std::string& imageName) {
  return kS3Path + "user_image/" + kS3QuizImagePath + "/" + PathSegment(imageName) + ".jpg";
}

std::string UserImageFileName(const std::string& userId) { return kAppId + "_" + userId + ".jpg"; }

}  // namespace vexilora::Endpoints

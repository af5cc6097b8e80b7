#pragma once

#include <optional>
#include <string>

namespace vexilora {

// Every request the game sends to its server, built in one place: the keys in
// their order and every value escaped for a URL query (names, ids, election
// and quiz numbers, points), so no value can change the request's shape.
namespace Endpoints {

std::string CheckUpdate();
std::string AddUser();
std::string GetUser(const std::string& userId);
std::string GetQuiz();
std::string ElectionResult();
std::string ElectionNow();
std::string ElectionByNumber(const std::string& number);
std::string ElectionHistory();
std::string ElectionOverall(const std::string& number);
std::string ElectionOverallHistories();
// The user id and its points are added only when an id is stored, and with
// them the vote's id when there is one (a token of letters and digits): the
// server counts one vote id once, so that a vote sent again after a stop is
// not counted twice.
std::string AddPoint(const std::string& member, int points, const std::optional<std::string>& userId,
                     const std::string& voteId = "");
std::string AddLevel(const std::string& userId);
std::string DateTime();
std::string Ref();
std::string EditUserName(const std::string& userId, const std::string& nickname);
std::string EditUserMember(const std::string& userId, const std::string& member);
// member is empty for the ranking of all players; rankingType 0, 1 or 2.
std::string UserRanking(const std::string& userId, const std::string& member, int rankingType);
std::string PostUserImage();
std::string ReportMistake(const std::string& userId, int quizId);

// Image store paths under kS3Path; each name is one percent-encoded path segment.
std::string QuizPhoto(const std::string& imageKey);
std::string OverallFace(const std::string& personName);
std::string UserIcon(const std::string& imageName);

// The upload's file name for the player's icon.
std::string UserImageFileName(const std::string& userId);

}  // namespace Endpoints
}  // namespace vexilora

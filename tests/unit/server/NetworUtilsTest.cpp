/*
 * Drives NetworUtils against a loopback HTTP server and compares what the server received with
 * what Endpoints built. The fixture points the static URLs in AppSettings at that server, so the
 * endpoints have to be built after SetUp. Results come back through callbacks that set locals of
 * the test, and DrainUntil waits for those before anything is checked. The tests cover escaping,
 * the single failure callback and the multipart icon upload. The last test stands apart: it puts a
 * small shell script in place of the desktop's URL opener and reads back what the script logged.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/Http.h"
#include "game/server/Endpoints.h"
#include "game/server/NetworUtils.h"
#include "game/server/ServerSettings.h"
#include "tests/fixtures/DrainUntil.h"
#include "tests/fixtures/LoopbackServer.h"

namespace vexilora {
namespace {

using vextest::DrainUntil;

class NetworUtilsTest : public ::testing::Test {
 protected:
  // The three fixed answers have to win over the catch-all GET below. With its valid body,
  // "/level.py" would carry "1" instead of "x1", parse as a number and no longer fail.
  void SetUp() override {
    server.Answer("/bad_status.py", 500, R"({"ret":1})");
    server.Answer("/broken.py", 200, "{ret:1");
    server.Answer("/level.py", 200, R"({"ret":1,"data":"x1"})");
    server.Get(".*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"ret":1,"data":"1"})", "application/json");
    });
    // An error status with a readable body, both on purpose: the upload test shows that the body
    // is still handed over.
    server.Post("/upload_user_image.py", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"ret":1,"data":"stored"})", "application/json");
    });
    server.Start();
    // These settings are static and outlive the fixture, so TearDown puts the saved values back
    // for the tests that follow.
    savedServer = AppSettings::kServerUrl;
    savedImages = AppSettings::kS3Path;
    AppSettings::kServerUrl = server.BaseUrl();
    // The trailing slash belongs to the setting: the expected image targets continue directly with
    // "vexilora/photos/" or "overall/".
    AppSettings::kS3Path = server.BaseUrl() + "/images/";
  }
  // The queue is cleared last, so that whatever was queued up to the end of the reset goes too.
  // The callbacks here capture locals by reference and must not run once their test has returned.
  void TearDown() override {
    AppSettings::kServerUrl = savedServer;
    AppSettings::kS3Path = savedImages;
    engine::Http::Instance().Reset();
    engine::MainThreadQueue::Instance().Clear();
  }

  // Sends a GET through NetworUtils and returns what the server received.
  vextest::RecordedRequest Send(const std::string& url) {
    // Starting from an empty record makes the count below mean this one request; a request sent
    // twice would show as 2.
    server.ClearRequests();
    bool finished = false;
    // Both outcomes end the wait, because Send judges only what reached the server, not how the
    // answer was taken.
    NetworUtils().Get(url, [&](const std::string&) { finished = true; },
                      [&](const std::string&) { finished = true; });
    EXPECT_TRUE(DrainUntil([&] { return finished; })) << url;
    EXPECT_EQ(server.RequestCount(), 1u) << url;
    return server.LastRequest();
  }

  vextest::LoopbackServer server;
  std::string savedServer, savedImages;
};

TEST_F(NetworUtilsTest, EveryEndpointReachesTheServerExactlyAsBuilt) {
  const std::string id = "1234";
  const std::string member = "朝凪 ひより";
  // Each Japanese character is three UTF-8 bytes, each written as %XX (朝 is E6 9C 9D), and the
  // space becomes "+".
  const std::string memberEscaped = "%E6%9C%9D%E5%87%AA+%E3%81%B2%E3%82%88%E3%82%8A";
  const std::string nick = "a b&c=d";
  // Query values write a space as "+", while path segments write it as "%20" and a slash as "%2F",
  // so "../x" stays one segment. AddPoint repeats the points as user_point when it has a user id;
  // without one it leaves out user_id, user_point and also a vote_id it was given.
  const struct {
    std::string url;
    std::string target;
  } cases[] = {
      {Endpoints::CheckUpdate(), "/check_update.py?app_id=vexilora"},
      {Endpoints::AddUser(), "/add_user.py?app_id=vexilora&point=0"},
      {Endpoints::GetUser(id), "/get_user.py?app_id=vexilora&user_id=1234"},
      {Endpoints::GetQuiz(), "/get_quiz.py?app_id=vexilora"},
      {Endpoints::ElectionResult(), "/get_election_result.py?app_id=vexilora"},
      {Endpoints::ElectionNow(), "/get_election_now.py?app_id=vexilora"},
      {Endpoints::ElectionByNumber("12"), "/get_election.py?app_id=vexilora&election=12"},
      {Endpoints::ElectionHistory(), "/get_election_history_list.py?app_id=vexilora"},
      {Endpoints::ElectionOverall("3"), "/get_election_overall.py?app_type=idol&election=3"},
      {Endpoints::ElectionOverallHistories(), "/get_election_overall_histories.py?app_type=idol"},
      {Endpoints::AddPoint(member, 150, id),
       "/add_point.py?app_id=vexilora&name=" + memberEscaped + "&point=150&user_id=1234&user_point=150"},
      {Endpoints::AddPoint(nick, 20, std::nullopt), "/add_point.py?app_id=vexilora&name=a+b%26c%3Dd&point=20"},
      {Endpoints::AddPoint(member, 150, id, "0f3a"),
       "/add_point.py?app_id=vexilora&name=" + memberEscaped + "&point=150&user_id=1234&user_point=150&vote_id=0f3a"},
      {Endpoints::AddPoint(nick, 20, std::nullopt, "0f3a"), "/add_point.py?app_id=vexilora&name=a+b%26c%3Dd&point=20"},
      {Endpoints::AddLevel(id), "/add_level.py?app_id=vexilora&user_id=1234"},
      {Endpoints::DateTime(), "/get_datetime.py"},
      {Endpoints::Ref(), "/ref.py?app_id=vexilora"},
      {Endpoints::EditUserName(id, nick), "/edit_user_name.py?app_id=vexilora&user_id=1234&user_name=a+b%26c%3Dd"},
      {Endpoints::EditUserMember(id, member),
       "/edit_user_member.py?app_id=vexilora&user_id=1234&user_member=" + memberEscaped},
      {Endpoints::UserRanking(id, "", 0),
       "/get_user_ranking.py?app_id=vexilora&user_id=1234&user_member=&ranking_type=0"},
      {Endpoints::UserRanking(id, member, 2),
       "/get_user_ranking.py?app_id=vexilora&user_id=1234&user_member=" + memberEscaped + "&ranking_type=2"},
      {Endpoints::ReportMistake(id, 77), "/report_mistake.py?app_id=vexilora&user_id=1234&quiz_id=77"},
      {Endpoints::QuizPhoto("stage_01"), "/images/vexilora/photos/stage_01.jpg"},
      {Endpoints::OverallFace("星 ミラ"), "/images/overall/%E6%98%9F%20%E3%83%9F%E3%83%A9.jpg"},
      {Endpoints::UserIcon("../x"), "/images/user_image/vexilora/..%2Fx.jpg"},
  };
  // The first check covers the built string, the second the raw target on arrival. The second
  // would catch a client that decodes or escapes the URL again on the way, such as "%2F" turned
  // back into "/".
  for (const auto& c : cases) {
    EXPECT_EQ(c.url, server.BaseUrl() + c.target);
    auto received = Send(c.url);
    EXPECT_EQ(received.target, c.target);
    EXPECT_EQ(received.Header("User-Agent"), "android.com.quorbafelt.quiz.vexilora") << c.target;
  }
  // The way back: "a+b%26c%3Dd" has to decode to "a b&c=d" on the server's side.
  EXPECT_EQ(Send(Endpoints::EditUserName(id, nick)).Param("user_name"), nick);
  EXPECT_EQ(Send(Endpoints::AddPoint(member, 1, id)).Param("name"), member);
}

TEST_F(NetworUtilsTest, IdsAndNumbersAreEscapedLikeNames) {
  // A value that would end its parameter and add another stays one value.
  const std::string hostile = "1&user_id=2 x";
  // "&" turns into %26, "=" into %3D and the space into "+". Left as it is, the value would give
  // GetUser a second user_id parameter.
  const std::string escaped = "1%26user_id%3D2+x";
  const struct {
    std::string url;
    std::string target;
  } cases[] = {
      {Endpoints::GetUser(hostile), "/get_user.py?app_id=vexilora&user_id=" + escaped},
      {Endpoints::ElectionByNumber(hostile), "/get_election.py?app_id=vexilora&election=" + escaped},
      {Endpoints::ElectionOverall(hostile), "/get_election_overall.py?app_type=idol&election=" + escaped},
      {Endpoints::AddPoint("m", 3, hostile),
       "/add_point.py?app_id=vexilora&name=m&point=3&user_id=" + escaped + "&user_point=3"},
      {Endpoints::AddLevel(hostile), "/add_level.py?app_id=vexilora&user_id=" + escaped},
      {Endpoints::EditUserName(hostile, "n"), "/edit_user_name.py?app_id=vexilora&user_id=" + escaped + "&user_name=n"},
      {Endpoints::EditUserMember(hostile, "m"),
       "/edit_user_member.py?app_id=vexilora&user_id=" + escaped + "&user_member=m"},
      {Endpoints::UserRanking(hostile, "", 1),
       "/get_user_ranking.py?app_id=vexilora&user_id=" + escaped + "&user_member=&ranking_type=1"},
      {Endpoints::ReportMistake(hostile, 5), "/report_mistake.py?app_id=vexilora&user_id=" + escaped + "&quiz_id=5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.url, server.BaseUrl() + c.target);
    const auto received = Send(c.url);
    EXPECT_EQ(received.target, c.target);
  }
  EXPECT_EQ(Send(Endpoints::GetUser(hostile)).Param("user_id"), hostile);
}

// The cases fail at successive stages: the status, the JSON, then the caller's own handling of a
// well-formed answer. Each must call the failure callback once.
TEST_F(NetworUtilsTest, EveryFailureEndsInTheOneFailurePath) {
  struct Case {
    std::string path;
    std::function<void(const ResponseData&)> apply;
  };
  const auto accept = [](const ResponseData&) {};
  const auto parseData = [](const ResponseData& r) { ParseServerInt(r.data, "level"); };
  const Case cases[] = {
      {"/bad_status.py", accept},   // an error status, though its body reads as ret 1
      {"/broken.py", accept},       // unreadable JSON
      {"/level.py", parseData},     // a number that does not parse while applying
  };
  for (const auto& c : cases) {
    int failures = 0, applied = 0;
    NetworUtils().Request<ResponseData>(
        "test call", server.BaseUrl() + c.path,
        [&](const ResponseData& r) {
          // The count comes after the call, so an exception from c.apply leaves applied at 0 and
          // has to surface as the failure instead.
          c.apply(r);
          ++applied;
        },
        [&] { ++failures; });
    // Waiting for either callback lets a wrongly accepted answer fail on the counts below, without
    // waiting for a failure that never comes.
    EXPECT_TRUE(DrainUntil([&] { return failures + applied > 0; })) << c.path;
    EXPECT_EQ(failures, 1) << c.path;
    EXPECT_EQ(applied, 0) << c.path;
  }

  // Nothing listening: the transport fails.
  int failures = 0;
  NetworUtils().Request<ResponseData>("test call", "http://127.0.0.1:1/ref.py",
                                      [](const ResponseData&) {}, [&] { ++failures; });
  EXPECT_TRUE(DrainUntil([&] { return failures > 0; }));
}

// Unlike Request, which treats the 500 of "/bad_status.py" as a failure, PostUserImage passes the
// body of a 500 to its success callback, and the caller reads the result from it.
TEST_F(NetworUtilsTest, TheIconUploadSendsItsFormAndReadsTheAnswerWhateverItsStatus) {
  // The zero byte in the middle would cut the image to two bytes if it were handled as a C string
  // anywhere on the way.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0x00, 0x42, 0xFF, 0xD9};
  std::string body;
  bool failed = false;
  NetworUtils().PostUserImage("1234", jpeg, [&](const std::string& b) { body = b; },
                              [&](const std::string&) { failed = true; });
  ASSERT_TRUE(DrainUntil([&] { return !body.empty() || failed; }));
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadResponse<ResponseData>(body).data, "stored");

  auto received = server.LastRequest();
  EXPECT_EQ(received.path, "/upload_user_image.py");
  // The upload's agent has no leading "android.", unlike the one expected for the GET requests
  // above.
  EXPECT_EQ(received.Header("User-Agent"), "com.quorbafelt.quiz.vexilora");
  // Asserted, not just expected, because the lines below index the parts by their position.
  ASSERT_EQ(received.parts.size(), 3u);
  EXPECT_EQ(received.parts[0].name, "app_id");
  EXPECT_EQ(received.parts[0].content, "vexilora");
  EXPECT_EQ(received.parts[1].name, "user_id");
  EXPECT_EQ(received.parts[1].content, "1234");
  EXPECT_EQ(received.parts[2].name, "file");
  EXPECT_EQ(received.parts[2].fileName, "vexilora_1234.jpg");
  EXPECT_EQ(received.parts[2].contentType, "image/jpeg");
  EXPECT_EQ(received.parts[2].content, std::string(jpeg.begin(), jpeg.end()));
}

}  // namespace
}  // namespace vexilora

#include <filesystem>
#include <fstream>

#include "engine/platform/OpenUrl.h"
#include "game/server/StoreLinks.h"

namespace vexilora {
namespace {

TEST(StoreLinks, OpenTheStorePagesThroughTheDesktopOpener) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vex-store-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto opener = dir / "opener";
  const auto log = dir / "opened";
  {
    // The inner block closes the stream, so the script is completely written before it is run.
    std::ofstream script(opener);
    script << "#!/bin/sh\necho \"$1\" >> '" << log.string() << "'\n";
  }
  // A file made by ofstream is not executable, so the owner's execute right has to be added.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const auto saved = engine::UrlOpener();
  engine::SetUrlOpener(opener.string());

  EXPECT_TRUE(StoreLinks::OpenAppPage());
  EXPECT_TRUE(StoreLinks::OpenDeveloperPage());
  std::string lines;
  // The log may lag behind the calls or not exist yet, so it is opened afresh up to 500 times, 10
  // ms apart, about 5 seconds in all. Two line ends mean both addresses are written in full.
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(log);
    lines.assign(std::istreambuf_iterator<char>(in), {});
    if (std::count(lines.begin(), lines.end(), '\n') == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Each address is searched for on its own, so their order in the log does not matter. The line
  // end in the pattern makes sure nothing follows the id.
  EXPECT_NE(lines.find("details?id=com.quorbafelt.quiz.vexilora\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("developer?id=quorbafelt\n"), std::string::npos) << lines;

  // A missing opener is reported, never fatal.
  engine::SetUrlOpener((dir / "missing").string());
  EXPECT_FALSE(StoreLinks::OpenAppPage());
  engine::SetUrlOpener(saved);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexilora

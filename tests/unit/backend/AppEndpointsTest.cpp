// The update check, catalogue, server time, review flag, mistake reports and
// the HTTP surface around the endpoints.

#include "BackendTestSupport.h"

#include "backend/SqliteStore.h"

namespace backendtest {
namespace {

// Drives a real server over HTTP and compares its JSON answers and status codes with the fixture
// content. SetUp starts a new server for each test, with its own data folder and a clock set to
// the time below, so reports or clock changes do not carry over. Most checks go through Get or
// Ret, which expect HTTP status 200 and leave refusals to the "ret" field; RawStatus and the plain
// client serve where the status itself is the result.
class AppEndpointsTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }
  TestServer server;  // 2026-12-23 10:00:00
};

TEST_F(AppEndpointsTest, UpdateCheckTimeAndReviewFlagDefaults) {
  const json check = server.Get("/check_update.py?app_id=vexilora");
  EXPECT_EQ(check["ret"], 1);
  EXPECT_EQ(check["app_version"], "0.1.0");  // the game's own version: no new-version popup
  EXPECT_EQ(check["quiz_update"], "1");
  EXPECT_EQ(check["quiz_version"], "1");
  EXPECT_EQ(check["app_release"], "1");
  EXPECT_EQ(check["use_demo_quiz_list"], "0");
  // Compares up to the minute only, so a few seconds between start and request do not matter.
  EXPECT_EQ(check["datetime_now"].get<std::string>().substr(0, 16), "2026-12-23 10:00");
  EXPECT_EQ(server.Ret("/check_update.py?app_id=unknown"), 101);

  const std::string time = server.Get("/get_datetime.py")["datetime_now"];
  EXPECT_EQ(time.size(), 19u);
  EXPECT_EQ(time.substr(0, 14), "2026-12-23 10:");
  server.Server().AdvanceClock(std::chrono::hours(48));
  // Moving the clock 48 hours on turns the 23rd into the 25th without waiting.
  EXPECT_EQ(server.Get("/get_datetime.py")["datetime_now"].get<std::string>().substr(0, 10), "2026-12-25");

  EXPECT_EQ(server.Get("/ref.py?app_id=vexilora"), json::parse(R"({"ret":1,"data":"1"})"));
}

TEST_F(AppEndpointsTest, CatalogueAnswersTheImportedQuizzesInWireShape) {
  const json quiz = server.Get("/get_quiz.py?app_id=vexilora");
  EXPECT_EQ(quiz["ret"], 1);
  EXPECT_EQ(quiz["mode"], 0);
  ASSERT_EQ(quiz["quiz"].size(), 2u);
  EXPECT_EQ(quiz["quiz"][1], json::parse(R"({"id":"2","type":"10","question":"この人は誰？","question_ext":"",
      "choice_id":"member","answer":"月見里 しずく","question_image":"p_shizuku","answer_image":"","group":"9"})"));
  EXPECT_EQ(quiz["choice"], json::parse(R"([{"choice_id":"member","choice":"朝凪 ひより"},
                                             {"choice_id":"member","choice":"月見里 しずく"}])"));
  EXPECT_EQ(server.Ret("/get_quiz.py?app_id=nope"), 101);
}

TEST_F(AppEndpointsTest, MistakeReportsAreStoredWithTimePlayerAndQuiz) {
  const std::string me = server.NewUser();
  EXPECT_EQ(server.Get("/report_mistake.py?app_id=vexilora&user_id=" + me + "&quiz_id=17"),
            json::parse(R"({"ret":1,"data":"1"})"));
  // A quiz_id that is no number and one left out both answer 100, and neither adds a row: the
  // count below stays at 1.
  EXPECT_EQ(server.Ret("/report_mistake.py?app_id=vexilora&user_id=" + me + "&quiz_id=x"), 100);
  EXPECT_EQ(server.Ret("/report_mistake.py?app_id=vexilora&user_id=" + me), 100);

  // Opens the server's database file a second time while the server still runs, to see what was
  // stored and not just what was answered.
  vexilora::backend::SqliteStore store(server.DataDir() / "vexilora.db");
  EXPECT_EQ(store.Stats().mistakeReports, 1);
  vexilora::backend::sql::Connection db(server.DataDir() / "vexilora.db");
  auto row = db.Prepare("SELECT reported, user_id, quiz_id FROM mistake_reports");
  ASSERT_TRUE(row.Step());
  EXPECT_EQ(row.Text(0).substr(0, 13), "2026-12-23 10");
  EXPECT_EQ(row.Text(1), me);
  EXPECT_EQ(row.Int(2), 17);
}

TEST_F(AppEndpointsTest, UnknownPathsMethodsAndOversizedValuesAreRefused) {
  EXPECT_EQ(RawStatus(server.Port(), "GET", "/nothing.py"), 404);
  EXPECT_EQ(RawStatus(server.Port(), "GET", "/"), 404);
  // A known path with the wrong method gets 404, the same as an unknown path.
  EXPECT_EQ(RawStatus(server.Port(), "POST", "/add_user.py?app_id=vexilora"), 404);
  EXPECT_EQ(RawStatus(server.Port(), "GET", "/upload_user_image.py"), 404);
  // An oversized value is refused inside the JSON, with HTTP status 200, unlike the paths above.
  EXPECT_EQ(server.Ret("/get_election.py?app_id=" + std::string(2000, 'a') + "&election=1"), 100);
  // A body larger than any upload is cut off before it is read.
  auto res = server.Client().Post("/upload_user_image.py", std::string(4 * 1024 * 1024, 'x'), "application/octet-stream");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
}

}  // namespace
}  // namespace backendtest

// The operators' console of the vexilora-server binary over real HTTP on
// loopback: closed without a token, the token from standard input kept as a
// hash only, Bearer and login cookie, slowed wrong tokens, the origin check
// on every change, and each change's rules with its audit entry.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/server/ServerProcess.h"
#include "tests/fixtures/PgCluster.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Long enough and free of spaces, as set-console-token demands. The first test searches files and
// logs for this exact text, so it must not occur there for another reason.
constexpr const char* kToken = "console-token-0123456789abcdef";

// Binary mode keeps the bytes of a database file as they are; a file that can't be opened reads as
// empty.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// `vexilora-server admin STORE set-console-token ...` with `input` on its
// standard input; its exit code, output and errors in `log`.
int SetToken(const std::vector<std::string>& store, const std::string& input, const fs::path& log,
             const std::vector<std::string>& extra = {}) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  // Forks and executes directly, without a shell, so arguments and token reach the command
  // unchanged.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[0], 0);
    ::close(pipeFds[1]);
    // Appending puts the command's output after what the log already holds, so one search covers
    // the server and the admin commands.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    // `argv` points into these strings, so the pointers are taken only after the last insertion: a
    // vector that grows may move them. execv also needs the closing null pointer.
    std::vector<std::string> args = {VEXILORA_SERVER_BIN, "admin"};
    args.insert(args.end(), store.begin(), store.end());
    args.push_back("set-console-token");
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(VEXILORA_SERVER_BIN, argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  // The input is short enough for the pipe's buffer, so the write doesn't wait for the child.
  // Closing this end afterwards gives the child its end of file; with an empty input that is all
  // it reads.
  [[maybe_unused]] const auto written = ::write(pipeFds[1], input.data(), input.size());
  ::close(pipeFds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A failed execv shows up as 127 and a death by signal as -1, so neither passes for the 0 or 1
  // the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum class StoreKind { Sqlite, Postgres };

// Every case against both stores: the console's tables live in the store,
// which on PostgreSQL every instance shares.
class ConsoleTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  // Starts a server with sample players and its clock set to noon on 2026-12-10; the dates
  // expected in the tests depend on that moment. A failed start is fatal here, so the test body is
  // then skipped.
  void SetUp() override {
    std::vector<std::string> options = {"--data", (dir_ / "data").string(), "--web", "", "--sample-players",
                                        "--now",  "2026-12-10 12:00:00"};
    if (GetParam() == StoreKind::Postgres) {
      // The cluster is shared between tests, but each test gets a new database, so player, audit
      // and quiz counts start afresh.
      auto& cluster = pgtest::Cluster::Shared();
      database_ = cluster.Uri(cluster.NewDatabase());
      options.insert(options.end(), {"--database", database_});
    }
    ASSERT_TRUE(server_.Start(options, log_));
  }

  // How admin commands name this test's store.
  std::vector<std::string> StoreArgs() const {
    // database_ is filled only for PostgreSQL, so its being empty selects the data folder. The
    // admin command must name the same store as the server, or its token would not open this
    // console.
    if (!database_.empty()) return {"--database", database_};
    return {"--data", (dir_ / "data").string()};
  }

  std::string Origin() const { return server_.BaseUrl(); }
  httplib::Headers Bearer(const std::string& token = kToken) const {
    return {{"Authorization", std::string("Bearer ") + token}};
  }
  // A change as the console's page sends it: JSON, from its own origin.
  httplib::Result Change(const std::string& action, const json& body, httplib::Headers headers = {}) {
    // Empty headers mean the default bearer token, so a request without credentials can't be made
    // through this helper. Headers may hold a name twice, so a caller that passes its own Origin
    // would send two.
    if (headers.empty()) headers = Bearer();
    headers.emplace("Origin", Origin());
    return server_.Client()->Post(("/console/api/" + action).c_str(), headers, body.dump(), "application/json");
  }
  // Gives null JSON when there is no answer or the status isn't 200. Looking up a key in that
  // gives null again, so the caller's size or type check is what fails.
  json View(const std::string& view) {
    auto res = server_.Client()->Get(("/console/api/" + view).c_str(), Bearer());
    return res && res->status == 200 ? json::parse(res->body) : json();
  }
  // Sets the token from a separate process while the server runs, so the server has to pick it up
  // without a restart. The label "mika" is the name the audit entries carry. The assertion leaves
  // only this helper: after a failure the test itself goes on.
  void OpenConsole() { ASSERT_EQ(SetToken(StoreArgs(), std::string(kToken) + "\n", log_, {"--label", "mika"}), 0); }

  // Declared first because log_ is built from it, and because members are destroyed in reverse
  // order: the server goes before the folder it works in.
  vextest::TempDir dir_{"vex-console"};
  fs::path log_ = dir_ / "server.log";
  std::string database_;  // "" for the SQLite store
  e2eserver::ServerProcess server_;
};

// The generator gives readable suffixes, so a case is named like
// Stores/ConsoleTest.EveryChangeChecksItsOrigin/Sqlite.
INSTANTIATE_TEST_SUITE_P(Stores, ConsoleTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres"; });

TEST_P(ConsoleTest, ClosedUntilATokenIsSetWhichIsKeptOnlyAsItsHash) {
  auto closed = server_.Client()->Get("/console/api/election", Bearer());
  ASSERT_TRUE(closed);
  // 403 means that no token exists yet, even though this request carries one; once a token is set,
  // missing or wrong credentials give 401 instead.
  EXPECT_EQ(closed->status, 403);
  auto page = server_.Client()->Get("/console/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);  // the page says it is closed
  auto login = server_.Client()->Post("/console/login", {{"Origin", Origin()}}, "token=anything-at-all-0123",
                                      "application/x-www-form-urlencoded");
  EXPECT_EQ(login->status, 403);

  // Refused tokens change nothing: too short, spaces, empty input.
  for (const std::string bad : {"short\n", "has spaces in the token 123\n", ""}) {
    // Exactly 1 is expected, the command's own refusal; 127 would mean that it never ran.
    EXPECT_EQ(SetToken(StoreArgs(), bad, log_), 1) << bad;
  }
  // Still 403 and not 401: none of the refused tokens was stored.
  EXPECT_EQ(server_.Client()->Get("/console/api/election", Bearer())->status, 403);

  OpenConsole();
  EXPECT_EQ(server_.Client()->Get("/console/api/election", Bearer())->status, 200);
  EXPECT_EQ(server_.Client()->Get("/console/api/election")->status, 401);

  // Neither the data folder (the SQLite file) nor any log holds the token itself.
  auto wrong = server_.Client()->Get("/console/api/election", Bearer("wrong-token-wrong-token"));
  EXPECT_EQ(wrong->status, 401);
  std::string stored;
  // Joins the contents of each regular file below the data folder, so the search doesn't depend on
  // the names the store gives its files.
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "data")) {
    if (entry.is_regular_file()) stored += ReadAll(entry.path());
  }
  EXPECT_EQ(stored.find(kToken), std::string::npos);
  EXPECT_EQ(ReadAll(log_).find(kToken), std::string::npos);
  // A wrong token must stay out of the log too, since it may be a near miss of a real one.
  EXPECT_EQ(ReadAll(log_).find("wrong-token-wrong-token"), std::string::npos);
}

TEST_P(ConsoleTest, WrongTokensAreSlowedPerAddressWithoutHoldingTheRequest) {
  OpenConsole();
  // One wrong try starts the wait that the rest of this test measures.
  auto first = server_.Client()->Get("/console/api/health", Bearer("not-the-token-at-all"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 401);
  // Within the wait even the right token is turned away, at once.
  const auto asked = std::chrono::steady_clock::now();
  auto held = server_.Client()->Get("/console/api/health", Bearer());
  ASSERT_TRUE(held);
  EXPECT_EQ(held->status, 429);
  // The bound is below the 1 s wait, so a server that slept before answering would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(900));
  ASSERT_TRUE(held->has_header("Retry-After"));
  const int wait = std::stoi(held->get_header_value("Retry-After"));
  // Together the two bounds require exactly 1 second after a first failure.
  EXPECT_GE(wait, 1);
  EXPECT_LE(wait, 1);
  // The form login is slowed the same way.
  auto form = server_.Client()->Post("/console/login", {{"Origin", Origin()}}, std::string("token=") + kToken,
                                     "application/x-www-form-urlencoded");
  // rfind with position 0 tests only the start of the string, so this checks a prefix and leaves
  // the number of seconds open.
  EXPECT_EQ(form->get_header_value("Location").rfind("/console/login?wait=", 0), 0u);
  // The extra 100 ms keep the next request from landing right on the end of the wait.
  std::this_thread::sleep_for(std::chrono::seconds(wait) + std::chrono::milliseconds(100));
  EXPECT_EQ(server_.Client()->Get("/console/api/health", Bearer())->status, 200);
  // A success forgets the failures: the next wrong try waits 1 s again, not 2.
  server_.Client()->Get("/console/api/health", Bearer("not-the-token-at-all"));
  EXPECT_EQ(server_.Client()->Get("/console/api/health", Bearer())->get_header_value("Retry-After"), "1");

  // Behind a proxy on this machine, each client waits for its own failures:
  // the address the proxy added last counts, not what the client wrote before it.
  auto through = [&](const std::string& forwardedFor, const std::string& token) {
    httplib::Headers headers = Bearer(token);
    headers.emplace("X-Forwarded-For", forwardedFor);
    return server_.Client()->Get("/console/api/health", headers)->status;
  };
  EXPECT_EQ(through("198.51.100.1", "not-the-token-at-all"), 401);
  EXPECT_EQ(through("198.51.100.1", kToken), 429);
  EXPECT_EQ(through("198.51.100.2", kToken), 200);
  // The first address has just been let in, and the last is still waiting. The 429 therefore shows
  // that the last one was used; going by the first would have given 200.
  EXPECT_EQ(through("198.51.100.2, 198.51.100.1", kToken), 429);
}

TEST_P(ConsoleTest, LoginSetsAStrictCookieForTheConsoleOnly) {
  OpenConsole();
  // `what` labels the row in failure messages, and `secure` says whether the cookie must carry the
  // Secure attribute.
  struct Case {
    const char* what;
    httplib::Headers headers;
    bool secure;
  };
  // No TLS is spoken in the second row: X-Forwarded-Proto alone says that the browser used https,
  // and the Origin has to agree with it.
  const std::vector<Case> cases = {
      {"plain HTTP", {{"Origin", Origin()}}, false},
      {"TLS at a proxy on this machine",
       {{"Origin", "https://127.0.0.1:" + std::to_string(server_.Port())}, {"X-Forwarded-Proto", "https"}},
       true},
  };
  for (const Case& c : cases) {
    auto res = server_.Client()->Post("/console/login", c.headers, std::string("token=") + kToken,
                                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 303) << c.what;
    EXPECT_EQ(res->get_header_value("Location"), "/console/") << c.what;
    const std::string cookie = res->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << c.what;
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << c.what;
    EXPECT_NE(cookie.find("Path=/console/"), std::string::npos) << c.what;
    // Compares two truth values, so a Secure attribute on plain HTTP fails just as a missing one
    // behind TLS does; a browser may drop a Secure cookie that arrives over plain HTTP.
    EXPECT_EQ(cookie.find("Secure") != std::string::npos, c.secure) << c.what;
    // The cookie must stand for the login without containing the token.
    EXPECT_EQ(cookie.find(kToken), std::string::npos) << c.what;

    // A browser sends back only the name and value, so everything from the first semicolon on is
    // cut: "a=b; HttpOnly" becomes "a=b".
    const std::string pair = cookie.substr(0, cookie.find(';'));
    EXPECT_EQ(server_.Client()->Get("/console/api/audit", {{"Cookie", pair}})->status, 200) << c.what;
    // Logout is a change too, so it carries the Origin and proxy headers of its case along with
    // the cookie.
    httplib::Headers logout = c.headers;
    logout.emplace("Cookie", pair);
    auto out = server_.Client()->Post("/console/logout", logout, "", "application/x-www-form-urlencoded");
    EXPECT_EQ(out->status, 303) << c.what;
    // The old cookie is sent again on purpose: the server must have ended the login, not merely
    // told the browser to forget it.
    EXPECT_EQ(server_.Client()->Get("/console/api/audit", {{"Cookie", pair}})->status, 401) << c.what;
  }
  // A login posted from another site's page is refused before the token is looked at.
  auto foreign = server_.Client()->Post("/console/login", {{"Origin", "http://evil.example"}},
                                        std::string("token=") + kToken, "application/x-www-form-urlencoded");
  EXPECT_EQ(foreign->status, 403);
  EXPECT_FALSE(foreign->has_header("Set-Cookie"));
  // A new token for the label ends its logins.
  auto again = server_.Client()->Post("/console/login", {{"Origin", Origin()}}, std::string("token=") + kToken,
                                      "application/x-www-form-urlencoded");
  const std::string pair =
      again->get_header_value("Set-Cookie").substr(0, again->get_header_value("Set-Cookie").find(';'));
  // Uses the same label as OpenConsole, so this replaces the token behind the login made just
  // above.
  ASSERT_EQ(SetToken(StoreArgs(), "another-token-0123456789\n", log_, {"--label", "mika"}), 0);
  EXPECT_EQ(server_.Client()->Get("/console/api/audit", {{"Cookie", pair}})->status, 401);
}

TEST_P(ConsoleTest, EveryChangeChecksItsOrigin) {
  OpenConsole();
  auto login = server_.Client()->Post("/console/login", {{"Origin", Origin()}}, std::string("token=") + kToken,
                                      "application/x-www-form-urlencoded");
  const std::string cookie =
      login->get_header_value("Set-Cookie").substr(0, login->get_header_value("Set-Cookie").find(';'));
  struct Case {
    const char* what;
    httplib::Headers headers;
    int status;
  };
  const std::string bearer = std::string("Bearer ") + kToken;
  // The rows send the same change and differ only in their headers. Browsers attach cookies by
  // themselves, so a cookie needs proof of its origin from Origin or Sec-Fetch-Site, and having
  // neither is refused. A bearer header has to be added deliberately and passes without an origin,
  // but not with a foreign one. The https row lacks X-Forwarded-Proto, so its origin doesn't match
  // the plain HTTP server.
  const std::vector<Case> cases = {
      {"cookie, own origin", {{"Cookie", cookie}, {"Origin", Origin()}}, 200},
      {"cookie, other origin", {{"Cookie", cookie}, {"Origin", "http://evil.example"}}, 403},
      {"cookie, other port", {{"Cookie", cookie}, {"Origin", "http://127.0.0.1:1"}}, 403},
      {"cookie, https claimed by a direct client",
       {{"Cookie", cookie}, {"Origin", "https://127.0.0.1:" + std::to_string(server_.Port())}},
       403},
      {"cookie, same-origin fetch", {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}}, 200},
      {"cookie, cross-site fetch", {{"Cookie", cookie}, {"Sec-Fetch-Site", "cross-site"}}, 403},
      {"cookie, no origin at all", {{"Cookie", cookie}}, 403},
      {"bearer, no origin at all", {{"Authorization", bearer}}, 200},
      {"bearer, other origin", {{"Authorization", bearer}, {"Origin", "http://evil.example"}}, 403},
  };
  for (const Case& c : cases) {
    // Several rows succeed with the same value, so setting a value that already holds must be
    // accepted and not answered as a conflict.
    auto res = server_.Client()->Post("/console/api/set", c.headers, json{{"key", "review"}, {"value", "0"}}.dump(),
                                      "application/json");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
  }
}

TEST_P(ConsoleTest, PlayerChangesFollowTheirRulesAndAreAudited) {
  OpenConsole();
  // Sample player 1 has a nickname and an icon.
  const json before = server_.Get("/get_user.py?app_id=vexilora&user_id=1");
  ASSERT_EQ(before["ret"], 1);
  // Kept from before the change, because the audit entry must show the name that was removed.
  const std::string name = before["user_name"];
  // An empty name would make the clearing below a refused change, as the first refused case shows.
  ASSERT_FALSE(name.empty());

  auto cleared = Change("clear-name", {{"app_id", "vexilora"}, {"user_id", "1"}});
  ASSERT_EQ(cleared->status, 200) << cleared->body;
  const json after = server_.Get("/get_user.py?app_id=vexilora&user_id=1");
  EXPECT_EQ(after["user_name"], "");
  EXPECT_EQ(after["user_point"], before["user_point"]);  // everything else kept
  EXPECT_EQ(after["favorite_member"], before["favorite_member"]);

  struct Case {
    const char* action;
    json body;
    int status;
  };
  // The statuses tell the reasons apart: 400 for an id that is malformed, 404 for a player or an
  // action that doesn't exist, and 409 for a well-formed request that the current state or the
  // setting's rules forbid.
  const std::vector<Case> refused = {
      {"clear-name", {{"app_id", "vexilora"}, {"user_id", "1"}}, 409},  // already cleared
      {"clear-name", {{"app_id", "vexilora"}, {"user_id", "99999"}}, 404},
      {"clear-name", {{"app_id", "../x"}, {"user_id", "1"}}, 400},
      {"remove-icon", {{"app_id", "vexilora"}, {"user_id", "abc"}}, 400},
      {"set", {{"key", "review"}, {"value", "2"}}, 409},
      {"set", {{"key", "no_such_setting"}, {"value", "1"}}, 409},
      {"no-such-change", json::object(), 404},
  };
  for (const Case& c : refused) {
    auto res = Change(c.action, c.body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.action << " " << c.body.dump() << ": " << res->body;
  }

  const auto search = server_.Client()->Get("/console/api/players?q=1", Bearer());
  const json found = json::parse(search->body)["found"];
  ASSERT_FALSE(found.empty());
  // Takes the first hit for "1" as player 1, the player whose icon is removed below; another order
  // of results would make the later 404 check fail.
  const std::string icon = found[0]["icon"];
  ASSERT_FALSE(icon.empty());
  EXPECT_EQ(server_.Client()->Get(icon.c_str())->status, 200);
  ASSERT_EQ(Change("remove-icon", {{"app_id", "vexilora"}, {"user_id", "1"}})->status, 200);
  // The picture itself must no longer be served under its old address, beyond being dropped from
  // the player's record.
  EXPECT_EQ(server_.Client()->Get(icon.c_str())->status, 404);
  EXPECT_EQ(Change("remove-icon", {{"app_id", "vexilora"}, {"user_id", "1"}})->status, 409);

  ASSERT_EQ(Change("set", {{"key", "review"}, {"value", "0"}})->status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // settings are read once a second
  EXPECT_EQ(server_.Get("/ref.py?app_id=vexilora")["data"], "0");

  const json audit = View("audit")["entries"];
  // The three are the cleared name, the removed icon and the setting, so index 0 is the setting
  // and index 2 the name.
  ASSERT_EQ(audit.size(), 3u);  // newest first; refusals are not changes
  EXPECT_EQ(audit[0]["what"], "setting review");
  EXPECT_EQ(audit[0]["before"], "1");
  EXPECT_EQ(audit[0]["after"], "0");
  EXPECT_EQ(audit[2]["what"], "nickname cleared: player vexilora/1");
  EXPECT_EQ(audit[2]["before"], name);
  EXPECT_EQ(audit[2]["after"], "");
  // The name comes from the token's label, and the day from the server's set clock, not from the
  // machine's.
  for (const auto& e : audit) {
    EXPECT_EQ(e["who"], "mika");
    EXPECT_EQ(e["when"].get<std::string>().substr(0, 10), "2026-12-10");
  }
}

TEST_P(ConsoleTest, ElectionChangesUseTheAdminRules) {
  OpenConsole();
  const json running = View("election")["running"];
  ASSERT_TRUE(running.is_object());
  const int number = running["number"];

  // A new end must lie ahead of the server time.
  for (const char* bad : {"2026-12-10 11:59:59", "2026-12-01 00:00:00", "soon"}) {
    // The first value is one second before the server's start time, the second lies days back, and
    // "soon" is no date at all; either refusal status is accepted.
    auto res = Change("election-end", {{"ends", bad}});
    EXPECT_TRUE(res->status == 409 || res->status == 400) << bad << ": " << res->body;
  }
  ASSERT_EQ(Change("election-end", {{"ends", "2026-12-20 00:00:00"}})->status, 200);
  // The end is exclusive: an election that ends at 00:00 on the 20th has the 19th as its last day.
  EXPECT_EQ(server_.Get("/get_election_now.py?app_id=vexilora")["period"], "2026/12/01〜2026/12/19");

  auto closed = Change("close-election", json::object());
  ASSERT_EQ(closed->status, 200) << closed->body;
  const json next = View("election")["running"];
  // Closing one election starts the next at once, with the following number.
  EXPECT_EQ(next["number"], number + 1);
  const json history = View("elections")["elections"];
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[0]["number"], number);  // newest first, its winners named
  // Closed during the 10th, so that day still counts as the last one, unlike an end at midnight.
  EXPECT_EQ(history[0]["period"], "2026/12/01〜2026/12/10");
  EXPECT_TRUE(history[0]["winners"][0]["winner"].is_string());

  const json audit = View("audit")["entries"];
  // The three refused end dates leave no entry, so only the new length and the early closing
  // remain, the closing first.
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(audit[0]["what"], "election " + std::to_string(number) + " closed early");
  EXPECT_EQ(audit[1]["what"], "election " + std::to_string(number) + " length changed");
  EXPECT_EQ(audit[1]["after"], "2026-12-01 00:00:00 - 2026-12-20 00:00:00");
}

TEST_P(ConsoleTest, QuizSetsAreCheckedWholeBeforeTheyArePublished) {
  OpenConsole();
  const json sample = json::parse(ReadAll(fs::path(VEX_SOURCE_DIR) / "backend/content/quizzes.json"));
  // The number arrives as a string in the JSON. It is read rather than assumed, so the later
  // checks count from whatever the store starts with.
  const int first = std::stoi(server_.Get("/check_update.py?app_id=vexilora")["quiz_update"].get<std::string>());

  // Puts a different fault into each of six places: a missing answer, a type that is no number, an
  // unknown choice list, group 12, a missing picture and an id used twice. A single refusal must
  // report all of them, so the checking can't stop at the first problem.
  json bad = sample;
  bad["quiz"][0].erase("answer");
  bad["quiz"][1]["type"] = "x";
  bad["quiz"][2]["choice_id"] = "no-such-list";
  bad["quiz"][3]["group"] = "12";
  bad["quiz"][4]["question_image"] = "no_such_picture";
  bad["quiz"][5]["id"] = bad["quiz"][6]["id"];
  auto refused = Change("publish-quiz-set", {{"text", bad.dump()}});
  ASSERT_EQ(refused->status, 422);
  const json answer = json::parse(refused->body);
  std::string problems;
  // Joined into one text, so the expected parts are found whatever the order of the problems.
  for (const auto& p : answer["problems"]) problems += p.get<std::string>() + "\n";
  const std::vector<std::string> expected = {"\"answer\" がないか",
                                             "\"type\" が 10 進の数ではありません",
                                             "選択肢リスト \"no-such-list\" がありません",
                                             "グループ 12",
                                             "no_such_picture.jpg が画像ストアにありません",
                                             "同じ id"};
  for (const auto& text : expected) {
    EXPECT_NE(problems.find(text), std::string::npos) << text << " in " << problems;
  }
  EXPECT_EQ(Change("publish-quiz-set", {{"text", "{not json"}})->status, 422);
  // Neither refused set may use up a number, or players would download for nothing.
  EXPECT_EQ(server_.Get("/check_update.py?app_id=vexilora")["quiz_update"], std::to_string(first));

  // The sample set passes, and is published as the next number.
  auto check = Change("check-quiz-set", {{"text", sample.dump()}});
  ASSERT_EQ(check->status, 200);
  // Checking answers 200 and puts its verdict in "ok", whereas publishing a bad set is refused
  // with 422.
  EXPECT_EQ(json::parse(check->body)["ok"], true) << check->body;
  ASSERT_EQ(Change("publish-quiz-set", {{"text", sample.dump()}})->status, 200);
  // One step above `first` and not two, so the check before it published nothing.
  EXPECT_EQ(server_.Get("/check_update.py?app_id=vexilora")["quiz_update"], std::to_string(first + 1));

  // One quiz corrected, another withdrawn: each a new number the game downloads.
  json corrected = sample["quiz"][0];
  corrected["question"] = "直した問題文";
  ASSERT_EQ(Change("correct-quiz", {{"quiz", corrected}})->status, 200);
  const std::string withdrawn = sample["quiz"][1]["id"];
  ASSERT_EQ(Change("withdraw-quiz", {{"id", withdrawn}})->status, 200);
  // A second withdrawal finds no such quiz in the current set and must not make another number.
  EXPECT_EQ(Change("withdraw-quiz", {{"id", withdrawn}})->status, 404);
  json broken = sample["quiz"][2];
  broken["type"] = "99";
  EXPECT_EQ(Change("correct-quiz", {{"quiz", broken}})->status, 422);
  // Publishing, correcting and withdrawing add one each, which makes first + 3; the repeated
  // withdrawal and the broken correction add nothing.
  EXPECT_EQ(server_.Get("/check_update.py?app_id=vexilora")["quiz_update"], std::to_string(first + 3));
  const json quizzes = server_.Get("/get_quiz.py?app_id=vexilora")["quiz"];
  // Only the withdrawn quiz is missing, and the corrected one keeps its place at the front.
  EXPECT_EQ(quizzes.size(), sample["quiz"].size() - 1);
  EXPECT_EQ(quizzes[0]["question"], "直した問題文");
  for (const auto& q : quizzes) EXPECT_NE(q["id"], withdrawn);

  const json audit = View("audit")["entries"];
  // Publishing, correcting and withdrawing are logged; the check and the refusals are not.
  ASSERT_EQ(audit.size(), 3u);
  EXPECT_EQ(audit[0]["what"], "quiz withdrawn: " + withdrawn + " (quiz set " + std::to_string(first + 3) + ")");
  // The entry stores the whole quiz as JSON text inside a string, so it is parsed a second time.
  EXPECT_EQ(json::parse(audit[1]["after"].get<std::string>())["question"], "直した問題文");
}

TEST_P(ConsoleTest, ReportsAreListedByCountWithTheirQuizAndReporters) {
  OpenConsole();
  // Players 1 and 2 report quiz 5 and player 3 reports quiz 7: three reports in two groups, with
  // quiz 5 first because its count is 2.
  for (const auto& [user, quiz] : std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 7}}) {
    const json r = server_.Get("/report_mistake.py?app_id=vexilora&user_id=" + std::to_string(user) +
                               "&quiz_id=" + std::to_string(quiz));
    ASSERT_EQ(r["ret"], 1);
  }
  const json reports = View("reports");
  EXPECT_EQ(reports["total"], 3);
  ASSERT_EQ(reports["quizzes"].size(), 2u);
  const json& top = reports["quizzes"][0];
  // The group's own id is a number, while the id inside the quiz is a string, as in the quiz
  // content.
  EXPECT_EQ(top["quiz_id"], 5);
  EXPECT_EQ(top["count"], 2);
  EXPECT_EQ(top["quiz"]["id"], "5");
  EXPECT_FALSE(top["choices"].empty());
  ASSERT_EQ(top["reports"].size(), 2u);
  EXPECT_EQ(top["reports"][0]["user_id"], "2");  // newest first
  EXPECT_EQ(top["reports"][0]["when"].get<std::string>().substr(0, 10), "2026-12-10");
  // The name shown with a report must be the player's nickname as the game's own endpoint gives
  // it.
  EXPECT_EQ(top["reports"][0]["name"], server_.Get("/get_user.py?app_id=vexilora&user_id=2")["user_name"]);
}

}  // namespace

namespace {

TEST_P(ConsoleTest, HealthShowsEachEndpointAndTheStore) {
  OpenConsole();
  // The count below is exact, so another get_user.py request in this test would break it.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(server_.Get("/get_user.py?app_id=vexilora&user_id=1")["ret"], 1);
  const json health = View("health");
  const auto endpoint = std::find_if(health["requests"].begin(), health["requests"].end(),
                                     [](const json& r) { return r["endpoint"] == "get_user.py"; });
  // The endpoint is looked up by name, since the list also may hold others; without this stop the
  // next lines would dereference the end.
  ASSERT_NE(endpoint, health["requests"].end()) << health.dump();
  EXPECT_EQ((*endpoint)["total"], 3);
  EXPECT_GT((*endpoint)["p99_ms"].get<double>(), 0.0);
  EXPECT_GT(health["store"]["store_bytes"].get<std::int64_t>(), 0);
  // The count comes from the sample players that SetUp asks for, and reading a player three times
  // must not add to it.
  EXPECT_EQ(health["counts"]["players"], 36);
}

}  // namespace

// The vexilora-server binary end to end: serve on a free port, the admin
// commands on the same data folder while it runs, and a clean stop.

#include <gtest/gtest.h>

#include "ServerProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using e2eserver::kFixtureContent;

// The exit code and both output streams of one finished run. `code` is -1 when the process ended
// without exiting normally, for instance by a signal.
struct Output {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the binary with args and waits for it.
Output RunServerBinary(const std::vector<std::string>& args) {
  // The names depend only on the test's own pid, so two runs must not overlap. Each call waits for
  // its child and removes both files before it returns.
  const fs::path outFile = fs::temp_directory_path() / ("vex-e2e-out-" + std::to_string(::getpid()));
  const fs::path errFile = outFile.string() + ".err";
  // The child writes to files instead of pipes, so the parent can wait first and read afterwards;
  // a full pipe buffer cannot stall a child with long output.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // execv wants pointers to mutable chars, hence the casts. The strings belong to the caller's
    // `args`, which stays alive in the child's copy of memory until execv replaces it.
    std::vector<char*> argv{const_cast<char*>(VEXILORA_SERVER_BIN)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(VEXILORA_SERVER_BIN, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Output o;
  // WEXITSTATUS means something only after a normal exit. A binary that could not be executed
  // shows up here as 127, from the child's _exit.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream o1(outFile), o2(errFile);
  o.out.assign(std::istreambuf_iterator<char>(o1), {});
  o.err.assign(std::istreambuf_iterator<char>(o2), {});
  fs::remove(outFile);
  fs::remove(errFile);
  return o;
}

// A raw client connection, for what an HTTP library will not send: bodies
// chunked by hand, several requests in one write, a head left unfinished.
class RawConnection {
 public:
  // From `from`, an address of the loopback network (127.0.0.1 by default).
  explicit RawConnection(int port, const char* from = nullptr) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (from) {
      sockaddr_in source{};
      source.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &source.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) return;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  bool Connected() const { return connected_; }
  // False once the server stopped taking bytes (it answered and closed).
  bool Send(const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Everything that arrives until the server closes or `wait` passes quietly.
  std::string Receive(std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
    std::string answer;
    char buf[65536];
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(wait.count())) > 0) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      answer.append(buf, static_cast<std::size_t>(n));
    }
    return answer;
  }
  // One whole answer (its head, and its body as long as Content-Length
  // says), however long it takes up to `limit`; what came when the server
  // closed first or the limit passed.
  std::string ReceiveAnswer(std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::string answer;
    char buf[65536];
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Whole(answer)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      answer.append(buf, static_cast<std::size_t>(n));
    }
    return answer;
  }
  // Whether the server has closed the connection or sent something on it
  // (an answer, a refusal), without waiting.
  bool Touched() {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  static bool Whole(const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const auto length = answer.find("Content-Length: ");
    const std::size_t body = length < end ? std::stoul(answer.substr(length + 16)) : 0;
    return answer.size() >= end + 4 + body;
  }

  int fd_;
  bool connected_ = false;
};

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  // The search resumes one character after each match, so overlapping matches count: "aa" is found
  // twice in "aaa".
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

class ServerBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number gives tests in the same process separate folders, so no data is carried
    // from one test to the next.
    dir_ = fs::temp_directory_path() / ("vex-e2e-server-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The server has to be down before its data folder is deleted. If the test already stopped it,
    // this call just answers -1, which is ignored.
    StopServer();
    fs::remove_all(dir_);
  }

  // Starts `serve` on a free port, with `extra` options, and waits until it answers.
  void StartServer(const std::vector<std::string>& extra = {}) {
    // The clock starts on 23 December 2026; the election numbers and periods expected below depend
    // on that date.
    std::vector<std::string> options = {"--data", DataDir(), "--now", "2026-12-23 10:00:00", "--content",
                                        kFixtureContent, "--content-images", "/nonexistent"};
    options.insert(options.end(), extra.begin(), extra.end());
    if (!server_.Start(options, dir_ / "serve.log")) FAIL() << "the server did not start";
    // Start picks a random port on each attempt, so the port is known only once it has succeeded,
    // and the client has to be made anew after each start.
    port_ = server_.Port();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  int StopServer() {
    // The client goes first, so it holds no connection to the server while that shuts down.
    client_.reset();
    return server_.Stop();
  }
  // A failed connection gives a null value. The HTTP status is not checked, so the body of an
  // error answer is parsed as well and must be JSON.
  json Get(const std::string& target) {
    auto res = client_->Get(target.c_str());
    if (!res) return json();
    return json::parse(res->body);
  }
  // Settings are read at most once a second by the running server.
  json GetEventually(const std::string& target, const std::string& key, const std::string& want) {
    json answer;
    // Up to 40 tries 100 ms apart give about four seconds for a setting to show. On a timeout the
    // last answer is returned, and the caller's own expectation reports the difference.
    for (int i = 0; i < 40; ++i) {
      answer = Get(target);
      if (answer.value(key, std::string()) == want) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return answer;
  }
  std::vector<std::string> Admin(std::vector<std::string> args) {
    // The data folder goes in front of the caller's words: {"set", "review", "0"} becomes admin
    // --data <folder> set review 0. Options such as --now therefore come before the command name
    // in the caller's list.
    args.insert(args.begin(), {"admin", "--data", DataDir()});
    return args;
  }
  std::string DataDir() const { return (dir_ / "data").string(); }

  fs::path dir_;
  e2eserver::ServerProcess server_;
  int port_ = 0;
  // Null before StartServer and after StopServer, so Get may be called only between the two.
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServerBinaryTest, AdminSettingsShowInTheUpdateCheckOfTheRunningServer) {
  StartServer();
  EXPECT_EQ(Get("/check_update.py?app_id=vexilora")["app_version"], "0.1.0");

  Output set = RunServerBinary(Admin({"set", "app_version", "0.2.0"}));
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "app_version = 0.2.0\n");
  EXPECT_EQ(RunServerBinary(Admin({"set", "app_release", "0"})).code, 0);
  EXPECT_EQ(RunServerBinary(Admin({"set", "review", "0"})).code, 0);
  EXPECT_EQ(RunServerBinary(Admin({"set", "demo_mode", "1"})).code, 0);

  // The earlier request may have left the old settings in the server's memory, hence the polling.
  // All four commands have finished by now, so the other values are checked in the same answer.
  const json check = GetEventually("/check_update.py?app_id=vexilora", "app_version", "0.2.0");
  EXPECT_EQ(check["app_version"], "0.2.0");
  EXPECT_EQ(check["app_release"], "0");
  EXPECT_EQ(check["use_demo_quiz_list"], "1");
  EXPECT_EQ(Get("/ref.py?app_id=vexilora")["data"], "0");
  // This mode is a JSON number while the flags above are strings; the comparison tells 1 from "1",
  // so the type is checked too.
  EXPECT_EQ(Get("/get_quiz.py?app_id=vexilora")["mode"], 1);

  // A version that is not numeric, a flag that is not 0 or 1, and an unknown name: each must give
  // exit code 1 and a message.
  for (const auto& bad : std::vector<std::vector<std::string>>{{"set", "app_version", "two"},
                                                               {"set", "app_release", "yes"},
                                                               {"set", "colour", "blue"}}) {
    Output refused = RunServerBinary(Admin(bad));
    EXPECT_EQ(refused.code, 1) << bad[1];
    EXPECT_FALSE(refused.err.empty());
  }
  EXPECT_EQ(StopServer(), 0);
}

TEST_F(ServerBinaryTest, ImportQuizRaisesTheQuizSetAndCloseElectionClosesOnce) {
  StartServer();
  const fs::path quizFile = dir_ / "new.json";
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the import reads it.
  std::ofstream(quizFile) << R"({"quiz":[{"id":"9","type":"2","question":"はい？","question_ext":"です",
    "choice_id":"yn","answer":"はい","question_image":"","answer_image":"","group":"1"}],
    "choice":[{"choice_id":"yn","choice":"はい"}]})";
  Output imported = RunServerBinary(Admin({"import-quiz", quizFile.string()}));
  EXPECT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported quiz set 2: 1 quizzes, 1 choices\n");
  // Asked once, without polling: unlike the settings, an import must show in the very next answer.
  EXPECT_EQ(Get("/check_update.py?app_id=vexilora")["quiz_update"], "2");
  const json quiz = Get("/get_quiz.py?app_id=vexilora");
  // Exactly one quiz shows that the served set is the imported file alone. The assertion also
  // guards the [0] below.
  ASSERT_EQ(quiz["quiz"].size(), 1u);
  EXPECT_EQ(quiz["quiz"][0]["id"], "9");

  // This quiz has only an id. The error must name its position, counted from 0.
  std::ofstream(dir_ / "broken.json") << R"({"quiz":[{"id":"x"}],"choice":[]})";
  Output broken = RunServerBinary(Admin({"import-quiz", (dir_ / "broken.json").string()}));
  EXPECT_EQ(broken.code, 1);
  EXPECT_NE(broken.err.find("quiz 0"), std::string::npos) << broken.err;
  EXPECT_EQ(RunServerBinary(Admin({"import-quiz", (dir_ / "missing.json").string()})).code, 1);
  // Neither the broken nor the absent file may use up a set number or replace the imported set.
  EXPECT_EQ(Get("/check_update.py?app_id=vexilora")["quiz_update"], "2");

  EXPECT_EQ(Get("/get_election_now.py?app_id=vexilora")["number"], "3");
  // The admin clock is at the first moment of the 24th, so the closed period ends the day before,
  // on the 23rd, and the next one covers the 24th to the end of the month.
  Output closed = RunServerBinary(Admin({"--now", "2026-12-24 00:00:00", "close-election"}));
  EXPECT_EQ(closed.code, 0) << closed.err;
  EXPECT_EQ(closed.out, "closed election 3 (2026/12/01〜2026/12/23); election 4 runs 2026/12/24〜2026/12/31\n");
  EXPECT_EQ(Get("/get_election_result.py?app_id=vexilora")["number"], "3");
  EXPECT_EQ(Get("/get_election_now.py?app_id=vexilora")["number"], "4");

  Output stats = RunServerBinary(Admin({"stats"}));
  EXPECT_EQ(stats.code, 0) << stats.err;
  EXPECT_NE(stats.out.find("closed elections: 3"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("running election: 4"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("quiz set: 2"), std::string::npos) << stats.out;
  EXPECT_EQ(StopServer(), 0);
}

// A data folder from before nicknames were compared as they read (and
// before scores were counted), in which two players' names read alike: both
// keep their names, admin stats names the clash, the name the earlier
// player holds stays taken, and the ranking counts both players.
TEST_F(ServerBinaryTest, NicknamesThatAlreadyReadAlikeStayAndAdminReportsThem) {
  StartServer();
  std::map<std::string, std::string> secrets;
  // edit_user_name.py as the player's game sends it, with the secret.
  auto rename = [&](const std::string& id, const std::string& name) {
    auto res = client_->Get("/edit_user_name.py?app_id=vexilora&user_id=" + id + "&user_name=" + name,
                            httplib::Headers{{"X-User-Secret", secrets[id]}});
    return res ? json::parse(res->body).value("ret", 0) : 0;
  };
  auto player = [&](const std::string& name) {
    const json added = Get("/add_user.py?app_id=vexilora&point=0");
    const std::string id = added["user_id"];
    secrets[id] = added["user_secret"];
    if (!name.empty()) {
      EXPECT_EQ(rename(id, name), 1) << name;
    }
    return id;
  };
  const std::string holder = player("Rin");
  const std::string clashing = player("Other");
  for (const auto& [id, points] : {std::pair{holder, 5}, std::pair{clashing, 9}}) {
    auto res = client_->Get("/add_point.py?app_id=vexilora&name=朝凪 ひより&point=1&user_id=" + id +
                                "&user_point=" + std::to_string(points),
                            httplib::Headers{{"X-User-Secret", secrets[id]}});
    ASSERT_TRUE(res && json::parse(res->body)["ret"] == 1);
  }
  ASSERT_EQ(StopServer(), 0);
  {
    // As such a folder has it: no nickname keys nor score counts, and the
    // second name stored as bytes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "data/vexilora.db").string().c_str(), &db), SQLITE_OK);
    const std::string sqlText = "DROP INDEX users_name_key; ALTER TABLE users DROP COLUMN name_key; "
                                "DROP TRIGGER users_counts_insert; DROP TRIGGER users_counts_favorite; "
                                "DROP TABLE user_point_counts; "
                                "UPDATE users SET name = '\uFF52\uFF49\uFF4E' WHERE id = " + clashing + ";";
    EXPECT_EQ(sqlite3_exec(db, sqlText.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  Output stats = RunServerBinary(Admin({"stats"}));
  EXPECT_EQ(stats.code, 0) << stats.err;
  EXPECT_NE(stats.out.find("nickname clash: player " + clashing + " (\uFF52\uFF49\uFF4E) of vexilora reads as player " +
                           holder + " (Rin), who keeps the name"),
            std::string::npos)
      << stats.out;

  StartServer();
  EXPECT_EQ(Get("/get_user.py?app_id=vexilora&user_id=" + clashing)["user_name"], "\uFF52\uFF49\uFF4E");
  EXPECT_EQ(Get("/get_user.py?app_id=vexilora&user_id=" + holder)["user_name"], "Rin");
  // The players are counted again for the ranking.
  const json ranking = Get("/get_user_ranking.py?app_id=vexilora&user_id=" + holder + "&user_member=&ranking_type=0");
  EXPECT_EQ(ranking["user_num"], "2");
  EXPECT_EQ(ranking["user_ranking"], "2");
  const std::string newcomer = player("");
  EXPECT_EQ(rename(newcomer, "RIN"), 111);
  // The clashing player may take another name, and the holder's stays taken.
  EXPECT_EQ(rename(clashing, "Rin2"), 1);
  EXPECT_EQ(rename(newcomer, "rin"), 111);
  EXPECT_EQ(StopServer(), 0);
}

TEST_F(ServerBinaryTest, SamplePlayersAreSeededOnlyWhenAsked) {
  StartServer({"--sample-players"});
  const json ranking = Get("/get_user_ranking.py?app_id=vexilora&user_id=1&user_member=&ranking_type=0");
  EXPECT_EQ(ranking["user_num"], "4");
  EXPECT_EQ(ranking["ranking"][0]["name"], "はためき隊長");
  EXPECT_EQ(Get("/add_user.py?app_id=vexilora&point=0")["user_id"], "8");
  EXPECT_EQ(StopServer(), 0);

  // Players are stored in the data folder, so it must be emptied before the second start;
  // otherwise the first run's samples would still be counted.
  fs::remove_all(DataDir());
  StartServer();
  EXPECT_EQ(Get("/get_user_ranking.py?app_id=vexilora&user_id=1&user_member=&ranking_type=0")["user_num"], "0");
  EXPECT_EQ(StopServer(), 0);
}

// RunServerBinary waits without a time limit, so each of these commands must end by itself; one
// that began to serve would hang the test.
TEST_F(ServerBinaryTest, BadCommandLinesAreRefused) {
  EXPECT_NE(RunServerBinary({"serve", "--listen", "nohost", "--data", DataDir()}).code, 0);
  EXPECT_NE(RunServerBinary({"serve", "--listen", "127.0.0.1:1", "--data", DataDir(), "--now", "yesterday"}).code, 0);
  EXPECT_NE(RunServerBinary({"serve"}).code, 0);
  EXPECT_NE(RunServerBinary({"admin", "--data", DataDir(), "set", "review"}).code, 0);
}

TEST_F(ServerBinaryTest, AnEarlyCloseBeforeTheRunningElectionsStartIsRefused) {
  StartServer();
  // The server runs in December 2026; an admin clock left in November must
  // not close December's election nor open elections in the past.
  Output refused = RunServerBinary(Admin({"--now", "2026-11-15 00:00:00", "close-election"}));
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("election 3 started at 2026-12-01 00:00:00"), std::string::npos) << refused.err;
  EXPECT_EQ(Get("/get_election_now.py?app_id=vexilora")["number"], "3");
  // Still the two past elections of the starting data; a successful close would make it three, as
  // the import test's stats show.
  EXPECT_EQ(Get("/get_election_history_list.py?app_id=vexilora")["history"].size(), 2u);
  EXPECT_EQ(StopServer(), 0);
}

TEST_F(ServerBinaryTest, ASecondServerOnAPortInUseDoesNotStart) {
  StartServer();
  // A folder of its own, so that a database file in it could come only from the second server.
  const fs::path otherData = dir_ / "other";
  Output second = RunServerBinary({"serve", "--listen", "127.0.0.1:" + std::to_string(port_), "--data",
                                   otherData.string(), "--content", kFixtureContent});
  EXPECT_EQ(second.code, 1);
  EXPECT_NE(second.err.find("cannot listen on 127.0.0.1:" + std::to_string(port_)), std::string::npos) << second.err;
  EXPECT_FALSE(fs::exists(otherData / "vexilora.db"));  // it stopped before touching any data
  // The first server must still answer after the clash.
  EXPECT_EQ(Get("/get_datetime.py")["ret"], 1);
  EXPECT_EQ(StopServer(), 0);
}

TEST_F(ServerBinaryTest, PipelinedRequestsAreAllAnsweredInOrder) {
  StartServer();
  RawConnection c(port_);
  ASSERT_TRUE(c.Connected());
  std::string requests;
  // Each call creates a player with the next id, starting at 1 in a new database, so the ids
  // double as sequence numbers for the answers.
  for (int i = 0; i < 20; ++i) requests += "GET /add_user.py?app_id=vexilora&point=0 HTTP/1.1\r\nHost: x\r\n\r\n";
  // Player 20 exists only once the twenty requests before have been carried out. Connection: close
  // lets Receive end at once instead of waiting out its three seconds.
  requests += "GET /get_user.py?app_id=vexilora&user_id=20 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ASSERT_TRUE(c.Send(requests));
  const std::string answers = c.Receive();
  EXPECT_EQ(CountOf(answers, "HTTP/1.1 200 OK\r\n"), 21) << answers;
  // Answered in the order asked: ids 1 to 20, then player 20's record.
  EXPECT_LT(answers.find(R"("user_id":"1")"), answers.find(R"("user_id":"2")"));
  EXPECT_NE(answers.find(R"("user_id":"20","user_name":"")"), std::string::npos);
}

TEST_F(ServerBinaryTest, BodiesOverTheLimitAreRefusedChunkedOrCompressed) {
  StartServer();
  const std::string head =
      "POST /upload_user_image.py HTTP/1.1\r\nHost: x\r\n"
      "Content-Type: multipart/form-data; boundary=b\r\n";
  {
    // 4 MB in 64 KB chunks, with no length announced up front.
    RawConnection c(port_);
    // Chunk sizes are hexadecimal: 10000 is 65536, the length of the data that follows. 64 of them
    // make 4,194,304 bytes.
    std::string chunk = "10000\r\n" + std::string(65536, 'x') + "\r\n";
    bool sending = c.Send(head + "Transfer-Encoding: chunked\r\n\r\n");
    // The server may refuse and close before the whole body is sent, so a failed Send only ends
    // the loop; the answer decides the test.
    for (int i = 0; i < 64 && sending; ++i) sending = c.Send(chunk);
    if (sending) c.Send("0\r\n\r\n");
    EXPECT_EQ(c.Receive().substr(0, 25), "HTTP/1.1 413 Payload Too ");
  }
  {
    // A small gzip body that would inflate far beyond the limit is not inflated.
    RawConnection c(port_);
    const std::string gzip = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03" + std::string(1000, '\0');
    // The length is taken from the body itself, so head and body agree, and the expected refusal
    // is 415 for the encoding, not 413 for the size.
    c.Send(head + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzip.size()) + "\r\n\r\n" + gzip);
    EXPECT_EQ(c.Receive().substr(0, 25), "HTTP/1.1 415 Unsupported ");
  }
  {
    RawConnection c(port_);
    // Only the head is sent. The refusal has to come from the announced length; a server waiting
    // for the body would leave Receive with nothing.
    c.Send(head + "Content-Length: 5000000\r\n\r\n");
    EXPECT_EQ(c.Receive().substr(0, 25), "HTTP/1.1 413 Payload Too ");
  }
  EXPECT_EQ(Get("/get_datetime.py")["ret"], 1);
  EXPECT_EQ(StopServer(), 0);
}

TEST_F(ServerBinaryTest, SlowAndIdleClientsDoNotKeepAnotherWaiting) {
  StartServer({"--threads", "4", "--io-threads", "1"});
  // Far more clients than threads: idle connections, and heads that stop
  // half-way, as a slow or hostile client leaves them.
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 300; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(idle.back()->Connected());
    if (i % 3 == 0) idle.back()->Send("GET /get_datetime.py HTTP/1.1\r\nHost: x\r\nX-Slow: ");
  }
  RawConnection c(port_);
  ASSERT_TRUE(c.Send("GET /get_datetime.py HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(c.ReceiveAnswer().substr(0, 15), "HTTP/1.1 200 OK");
  // Answered while the others still hang: not after their deadlines freed
  // the threads they held.
  for (auto& other : idle) EXPECT_FALSE(other->Touched());
  EXPECT_EQ(StopServer(), 0);
}

TEST_F(ServerBinaryTest, ConnectionsBeyondTheCapAreRefusedAtOnce) {
  StartServer({"--max-connections", "4", "--max-connections-per-address", "4"});
  client_.reset();  // the start-up probe's keep-alive connection
  // A connection the server has taken and serves. The server learns of a
  // closed connection only when it next reads it, so a slot just given up
  // may still be counted for a moment: a refused try is tried again.
  auto openServed = [this]() -> std::unique_ptr<RawConnection> {
    for (int attempt = 0; attempt < 50; ++attempt) {
      auto c = std::make_unique<RawConnection>(port_);
      c->Send("GET /get_datetime.py HTTP/1.1\r\nHost: x\r\n\r\n");
      if (c->ReceiveAnswer().rfind("HTTP/1.1 200 OK", 0) == 0) return c;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
  };
  std::vector<std::unique_ptr<RawConnection>> open;
  for (int i = 0; i < 4; ++i) {
    open.push_back(openServed());
    ASSERT_NE(open.back(), nullptr) << i;
  }
  RawConnection extra(port_);
  EXPECT_EQ(extra.Receive(std::chrono::milliseconds(3000)).substr(0, 32), "HTTP/1.1 503 Service Unavailable");
  open.pop_back();  // one leaves: the next client is served
  EXPECT_NE(openServed(), nullptr);
  EXPECT_EQ(StopServer(), 0);
}

// One address may hold only its share of the connections: beyond it, that
// address is answered 503 while another address is still served.
TEST_F(ServerBinaryTest, OneAddressHoldsOnlyItsShareOfTheConnections) {
  StartServer({"--max-connections", "8", "--max-connections-per-address", "3"});
  client_.reset();  // the start-up probe's keep-alive connection
  auto served = [this](const char* from) -> std::unique_ptr<RawConnection> {
    // A slot just given up may still be counted for a moment: try again.
    for (int attempt = 0; attempt < 50; ++attempt) {
      auto c = std::make_unique<RawConnection>(port_, from);
      c->Send("GET /get_datetime.py HTTP/1.1\r\nHost: x\r\n\r\n");
      if (c->ReceiveAnswer().rfind("HTTP/1.1 200 OK", 0) == 0) return c;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
  };
  std::vector<std::unique_ptr<RawConnection>> open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(served("127.0.0.1"));
    ASSERT_NE(open.back(), nullptr) << i;
  }
  RawConnection beyond(port_, "127.0.0.1");
  ASSERT_TRUE(beyond.Connected());
  EXPECT_EQ(beyond.Receive(std::chrono::milliseconds(3000)).substr(0, 32), "HTTP/1.1 503 Service Unavailable");
  // Another address has its own share.
  for (int i = 0; i < 3; ++i) {
    open.push_back(served("127.0.0.2"));
    ASSERT_NE(open.back(), nullptr) << i;
  }
  open.erase(open.begin());  // one of the first address's leaves: it may open one again
  EXPECT_NE(served("127.0.0.1"), nullptr);
  EXPECT_EQ(StopServer(), 0);
}

// The head limit holds for the whole head, however it arrives: short fields
// sent a kilobyte at a time add up.
TEST_F(ServerBinaryTest, TheHeadLimitHoldsForTheWholeHead) {
  StartServer();
  struct Case {
    std::size_t headBytes;
    const char* answer;
  };
  for (const Case c : {Case{15 * 1024, "HTTP/1.1 200 OK"}, Case{40 * 1024, "HTTP/1.1 431 Request Header Fields Too Large"},
                       Case{300 * 1024, "HTTP/1.1 431 Request Header Fields Too Large"}}) {
    std::string head = "GET /get_datetime.py HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; head.size() + 40 < c.headBytes; ++i) head += "X-Field-" + std::to_string(i) + ": short value\r\n";
    head += "\r\n";
    RawConnection raw(port_);
    for (std::size_t at = 0; at < head.size(); at += 1024) {
      if (!raw.Send(head.substr(at, 1024))) break;  // refused and closed on the way
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string answer = raw.ReceiveAnswer(std::chrono::seconds(10));
    EXPECT_EQ(answer.substr(0, std::string(c.answer).size()), c.answer) << c.headBytes;
  }
  EXPECT_EQ(StopServer(), 0);
}

// Requests still being received may hold only so much memory together: an
// upload's announced body counts from its head on, so uploads that stall
// after their head take their share at once, and one more is refused with
// 503 before its body comes, while small requests are still answered.
TEST_F(ServerBinaryTest, StalledUploadsHoldOnlyTheMemoryBound) {
  StartServer({"--max-request-memory", "8"});
  const std::string uploadHead =
      "POST /upload_user_image.py HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
      "Content-Length: 3000000\r\n\r\n";
  const std::string someBody(1000000, 'x');
  auto stall = [&]() {
    auto c = std::make_unique<RawConnection>(port_);
    c->Send(uploadHead + someBody);
    return c;
  };
  std::vector<std::unique_ptr<RawConnection>> stalled;
  stalled.push_back(stall());
  stalled.push_back(stall());  // 6 MB announced of the 8
  EXPECT_EQ(Get("/get_datetime.py")["ret"], 1);
  for (const auto& c : stalled) EXPECT_FALSE(c->Touched());
  RawConnection third(port_);
  ASSERT_TRUE(third.Send(uploadHead));
  EXPECT_EQ(third.ReceiveAnswer(std::chrono::seconds(10)).substr(0, 32), "HTTP/1.1 503 Service Unavailable");
  EXPECT_EQ(Get("/get_datetime.py")["ret"], 1);
  // Once a stalled upload goes, the next one is let in.
  stalled.pop_back();
  bool letIn = false;
  for (int attempt = 0; attempt < 50 && !letIn; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RawConnection next(port_);
    next.Send(uploadHead);
    letIn = next.Receive(std::chrono::milliseconds(300)).empty();
  }
  EXPECT_TRUE(letIn);
  EXPECT_EQ(StopServer(), 0);
}

// While another process holds the data file's write lock for longer than
// the server waits, a write is answered as the protocol's failure (ret 160,
// nothing changed) rather than as an HTTP error; reads go on meanwhile, and
// once the lock is given back the same call counts once.
TEST_F(ServerBinaryTest, ABusyStoreAnswersTheProtocolsFailure) {
  StartServer();
  const json added = Get("/add_user.py?app_id=vexilora&point=0");
  const std::string id = added["user_id"];
  const httplib::Headers secret{{"X-User-Secret", added["user_secret"]}};
  // The client escapes the member's name.
  const std::string vote = "/add_point.py?app_id=vexilora&name=朝凪 ひより&point=7&user_id=" + id + "&user_point=7";
  const std::string rename = "/edit_user_name.py?app_id=vexilora&user_id=" + id + "&user_name=busy";
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "data/vexilora.db").string().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  for (const std::string& target : {vote, rename}) {
    auto res = client_->Get(target.c_str(), secret);
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->status, 200) << target;
    EXPECT_EQ(json::parse(res->body), json::parse(R"({"ret":160})")) << target;
  }
  EXPECT_EQ(Get("/get_user.py?app_id=vexilora&user_id=" + id)["user_point"], "0");
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  auto res = client_->Get(vote.c_str(), secret);
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body)["ret"], 1);
  EXPECT_EQ(Get("/get_user.py?app_id=vexilora&user_id=" + id)["user_point"], "7");
  EXPECT_EQ(StopServer(), 0);
}

}  // namespace

#pragma once

// Helpers of the server tests: a real server on a free loopback port over a
// fresh data folder (and, for the PostgreSQL store, a fresh database of the
// test cluster) seeded from the fixture content, and a real HTTP client.

#include "backend/PgStore.h"
#include "backend/Server.h"
#include "backend/SqliteStore.h"
#include "tests/fixtures/JpegFiles.h"
#include "tests/fixtures/PgCluster.h"
#include "tests/fixtures/QueryEscape.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace backendtest {

namespace fs = std::filesystem;
using nlohmann::json;

inline fs::path FixtureContent() { return fs::path(VEX_SOURCE_DIR) / "tests/unit/backend/fixtures/content"; }

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("vex-backend-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

using vextest::MakeJpeg;

inline void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using vextest::Escape;

// Escaping of a path component: a space is "%20" there.
inline std::string PathEscape(const std::string& value) {
  std::string out;
  for (char c : Escape(value)) out += c == '+' ? std::string("%20") : std::string(1, c);
  return out;
}

// Sends one request line exactly as written (no client-side path clean-up)
// and answers the HTTP status, or -1 when the connection failed.
inline int RawStatus(int port, const std::string& method, const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  const std::string request = method + " " + target +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  if (::send(fd, request.data(), request.size(), 0) < 0) {
    ::close(fd);
    return -1;
  }
  std::string answer;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return -1;
  return std::stoi(answer.substr(9, 3));
}

// The stores every conformance test runs against.
enum class StoreKind { Sqlite, Postgres };

inline std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

#define VEX_FOR_EACH_STORE(suite)                                                                  \
  INSTANTIATE_TEST_SUITE_P(Stores, suite, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), \
                           StoreName)

class TestServer {
 public:
  explicit TestServer(std::string now = "2026-12-23 10:00:00") : TestServer(StoreKind::Sqlite, std::move(now)) {}
  explicit TestServer(StoreKind kind, std::string now = "2026-12-23 10:00:00") : now_(std::move(now)) {
    if (kind == StoreKind::Postgres) database_ = pgtest::Cluster::Shared().NewDatabase();
    // A small picture tree standing in for the generated sample pictures.
    WriteFile(dir_.Path() / "content-images/vexilora/photos/p_shizuku.jpg", MakeJpeg(16, 16));
    WriteFile(dir_.Path() / "content-images/overall/星 ひかる.jpg", MakeJpeg(8, 8));
    // The icons of the fixture's sample players 1 and 3.
    for (const char* icon : {"1_0123456789abcdef0123456789abcdef", "3_fedcba9876543210fedcba9876543210"}) {
      WriteFile(ContentImages() / "user_image/vexilora" / (std::string(icon) + ".jpg"), MakeJpeg(12, 12));
    }
  }
  ~TestServer() { Stop(); }

  vexilora::backend::ServerOptions Options() const {
    vexilora::backend::ServerOptions o;
    o.dataDir = DataDir();
    o.database = database_;
    o.now = now_;
    o.contentDir = FixtureContent();
    o.contentImagesDir = ContentImages();
    o.threads = 80;
    return o;
  }
  void Start() { Start(Options()); }
  void Start(const vexilora::backend::ServerOptions& o) {
    port_ = server_.Start(o);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // Targets are sent exactly as the game escapes them ("+" for a space).
    client_->set_url_encode(false);
    client_->set_tcp_nodelay(true);
  }
  void Stop() {
    client_.reset();
    server_.Stop();
  }

  fs::path DataDir() const { return dir_.Path() / "data"; }
  // "" for the SQLite store.
  const std::string& Database() const { return database_; }
  // The server's store, opened once more (as a second process would).
  std::unique_ptr<vexilora::backend::Store> OpenStore() const {
    if (database_.empty()) return std::make_unique<vexilora::backend::SqliteStore>(DataDir() / "vexilora.db");
    return std::make_unique<vexilora::backend::PgStore>(database_);
  }
  fs::path ContentImages() const { return dir_.Path() / "content-images"; }
  int Port() const { return port_; }
  vexilora::backend::Server& Server() { return server_; }
  httplib::Client& Client() { return *client_; }

  // GET path ("/add_user.py?app_id=vexilora") and read the JSON answer. As
  // the game does, a request naming a player created through this server
  // carries that player's secret.
  json Get(const std::string& target) {
    auto res = client_->Get(target.c_str(), SecretOf(PlayerIn(target)));
    EXPECT_TRUE(res) << target;
    if (!res) return json();
    EXPECT_EQ(res->status, 200) << target;
    json answer = json::parse(res->body);
    if (answer.contains("user_secret")) secrets_[answer["user_id"]] = answer["user_secret"];
    return answer;
  }
  // The X-User-Secret header of a player created through Get ("" for none).
  httplib::Headers SecretOf(const std::string& userId) const {
    auto it = secrets_.find(userId);
    if (it == secrets_.end()) return {};
    return {{"X-User-Secret", it->second}};
  }
  static std::string PlayerIn(const std::string& target) {
    const auto at = target.find("user_id=");
    if (at == std::string::npos || (target[at - 1] != '?' && target[at - 1] != '&')) return "";
    return target.substr(at + 8, target.find('&', at) - at - 8);
  }
  int Ret(const std::string& target) { return Get(target).value("ret", -999); }

  std::string NewUser() { return Get("/add_user.py?app_id=vexilora&point=0")["user_id"]; }
  void Vote(const std::string& member, int points, const std::string& userId = "") {
    std::string t = "/add_point.py?app_id=vexilora&name=" + Escape(member) + "&point=" + std::to_string(points);
    if (!userId.empty()) t += "&user_id=" + userId + "&user_point=" + std::to_string(points);
    ASSERT_EQ(Ret(t), 1) << t;
  }

 private:
  TempDir dir_;
  std::string database_;
  std::string now_;
  vexilora::backend::Server server_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
  std::map<std::string, std::string> secrets_;
};

}  // namespace backendtest

#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "backend/Api.h"
#include "backend/console/LoginThrottle.h"
#include "backend/console/RequestStats.h"

// The operators' console under /console/: pages for the people who run the
// server (the running election live, past elections, players, mistake
// reports, quiz sets, settings, the audit log, the server's health) and the
// changes they make, each written to the audit log. Only holders of a token
// set with `admin set-console-token` enter; without one the console is
// closed. It never acts for a player: it reads the store and makes the
// admin changes, through the same code as `admin`.
namespace vexilora::backend {

class ImageStore;
class ServerClock;
class Store;

// One request under /console, as the HTTP side hands it over.
struct ConsoleRequest {
  std::string method;  // "GET", "HEAD", "POST", ...
  std::string path;    // decoded, "/console..."
  Params query;        // the decoded query values
  Params form;         // the decoded values of a urlencoded form body
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  // The peer's address, and whether it is a loopback one (a proxy on the
  // same machine, whose X-Forwarded-Proto is believed).
  std::string peer;
  bool peerIsLoopback = false;
};

struct ConsoleResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

class Console {
 public:
  Console(Store& store, ServerClock& clock, ImageStore& images, std::filesystem::path pageDir);

  // The page files of the source tree (backend/console/page).
  static std::filesystem::path DefaultPageDir();

  // Answers one request under /console (on a worker: it may wait for the store).
  ConsoleResponse Respond(const ConsoleRequest& req);

  // Every request of the server, as it arrives: its path and raw query (the
  // players it names and the votes, counted per day); answers the slot its
  // answer's time is recorded in.
  std::size_t Saw(std::string_view path, std::string_view query);
  // The time the answer took (the health view).
  void Record(std::size_t slot, std::chrono::microseconds took) { requests_.Record(slot, took); }
  // Called every second by the server's timer: every few seconds it writes
  // the activity seen and a sample of the running election's total.
  void Tick();

  static constexpr const char* kCookie = "vex_console";
  static constexpr auto kLoginLifetime = std::chrono::hours(12);
  static constexpr auto kFlushEvery = std::chrono::seconds(10);

 private:
  using Json = nlohmann::ordered_json;
  // Who a request comes from: the token's label, when it may enter.
  struct Caller {
    std::string label;
    bool bearer = false;
  };

  ConsoleResponse Asset(const std::string& name);
  ConsoleResponse Shell();
  ConsoleResponse Login(const ConsoleRequest& req);
  ConsoleResponse Logout(const ConsoleRequest& req);
  // The caller, or the refusal to answer instead.
  std::variant<Caller, ConsoleResponse> Authenticate(const ConsoleRequest& req, bool api);
  bool SameOrigin(const ConsoleRequest& req, bool bearer) const;
  bool OverTls(const ConsoleRequest& req) const;
  // Whose failed logins a request counts to.
  static std::string ClientAddress(const ConsoleRequest& req);

  ConsoleResponse View(const std::string& view, const ConsoleRequest& req);
  ConsoleResponse Change(const std::string& action, const ConsoleRequest& req, const Caller& caller);

  Json ElectionView();
  Json ElectionsView();
  Json PlayersView(const std::string& q);
  Json ReportsView();
  Json QuizSetView();
  Json SettingsView();
  Json AuditView();
  Json HealthView();

  // The current set with one quiz replaced (or, with no replacement,
  // removed), checked and published; audited as `what`.
  ConsoleResponse ChangeQuiz(const std::string& id, const std::optional<Json>& replacement, const Caller& caller);
  ConsoleResponse Publish(const std::string& text, const std::string& what, const std::string& before,
                          const std::string& after, const Caller& caller);
  void Audit(const Caller& caller, const std::string& what, const std::string& before, const std::string& after);
  Json UserJson(const User& u) const;

  Store& store_;
  ServerClock& clock_;
  ImageStore& images_;
  std::filesystem::path pageDir_;
  LoginThrottle throttle_;
  RequestStats requests_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();

  // Requests naming a player since the last flush, (app, player) → plays,
  // counted into the day of the flush. Spread over stripes by player, so
  // that the socket threads seldom wait for each other.
  struct Seen {
    std::mutex mutex;
    std::map<std::pair<std::string, std::int64_t>, std::int64_t> plays;
  };
  static constexpr std::size_t kStripes = 16;
  std::array<Seen, kStripes> seen_;
  std::chrono::steady_clock::time_point flushed_{};
};

}  // namespace vexilora::backend

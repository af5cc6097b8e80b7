#include "backend/Server.h"

#include "backend/Api.h"
#include "backend/FileResponder.h"
#include "backend/HttpConnection.h"
#include "backend/HttpTransport.h"
#include "backend/ImageStore.h"
#include "backend/Router.h"
#include "backend/ServerTime.h"
#include "backend/WebFiles.h"
#include "backend/console/Console.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#ifndef VEX_BACKEND_CONTENT_DIR
#define VEX_BACKEND_CONTENT_DIR ""
#endif
#ifndef VEX_BACKEND_CONTENT_IMAGES_DIR
#define VEX_BACKEND_CONTENT_IMAGES_DIR ""
#endif

namespace vexilora::backend {

namespace fs = std::filesystem;

fs::path DefaultContentDir() { return VEX_BACKEND_CONTENT_DIR; }
fs::path DefaultContentImagesDir() { return VEX_BACKEND_CONTENT_IMAGES_DIR; }

struct Server::State {
  Options options;
  std::unique_ptr<ServerClock> clock;
  std::unique_ptr<Store> store;
  std::unique_ptr<ImageStore> images;
  std::unique_ptr<WebFiles> web;
  std::unique_ptr<Api> api;
  std::unique_ptr<Console> console;
  std::unique_ptr<FileResponder> files;
  HttpTransport http;
  std::unique_ptr<Router> router;

  std::thread timer;
  std::mutex timerMutex;
  std::condition_variable timerWake;
  bool stopping = false;
  int port = 0;
};

namespace {

// The longest body a route takes: the icon upload, at most a picture of
// kMaxImageBytes and the form around it.
constexpr std::size_t kMaxBodyBytes = kMaxImageBytes + 1024 * 1024;

// The server's routes: the game's endpoints at the root, the pictures under
// /images/, the page under /play/ when one is served, and the console.
void AddRoutes(Router& router, Api& api, FileResponder& files, bool servesPage) {
  const auto get = http::verb::get;
  router.AddTree("/console", {std::nullopt, Route::Respond([&files](const Request& req, const std::string& path,
                                                                    HttpConnection& connection) {
                                return files.ConsolePage(req, path, connection.Peer());
                              })});
  if (servesPage) {
    router.AddTree("/play", {std::nullopt, Route::Respond([&files](const Request& req, const std::string& path,
                                                                   HttpConnection&) {
                               return files.Page(req, path);
                             })});
  }
  router.AddPrefix("/images/", {get, Route::Respond([&files](const Request& req, const std::string& path,
                                                             HttpConnection&) {
                                  return files.Image(req, path.substr(8));
                                })});
  for (const std::string& endpoint : Api::GetEndpoints()) {
    router.Add("/" + endpoint, {get, Route::Call([&api](const EndpointCall& call) {
                                  return api.Handle(call.endpoint, call.params, call.secret);
                                })});
  }
  // The vote is checked from memory on the socket thread, and the store's
  // vote writer commits it with the others that arrive meanwhile.
  router.Add(std::string("/") + Api::kVoteEndpoint,
             {get, Route::CallLater([&api](const EndpointCall& call, Answered answered) {
                api.CastVote(call.params, call.secret, std::move(answered));
              })});
  router.Add("/upload_user_image.py", {http::verb::post,
                                       Route::Call([&api](const EndpointCall& call) -> std::string {
                                         if (!call.form || !call.form->count("file")) return R"({"ret":100})";
                                         auto field = [&call](const char* key) {
                                           const auto it = call.form->find(key);
                                           return it != call.form->end() ? it->second : std::string();
                                         };
                                         return api.UploadUserImage(field("app_id"), field("user_id"),
                                                                    call.form->at("file"), call.secret);
                                       }),
                                       Route::Input::MultipartForm});
}

}  // namespace

Server::Server() = default;

Server::~Server() { Stop(); }

bool Server::Running() const { return state_ != nullptr; }

int Server::Port() const { return state_ ? state_->port : 0; }

std::string Server::BaseUrl() const {
  if (!state_) return "";
  return "http://" + state_->options.host + ":" + std::to_string(state_->port);
}

std::string Server::ImagesUrl() const { return state_ ? BaseUrl() + "/images/" : ""; }

std::string Server::PageUrl() const { return state_ && state_->web ? BaseUrl() + "/play/" : ""; }

void Server::AdvanceClock(std::chrono::seconds by) {
  if (state_) state_->clock->Advance(by);
}

int Server::Start(const Options& options) {
  if (state_) throw std::runtime_error("the server is already running on " + BaseUrl());
  auto s = std::make_unique<State>();
  s->options = options;
  if (s->options.contentDir.empty() && s->options.contentImagesDir.empty()) {
    s->options.contentDir = DefaultContentDir();
    s->options.contentImagesDir = DefaultContentImagesDir();
  }
  if (options.now) {
    const auto start = ParseDateTime(*options.now);
    if (!start) throw std::runtime_error("--now wants \"yyyy-MM-dd HH:mm:ss\", not \"" + *options.now + "\"");
    s->clock = std::make_unique<ServerClock>(*start);
  } else {
    s->clock = std::make_unique<ServerClock>();
  }

  // The address first: a second server on a port in use stops here, before
  // it touches the data folder.
  try {
    s->port = s->http.Listen(options.host, options.port, options.ioThreads);
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " +
                             e.what());
  }
  if (!options.webDir.empty()) {
    try {
      s->web = std::make_unique<WebFiles>(options.webDir);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("cannot serve the page: ") + e.what());
    }
  }

  try {
    s->store = OpenStore(options.dataDir, options.database, s->options.contentDir, *s->clock, true,
                         options.samplePlayers);
    s->images = std::make_unique<ImageStore>(options.dataDir / "images");
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot open the server data: ") + e.what());
  }
  if (!s->options.contentImagesDir.empty()) {
    // The sample tree holds the icons of the sample players; a store gets
    // those of the players it holds.
    Store& store = *s->store;
    const LocalSeconds now = s->clock->Now();
    auto isPlayerIcon = [&store, now](const std::string& appId, const std::string& name) {
      const auto id = ImageStore::UserOfImage(name);
      if (!id) return false;
      const auto user = store.FindUser(appId, *id, now);
      return user && user->image == name;
    };
    const int copied = s->images->CopyMissingFrom(s->options.contentImagesDir, isPlayerIcon);
    if (copied > 0) spdlog::info("copied {} sample pictures into {}", copied, s->images->Root().string());
  }
  s->api = std::make_unique<Api>(*s->store, *s->clock, *s->images);
  s->console = std::make_unique<Console>(*s->store, *s->clock, *s->images, Console::DefaultPageDir());
  s->files = std::make_unique<FileResponder>(*s->images, s->web.get(), *s->console);
  s->api->Tick();

  s->router = std::make_unique<Router>(*s->console, static_cast<std::size_t>(std::max(2, options.threads)));
  AddRoutes(*s->router, *s->api, *s->files, s->web != nullptr);
  Router& router = *s->router;
  s->http.Start({options.maxConnections, options.maxConnectionsPerAddress, options.maxRequestMemory, kMaxBodyBytes},
                [&router](const std::shared_ptr<HttpConnection>& connection, std::shared_ptr<Request> req) {
                  router.Handle(connection, std::move(req));
                });

  State* raw = s.get();
  s->timer = std::thread([raw] {
    std::unique_lock lock(raw->timerMutex);
    while (!raw->stopping) {
      raw->timerWake.wait_for(lock, std::chrono::seconds(1));
      if (raw->stopping) break;
      lock.unlock();
      try {
        raw->api->Tick();
        raw->console->Tick();
      } catch (const std::exception& e) {
        spdlog::error("server timer: {}", e.what());
      }
      lock.lock();
    }
  });
  state_ = std::move(s);
  spdlog::info("vexilora server on {}", BaseUrl());
  return state_->port;
}

void Server::Stop() {
  if (!state_) return;
  State& s = *state_;
  {
    std::lock_guard lock(s.timerMutex);
    s.stopping = true;
  }
  s.timerWake.notify_all();
  if (s.timer.joinable()) s.timer.join();
  // Votes still with the store post their answers to the stopped loops,
  // which must still be there for them.
  s.http.StopLoops();
  s.router->Finish();
  s.http.Close();
  state_.reset();
}

}  // namespace vexilora::backend

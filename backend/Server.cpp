#include "backend/Server.h"

#include "backend/Api.h"
#include "backend/ImageStore.h"
#include "backend/ServerTime.h"
#include "backend/UserSecret.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef VEX_BACKEND_CONTENT_DIR
#define VEX_BACKEND_CONTENT_DIR ""
#endif
#ifndef VEX_BACKEND_CONTENT_IMAGES_DIR
#define VEX_BACKEND_CONTENT_IMAGES_DIR ""
#endif

namespace vexilora::backend {

namespace fs = std::filesystem;

namespace {
// The icon upload is at most 2 MB of picture plus the form around it.
constexpr std::size_t kMaxBodyBytes = 3 * 1024 * 1024;
constexpr const char* kJson = "application/json; charset=utf-8";
}  // namespace

fs::path DefaultContentDir() { return VEX_BACKEND_CONTENT_DIR; }
fs::path DefaultContentImagesDir() { return VEX_BACKEND_CONTENT_IMAGES_DIR; }

struct Server::State {
  Options options;
  std::unique_ptr<ServerClock> clock;
  std::unique_ptr<Store> store;
  std::unique_ptr<ImageStore> images;
  std::unique_ptr<Api> api;
  std::unique_ptr<httplib::Server> http;
  std::thread listener;
  std::thread timer;
  std::mutex timerMutex;
  std::condition_variable timerWake;
  bool stopping = false;
  int port = 0;
};

Server::Server() = default;

Server::~Server() { Stop(); }

bool Server::Running() const { return state_ != nullptr; }

int Server::Port() const { return state_ ? state_->port : 0; }

std::string Server::BaseUrl() const {
  if (!state_) return "";
  return "http://" + state_->options.host + ":" + std::to_string(state_->port);
}

std::string Server::ImagesUrl() const { return state_ ? BaseUrl() + "/images/" : ""; }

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
  s->api->Tick();

  auto& http = *(s->http = std::make_unique<httplib::Server>());
  const int threads = std::max(2, options.threads);
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http.set_payload_max_length(kMaxBodyBytes);
  // Answers go out in more than one write; without this, Nagle and delayed
  // acknowledgements hold each one back by tens of milliseconds.
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(1000);
  // Stop() waits for idle keep-alive connections to time out, so keep them short.
  http.set_keep_alive_timeout(1);
  http.set_read_timeout(10, 0);
  http.set_write_timeout(10, 0);
  Api* api = s->api.get();
  ImageStore* images = s->images.get();
  for (const std::string& name : Api::GetEndpoints()) {
    http.Get("/" + name, [api, name](const httplib::Request& req, httplib::Response& res) {
      res.set_content(api->Handle(name, req.params, req.get_header_value(kUserSecretHeader)), kJson);
    });
  }
  http.Post("/upload_user_image.py", [api](const httplib::Request& req, httplib::Response& res) {
    if (!req.is_multipart_form_data() || !req.has_file("file")) {
      res.set_content(R"({"ret":100})", kJson);
      return;
    }
    res.set_content(api->UploadUserImage(req.get_file_value("app_id").content,
                                         req.get_file_value("user_id").content,
                                         req.get_file_value("file").content,
                                         req.get_header_value(kUserSecretHeader)),
                    kJson);
  });
  http.Get("/images/(.+)", [images](const httplib::Request& req, httplib::Response& res) {
    const auto file = images->Resolve(req.matches[1].str());
    std::ifstream in;
    if (file) in.open(*file, std::ios::binary);
    if (!file || !in) {
      res.status = 404;
      return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.set_content(bytes.str(), ImageStore::ContentType(*file));
  });
  http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      spdlog::error("{} {} failed: {}", req.method, req.path, e.what());
    } catch (...) {
      spdlog::error("{} {} failed", req.method, req.path);
    }
    res.status = 500;
    res.set_content(R"({"ret":0})", kJson);
  });

  if (options.port == 0) {
    s->port = http.bind_to_any_port(options.host);
  } else {
    s->port = http.bind_to_port(options.host, options.port) ? options.port : -1;
  }
  if (s->port <= 0) {
    throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port));
  }
  s->listener = std::thread([&http] { http.listen_after_bind(); });
  // Stop() only works once the listen loop runs, so wait for it here.
  for (int i = 0; i < 5000 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  State* raw = s.get();
  s->timer = std::thread([raw] {
    std::unique_lock lock(raw->timerMutex);
    while (!raw->stopping) {
      raw->timerWake.wait_for(lock, std::chrono::seconds(1));
      if (raw->stopping) break;
      lock.unlock();
      try {
        raw->api->Tick();
        raw->store->Maintain();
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
  {
    std::lock_guard lock(state_->timerMutex);
    state_->stopping = true;
  }
  state_->timerWake.notify_all();
  if (state_->timer.joinable()) state_->timer.join();
  state_->http->stop();
  if (state_->listener.joinable()) state_->listener.join();
  state_.reset();
}

}  // namespace vexilora::backend

#pragma once

// What the game benchmarks share: a fresh headless game on the real layouts
// and behaviours, frames on virtual or on real time, the software renderer
// drawing every frame, and a game server and image store on loopback. The
// benchmark's target defines VEX_SOURCE_DIR and VEX_BINARY_DIR and links
// vexilora_game (and, for the drawing, engine_render; for the server,
// PkgConfig::HTTPLIB).

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Http.h"
#include "engine/platform/Paths.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "game/GameSetup.h"
#include "game/foundation/AppSettings.h"
#include "game/foundation/DateTimeUtils.h"
#include "game/server/ServerSettings.h"

namespace vexbench {

// The whole file; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A fresh game process state with the real assets and an empty data and
// cache folder under `root`, the clock at 2026-12-23 10:00 local time, on
// virtual time or (with `realTime`) on the real clock.
inline void FreshGame(const std::filesystem::path& root, bool realTime = false) {
  namespace fs = std::filesystem;
  engine::Engine::Instance().Reset();
  engine::Http::Instance().Reset();
  engine::BehaviourRegistry::Reset();
  vexilora::RegisterBehaviours();
  vexilora::ResetAllState();
  engine::MainThreadQueue::Instance().Clear();
  const auto now = vexilora::DateTimeUtils::TryParse("2026-12-23 10:00:00");
  if (realTime)
    engine::Clock::Instance().UseRealTime(now);
  else
    engine::Clock::Instance().UseVirtualTime(now);
  engine::Random::Shared().Seed(1);
  engine::Resources::SetAssetsRoot(fs::path(VEX_SOURCE_DIR) / "assets");
  engine::Resources::SetGeneratedRoot(fs::path(VEX_BINARY_DIR) / "assets");
  fs::remove_all(root);
  fs::create_directories(root / "data");
  fs::create_directories(root / "cache");
  engine::Paths::SetDataDir((root / "data").string());
  engine::Paths::SetCacheDir((root / "cache").string());
}

// Ends the game of FreshGame: no renderer, no scene, no request, nothing
// queued and the game's state cleared.
inline void TearDown() {
  engine::Engine::Instance().SetRenderer(nullptr);
  engine::Engine::Instance().Reset();
  engine::Http::Instance().Reset();
  engine::MainThreadQueue::Instance().Clear();
  vexilora::ResetAllState();
}

// No request in flight and nothing queued for the main thread.
inline bool Idle() {
  return engine::Http::Instance().Pending() == 0 && engine::MainThreadQueue::Instance().Empty();
}

// One frame on virtual time; while requests are in flight the transfer gets
// a little real time too, as the automation runner gives it.
inline void Step() {
  const bool waiting = engine::Http::Instance().Pending() > 0;
  engine::Engine::Instance().Advance(engine::Engine::kFixedStep);
  if (waiting) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Frames on virtual time until `done` holds or `virtualSeconds` have passed.
template <typename Pred>
bool RunUntil(Pred done, double virtualSeconds) {
  const int frames = static_cast<int>(virtualSeconds / engine::Engine::kFixedStep);
  for (int i = 0; i <= frames; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

// Frames on the real clock, about a thousand a second, each with the time
// that really passed, until `done` holds or `seconds` have passed. With
// `longestFrameMs`, the longest frame the UI thread ran goes there.
template <typename Pred>
bool RunRealUntil(Pred done, double seconds, double* longestFrameMs = nullptr) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  while (!done()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto now = Clock::now();
    if (std::chrono::duration<double>(now - start).count() > seconds) return done();
    engine::Engine::Instance().Frame(std::chrono::duration<double>(now - last).count());
    last = now;
    if (longestFrameMs) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - now).count();
      if (ms > *longestFrameMs) *longestFrameMs = ms;
    }
  }
  return true;
}

// A player's tap on the node at `path` under the scene's canvas: press and
// release at its centre, handled at once (the automation's tap also runs a
// frame after a real 1/60 s, which a timing must not count as the game's).
// False when the node is not there or something else would take the tap.
inline bool Press(const std::string& path) {
  engine::Node* node = engine::SceneManager::Canvas().Find(path);
  if (!node || !node->ActiveInHierarchy()) return false;
  const engine::Vec2 p = node->CanvasRect().Centre();
  if (engine::Input::HandlerFor(engine::Input::HitTest(p)) != engine::Input::HandlerFor(node)) return false;
  engine::Input::PointerDown(p);
  engine::Input::PointerUp(p);
  return true;
}

// The software renderer as the engine's renderer while this lives: with
// `draw`, every frame is drawn into its 750 x 1334 picture; without, frames
// are not drawn (the same frame without the drawing, for comparison).
class FrameRenderer {
 public:
  explicit FrameRenderer(bool draw) : mRenderer(draw) { engine::Engine::Instance().SetRenderer(&mRenderer); }
  ~FrameRenderer() { engine::Engine::Instance().SetRenderer(nullptr); }
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

 private:
  engine::OffscreenRenderer mRenderer;
};

// A game server or image store for a benchmark: an httplib server on a free
// loopback port, serving on a thread of its own. Routes go on `http` before
// Start. When it goes, the game's server and image store addresses are put
// back as they were when it came, and it stops serving.
class LoopbackServer {
 public:
  LoopbackServer()
      : mSavedServer(vexilora::AppSettings::kServerUrl), mSavedImages(vexilora::AppSettings::kS3Path) {}
  ~LoopbackServer() {
    vexilora::AppSettings::kServerUrl = mSavedServer;
    vexilora::AppSettings::kS3Path = mSavedImages;
    if (mThread.joinable()) {
      http.stop();
      mThread.join();
    }
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds 127.0.0.1 on a free port and serves; returns once it runs.
  void Start() {
    // As the reference server does: answers on kept-alive connections are
    // not held back by Nagle's algorithm.
    http.set_tcp_nodelay(true);
    const int port = http.bind_to_any_port("127.0.0.1");
    mThread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mBase = "http://127.0.0.1:" + std::to_string(port);
  }

  // "http://127.0.0.1:PORT", once started.
  const std::string& BaseUrl() const { return mBase; }

  // Points the game's server, and its image store at /images/, here.
  void ServeTheGame() const {
    vexilora::AppSettings::kServerUrl = mBase;
    vexilora::AppSettings::kS3Path = mBase + "/images/";
  }

  httplib::Server http;

 private:
  std::thread mThread;
  std::string mBase;
  std::string mSavedServer, mSavedImages;
};

}  // namespace vexbench

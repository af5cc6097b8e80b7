// Cold start of the game, headless.
//
//   BM_HeadlessColdStart/draw:0 — the real `vexilora --headless --control
//     stdio` binary with its embedded server, from the process start to the
//     reply to its first command (one frame): the top screen built and
//     interactive, not drawn. The process's end is not timed.
//   BM_HeadlessColdStart/draw:1 — the same with --draw: the first frame drawn
//     by the software renderer at 750 x 1334 (sprites decoded, fonts opened),
//     as a window would show it. Aim: under 60 ms.
//   With VEX_BENCH_GAME=PATH both time that game binary instead of this
//     build's (to set a build before a change beside the one after it).
//   BM_FirstTopFrameDrawn — in one process, the top screen loaded and its
//     first frame drawn by a new software renderer, whose sprites are all to
//     be decoded (the fonts stay open after the first run): the drawing's
//     share of the first frame.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/core/SceneManager.h"
#include "game/progression/UserModel.h"

extern char** environ;

namespace {

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Reads from `fd` until a newline or `seconds` pass; false on time-out or end.
bool ReadLine(int fd, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char c = 0;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    if (read(fd, &c, 1) != 1) return false;
    if (c == '\n') return true;
  }
}

void BM_HeadlessColdStart(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  // VEX_BENCH_GAME names another build's game to time (the one before a
  // change, say), run the same way.
  const char* other = std::getenv("VEX_BENCH_GAME");
  const std::string exe = other && *other ? other : VEX_BINARY_DIR "/app/vexilora";
  const std::string dataDir = VEX_BINARY_DIR "/bench_cold_start_data";
  std::vector<std::string> args = {exe, "--headless", "--control", "stdio", "--data-dir", dataDir, "--offline"};
  if (draw) args.push_back("--draw");
  signal(SIGPIPE, SIG_IGN);
  for (auto _ : state) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
      state.SkipWithError("cannot start vexilora");
      break;
    }
    // Shorter than one fixed step (1/60 s): the wait runs exactly one frame.
    const char first[] = "wait 0.016\n";
    const bool answered = write(in[1], first, sizeof first - 1) == static_cast<ssize_t>(sizeof first - 1) &&
                          ReadLine(out[0], 30);
    const auto end = std::chrono::steady_clock::now();
    const char quit[] = "quit\n";
    if (write(in[1], quit, sizeof quit - 1) < 0) kill(pid, SIGTERM);
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    if (!answered) {
      state.SkipWithError("vexilora did not answer its first command");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  if (draw) state.counters["aim_ms"] = 60;
}
BENCHMARK(BM_HeadlessColdStart)
    ->ArgName("draw")->Arg(0)->Arg(1)
    ->ComputeStatistics("min", Min)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FirstTopFrameDrawn(benchmark::State& state) {
  namespace fs = std::filesystem;
  for (auto _ : state) {
    state.PauseTiming();
    vexbench::FreshGame(fs::path(VEX_BINARY_DIR) / "bench_first_frame");
    vexilora::UserModel().SetId("1");
    state.ResumeTiming();
    {
      engine::OffscreenRenderer renderer;
      engine::Engine::Instance().SetRenderer(&renderer);
      engine::SceneManager::LoadNow("Top");
      renderer.Render(engine::SceneManager::Canvas());
      benchmark::DoNotOptimize(renderer.Pixel(375, 667));
      engine::Engine::Instance().SetRenderer(nullptr);
    }
    state.PauseTiming();
    vexbench::TearDown();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstTopFrameDrawn)->ComputeStatistics("min", Min)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

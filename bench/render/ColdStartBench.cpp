// Cold start of the real `vexilora --headless` binary with its embedded
// server: from the process start to its first frame on the top screen (the
// script waits one frame, then quits), and the process's end.
//
//   BM_HeadlessColdStart/draw:0 — the first frame is not drawn: the top screen
//     is built and interactive.
//   BM_HeadlessColdStart/draw:1 — with --draw: the first frame is drawn by the
//     software renderer at 750 x 1334 (sprites decoded, fonts opened), as a
//     window would show it. Aim: under 60 ms.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

void BM_HeadlessColdStart(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  const std::string exe = VEX_BINARY_DIR "/app/vexilora";
  const std::string script = VEX_BINARY_DIR "/bench_cold_start.txt";
  {
    std::ofstream out(script);
    out << "wait 0.0167\nquit\n";
  }
  const std::string dataDir = VEX_BINARY_DIR "/bench_cold_start_data";
  std::vector<std::string> args = {exe, "--headless", "--script", script, "--data-dir", dataDir, "--offline"};
  if (draw) args.push_back("--draw");
  for (auto _ : state) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start vexilora");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("vexilora failed");
      break;
    }
  }
  if (draw) state.counters["aim_ms"] = 60;
}
BENCHMARK(BM_HeadlessColdStart)
    ->ArgName("draw")->Arg(0)->Arg(1)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

// Cold start of `vexilora --headless`: from the process start to its first
// frame (the script waits one frame, then quits).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

extern char** environ;

namespace {

void BM_HeadlessColdStart(benchmark::State& state) {
  const std::string exe = VEX_BINARY_DIR "/app/vexilora";
  const std::string script = VEX_BINARY_DIR "/bench_cold_start.txt";
  {
    std::ofstream out(script);
    out << "wait 0.0167\nquit\n";
  }
  const std::string dataDir = VEX_BINARY_DIR "/bench_cold_start_data";
  for (auto _ : state) {
    std::string a0 = exe, a1 = "--headless", a2 = "--script", a3 = script, a4 = "--data-dir", a5 = dataDir,
                a6 = "--offline";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) {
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
}
BENCHMARK(BM_HeadlessColdStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

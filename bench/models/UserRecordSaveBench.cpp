// Cost of one write-through of the user record: serialise to ordered JSON and
// replace "user.txt" atomically (temporary file, fsync, rename). Every wallet
// operation ends with exactly one of these.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "game/foundation/DataDirectory.h"
#include "game/foundation/RecordStore.h"
#include "game/progression/ProgressionState.h"
#include "game/progression/UserModel.h"

namespace {

std::string BenchDir() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vex_bench_user_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

void PrepareUser(vexilora::UserModel& user) {
  user.Load();
  user.Entity().name = "朝凪 ひより推しのファン";
  user.Entity().favorite = "朝凪 ひより";
  user.Entity().coinNum = 123456;
  user.Entity().noAdDate = "2026-12-23 10:11:53";
}

// The whole save as the game does it (JSON + atomic replace on disk).
void BM_UserModelSave(benchmark::State& state) {
  const std::string dir = BenchDir();
  vexilora::DataDirectory::Set(dir);
  vexilora::ResetProgressionState();
  vexilora::UserModel user;
  PrepareUser(user);
  for (auto _ : state) {
    user.IncrementCoins(1);  // one change, one save
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_UserModelSave)->Unit(benchmark::kMicrosecond);

// Serialisation alone, to separate it from the disk.
void BM_UserEntityToJsonText(benchmark::State& state) {
  vexilora::UserEntity entity;
  entity.name = "朝凪 ひより推しのファン";
  for (auto _ : state) {
    benchmark::DoNotOptimize(vexilora::RecordStore::Dump(entity.ToJson()));
  }
}
BENCHMARK(BM_UserEntityToJsonText)->Unit(benchmark::kMicrosecond);

// Reading and parsing the stored record (the once-per-process load).
void BM_UserEntityLoad(benchmark::State& state) {
  const std::string dir = BenchDir();
  vexilora::DataDirectory::Set(dir);
  vexilora::ResetProgressionState();
  vexilora::UserModel user;
  PrepareUser(user);
  user.Save();
  vexilora::LocalFileRepository repository;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vexilora::RecordStore::Load<vexilora::UserEntity>(repository, "user"));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_UserEntityLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

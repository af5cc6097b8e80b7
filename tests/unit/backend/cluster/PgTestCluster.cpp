// pg_test_cluster start|stop: the cluster one ctest run shares (its setup and
// cleanup fixtures), in the folder named by ctest's process id, the parent of
// every test of the run.

#include "tests/fixtures/PgCluster.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
    std::cerr << "usage: pg_test_cluster start|stop\n";
    return 2;
  }
  try {
    const auto dir = pgtest::RunDir(static_cast<long>(::getppid()));
    // A folder of this process id is from an earlier run whose id this one
    // was given again.
    pgtest::StopCluster(dir);
    if (std::string(argv[1]) == "start") {
      pgtest::StopAbandonedClusters();
      pgtest::StartCluster(dir);
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

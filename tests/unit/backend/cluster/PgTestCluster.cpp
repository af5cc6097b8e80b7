// pg_test_cluster start|stop DIR: the cluster one ctest run shares (its
// setup and cleanup fixtures).

#include "tests/fixtures/PgCluster.h"

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
    std::cerr << "usage: pg_test_cluster start|stop DIR\n";
    return 2;
  }
  try {
    // Whatever an interrupted run left behind goes first.
    pgtest::StopCluster(argv[2]);
    if (std::string(argv[1]) == "start") pgtest::StartCluster(argv[2]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

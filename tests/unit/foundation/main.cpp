#include <cstdlib>

#include "tests/unit/foundation/TestEnvironment.h"

namespace vextest {
// The child process of the record transaction's kill test (RecordTransactionTest.cpp).
int CommitThreeKeysIn(const char* dir);
}  // namespace vextest

int main(int argc, char** argv) {
  if (const char* dir = std::getenv("VEX_TEST_COMMIT_DIR")) return vextest::CommitThreeKeysIn(dir);
  return vextest::RunAllTests(argc, argv);
}

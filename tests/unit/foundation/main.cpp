/*
 * Runs this folder's tests with the shared fresh-state setup, without a reset hook.
 */
#include "tests/unit/foundation/TestEnvironment.h"

int main(int argc, char** argv) { return vextest::RunAllTests(argc, argv); }

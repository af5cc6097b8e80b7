/*
 * Checks form-style percent-encoding against a table of inputs, and that the forced-offline switch
 * overrides the reported network state.
 */
#include <gtest/gtest.h>

#include "engine/net/Reachability.h"
#include "engine/net/UrlEscape.h"

namespace engine {
namespace {

// Works byte by byte: a space becomes "+", "~" is escaped, "*" is not. The last input passes its
// length because it starts with a NUL.
TEST(UrlEscape, FormStyle) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"Az09-_.*", "Az09-_.*"},
      {"a b", "a+b"},
      {"a&b=c", "a%26b%3Dc"},
      {"+/?%#~", "%2B%2F%3F%25%23%7E"},
      {"推しメン", "%E6%8E%A8%E3%81%97%E3%83%A1%E3%83%B3"},
      {"ミク 1&2=3", "%E3%83%9F%E3%82%AF+1%262%3D3"},
      {std::string("\x00\x7f\xff", 3), "%00%7F%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlEscape(c.in), c.out) << c.in;
}

TEST(Reachability, ForcedOfflineReportsNoNetwork) {
  Reachability::SetForcedOffline(true);
  EXPECT_FALSE(Reachability::Active());
  EXPECT_TRUE(Reachability::NotActive());
  // Clears the process-wide switch again for later tests.
  Reachability::SetForcedOffline(false);
  EXPECT_FALSE(Reachability::ForcedOffline());
  EXPECT_EQ(Reachability::NotActive(), !Reachability::Active());
}

}  // namespace
}  // namespace engine

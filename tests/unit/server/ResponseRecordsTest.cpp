/*
 * Checks how JSON answers turn into typed records and how the election's static members take over
 * such a record. The reading tests feed text to ReadResponse and expect a filled record or a
 * ResponseError. The election tests build their records by hand and pass them to StoreResponse, so
 * they do not depend on the parser.
 */
#include <gtest/gtest.h>

#include "game/server/Election.h"
#include "game/server/ResponseRecords.h"

namespace vexilora {
namespace {

TEST(ResponseRecords, ReadsMembersByNameIgnoringUnknownKeysAndKeepingDefaults) {
  auto r = ReadResponse<CheckUpdateResponseData>(
      R"({"ret":1,"app_version":"1.2.0","extra":5,"quiz_update":"7"})");
  EXPECT_EQ(r.ret, 1);
  EXPECT_EQ(r.app_version, "1.2.0");
  EXPECT_EQ(r.quiz_update, "7");
  EXPECT_EQ(r.app_release, "");
  EXPECT_EQ(r.datetime_now, "");

  // The unknown key "x" sits inside an array element, so skipping unknown keys has to hold for
  // nested records too.
  auto e = ReadResponse<ElectionResponseData>(
      R"({"ret":1,"number":"4","period":"2026/12/01〜2026/12/31",)"
      R"("ranking":[{"name":"朝凪 ひより","point":"120","ranking":"1","x":1},)"
      R"({"name":"夏目 りんか","point":"80","ranking":"2"}]})");
  // An assertion that stops the test, since the indexing below would run past the end of a shorter
  // vector.
  ASSERT_EQ(e.ranking.size(), 2u);
  EXPECT_EQ(e.ranking[0].name, "朝凪 ひより");
  EXPECT_EQ(e.ranking[1].point, "80");
}

TEST(ResponseRecords, AnswersThatAreNotTheRecordFail) {
  const char* bad[] = {
      "",                                  // empty body
      "not json",                          // unreadable
      "[1,2]",                             // not an object
      R"({"ret":"1"})",                    // ret must be a number
      R"({"ret":1,"number":4})",           // scalars other than ret are strings
      R"({"ret":1.5})",                    // not a whole number
      R"({"ret":1,"ranking":{"a":1}})",    // arrays are arrays
      R"({"ret":1,"ranking":[3]})",        // of objects
  };
  for (const char* text : bad) {
    EXPECT_THROW(ReadResponse<ElectionResponseData>(text), ResponseError) << text;
  }
}

TEST(ResponseRecords, ParseServerIntAcceptsOnlyWholeDecimalText) {
  EXPECT_EQ(ParseServerInt("42", "level"), 42);
  EXPECT_EQ(ParseServerInt("-3", "level"), -3);
  // "99999999999" consists of digits alone but does not fit a 32-bit int, so overflow has to
  // surface as the same ResponseError as malformed text.
  for (const char* text : {"", "4a", " 4", "4.0", "abc", "99999999999"}) {
    EXPECT_THROW(ParseServerInt(text, "level"), ResponseError) << text;
  }
}

// The election data is class-wide and would carry over from one test to the next, hence the reset
// on both sides.
class ElectionTest : public ::testing::Test {
 protected:
  void SetUp() override { Election::Reset(); }
  void TearDown() override { Election::Reset(); }
};

TEST_F(ElectionTest, StoresOnlyAnswersWithRetOne) {
  ElectionResponseData answer{1, "12", "2026/11/01〜2026/11/30", {{"氷室 あおい", "300", "1"}}};
  EXPECT_TRUE(Election::StoreResponse(answer));
  EXPECT_EQ(Election::number, "12");
  ASSERT_EQ(Election::ranking.size(), 1u);

  // With ret 0 no member may change, not even partly: number stays "12" although this record
  // carries "99".
  ElectionResponseData refused{0, "99", "other", {{"x", "1", "1"}}};
  EXPECT_FALSE(Election::StoreResponse(refused));
  EXPECT_EQ(Election::number, "12");
  EXPECT_EQ(Election::period, "2026/11/01〜2026/11/30");
  EXPECT_EQ(Election::ranking[0].name, "氷室 あおい");

  // An empty ranking with ret 1 is a valid answer, so it replaces the stored entry instead of
  // leaving it in place.
  ElectionResponseData empty{1, "13", "2026/12/01〜2026/12/31", {}};
  EXPECT_TRUE(Election::StoreResponse(empty));
  EXPECT_TRUE(Election::ranking.empty());
  EXPECT_EQ(Election::number, "13");
  EXPECT_EQ(Election::period, "2026/12/01〜2026/12/31");
}

TEST_F(ElectionTest, ResetResponseDataKeepsTheRequestAndItsNumber) {
  // The request's number lives in the same member that a stored answer overwrites, so clearing the
  // response data must spare it.
  Election::InitRequestData(Election::Request::History, "3");
  Election::period = "p";
  Election::ranking.push_back({"a", "1", "1"});
  Election::ResetResponseData();
  EXPECT_EQ(Election::request, Election::Request::History);
  EXPECT_EQ(Election::number, "3");
  EXPECT_TRUE(Election::period.empty());
  EXPECT_TRUE(Election::ranking.empty());
}

}  // namespace
}  // namespace vexilora

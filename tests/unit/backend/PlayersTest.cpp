// Players over real HTTP: creation, the record the game refreshes from,
// nickname rules, favourite member and level-ups.

#include "BackendTestSupport.h"

namespace backendtest {
namespace {

// GoogleTest builds a new fixture object for each test and store kind, so no test sees the server
// object, or the players, of another.
class PlayersTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { server.Start(); }
  // GetParam() can be used in this initializer because GoogleTest sets the parameter before it
  // constructs the fixture.
  TestServer server{GetParam()};
};
VEX_FOR_EACH_STORE(PlayersTest);

TEST_P(PlayersTest, AddUserIssuesNewDecimalIdsAndGetUserAnswersTheRecord) {
  const json created = server.Get("/add_user.py?app_id=vexilora&point=0");
  EXPECT_EQ(created["ret"], 1);
  EXPECT_EQ(created["user_member"], "");
  // The conversion to std::string throws unless the JSON value is a string, so this also checks
  // that the id is not sent as a number.
  const std::string first = created["user_id"];
  const std::string second = server.NewUser();
  EXPECT_NE(first, second);
  EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);

  // A "point" in the creation request gives the new player nothing.
  const std::string rich = server.Get("/add_user.py?app_id=vexilora&point=5000")["user_id"];
  const json user = server.Get("/get_user.py?app_id=vexilora&user_id=" + rich);
  // Comparing whole objects makes an extra, missing or differently typed field fail too; level and
  // points are strings here, and the points are "0" despite the 5000 asked for.
  EXPECT_EQ(user, json::parse(R"({"ret":1,"user_id":")" + rich +
                              R"(","user_name":"","favorite_member":"","user_level":"1","user_point":"0"})"));
}

TEST_P(PlayersTest, UnknownOrMalformedPlayersAndAppsAreRefused) {
  EXPECT_EQ(server.Ret("/get_user.py?app_id=vexilora&user_id=999"), 110);
  // The id decodes to 1' OR 1=1 and gets the same answer as an id that does not exist.
  EXPECT_EQ(server.Ret("/get_user.py?app_id=vexilora&user_id=1%27%20OR%201=1"), 110);
  EXPECT_EQ(server.Ret("/get_user.py?app_id=vexilora"), 110);
  EXPECT_EQ(server.Ret("/add_user.py?app_id=nosuchapp&point=0"), 101);
  EXPECT_EQ(server.Ret("/add_user.py"), 100);
  // A player belongs to the app that created it.
  const std::string id = server.NewUser();
  // The answer is 110, not the 101 of an unknown app: othergroup exists, but the id is not found
  // among its players.
  EXPECT_EQ(server.Ret("/get_user.py?app_id=othergroup&user_id=" + id), 110);
}

TEST_P(PlayersTest, NicknameRules) {
  const std::string me = server.NewUser();
  const std::string other = server.NewUser();
  // The first case below relies on this name being taken, so a failure here ends the test.
  ASSERT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + other + "&user_name=" + Escape("ヴェクシル")), 1);

  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "あ";  // 40 characters, 120 bytes
  struct Case {
    std::string name;
    int ret;
  };
  // The cases run in order on one player, and the check after the loop expects the last accepted
  // name. A new case that answers 1 must go before the final one.
  const Case cases[] = {
      {"ヴェクシル", 111},                  // another player's name
      {forty, 1},                          // 40 characters are fine…
      {forty + "a", 112},                  // …41 are not, counted as characters
      {std::string(41, 'a'), 112},
      {"", 113},                           // empty
      {"   ", 113},                        // blank
      {"a\tb", 113},                       // control character
      {"line\nbreak", 113},
      {"\xff\xfe", 113},                   // not UTF-8
      {"A&B = C+D 100%", 1},               // marks and spaces arrive intact
  };
  for (const Case& c : cases) {
    // Unescaped, the & in the last name would end the parameter and its + would be read as a
    // space.
    const json answer =
        server.Get("/edit_user_name.py?app_id=vexilora&user_id=" + me + "&user_name=" + Escape(c.name));
    EXPECT_EQ(answer["ret"], c.ret) << c.name;
  }
  EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + me)["user_name"], "A&B = C+D 100%");
  // Setting one's own name again is no conflict; a missing name is refused.
  EXPECT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + me + "&user_name=" + Escape("A&B = C+D 100%")), 1);
  EXPECT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + me), 113);
  // The name x is acceptable, so 110 can only come from the player id.
  EXPECT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=4242&user_name=x"), 110);
}

// Nicknames are told apart as they read, not by their bytes: another form of
// a taken name is taken too, and a name that shows nothing, or that can
// turn the text around it, is refused.
TEST_P(PlayersTest, NicknamesThatReadAlikeAreOneName) {
  const std::string me = server.NewUser();
  for (const char* taken : {"ヴェクシル", "Rin Tachibana", "がくと"}) {
    ASSERT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + server.NewUser() + "&user_name=" +
                         Escape(taken)),
              1)
        << taken;
  }
  struct Case {
    std::string name;
    int ret;
  };
  const Case cases[] = {
      {"\u30A6\u3099\u30A7\u30AF\u30B7\u30EB", 111},  // ヴェクシル decomposed
      {"\uFF73\uFF9E\uFF6A\uFF78\uFF7C\uFF99", 111},  // in halfwidth kana
      {"\u304B\u3099\u304F\u3068", 111},               // がくと decomposed
      {"rin tachibana", 111},                              // another case
      {"ＲＩＮ　ＴＡＣＨＩＢＡＮＡ", 111},                 // fullwidth, an ideographic space
      {"Rin Tachibana ", 111},                             // a space after
      {"\u3000Rin Tachibana", 111},                       // a space before
      {"Rin Tachi\u200Bbana", 111},                       // a zero-width space inside
      {"Rin\u00ADTachibana", 1},                          // a soft hyphen joins: another name
      {"\u200B\u200B", 113},                             // nothing visible
      {"\u3164", 113},                                    // a filler that shows nothing
      {"\u202Eanabihcat niR", 113},                       // a bidi override
      {"Rin\u2066 Tachibana", 113},                       // a bidi isolate
      {"Rin\u200F", 113},                                 // a direction mark
      {"\uE000Rin", 113},                                 // private use
      {"Rin\U000E0041", 113},                             // a tag character
      {"Rin\u0378", 113},                                 // unassigned
      {"Ｒｉｎ", 1},                                       // a name of its own, kept as typed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + me + "&user_name=" + Escape(c.name)), c.ret)
        << c.name;
  }
  EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + me)["user_name"], "Ｒｉｎ");
  // Another form of one's own name is no clash; for anyone else it is taken.
  EXPECT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + me + "&user_name=RIN"), 1);
  EXPECT_EQ(server.Ret("/edit_user_name.py?app_id=vexilora&user_id=" + server.NewUser() + "&user_name=rin"), 111);
}

TEST_P(PlayersTest, FavouriteMemberMustBeOneOfTheGroup) {
  const std::string me = server.NewUser();
  const json ok = server.Get("/edit_user_member.py?app_id=vexilora&user_id=" + me + "&user_member=" + Escape("柚木 ななせ"));
  EXPECT_EQ(ok, json::parse(R"({"ret":1,"user_id":")" + me + R"(","user_member":"柚木 ななせ"})"));
  EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + me)["favorite_member"], "柚木 ななせ");

  // A member of another group gets 110, the same code as an unknown player.
  EXPECT_EQ(server.Ret("/edit_user_member.py?app_id=vexilora&user_id=" + me + "&user_member=" + Escape("星 ひかる")), 110);
  EXPECT_EQ(server.Ret("/edit_user_member.py?app_id=vexilora&user_id=" + me + "&user_member="), 110);
  EXPECT_EQ(server.Ret("/edit_user_member.py?app_id=vexilora&user_id=777&user_member=" + Escape("柚木 ななせ")), 110);
  // The refused calls above must leave the earlier choice in place.
  EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + me)["favorite_member"], "柚木 ななせ");
}

TEST_P(PlayersTest, LevelRisesByOneUpToNinetyNine) {
  const std::string me = server.NewUser();
  // A new player starts at level 1, so the 98 calls for levels 2 to 99 each raise it by one.
  for (int level = 2; level <= 99; ++level) {
    const json answer = server.Get("/add_level.py?app_id=vexilora&user_id=" + me);
    ASSERT_EQ(answer, json::parse(R"({"ret":1,"data":"1"})")) << level;
  }
  // The 99th call still succeeds with ret 1; only data "0" tells that the level did not rise.
  EXPECT_EQ(server.Get("/add_level.py?app_id=vexilora&user_id=" + me), json::parse(R"({"ret":1,"data":"0"})"));
  EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + me)["user_level"], "99");
  EXPECT_EQ(server.Ret("/add_level.py?app_id=vexilora&user_id=31337"), 110);
}

// A vote's id is kept as the player's last counted vote, and get_user.py
// names it, so that a client stopped before the vote's answer can tell
// whether it counted; a player who never sent one gets the answer as before.
TEST_P(PlayersTest, GetUserNamesTheLastVoteIdCountedForThePlayer) {
  const std::string me = server.NewUser();
  const std::string vote = "/add_point.py?app_id=vexilora&name=" + Escape("柚木 ななせ") + "&point=7&user_id=" + me +
                           "&user_point=7";
  const auto user = [&] { return server.Get("/get_user.py?app_id=vexilora&user_id=" + me); };
  const json counted = json::parse(R"({"ret":1,"ret_user":1})");
  EXPECT_EQ(server.Get(vote), counted);
  EXPECT_FALSE(user().contains("last_vote_id"));
  EXPECT_EQ(server.Get(vote + "&vote_id=3f9a-01_b"), counted);
  EXPECT_EQ(user()["last_vote_id"], "3f9a-01_b");
  EXPECT_EQ(server.Get(vote + "&vote_id=c0ffee"), counted);
  EXPECT_EQ(server.Get(vote), counted);  // one without an id leaves the last id
  EXPECT_EQ(user()["last_vote_id"], "c0ffee");
  EXPECT_EQ(user()["user_point"], "28");
  // An id that is not a plain token is refused with the vote.
  for (const std::string& bad : {std::string(""), std::string("a%20b"), std::string("x%26y"), std::string(65, 'a')}) {
    EXPECT_EQ(server.Ret(vote + "&vote_id=" + bad), 100) << bad;
  }
  EXPECT_EQ(user()["user_point"], "28");
  EXPECT_EQ(user()["last_vote_id"], "c0ffee");
}

}  // namespace
}  // namespace backendtest

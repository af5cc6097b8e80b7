// Players' secrets over real HTTP, on every store: add_user.py answers one,
// the store keeps only its hash, and each call acting for a player is
// refused (ret 150, changing nothing) unless it carries that player's secret
// in X-User-Secret. Players from before secrets act without one until the
// require_secret setting says otherwise.

#include "BackendTestSupport.h"

#include "backend/Admin.h"
#include "backend/UserSecret.h"

#include <sstream>

namespace backendtest {
namespace {

class UserSecretTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { server.Start(); }

  // Sends target with the secret header (none when header is empty) and answers ret.
  int Ret(const std::string& target, const std::string& header) {
    httplib::Headers headers;
    if (!header.empty()) headers.emplace("X-User-Secret", header);
    auto res = server.Client().Get(target.c_str(), headers);
    EXPECT_TRUE(res && res->status == 200) << target;
    return res ? json::parse(res->body).value("ret", -999) : -999;
  }
  int Upload(const std::string& id, const std::string& header) {
    httplib::MultipartFormDataItems form = {
        {"app_id", "vexilora", "", ""}, {"user_id", id, "", ""}, {"file", MakeJpeg(8, 8), "a.jpg", "image/jpeg"}};
    httplib::Headers headers;
    if (!header.empty()) headers.emplace("X-User-Secret", header);
    auto res = server.Client().Post("/upload_user_image.py", headers, form);
    return res ? json::parse(res->body).value("ret", -999) : -999;
  }

  // Every call that acts for a player, each answering `want`; a refused one changes nothing.
  void ExpectActing(const std::string& id, const std::string& header, int want, const std::string& label) {
    const json before = server.Get("/get_user.py?app_id=vexilora&user_id=" + id);
    const json electionBefore = server.Get("/get_election_now.py?app_id=vexilora");
    static int names = 0;
    const std::string name = "ひみつ" + std::to_string(++names);
    EXPECT_EQ(Ret("/edit_user_name.py?app_id=vexilora&user_id=" + id + "&user_name=" + Escape(name), header), want)
        << label;
    EXPECT_EQ(Ret("/edit_user_member.py?app_id=vexilora&user_id=" + id + "&user_member=" + Escape("夏目 りんか"), header),
              want)
        << label;
    EXPECT_EQ(Ret("/add_point.py?app_id=vexilora&name=" + Escape("夏目 りんか") + "&point=5&user_id=" + id +
                      "&user_point=5",
                  header),
              want)
        << label;
    EXPECT_EQ(Ret("/add_level.py?app_id=vexilora&user_id=" + id, header), want) << label;
    EXPECT_EQ(Ret("/report_mistake.py?app_id=vexilora&user_id=" + id + "&quiz_id=3", header), want) << label;
    EXPECT_EQ(Upload(id, header), want) << label;
    if (want != 1) {
      EXPECT_EQ(server.Get("/get_user.py?app_id=vexilora&user_id=" + id), before) << label;
      EXPECT_EQ(server.Get("/get_election_now.py?app_id=vexilora"), electionBefore) << label;
    }
  }

  void RequireSecrets() {
    std::ostringstream out, err;
    vexilora::backend::admin::Context context{server.DataDir(), FixtureContent(), std::nullopt, server.Database()};
    ASSERT_EQ(vexilora::backend::admin::Set(context, "require_secret", "1", out, err), 0) << err.str();
    // A restart reads the setting at once (a running server does within a second).
    server.Stop();
    server.Start();
  }

  TestServer server{GetParam()};
};
VEX_FOR_EACH_STORE(UserSecretTest);

TEST_P(UserSecretTest, AddUserAnswersASecretOnceAndTheStoreKeepsOnlyItsHash) {
  const json first = server.Get("/add_user.py?app_id=vexilora&point=0");
  const json second = server.Get("/add_user.py?app_id=vexilora&point=0");
  const std::string secret = first["user_secret"];
  EXPECT_EQ(secret.size(), 64u);  // 256 bits
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(secret, second["user_secret"]);
  // Nothing else answers it.
  EXPECT_FALSE(server.Get("/get_user.py?app_id=vexilora&user_id=" + first["user_id"].get<std::string>())
                   .contains("user_secret"));

  const auto hash = server.OpenStore()->SecretHash("vexilora", std::stoll(first["user_id"].get<std::string>()));
  ASSERT_TRUE(hash);
  EXPECT_EQ(*hash, vexilora::backend::HashUserSecret(secret));
  EXPECT_NE(*hash, secret);
}

TEST_P(UserSecretTest, ActingCallsNeedTheRightSecretOfPlayersWhoHaveOne) {
  const json created = server.Get("/add_user.py?app_id=vexilora&point=0");
  const std::string me = created["user_id"], secret = created["user_secret"];
  const json other = server.Get("/add_user.py?app_id=vexilora&point=0");
  // A player from before secrets (the store has no hash for them).
  const std::string legacy = std::to_string(server.OpenStore()->AddUser("vexilora", "", {}));
  std::string nearly = secret;
  nearly.back() = nearly.back() == '0' ? '1' : '0';

  struct Case {
    const char* label;
    std::string id;
    std::string header;
    bool required;
    int ret;
  };
  const Case cases[] = {
      {"right secret", me, secret, false, 1},
      {"wrong secret: another player's", me, other["user_secret"], false, 150},
      {"wrong secret: one digit off", me, nearly, false, 150},
      {"wrong secret: the stored hash itself", me, vexilora::backend::HashUserSecret(secret), false, 150},
      {"missing secret", me, "", false, 150},
      {"legacy player, no secret", legacy, "", false, 1},
      {"legacy player, any secret", legacy, "whatever", false, 1},
      {"required: legacy player", legacy, "", true, 150},
      {"required: right secret", me, secret, true, 1},
      {"required: missing secret", me, "", true, 150},
  };
  bool required = false;
  for (const Case& c : cases) {
    if (c.required && !required) {
      RequireSecrets();
      required = true;
    }
    ExpectActing(c.id, c.header, c.ret, c.label);
  }
  // Calls that only read, or name no player, stay open.
  EXPECT_EQ(Ret("/get_user.py?app_id=vexilora&user_id=" + me, ""), 1);
  EXPECT_EQ(Ret("/get_user_ranking.py?app_id=vexilora&user_id=" + me + "&user_member=&ranking_type=0", ""), 1);
  EXPECT_EQ(Ret("/add_point.py?app_id=vexilora&name=" + Escape("夏目 りんか") + "&point=5", ""), 1);
}

}  // namespace
}  // namespace backendtest

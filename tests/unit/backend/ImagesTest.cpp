// The image store and the icon upload over real HTTP: what is served, what
// is kept, and that request paths and file names never reach the disk.

#include "BackendTestSupport.h"

namespace backendtest {
namespace {

// Checks which pictures the server hands out under /images/ and which uploaded icons it keeps.
// Each test starts its own server; Upload posts a form the way a client would, and Files and Icons
// then list what is on disk, so a test can compare the answer with the files that exist. Refusals
// are checked from both sides: the code in the answer and the unchanged set of files.
class ImagesTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start(); }

  // The part is labelled image/jpeg whatever the bytes are, so a refusal of a wrong format has to
  // come from the content. The result is empty if the connection fails, which callers check before
  // they read the body.
  httplib::Result Upload(const std::string& userId, const std::string& bytes,
                         const std::string& fileName = "vexilora_1.jpg", const std::string& appId = "vexilora") {
    httplib::MultipartFormDataItems form = {
        {"app_id", appId, "", ""},
        {"user_id", userId, "", ""},
        {"file", bytes, fileName, "image/jpeg"},
    };
    return server.Client().Post("/upload_user_image.py", server.SecretOf(userId), form);
  }
  // Every file below the data folder, relative to it.
  std::set<std::string> Files() {
    std::set<std::string> out;
    // The iterator does not follow links to directories by default, so a link back into the data
    // folder cannot make the walk endless.
    for (const auto& e : fs::recursive_directory_iterator(server.DataDir())) {
      if (e.is_regular_file()) out.insert(fs::relative(e.path(), server.DataDir()).string());
    }
    return out;
  }
  std::set<std::string> Icons() {
    std::set<std::string> out;
    for (const auto& f : Files()) {
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      if (f.rfind("images/user_image/", 0) == 0) out.insert(f);
    }
    return out;
  }

  TestServer server;
};

TEST_F(ImagesTest, SamplePicturesAreServedUnderImages) {
  auto res = server.Client().Get("/images/vexilora/photos/p_shizuku.jpg");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(res->body, ReadFile(server.DataDir() / "images/vexilora/photos/p_shizuku.jpg"));
  // Person names go into the path as they are (here percent-encoded UTF-8 and a space).
  EXPECT_EQ(RawStatus(server.Port(), "GET", "/images/overall/%E6%98%9F%20%E3%81%B2%E3%81%8B%E3%82%8B.jpg"), 200);
  EXPECT_EQ(RawStatus(server.Port(), "GET", "/images/overall/nobody.jpg"), 404);
}

TEST_F(ImagesTest, AcceptedIconIsKeptUnderAServerChosenNameAndNamedInTheRanking) {
  const std::string me = server.NewUser();
  server.Vote("朝凪 ひより", 10, me);
  const std::string picture = MakeJpeg(64, 64);
  auto res = Upload(me, picture, "../../../../evil.jpg");
  ASSERT_TRUE(res);
  const json answer = json::parse(res->body);
  ASSERT_EQ(answer["ret"], 1);
  const std::string name = answer["data"];
  // The stored name begins with the player's id and an underscore and takes nothing from the file
  // name sent.
  EXPECT_EQ(name.rfind(me + "_", 0), 0u);
  EXPECT_EQ(Icons(), (std::set<std::string>{"images/user_image/vexilora/" + name + ".jpg"}));
  for (const auto& f : Files()) EXPECT_EQ(f.find("evil"), std::string::npos) << f;
  EXPECT_FALSE(fs::exists(server.DataDir().parent_path().parent_path() / "evil.jpg"));

  const json ranking = server.Get("/get_user_ranking.py?app_id=vexilora&user_id=" + me + "&user_member=&ranking_type=0");
  EXPECT_EQ(ranking["ranking"][0]["image"], name);
  auto served = server.Client().Get(("/images/user_image/vexilora/" + name + ".jpg").c_str());
  ASSERT_TRUE(served);
  // The icon comes back byte for byte, so it is stored as uploaded and not encoded again.
  EXPECT_EQ(served->body, picture);

  // A new icon replaces the old one, under a new name (so caches see it).
  const json second = json::parse(Upload(me, MakeJpeg(32, 32))->body);
  ASSERT_EQ(second["ret"], 1);
  EXPECT_NE(second["data"], name);
  // Exactly one icon may be left, which shows that the earlier file was removed and not just
  // passed over.
  EXPECT_EQ(Icons(), (std::set<std::string>{"images/user_image/vexilora/" + second["data"].get<std::string>() + ".jpg"}));
}

// 110 and 101 answer for the player and the app, 140 for a picture that is not accepted, and 100
// for a request that is no complete form. After all of them the data folder must hold the same
// file names as before.
TEST_F(ImagesTest, RefusedUploadsWriteNothing) {
  const std::string me = server.NewUser();
  const std::string jpeg = MakeJpeg(64, 64);
  std::string padded = jpeg;
  // This is one byte over the limit; the zeros follow the end of the picture.
  padded.resize(2 * 1024 * 1024 + 1, '\0');  // decodes, but is over 2 MB
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(100, '\0');
  struct Case {
    const char* what;
    std::string user;
    std::string bytes;
    std::string app;
    int ret;
  };
  // "two frames" drops the last two bytes of one JPEG, its end marker, and the first two of the
  // next, its start marker, which leaves a single stream with two pictures in it. The width case
  // is just one pixel above 4096.
  const Case cases[] = {
      {"unknown player", "987654", jpeg, "vexilora", 110},
      {"malformed player", "../1", jpeg, "vexilora", 110},
      {"unknown app", me, jpeg, "../../tmp", 101},
      {"not a JPEG", me, png, "vexilora", 140},
      {"truncated JPEG", me, jpeg.substr(0, jpeg.size() / 3), "vexilora", 140},
      {"JPEG header only", me, "\xff\xd8\xff\xe0", "vexilora", 140},
      {"empty", me, "", "vexilora", 140},
      {"over 2 MB", me, padded, "vexilora", 140},
      // Progressive pictures cost a decoder far more than their size says.
      {"progressive JPEG", me, MakeJpeg(64, 64, 75, true), "vexilora", 140},
      {"two frames", me, jpeg.substr(0, jpeg.size() - 2) + jpeg.substr(2), "vexilora", 140},
      {"over 4096 pixels wide", me, MakeJpeg(4097, 8), "vexilora", 140},
  };
  // Taken after the player was created, so that only the uploads lie between the two lists.
  const auto before = Files();
  for (const Case& c : cases) {
    auto res = Upload(c.user, c.bytes, "x.jpg", c.app);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(json::parse(res->body)["ret"], c.ret) << c.what;
  }
  auto noFile = server.Client().Post("/upload_user_image.py",
                                     httplib::MultipartFormDataItems{{"app_id", "vexilora", "", ""}, {"user_id", me, "", ""}});
  EXPECT_EQ(json::parse(noFile->body)["ret"], 100);
  auto notForm = server.Client().Post("/upload_user_image.py", jpeg, "image/jpeg");
  EXPECT_EQ(json::parse(notForm->body)["ret"], 100);
  EXPECT_EQ(Icons(), std::set<std::string>{});
  auto after = Files();
  // SQLite creates and removes its write-ahead log on its own schedule, so that name is left out
  // of both lists.
  after.erase("vexilora.db-wal");
  auto expected = before;
  expected.erase("vexilora.db-wal");
  EXPECT_EQ(after, expected);
}

// secret.jpg really exists one level above the images folder, so a path that got out would find it
// and answer 200. The 404 therefore shows that the path was stopped, not that the file was absent.
TEST_F(ImagesTest, PathsThatLeaveTheTreeFindNothing) {
  // Something worth stealing just outside the tree, and a link pointing at it.
  WriteFile(server.DataDir() / "secret.jpg", "secret");
  fs::create_symlink(server.DataDir() / "secret.jpg", server.DataDir() / "images/link.jpg");
  // This link leads to the data folder itself, so images/up/secret.jpg is a working path on disk
  // and must still give 404.
  fs::create_directory_symlink(server.DataDir(), server.DataDir() / "images/up");
  WriteFile(server.DataDir() / "images/.hidden.jpg", "temp");
  // The targets climb out with plain, percent-encoded and backslash forms of "..", name absolute
  // paths, or go through the links. The rest ask for a hidden file, a name with a NUL byte and the
  // folder itself.
  for (const char* target : {
           "/images/../secret.jpg",
           "/images/%2e%2e/secret.jpg",
           "/images/%2E%2E%2Fsecret.jpg",
           "/images/vexilora/..%2f..%2fsecret.jpg",
           "/images/vexilora/photos/../../../secret.jpg",
           "/images/..%5csecret.jpg",
           "/images//etc/passwd",
           "/images/%2Fetc%2Fpasswd",
           "/images/link.jpg",
           "/images/up/secret.jpg",
           "/images/.hidden.jpg",
           "/images/../vexilora.db",
           "/images/%00.jpg",
           "/images/",
       }) {
    EXPECT_EQ(RawStatus(server.Port(), "GET", target), 404) << target;
  }
}

}  // namespace
}  // namespace backendtest

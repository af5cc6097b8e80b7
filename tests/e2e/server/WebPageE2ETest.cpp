// The browser build's page served by the vexilora-server binary at /play/:
// types, cache lifetimes, precompressed copies, validators, HEAD, the
// isolation headers on every answer, and names that must never reach a file.

#include <gtest/gtest.h>

#include "ServerProcess.h"

#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using e2eserver::kFixtureContent;

// Parent folders are made first, so a nested name such as sub/inner.js needs no setup of its own.
// The stream is a temporary that closes at the end of its statement, so the bytes are in the file
// before a later step reads it.
void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// SetUp builds the files but starts no server. Each test calls Start itself, so one can first run
// the binary with options that make it refuse, then serve from the same folder.
class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and a random number keep test processes that run side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("vex-e2e-web-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(std::random_device{}()));
    // A small page folder as the web build lays it out, and what must stay
    // out of reach beside it.
    const fs::path page = dir_ / "page";
    Write(page / "index.html", "<!doctype html><title>page</title>");
    // The three variants hold different plain words, not real compressed data, so the body of an
    // answer shows which file was sent.
    Write(page / "vexilora.0123abcd.js", "plain script");
    Write(page / "vexilora.0123abcd.js.gz", "gzip script");
    Write(page / "vexilora.0123abcd.js.br", "brotli script");
    // This one has a .gz copy but no .br, which gives the case where a client accepts br and has
    // to get the plain file.
    Write(page / "vexilora.89abcdef01.wasm", "wasm");
    Write(page / "vexilora.89abcdef01.wasm.gz", "gzip wasm");
    Write(page / "manifest.webmanifest", "{}");
    Write(page / "icon-192.png", "png");
    // One digit shorter than the script's hash: 0123abcd (eight) earns the long lifetime, 0123abc
    // (seven) must stay at no-cache.
    Write(page / "notes.0123abc.txt", "seven hex digits are no hash");
    Write(page / "sub" / "inner.js", "inner");
    Write(page / ".hidden", "hidden");
    Write(dir_ / "outside" / "secret.txt", "secret");
    // Two links lead out of the page folder and the third, alias.html, points to a file inside it.
    // All three are expected to answer 404, so a link is refused wherever it leads.
    fs::create_symlink(dir_ / "outside" / "secret.txt", page / "escape.txt");
    fs::create_directory_symlink(dir_ / "outside", page / "linked");
    fs::create_symlink(page / "index.html", page / "alias.html");
  }
  // Stop waits for the process to end, so the server no longer uses the folder when it is removed.
  // It also clears the process id, which makes the second Stop in the destructor do nothing.
  void TearDown() override {
    server_.Stop();
    fs::remove_all(dir_);
  }

  // The data folder and the log lie beside the page folder, not in it, so the names that climb out
  // with ".." have a real target. An empty web value is passed on as it is and means no page.
  bool Start(const std::string& web) {
    return server_.Start({"--data", (dir_ / "data").string(), "--now", "2026-12-23 10:00:00", "--content",
                          kFixtureContent, "--content-images", "/nonexistent", "--web", web},
                         dir_ / "serve.log");
  }
  // Answers as they come, compressed bodies left as they are.
  httplib::Result Get(const std::string& target, const httplib::Headers& headers = {}) {
    auto client = server_.Client();
    // The copies are not valid gzip or brotli, so decoding them by their Content-Encoding could
    // fail instead of showing the body that was sent.
    client->set_decompress(false);
    return client->Get(target.c_str(), headers);
  }

  fs::path dir_;
  e2eserver::ServerProcess server_;
};

// A failed ASSERT leaves this helper but not the test that called it, so a caller that goes on to
// read the result needs its own check.
void ExpectIsolated(const httplib::Result& res, const std::string& what) {
  ASSERT_TRUE(res) << what;
  EXPECT_EQ(res->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << what;
  EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << what;
  EXPECT_EQ(res->get_header_value("Cross-Origin-Resource-Policy"), "same-origin") << what;
}

TEST_F(WebPageTest, FilesAreServedWithTheirTypeAndCacheLifetime) {
  ASSERT_TRUE(Start((dir_ / "page").string()));
  // 31536000 seconds are 365 days of 86400 seconds.
  const std::string kept = "public, max-age=31536000, immutable";
  struct Case {
    std::string target, type, cacheControl, body;
  };
  // The hash in the name picks the lifetime: eight and ten hex digits get the long one, names
  // without such a hash get no-cache. The query ?v=2 takes no part in finding the file, and %69 is
  // the letter i, so names are decoded before the lookup.
  const std::vector<Case> cases = {
      {"/play/", "text/html; charset=utf-8", "no-cache", "<!doctype html><title>page</title>"},
      {"/play/index.html?v=2", "text/html; charset=utf-8", "no-cache", "<!doctype html><title>page</title>"},
      {"/play/vexilora.0123abcd.js", "text/javascript; charset=utf-8", kept, "plain script"},
      {"/play/vexilora.89abcdef01.wasm", "application/wasm", kept, "wasm"},
      {"/play/manifest.webmanifest", "application/manifest+json", "no-cache", "{}"},
      {"/play/icon-192.png", "image/png", "no-cache", "png"},
      {"/play/notes.0123abc.txt", "text/plain; charset=utf-8", "no-cache", "seven hex digits are no hash"},
      {"/play/sub/inner.js", "text/javascript; charset=utf-8", "no-cache", "inner"},
      {"/play/%69ndex.html", "text/html; charset=utf-8", "no-cache", "<!doctype html><title>page</title>"},
  };
  for (const Case& c : cases) {
    const auto res = Get(c.target);
    ExpectIsolated(res, c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << c.target;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.target;
    EXPECT_EQ(res->get_header_value("Cache-Control"), c.cacheControl) << c.target;
    EXPECT_FALSE(res->get_header_value("ETag").empty()) << c.target;
    EXPECT_FALSE(res->get_header_value("Last-Modified").empty()) << c.target;
    // No case passes Accept-Encoding, so the plain file is expected even where copies lie beside
    // it.
    EXPECT_FALSE(res->has_header("Content-Encoding")) << c.target;
    EXPECT_EQ(res->body, c.body) << c.target;
  }

  // /play has the page's folder slash added, keeping the query.
  const auto moved = Get("/play?from=home");
  ExpectIsolated(moved, "/play");
  // The client does not follow redirects by default, so the 301 itself is seen here and not the
  // page behind it.
  EXPECT_EQ(moved->status, 301);
  EXPECT_EQ(moved->get_header_value("Location"), "/play/?from=home");

  // The endpoints, a vote, the pictures and a refusal carry the isolation
  // headers too, so that the isolated page may fetch them.
  for (const std::string target :
       {"/get_datetime.py", "/add_point.py?app_id=vexilora&member_name=x&point=1", "/images/none.jpg", "/nothing"}) {
    ExpectIsolated(Get(target), target);
  }
}

TEST_F(WebPageTest, PrecompressedCopiesFollowAcceptEncoding) {
  ASSERT_TRUE(Start((dir_ / "page").string()));
  struct Case {
    std::string target, acceptEncoding, encoding, body;
  };
  // In "br;q=0, GZIP;q=0.5" br is refused and gzip matches in any letter case. "*" allows both and
  // br is preferred; in "*, br;q=0.0" the named entry overrides the star, which leaves gzip.
  const std::vector<Case> cases = {
      {"/play/vexilora.0123abcd.js", "gzip, deflate, br", "br", "brotli script"},
      {"/play/vexilora.0123abcd.js", "gzip", "gzip", "gzip script"},
      {"/play/vexilora.0123abcd.js", "br;q=0, GZIP;q=0.5", "gzip", "gzip script"},
      {"/play/vexilora.0123abcd.js", "*", "br", "brotli script"},
      {"/play/vexilora.0123abcd.js", "*, br;q=0.0", "gzip", "gzip script"},
      {"/play/vexilora.0123abcd.js", "identity", "", "plain script"},
      {"/play/vexilora.0123abcd.js", "", "", "plain script"},
      {"/play/vexilora.89abcdef01.wasm", "br, gzip", "gzip", "gzip wasm"},
      {"/play/vexilora.89abcdef01.wasm", "br", "", "wasm"},
  };
  for (const Case& c : cases) {
    const std::string what = c.target + " [" + c.acceptEncoding + "]";
    httplib::Headers headers;
    // An empty entry stands for a request without the header, not for one with an empty value.
    if (!c.acceptEncoding.empty()) headers.emplace("Accept-Encoding", c.acceptEncoding);
    const auto res = Get(c.target, headers);
    ASSERT_TRUE(res) << what;
    EXPECT_EQ(res->status, 200) << what;
    // A missing header reads as an empty string, so the cases with an empty encoding expect no
    // Content-Encoding at all.
    EXPECT_EQ(res->get_header_value("Content-Encoding"), c.encoding) << what;
    // Vary is expected on the plain answers too: without it a shared cache could hand a stored
    // copy to a client that asked for another encoding.
    EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding") << what;
    // The type is that of the file asked for, not of the .gz or .br copy whose bytes are sent.
    EXPECT_EQ(res->get_header_value("Content-Type"), c.target.ends_with(".js") ? "text/javascript; charset=utf-8"
                                                                               : "application/wasm")
        << what;
    EXPECT_EQ(res->get_header_value("Cache-Control"), "public, max-age=31536000, immutable") << what;
    EXPECT_EQ(res->body, c.body) << what;
  }
  // A file without copies does not vary.
  EXPECT_FALSE(Get("/play/", {{"Accept-Encoding", "gzip, br"}})->has_header("Vary"));
}

TEST_F(WebPageTest, ValidatorsAnswerNotModifiedAndHeadSendsNoBody) {
  ASSERT_TRUE(Start((dir_ / "page").string()));
  const auto first = Get("/play/");
  ASSERT_TRUE(first);
  const std::string etag = first->get_header_value("ETag");
  const std::string modified = first->get_header_value("Last-Modified");
  // A leading quote means a strong tag; a weak one would begin with W/. The cases below build
  // their headers from this value.
  ASSERT_EQ(etag.front(), '"');
  EXPECT_TRUE(modified.ends_with(" GMT")) << modified;

  struct Case {
    httplib::Headers headers;
    int status;
  };
  // A list matches if one of its tags does, and the W/ prefix is ignored in the comparison. An
  // equal date counts as unchanged, while 1970 is older than the file and brings the full answer.
  const std::vector<Case> cases = {
      {{{"If-None-Match", etag}}, 304},
      {{{"If-None-Match", "\"other\", W/" + etag}}, 304},
      {{{"If-None-Match", "*"}}, 304},
      {{{"If-None-Match", "\"other\""}}, 200},
      {{{"If-Modified-Since", modified}}, 304},
      {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
      // If-None-Match decides when both are there.
      {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", modified}}, 200},
  };
  for (const Case& c : cases) {
    const auto res = Get("/play/", c.headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.headers.begin()->second;
    // The 304 answers must carry the tag and the cache rule as the 200 ones do.
    EXPECT_EQ(res->get_header_value("ETag"), etag);
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache");
    ExpectIsolated(res, "conditional");
    if (c.status == 304) {
      EXPECT_TRUE(res->body.empty());
    }
  }
  // Each encoding has a tag of its own.
  const auto plain = Get("/play/vexilora.0123abcd.js");
  const auto gzip = Get("/play/vexilora.0123abcd.js", {{"Accept-Encoding", "gzip"}});
  EXPECT_NE(plain->get_header_value("ETag"), gzip->get_header_value("ETag"));
  // The plain file's tag must not match when gzip would be sent, or the client would be told that
  // the bytes it holds are the gzip ones.
  EXPECT_EQ(Get("/play/vexilora.0123abcd.js", {{"Accept-Encoding", "gzip"}, {"If-None-Match", plain->get_header_value("ETag")}})
                ->status,
            200);

  // HEAD: the headers of the GET, its length, no body.
  auto client = server_.Client();
  // This client does not come from the fixture's Get, so decoding has to be turned off here as
  // well.
  client->set_decompress(false);
  const auto head = client->Head("/play/vexilora.0123abcd.js", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Encoding"), "gzip");
  // The length is that of the gzip copy, 11 bytes, not the 12 of "plain script".
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(std::string("gzip script").size()));
  EXPECT_EQ(head->get_header_value("ETag"), gzip->get_header_value("ETag"));
  EXPECT_TRUE(head->body.empty());
  ExpectIsolated(head, "HEAD");
  // The connection still serves the next request after a HEAD.
  const auto after = client->Get("/play/icon-192.png");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "png");
}

TEST_F(WebPageTest, NamesOutsideThePageOrHiddenAreNotServed) {
  ASSERT_TRUE(Start((dir_ / "page").string()));
  ASSERT_EQ(Get("/get_datetime.py")->status, 200);  // the data folder exists beside the page
  // Names are refused by their form, even when they would lead to a served file, as
  // sub/../index.html and //index.html do. %5c is a backslash, and %00 is a zero byte that could
  // cut the name down to index.html. The last name, 1100 letters long, is over the usual 255-byte
  // limit for a file name.
  for (const std::string& target : std::vector<std::string>{
           "/play/../data/vexilora.db", "/play/%2e%2e/data/vexilora.db", "/play/%2E%2E%2Fdata%2Fvexilora.db",
           "/play/sub/../index.html", "/play/./index.html", "/play//index.html", "/play/sub//inner.js",
           "/play/.hidden", "/play/%2ehidden", "/play/escape.txt", "/play/linked/secret.txt", "/play/alias.html",
           "/play/sub", "/play/sub/", "/play/sub%5cinner.js", "/play/index.html%00.png", "/play/missing.js",
           "/play/vexilora.0123abcd.js.zz", "/play/" + std::string(1100, 'a')}) {
    const auto res = Get(target);
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->status, 404) << target;
    // The file outside holds the word "secret", and one target has it in its name, so an error
    // body that repeats the path would fail here too.
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << target;
  }
  auto client = server_.Client();
  // Other methods are answered as anywhere else, and compressed request
  // bodies are still refused before anything is read.
  EXPECT_EQ(client->Post("/play/index.html", "x", "text/plain")->status, 404);
  EXPECT_EQ(client->Delete("/play/index.html")->status, 404);
  // The same POST without Content-Encoding gets 404, so a 415 shows that the encoding is checked
  // before the path is answered.
  const auto compressed = client->Post("/play/index.html", {{"Content-Encoding", "gzip"}}, "x", "text/plain");
  ASSERT_TRUE(compressed);
  EXPECT_EQ(compressed->status, 415);
}

TEST_F(WebPageTest, AMissingPageFolderStopsTheStartAndNoneServesNoPage) {
  const fs::path log = dir_ / "missing.log";
  // RunServerCommand waits for the process to end with no time limit, so this relies on the server
  // refusing to start.
  const int code = e2eserver::RunServerCommand(
      {"serve", "--listen", "127.0.0.1:0", "--data", (dir_ / "data").string(), "--content", kFixtureContent,
       "--content-images", "/nonexistent", "--web", (dir_ / "no-such-page").string()},
      log);
  // 1 is the server's own refusal; a binary that could not be run would give 127, and one ended by
  // a signal -1.
  EXPECT_EQ(code, 1);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("cannot serve the page"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir_ / "data" / "vexilora.db"));  // refused before the data was touched

  // A file is no page folder either; an empty --web serves none at all.
  EXPECT_EQ(e2eserver::RunServerCommand({"serve", "--listen", "127.0.0.1:0", "--data", (dir_ / "data").string(),
                                         "--content", kFixtureContent, "--web", (dir_ / "page" / "index.html").string()},
                                        log),
            1);
  ASSERT_TRUE(Start(""));
  EXPECT_EQ(Get("/play/")->status, 404);
  // With no page there is no redirect either: /play answers 404 here, not the 301 it gives when a
  // page is served.
  EXPECT_EQ(Get("/play")->status, 404);
  EXPECT_EQ(Get("/get_datetime.py")->status, 200);
}

}  // namespace

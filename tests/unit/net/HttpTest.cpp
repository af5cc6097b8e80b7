/*
 * Drives the Http client against a loopback server in the same process and checks what reaches the
 * caller. Transfers and body work run off the main thread, and their results wait in
 * MainThreadQueue until the test thread, standing in for the main thread, drains it. Tests set up
 * their routes, start the server, send requests, then either run frames until the results are in
 * or wait for the client to settle and look at the state before a drain. The client and the queue
 * are singletons shared by all tests, so the fixture resets both around each one.
 */
#include "engine/net/Http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/media/PictureCodec.h"
#include "tests/fixtures/DrainUntil.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/TestPhotos.h"
#include "tests/unit/media/ProgressiveJpeg.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using vextest::LoopbackServer;

class HttpTest : public ::testing::Test {
 protected:
  // Resets the client before clearing the queue: in the other order, a transfer still running
  // could queue a result after the queue was emptied.
  void SetUp() override {
    Http::Instance().Reset();
    MainThreadQueue::Instance().Clear();
  }
  // Continuations in these tests capture locals by reference, so none may stay queued once a test
  // has ended: a later drain would write to variables that no longer exist.
  void TearDown() override {
    server.Stop();
    Http::Instance().Reset();
    MainThreadQueue::Instance().Clear();
  }

  // Runs frames (queue drains) until `done` holds or 10 s pass.
  bool Frames(const std::function<bool()>& done) { return vextest::DrainUntil(done); }

  // Waits for the client to hand every result to the queue, without draining.
  bool Settled() {
    // The steady clock keeps the 10 s limit right even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Http::Instance().Pending() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // Sends one request and drains the queue until its result is in. The continuation writes to a
  // local, which is fine only because the helper waits for it. If time runs out, the check fails
  // and an empty optional is returned, so callers assert on the result before reading it.
  std::optional<HttpTextResult> GetText(const std::string& path, HttpOptions options = {}) {
    std::optional<HttpTextResult> got;
    Http::Instance().GetText(server.BaseUrl() + path, std::move(options),
                             [&](const HttpTextResult& r) { got = r; });
    EXPECT_TRUE(Frames([&] { return got.has_value(); }));
    return got;
  }

  // GoogleTest builds a new fixture object for each test, so routes and recorded requests do not
  // carry over from one to the next.
  LoopbackServer server;
};

// Settles first and drains afterwards, which separates the arrival of the answer from the run of
// its continuation. The body is multi-byte UTF-8 and must come through unchanged, and the query
// string must reach the server as part of the target.
TEST_F(HttpTest, GetTextSendsHeadersAndDeliversOnTheMainThreadQueue) {
  server.Answer("/hello.py", 200, "こんにちは", "text/plain; charset=utf-8");
  server.Start();

  std::optional<HttpTextResult> got;
  HttpOptions options;
  options.headers = {{"User-Agent", "android.test.agent"}, {"X-Extra", "1"}};
  Http::Instance().GetText(server.BaseUrl() + "/hello.py?app_id=vexilora", options,
                           [&](const HttpTextResult& r) { got = r; });
  ASSERT_TRUE(Settled());
  EXPECT_FALSE(got) << "results only run when the main thread drains its queue";
  ASSERT_TRUE(Frames([&] { return got.has_value(); }));

  EXPECT_TRUE(got->success);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "こんにちは");
  EXPECT_EQ(got->error, "");
  const auto request = server.LastRequest();
  EXPECT_EQ(request.target, "/hello.py?app_id=vexilora");
  EXPECT_EQ(request.Header("User-Agent"), "android.test.agent");
  EXPECT_EQ(request.Header("X-Extra"), "1");
}

// Sends three requests through one wrapper that notes the thread its work ran on: one whose work
// changes the body, one whose work throws, and one answered with 404, where the work must not run.
TEST_F(HttpTest, WorkOnTheBodyRunsOnTheWorkerBeforeTheContinuation) {
  server.Answer("/quiz.py", 200, R"({"ret":1})");
  server.Answer("/bad.py", 200, "not what was asked");
  server.Answer("/missing.py", 404, "gone");
  server.Start();
  const auto mainThread = std::this_thread::get_id();

  // The work may change the body; it runs off the main thread, only for a
  // successful answer, and before the result is queued.
  struct Run {
    std::optional<HttpTextResult> got;
    std::optional<std::thread::id> workedOn;
  };
  // The state is shared through a shared_ptr because both callbacks run after this lambda has
  // returned, and on different threads.
  auto get = [&](const std::string& path, Http::TextWork work) {
    auto run = std::make_shared<Run>();
    Http::Instance().GetText(
        server.BaseUrl() + path, {},
        [run, work](std::string& body) {
          // Written on the worker and read by the test only after Settled has seen that nothing is
          // pending.
          run->workedOn = std::this_thread::get_id();
          work(body);
        },
        [run](const HttpTextResult& r) { run->got = r; });
    return run;
  };
  auto ok = get("/quiz.py", [](std::string& body) { body = "read:" + body; });
  auto bad = get("/bad.py", [](std::string& body) {
    // The server's body is not "{}", so this throws, and its message must become the error of the
    // request.
    if (body != "{}") throw std::runtime_error("the answer is not the record");
  });
  auto missing = get("/missing.py", [](std::string&) {});
  ASSERT_TRUE(Settled());
  EXPECT_TRUE(ok->workedOn.has_value()) << "the work is done before the main thread drains";
  ASSERT_TRUE(Frames([&] { return ok->got && bad->got && missing->got; }));

  EXPECT_NE(*ok->workedOn, mainThread);
  EXPECT_TRUE(ok->got->success);
  EXPECT_EQ(ok->got->body, R"(read:{"ret":1})");
  // A throw fails the request with its text, and hands out no body.
  EXPECT_FALSE(bad->got->success);
  EXPECT_EQ(bad->got->status, 200);
  EXPECT_EQ(bad->got->error, "the answer is not the record");
  EXPECT_EQ(bad->got->body, "");
  EXPECT_FALSE(missing->workedOn) << "an error answer is not worked on";
  EXPECT_FALSE(missing->got->success);
}

// The header must be missing altogether, so no default of an HTTP library may be sent in its
// place.
TEST_F(HttpTest, NoUserAgentUnlessAsked) {
  server.Answer("/p.jpg", 200, "x", "image/jpeg");
  server.Start();
  ASSERT_TRUE(GetText("/p.jpg"));
  EXPECT_FALSE(server.LastRequest().HasHeader("User-Agent"));
}

// The 404 and 500 bodies look like a valid record, so a caller given them could take the failure
// for an answer. Text and bytes requests must both hold them back while still reporting the
// status.
TEST_F(HttpTest, ErrorStatusIsAFailureAndItsBodyIsNotHandedOut) {
  server.Answer("/missing.py", 404, R"({"ret":1})");
  server.Answer("/broken.py", 500, R"({"ret":1})");
  server.Answer("/teapot.py", 400, "bad");
  server.Start();
  // Only the first element names its type: the list's element type is deduced from it, and the
  // other braces are converted to that.
  for (const auto& [path, status] :
       {std::pair{"/missing.py", 404}, {"/broken.py", 500}, {"/teapot.py", 400}}) {
    auto text = GetText(path);
    ASSERT_TRUE(text) << path;
    EXPECT_FALSE(text->success) << path;
    EXPECT_EQ(text->status, status) << path;
    EXPECT_EQ(text->body, "") << path;
    EXPECT_NE(text->error.find(std::to_string(status)), std::string::npos) << text->error;

    std::optional<HttpBytesResult> bytes;
    Http::Instance().GetBytes(server.BaseUrl() + path, {},
                              [&](const HttpBytesResult& r) { bytes = r; });
    ASSERT_TRUE(Frames([&] { return bytes.has_value(); }));
    EXPECT_FALSE(bytes->success);
    EXPECT_EQ(bytes->status, status);
    EXPECT_TRUE(bytes->body.empty());
  }
}

// Starts and stops the server to get the address of a port that has just been closed, instead of
// guessing a free one.
TEST_F(HttpTest, ConnectionRefusedCarriesTheTransportError) {
  server.Start();
  const std::string url = server.BaseUrl() + "/x.py";
  server.Stop();  // nothing listens on that port any more

  std::optional<HttpTextResult> got;
  Http::Instance().GetText(url, {}, [&](const HttpTextResult& r) { got = r; });
  ASSERT_TRUE(Frames([&] { return got.has_value(); }));
  EXPECT_FALSE(got->success);
  // No answer came, so there is no status to report, and 0 tells this apart from any HTTP error.
  EXPECT_EQ(got->status, 0);
  EXPECT_EQ(got->body, "");
  EXPECT_FALSE(got->error.empty());
}

TEST_F(HttpTest, ChunkedBinaryBodyArrivesWhole) {
  std::string expected;
  // Makes 210,000 bytes. As 7 and 256 share no factor, the pattern passes through all 256 byte
  // values, zero included, before it repeats. A chunk of 70,000 is not a multiple of 256, so
  // chunks joined in the wrong order would not match.
  for (int i = 0; i < 3 * 70000; ++i) expected.push_back(static_cast<char>(i * 7));
  server.Get("/big.jpg", [&](const httplib::Request&, httplib::Response& res) {
    // The library calls this again with the number of bytes written so far: offsets 0, 70000 and
    // 140000 each send a chunk, and 210000 ends the body.
    res.set_chunked_content_provider("image/jpeg", [&](size_t offset, httplib::DataSink& sink) {
      if (offset >= expected.size()) {
        sink.done();
        return true;
      }
      const size_t size = std::min<size_t>(70000, expected.size() - offset);
      sink.write(expected.data() + offset, size);
      return true;
    });
  });
  server.Start();

  std::optional<HttpBytesResult> got;
  Http::Instance().GetBytes(server.BaseUrl() + "/big.jpg", {},
                            [&](const HttpBytesResult& r) { got = r; });
  ASSERT_TRUE(Frames([&] { return got.has_value(); }));
  ASSERT_TRUE(got->success) << got->error;
  EXPECT_EQ(std::string(got->body.begin(), got->body.end()), expected);
}

// The server answers 500, which would fail a GET, to show that an upload hands out the status and
// body and leaves the judgement to the caller.
TEST_F(HttpTest, MultipartPartsArriveInOrderAndAnyStatusIsHandedOut) {
  server.Post("/upload_user_image.py", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content(R"({"ret":0,"data":""})", "application/json");
  });
  server.Start();

  // The content holds a zero byte, a line break and two dashes, the characters that multipart
  // delimiters are made of. It must arrive as it is, neither cut short nor split.
  std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0x00, '\r', '\n', '-', '-', 0xFF, 0xD9};
  std::vector<FormPart> parts = {
      FormPart::Text("app_id", "vexilora"),
      FormPart::Text("user_id", "42"),
      FormPart::File("file", "vexilora_42.jpg", "image/jpeg", jpeg),
  };
  HttpOptions options;
  options.headers = {{"User-Agent", "com.example.app"}};
  std::optional<HttpTextResult> got;
  Http::Instance().PostMultipart(server.BaseUrl() + "/upload_user_image.py", parts, options,
                                 [&](const HttpTextResult& r) { got = r; });
  ASSERT_TRUE(Frames([&] { return got.has_value(); }));

  EXPECT_TRUE(got->success) << "a completed upload is handed out whatever its status";
  EXPECT_EQ(got->status, 500);
  EXPECT_EQ(got->body, R"({"ret":0,"data":""})");

  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.Header("User-Agent"), "com.example.app");
  ASSERT_EQ(request.parts.size(), 3u);
  EXPECT_EQ(request.parts[0].name, "app_id");
  EXPECT_EQ(request.parts[0].content, "vexilora");
  // A text part has no file name, which is how the receiver tells a field from a file.
  EXPECT_EQ(request.parts[0].fileName, "");
  EXPECT_EQ(request.parts[1].name, "user_id");
  EXPECT_EQ(request.parts[1].content, "42");
  EXPECT_EQ(request.parts[2].name, "file");
  EXPECT_EQ(request.parts[2].fileName, "vexilora_42.jpg");
  EXPECT_EQ(request.parts[2].contentType, "image/jpeg");
  EXPECT_EQ(request.parts[2].content, std::string(jpeg.begin(), jpeg.end()));
}

// Accepting any status does not extend to having none: without an answer the upload fails like a
// GET.
TEST_F(HttpTest, MultipartTransportFailureIsAFailure) {
  server.Start();
  const std::string url = server.BaseUrl() + "/upload_user_image.py";
  server.Stop();
  std::optional<HttpTextResult> got;
  Http::Instance().PostMultipart(url, {FormPart::Text("a", "b")}, {},
                                 [&](const HttpTextResult& r) { got = r; });
  ASSERT_TRUE(Frames([&] { return got.has_value(); }));
  EXPECT_FALSE(got->success);
  EXPECT_FALSE(got->error.empty());
}

// The handler stalls for up to 10 s against a time limit of 0.2. The 5 s bound leaves room for a
// slow machine, yet is short enough to fail if the client waited for the handler.
TEST_F(HttpTest, TimeLimitEndsAStalledTransfer) {
  server.Get("/slow.jpg", [&](const httplib::Request&, httplib::Response& res) {
    server.Stall(10s);
    res.set_content("late", "image/jpeg");
  });
  server.Start();

  HttpOptions options;
  options.timeLimit = 0.2;
  const auto started = std::chrono::steady_clock::now();
  std::optional<HttpBytesResult> got;
  Http::Instance().GetBytes(server.BaseUrl() + "/slow.jpg", options,
                            [&](const HttpBytesResult& r) { got = r; });
  ASSERT_TRUE(Frames([&] { return got.has_value(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_FALSE(got->success);
  EXPECT_TRUE(got->body.empty());
  EXPECT_FALSE(got->error.empty());
}

TEST_F(HttpTest, ResultsRunInArrivalOrderNotRequestOrder) {
  // The slow answer waits until both fast ones have run.
  server.CloseGate("slow");
  server.Get("/slow.py", [&](const httplib::Request&, httplib::Response& res) {
    server.WaitAtGate("slow");
    res.set_content("slow", "text/plain");
  });
  server.Answer("/fast.py", 200, "fast", "text/plain");
  server.Start();

  std::vector<std::string> order;
  // All three requests share this continuation. It needs no lock, since it runs only while the
  // test thread drains the queue.
  auto record = [&](const HttpTextResult& r) { order.push_back(r.body); };
  Http::Instance().GetText(server.BaseUrl() + "/slow.py", {}, record);
  // The slow request must be held in its handler before the others are sent. Otherwise a fast
  // answer could come first merely because the slow request had not started.
  ASSERT_TRUE(server.WaitForWaiting("slow"));
  Http::Instance().GetText(server.BaseUrl() + "/fast.py", {}, record);
  Http::Instance().GetText(server.BaseUrl() + "/fast.py", {}, record);
  // Two results while the gate is still closed prove that an earlier request does not block later
  // ones.
  ASSERT_TRUE(Frames([&] { return order.size() == 2; }));
  server.OpenGate("slow");
  ASSERT_TRUE(Frames([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "fast", "slow"}));
}

// Two owners ask for the same page and only one of them is destroyed, so the other shows that
// dropping a result is tied to its own owner.
TEST_F(HttpTest, ContinuationOfADestroyedOwnerIsDropped) {
  server.Answer("/a.py", 200, "a", "text/plain");
  server.Start();

  // Held by pointer so that it can be destroyed in the middle of the test.
  auto leaving = std::make_unique<Lifetime>();
  Lifetime staying;
  int leavingRuns = 0, stayingRuns = 0;
  HttpOptions leavingOptions, stayingOptions;
  leavingOptions.owner = leaving->Token();
  stayingOptions.owner = staying.Token();
  Http::Instance().GetText(server.BaseUrl() + "/a.py", leavingOptions,
                           [&](const HttpTextResult&) { ++leavingRuns; });
  Http::Instance().GetText(server.BaseUrl() + "/a.py", stayingOptions,
                           [&](const HttpTextResult&) { ++stayingRuns; });
  ASSERT_TRUE(Settled());
  leaving.reset();  // the screen is left after the answers arrived, before the next frame
  // By now both results have been handed to the queue, so one drain is enough. It also means that
  // checking the owner when the request is sent or the answer arrives would not do: the dropped
  // continuation has to be stopped after that.
  MainThreadQueue::Instance().Drain();
  EXPECT_EQ(leavingRuns, 0);
  EXPECT_EQ(stayingRuns, 1);
}

TEST_F(HttpTest, ResetAbandonsTransfersAndTheClientStartsAgain) {
  server.Get("/slow.py", [&](const httplib::Request&, httplib::Response& res) {
    server.Stall(10s);
    res.set_content("late", "text/plain");
  });
  server.Answer("/fast.py", 200, "fast", "text/plain");
  server.Start();

  bool abandonedRan = false;
  Http::Instance().GetText(server.BaseUrl() + "/slow.py", {},
                           [&](const HttpTextResult&) { abandonedRan = true; });
  // Waits for the request to reach the server, so that Reset meets a transfer under way and not
  // one that has yet to start.
  ASSERT_TRUE(server.WaitForRequests(1));
  Http::Instance().Reset();
  // Nothing may be pending as soon as Reset returns, although the handler can still be stalling.
  // The drain that follows shows that no result was queued for the abandoned request either.
  EXPECT_EQ(Http::Instance().Pending(), 0);
  MainThreadQueue::Instance().Drain();
  EXPECT_FALSE(abandonedRan);

  // The same instance must accept a new request after Reset, with no other call to set it up
  // again.
  auto got = GetText("/fast.py");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->body, "fast");
}

// Checks both in one request: through the proxy named in the environment it would not get this
// server's 302, and if the redirect were followed, the second route would be recorded.
TEST_F(HttpTest, RedirectsAreNotFollowedAndProxiesFromTheEnvironmentAreIgnored) {
  server.Get("/moved.py", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/elsewhere.py");
  });
  server.Answer("/elsewhere.py", 200, "elsewhere", "text/plain");
  server.Start();

  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  ::setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
  auto got = GetText("/moved.py");
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");

  // Asserted only after the proxy variables are unset. A failing ASSERT leaves the test at once
  // and would otherwise leave them set for the tests that follow.
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 302);
  EXPECT_EQ(server.RequestsFor("/elsewhere.py").size(), 0u);
  EXPECT_EQ(server.RequestsFor("/moved.py").size(), 1u);
}

// Names a local file, which a client that accepted file URLs could read. The refusal must arrive
// through the continuation, as other failures do, so a caller waiting for a result still gets one.
TEST_F(HttpTest, RequestsForOtherSchemesFail) {
  std::optional<HttpBytesResult> got;
  Http::Instance().GetBytes("file:///etc/hostname", {},
                            [&](const HttpBytesResult& r) { got = r; });
  ASSERT_TRUE(Frames([&] { return got.has_value(); }));
  EXPECT_FALSE(got->success);
  EXPECT_TRUE(got->body.empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The fixture other suites rely on: unrouted paths answer 404 and are
// recorded once; routed error answers are recorded once too.
TEST_F(HttpTest, LoopbackServerRecordsEveryRequestOnce) {
  server.Answer("/err.py", 500, "x");
  server.Start();
  ASSERT_TRUE(GetText("/nowhere.py?a=1&b=%E6%8E%A8"));
  ASSERT_TRUE(GetText("/err.py"));
  // Exactly two entries are expected for two requests, so an error answer recorded by both a route
  // and an error handler would show up here.
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/nowhere.py");
  // The query is kept as it was sent, while Param decodes it: the three escaped bytes are the
  // UTF-8 form of the one character expected below.
  EXPECT_EQ(requests[0].query, "a=1&b=%E6%8E%A8");
  EXPECT_EQ(requests[0].Param("b"), "推");
  EXPECT_EQ(requests[1].path, "/err.py");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(HttpTest, PictureDownloadsArriveDecodedWithTheirBytes) {
  Picture red(3, 2, {255, 0, 0, 255});
  const auto png = PictureCodec::EncodePng(red);
  // The path ends in .jpg but the body is a PNG, so the file name must not decide how the picture
  // is decoded.
  server.Answer("/vexilora/photos/a.jpg", 200, std::string(png.begin(), png.end()), "image/png");
  server.Answer("/vexilora/photos/html.jpg", 200, "<html></html>", "text/html");
  server.Answer("/vexilora/photos/gone.jpg", 404, "<html>404</html>", "text/html");
  server.Start();

  auto fetch = [&](const std::string& path) {
    std::optional<HttpPictureResult> got;
    Http::Instance().GetPicture(server.BaseUrl() + path, {},
                                [&](const HttpPictureResult& r) { got = r; });
    EXPECT_TRUE(Frames([&] { return got.has_value(); }));
    // After a timeout this gives a default result instead of reading an empty optional, so the
    // test goes on to report its own checks.
    return got.value_or(HttpPictureResult{});
  };

  const auto ok = fetch("/vexilora/photos/a.jpg");
  EXPECT_TRUE(ok.success) << ok.error;
  EXPECT_EQ(ok.body, png);
  ASSERT_TRUE(ok.picture);
  EXPECT_EQ(*ok.picture, red);

  const auto html = fetch("/vexilora/photos/html.jpg");
  EXPECT_FALSE(html.success);
  EXPECT_FALSE(html.picture);
  EXPECT_FALSE(html.error.empty());

  const auto gone = fetch("/vexilora/photos/gone.jpg");
  EXPECT_FALSE(gone.success);
  EXPECT_EQ(gone.status, 404);
  EXPECT_TRUE(gone.body.empty());
  EXPECT_FALSE(gone.picture);
}

// A hostile or broken server cannot make the game hold an answer without
// bound: a body past the limit, declared or streamed without end, and a small
// picture file declaring a huge picture, each fail their request.
TEST_F(HttpTest, AnswersAboveTheSizeLimitsFail) {
  const size_t limit = Http::MAX_BODY_BYTES;
  // The limit is inclusive: a body of exactly that many bytes succeeds and one byte more fails.
  server.Answer("/at_limit.py", 200, std::string(limit, 'x'), "application/json");
  server.Answer("/over_limit.py", 200, std::string(limit + 1, 'x'), "application/json");
  server.Get("/endless.py", [](const httplib::Request&, httplib::Response& res) {
    // Sends 1 MiB per call and never signals the end, and a chunked answer declares no length. The
    // client therefore has to count what it receives and break off, after which the write fails
    // and the provider stops.
    res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
      static const std::string chunk(1 << 20, ' ');
      return sink.write(chunk.data(), chunk.size());
    });
  });
  const auto huge = vextest::PngDeclaring(20000, 20000);
  server.Answer("/huge.png", 200, std::string(huge.begin(), huge.end()), "image/png");
  server.Start();

  struct Case {
    const char* path;
    bool picture;
    bool success;
  };
  for (const Case c : {Case{"/at_limit.py", false, true}, Case{"/over_limit.py", false, false},
                       Case{"/endless.py", false, false}, Case{"/huge.png", true, false}}) {
    SCOPED_TRACE(c.path);
    std::optional<HttpBytesResult> got;
    if (c.picture) {
      // The picture is checked inside the continuation because what is kept afterwards is the
      // common bytes result, which has no picture.
      Http::Instance().GetPicture(server.BaseUrl() + c.path, {}, [&](const HttpPictureResult& r) {
        EXPECT_FALSE(r.picture);
        got = r;
      });
    } else {
      Http::Instance().GetText(server.BaseUrl() + c.path, {}, [&](const HttpTextResult& r) {
        got = HttpBytesResult{r.success, r.status, {r.body.begin(), r.body.end()}, r.error};
      });
    }
    ASSERT_TRUE(Frames([&] { return got.has_value(); }));
    EXPECT_EQ(got->success, c.success) << got->error;
    EXPECT_EQ(got->error.empty(), c.success) << got->error;
    if (c.success) {
      EXPECT_EQ(got->body.size(), limit);
    } else if (!c.picture) {
      // Picture requests are left out here: their download succeeded and only the decoding failed,
      // so they keep their bytes.
      EXPECT_TRUE(got->body.empty());
    }
  }
}

// Pictures made to stall a decoder (100,000 tiny scans, a small file) are
// decoded within their bounds on the decode workers: each fails through its
// request's failure path, bytes handed out, while an answer and a picture
// asked for after them, with every worker given a hostile one, still arrive.
TEST_F(HttpTest, HostilePicturesFailWithoutHoldingUpOtherRequests) {
  // A picture of 1024 × 1024 has 128 × 128 = 16,384 blocks of 8 × 8, so 100,000 scans would mean
  // about 1.6 billion block visits if decoded in full.
  const auto hostile = vextest::ProgressiveJpegOfScans(1024, 1024, 100000);
  const auto fine = PictureCodec::EncodeJpeg(Picture(8, 8, {0, 0, 255, 255}));
  server.Answer("/vexilora/photos/hostile.jpg", 200, std::string(hostile.begin(), hostile.end()), "image/jpeg");
  server.Answer("/vexilora/photos/fine.jpg", 200, std::string(fine.begin(), fine.end()), "image/jpeg");
  server.Answer("/get_user.py", 200, R"({"ret":1})", "application/json");
  server.Start();

  // One more than there are decode threads, so that each can be busy with such a picture while
  // another is still waiting.
  constexpr std::size_t kHostile = Http::DECODE_THREADS + 1;
  std::vector<HttpPictureResult> refused;
  std::optional<HttpTextResult> text;
  std::optional<HttpPictureResult> picture;
  for (std::size_t i = 0; i < kHostile; ++i)
    Http::Instance().GetPicture(server.BaseUrl() + "/vexilora/photos/hostile.jpg", {},
                                [&](HttpPictureResult& r) { refused.push_back(std::move(r)); });
  // The requests below are sent only once all of these have reached the server, which makes them
  // the later ones.
  ASSERT_TRUE(server.WaitForRequests(kHostile));
  Http::Instance().GetText(server.BaseUrl() + "/get_user.py", {}, [&](const HttpTextResult& r) { text = r; });
  Http::Instance().GetPicture(server.BaseUrl() + "/vexilora/photos/fine.jpg", {},
                              [&](HttpPictureResult& r) { picture = std::move(r); });
  // All results share the 10 s limit of Frames, so a decoder that worked through the scans without
  // a bound would make the test fail here.
  ASSERT_TRUE(Frames([&] { return text && picture && refused.size() == kHostile; }));

  EXPECT_TRUE(text->success) << text->error;
  EXPECT_EQ(text->body, R"({"ret":1})");
  EXPECT_TRUE(picture->success) << picture->error;
  ASSERT_TRUE(picture->picture);
  EXPECT_EQ(picture->picture->width, 8);
  for (const auto& r : refused) {
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.picture);
    EXPECT_NE(r.error.find("picture"), std::string::npos) << r.error;
    // Compares the whole file, so the refused picture's bytes must be neither cut short nor
    // altered by the attempt to decode them.
    EXPECT_EQ(r.body, hostile);
  }
  EXPECT_TRUE(Settled());
}

// A screen full of icons asks for them all at once. A server with a few
// workers, each kept by its idle kept-alive connection for seconds, still
// serves every one of them at once: the client opens no more connections to
// one host than that and the transfers queue for one, instead of waiting in
// the server's accept queue for a worker.
TEST_F(HttpTest, ABurstOfPictureDownloadsReusesAFewConnections) {
  Picture blue(4, 4, {0, 0, 255, 255});
  const auto png = PictureCodec::EncodePng(blue);
  httplib::Server http;
  constexpr std::size_t kWorkers = 8;
  // Stops the build if the client's limit is raised above the number of workers. The surplus
  // connections would then wait behind kept-alive ones, which is the very delay this test rules
  // out.
  static_assert(Http::MAX_HOST_CONNECTIONS > 0 && Http::MAX_HOST_CONNECTIONS <= kWorkers);
  // The server takes ownership of the pool returned here and deletes it when it stops listening.
  http.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  http.set_tcp_nodelay(true);
  http.Get(R"(/icons/(\d+)\.png)", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(png.begin(), png.end()), "image/png");
  });
  // Binding before the thread starts makes the port known here. The loop below then waits until
  // the server is listening, so no request is sent too early.
  const int port = http.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { http.listen_after_bind(); });
  while (!http.is_running()) std::this_thread::sleep_for(1ms);

  // With at most 8 connections, 60 downloads mean that at least one connection carries 8 or more
  // of them, so the test cannot pass without reuse.
  constexpr int kIcons = 60;
  int arrived = 0;
  for (int i = 0; i < kIcons; ++i)
    Http::Instance().GetPicture("http://127.0.0.1:" + std::to_string(port) + "/icons/" + std::to_string(i) + ".png",
                                {}, [&](const HttpPictureResult& r) {
                                  EXPECT_TRUE(r.success) << r.error;
                                  ++arrived;
                                });
  // Uses EXPECT and not ASSERT so that a failure still reaches the cleanup: leaving early would
  // destroy a joinable thread, which ends the whole program.
  EXPECT_TRUE(Frames([&] { return arrived == kIcons; })) << arrived << " of " << kIcons << " arrived";
  // Abandons downloads still missing after a timeout, so that their continuations, which hold the
  // local counter by reference, do not run later. The server is stopped next, which lets the
  // listening thread return and be joined.
  Http::Instance().Reset();
  http.stop();
  listener.join();
}

}  // namespace
}  // namespace engine

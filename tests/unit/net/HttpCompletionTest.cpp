/*
 * Feeds hand-built transfers to HttpCompletion and checks the result a caller would get, with no
 * network or threads involved. Small helpers build the three ways a transfer can end: an answer, a
 * transport error, or a body cut off at the size limit. The same table of endings goes through the
 * text, bytes and multipart paths, so their rules are compared case by case. Further tests cover
 * the work run on a text body and the decoding of pictures.
 */
#include "engine/net/HttpCompletion.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/media/PictureCodec.h"
#include "tests/fixtures/TestPhotos.h"

namespace engine {
namespace {

// Leaves the transport error and the size flag at their defaults, which the successful cases need
// to count as no failure.
HttpTransfer Answer(long status, std::string reason, std::string body) {
  HttpTransfer transfer;
  transfer.status = status;
  transfer.reason = std::move(reason);
  transfer.body = std::move(body);
  return transfer;
}

HttpTransfer TransportFailure(std::string error) {
  HttpTransfer transfer;
  transfer.transportError = std::move(error);
  return transfer;
}

// Keeps a status and some body on purpose: with 200 and "partial" the transfer looks like a
// success in all but the flag, so the flag alone has to fail it.
HttpTransfer TooLarge(long status) {
  HttpTransfer transfer = Answer(status, "OK", "partial");
  transfer.tooLarge = true;
  return transfer;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every way a transfer can end, through each kind of request: a GET of text,
// a GET of bytes, and the multipart POST (which hands out any status).
TEST(HttpCompletionTest, EveryOutcomeOfATransferForGetsAndThePost) {
  // The two success columns differ only for error statuses: a 404 fails the GET but is handed out
  // to the POST. Without a complete answer both are false.
  struct Case {
    const char* what;
    HttpTransfer transfer;
    bool getSucceeds;
    bool postSucceeds;
    std::string error;  // a part of the GET's error text
  };
  // The error text must contain the limit in digits. For the 404 over the limit this also shows
  // that the size is reported and not the status.
  const std::string limit = std::to_string(Http::MAX_BODY_BYTES);
  const std::vector<Case> cases = {
      {"200", Answer(200, "OK", R"({"ret":1})"), true, true, ""},
      {"204 without a body", Answer(204, "No Content", ""), true, true, ""},
      {"a redirect is an answer", Answer(302, "Found", "moved"), true, true, ""},
      {"404", Answer(404, "Not Found", "<html>404</html>"), false, true, "HTTP 404 Not Found"},
      {"500 without a reason phrase", Answer(500, "", R"({"ret":0})"), false, true, "HTTP 500"},
      {"400, the first error status", Answer(400, "Bad Request", "bad"), false, true, "HTTP 400 Bad Request"},
      {"no answer", TransportFailure("Connection refused"), false, false, "Connection refused"},
      {"over the size limit", TooLarge(200), false, false, limit},
      {"an error status over the size limit", TooLarge(404), false, false, limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second argument chooses the rule: false fails statuses from 400 up, true accepts
    // whatever status came with a complete answer.
    const HttpTextResult text = HttpCompletion::Text(c.transfer, false);
    EXPECT_EQ(text.success, c.getSucceeds) << text.error;
    EXPECT_EQ(text.status, c.transfer.status);
    EXPECT_EQ(text.body, c.getSucceeds ? c.transfer.body : "") << "an error answer's body is never handed out";
    if (c.getSucceeds) {
      EXPECT_EQ(text.error, "");
    } else {
      EXPECT_TRUE(Contains(text.error, c.error)) << text.error;
      // TransferError must give the same text for the same transfer and flag, so a caller using it
      // directly sees no other wording.
      EXPECT_EQ(HttpCompletion::TransferError(c.transfer, false), text.error);
    }

    // Bytes is compared with the text result instead of the table, which ties the two GET paths to
    // each other.
    const HttpBytesResult bytes = HttpCompletion::Bytes(c.transfer);
    EXPECT_EQ(bytes.success, text.success);
    EXPECT_EQ(bytes.status, text.status);
    EXPECT_EQ(bytes.error, text.error);
    EXPECT_EQ(std::string(bytes.body.begin(), bytes.body.end()), text.body);

    const HttpTextResult post = HttpCompletion::Text(c.transfer, true);
    EXPECT_EQ(post.success, c.postSucceeds) << post.error;
    EXPECT_EQ(post.status, c.transfer.status);
    EXPECT_EQ(post.body, c.postSucceeds ? c.transfer.body : "");
    // An error text is present exactly when the request failed, so callers may test either one.
    EXPECT_EQ(post.error.empty(), c.postSucceeds) << post.error;
  }
}

TEST(HttpCompletionTest, StatusErrorNamesTheCodeAndAnyReason) {
  EXPECT_EQ(HttpCompletion::StatusError(404, "Not Found"), "HTTP 404 Not Found");
  EXPECT_EQ(HttpCompletion::StatusError(503, ""), "HTTP 503");
}

// Work on a text body runs only after a successful transfer; what it leaves
// in the body is handed out, and what it throws fails the request.
TEST(HttpCompletionTest, TextWorkRunsOnSuccessOnlyAndWhatItThrowsFailsTheRequest) {
  int runs = 0;
  const Http::TextWork upper = [&](std::string& body) {
    ++runs;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (char& ch : body) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  };
  const HttpTextResult done = HttpCompletion::Text(Answer(200, "OK", "records"), false, upper);
  EXPECT_TRUE(done.success);
  EXPECT_EQ(done.body, "RECORDS");
  EXPECT_EQ(runs, 1);

  // One failure of each kind goes through the same counting work, so the counter must still be 1
  // afterwards.
  for (HttpTransfer failed : {Answer(404, "Not Found", "gone"), TransportFailure("Timeout"), TooLarge(200)}) {
    const HttpTextResult result = HttpCompletion::Text(failed, false, upper);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.body, "");
  }
  EXPECT_EQ(runs, 1) << "no work on a failed transfer";

  // Changes the body before throwing, so a result that passed on the half-changed text would show
  // "half read".
  const Http::TextWork throws = [](std::string& body) {
    body = "half read";
    throw std::runtime_error("line 3: not a record");
  };
  const HttpTextResult thrown = HttpCompletion::Text(Answer(200, "OK", "[1,2,"), false, throws);
  EXPECT_FALSE(thrown.success);
  EXPECT_EQ(thrown.status, 200);
  EXPECT_EQ(thrown.error, "line 3: not a record");
  EXPECT_EQ(thrown.body, "") << "what the work left behind is not handed out";
}

// A picture download: a picture decodes and keeps its bytes; bytes that are
// no picture, or a picture above the pixel bound, fail with their bytes kept
// (a cache may still want to know what came); a failed transfer decodes
// nothing and hands out nothing.
TEST(HttpCompletionTest, PictureOutcomes) {
  const Picture red(3, 2, {255, 0, 0, 255});
  // PNG is lossless, so the decoded picture can be compared with the source pixel for pixel. The
  // JPEG is checked by its width only.
  const auto png = PictureCodec::EncodePng(red);
  const auto jpeg = PictureCodec::EncodeJpeg(Picture(8, 8, {0, 0, 255, 255}));
  // Declares 20000 × 20000, that is 400 million pixels, which must be refused.
  const auto huge = vextest::PngDeclaring(20000, 20000);
  const std::string asText(png.begin(), png.end());
  // Success and bytesKept are separate columns because a 200 whose body does not decode fails and
  // still keeps its bytes.
  struct Case {
    const char* what;
    HttpTransfer transfer;
    bool success;
    int width;  // of the decoded picture, 0 when none
    bool bytesKept;
    std::string error;
  };
  // The 404 case carries a valid PNG, so only its status can be what fails it.
  const std::vector<Case> cases = {
      {"a PNG", Answer(200, "OK", asText), true, 3, true, ""},
      {"a JPEG", Answer(200, "OK", std::string(jpeg.begin(), jpeg.end())), true, 8, true, ""},
      {"a page, not a picture", Answer(200, "OK", "<html></html>"), false, 0, true, "picture"},
      {"no bytes at all", Answer(200, "OK", ""), false, 0, true, "picture"},
      {"a picture above the pixel bound", Answer(200, "OK", std::string(huge.begin(), huge.end())), false, 0, true,
       "picture"},
      {"a picture with an error status", Answer(404, "Not Found", asText), false, 0, false, "HTTP 404 Not Found"},
      {"no answer", TransportFailure("Connection refused"), false, 0, false, "Connection refused"},
      {"over the size limit", TooLarge(200), false, 0, false, std::to_string(Http::MAX_BODY_BYTES)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpPictureResult result = HttpCompletion::Picture(c.transfer);
    EXPECT_EQ(result.success, c.success) << result.error;
    EXPECT_EQ(result.status, c.transfer.status);
    EXPECT_EQ(result.picture ? result.picture->width : 0, c.width);
    EXPECT_EQ(std::string(result.body.begin(), result.body.end()), c.bytesKept ? c.transfer.body : "");
    EXPECT_TRUE(Contains(result.error, c.error)) << result.error;
    EXPECT_EQ(result.error.empty(), c.success) << result.error;
  }
  const HttpPictureResult decoded = HttpCompletion::Picture(Answer(200, "OK", asText));
  // Stops the test here if there is no picture, since the next line dereferences it.
  ASSERT_TRUE(decoded.picture);
  EXPECT_EQ(*decoded.picture, red);
}

}  // namespace
}  // namespace engine

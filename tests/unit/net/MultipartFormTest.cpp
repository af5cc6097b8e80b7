#include "engine/net/MultipartForm.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/LoopbackServer.h"
#include "tests/unit/backend/BackendTestSupport.h"

namespace engine {
namespace {

using vextest::LoopbackServer;
using vextest::RecordedPart;

// Posts `parts`, encoded, to a loopback server, whose multipart parser reads
// them back.
class MultipartFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Post("/upload", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    server.Start();
  }

  std::vector<RecordedPart> SendAndReadBack(const std::vector<FormPart>& parts, const std::string& boundary) {
    httplib::Client client("127.0.0.1", server.Port());
    const auto answer = client.Post("/upload", MultipartForm::Encode(parts, boundary),
                                    MultipartForm::ContentType(boundary).c_str());
    EXPECT_TRUE(answer);
    if (!answer) return {};
    EXPECT_EQ(answer->status, 200);
    return server.LastRequest().parts;
  }

  LoopbackServer server;
};

TEST_F(MultipartFormTest, PartsAreReadBackInOrderWithTheirNamesFilesAndBytes) {
  const std::string boundary = MultipartForm::NewBoundary();
  // Contents that look like the body's own framing: line breaks, dashes,
  // a delimiter with the boundary's fixed start but not the boundary.
  const std::string jpeg = std::string("\xFF\xD8\xFF\x00\r\n--\r\n\r\n", 12) + "\r\n------VexiloraForm\r\n\xFF\xD9";
  const std::vector<FormPart> parts = {
      FormPart::Text("app_id", "vexilora"),
      FormPart::Text("empty", ""),
      FormPart::Text("lines", "one\r\ntwo\r\n\r\n--three--"),
      FormPart::File("file", "vexilora_42.jpg", "image/jpeg", jpeg),
      FormPart::File("blob", "data.bin", "", std::string("\0\1\2", 3)),
  };
  const auto got = SendAndReadBack(parts, boundary);
  ASSERT_EQ(got.size(), parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i].name);
    EXPECT_EQ(got[i].name, parts[i].name);
    EXPECT_EQ(got[i].content, parts[i].content);
    EXPECT_EQ(got[i].fileName, parts[i].fileName);
  }
  EXPECT_EQ(got[0].contentType, "");
  EXPECT_EQ(got[3].contentType, "image/jpeg");
  EXPECT_EQ(got[4].contentType, "application/octet-stream") << "a file without a type is sent as bytes";

  const std::string body = MultipartForm::Encode(parts, boundary);
  EXPECT_TRUE(body.ends_with("\r\n--" + boundary + "--\r\n"));
  EXPECT_EQ(MultipartForm::Encode({}, boundary), "--" + boundary + "--\r\n");
}

// A name or file name cannot end its quoted parameter early or start a
// header line of its own: quotes and line breaks are percent-encoded, as
// browsers send them, and the parser sees the rest of the part unchanged.
TEST_F(MultipartFormTest, NamesAndFileNamesAreQuotedSafely) {
  struct Case {
    std::string fileName;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"plain.jpg", "plain.jpg"},
      {"quote\".jpg", "quote%22.jpg"},
      {"a.jpg\"; name=\"other", "a.jpg%22; name=%22other"},
      {"line\r\nContent-Type: text/html\r\n.jpg", "line%0D%0AContent-Type: text/html%0D%0A.jpg"},
      {"bare\rcr\nlf.jpg", "bare%0Dcr%0Alf.jpg"},
      {"ünïcode 写真.jpg", "ünïcode 写真.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(MultipartForm::QuoteParameter(c.fileName), c.sent);
    const auto got = SendAndReadBack({FormPart::File("fi\"le", c.fileName, "image/png", "PNG"),
                                      FormPart::Text("user_id", "42")},
                                     MultipartForm::NewBoundary());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "fi%22le");
    EXPECT_EQ(got[0].fileName, c.sent);
    EXPECT_EQ(got[0].contentType, "image/png");
    EXPECT_EQ(got[0].content, "PNG");
    EXPECT_EQ(got[1].name, "user_id");
    EXPECT_EQ(got[1].content, "42");
  }
}

// Boundaries are new for every form, made of characters a boundary may hold
// (RFC 2046: at most 70, here letters, digits and dashes), and occur in no
// part of the form.
TEST_F(MultipartFormTest, BoundariesDifferAndAreValid) {
  const std::vector<FormPart> parts = {FormPart::Text("a", "------VexiloraForm"),
                                       FormPart::File("f", "x.jpg", "image/jpeg", std::string(4096, '-'))};
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string boundary = MultipartForm::NewBoundary();
    EXPECT_TRUE(seen.insert(boundary).second) << boundary;
    EXPECT_LE(boundary.size(), 70u);
    EXPECT_GE(boundary.size(), 27u);
    for (char ch : boundary) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-') << boundary;
    for (const FormPart& part : parts) EXPECT_EQ(part.content.find(boundary), std::string::npos);
  }
  EXPECT_EQ(MultipartForm::ContentType("abc"), "multipart/form-data; boundary=abc");
}

// The game's own server reads the browser's icon upload with its own parser:
// the picture arrives byte for byte and is served back.
TEST(MultipartFormServerTest, TheGameServerTakesAnIconUploadBuiltThisWay) {
  backendtest::TestServer server;
  server.Start();
  const std::string me = server.NewUser();
  const std::string picture = backendtest::MakeJpeg(48, 48);
  const std::string boundary = MultipartForm::NewBoundary();
  const std::vector<FormPart> parts = {
      FormPart::Text("app_id", "vexilora"),
      FormPart::Text("note", "\r\n--" + boundary.substr(0, 20) + "\r\n"),
      FormPart::Text("user_id", me),
      FormPart::File("file", "vexilora_" + me + ".jpg", "image/jpeg", picture),
  };
  const auto answer = server.Client().Post("/upload_user_image.py", server.SecretOf(me),
                                           MultipartForm::Encode(parts, boundary),
                                           MultipartForm::ContentType(boundary).c_str());
  ASSERT_TRUE(answer);
  const auto reply = nlohmann::json::parse(answer->body);
  ASSERT_EQ(reply["ret"], 1) << answer->body;
  const auto served = server.Client().Get(("/images/user_image/vexilora/" + reply["data"].get<std::string>() + ".jpg").c_str());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, picture);
}

}  // namespace
}  // namespace engine

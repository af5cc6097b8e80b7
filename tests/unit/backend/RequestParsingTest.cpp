// How the server reads what clients send it before any endpoint sees it:
// percent-decoding of paths and values, query and urlencoded form lists, and
// multipart forms.
#include <gtest/gtest.h>

#include "backend/MultipartForm.h"
#include "backend/RequestTarget.h"

namespace vexilora::backend {
namespace {

// The first "?" ends the path and later ones belong to the query, so "/a?b?c" gives "/a" and
// "b?c". A "?" with nothing after it gives the same empty query as none at all.
TEST(RequestTarget, PathsAndQueriesAreDecodedAsTheGameEscapesThem) {
  const struct {
    std::string target, path, query;
  } cases[] = {
      {"/get_user.py?app_id=1&user_id=2", "/get_user.py", "app_id=1&user_id=2"},
      {"/images/a%20b+c.jpg", "/images/a b+c.jpg", ""},  // "+" is a space only in values
      {"/add%5Fpoint.py?", "/add_point.py", ""},
      {"/x%zz%4", "/x%zz%4", ""},  // malformed escapes stay
      {"/x%4a%4A", "/xJJ", ""},
      {"/a?b?c", "/a", "b?c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TargetPath(c.target), c.path) << c.target;
    EXPECT_EQ(TargetQuery(c.target), c.query) << c.target;
  }
  // Both "id" pairs are kept, a name without "=" gets an empty value, "=v" keeps its empty name,
  // and the empty piece between the two "&" yields no pair.
  EXPECT_EQ(DecodeQuery("name=%E3%83%9F%E3%82%AF+x&&flag&id=1&id=2&=v"),
            (Params{{"name", "ミク x"}, {"flag", ""}, {"id", "1"}, {"id", "2"}, {"", "v"}}));
  EXPECT_EQ(DecodeQuery(""), Params());
}

TEST(UploadForm, PartsAreFoundByTheirOwnName) {
  const std::string type = "multipart/form-data; boundary=XyZ";
  // The file part puts filename before name on purpose: name=" also occurs inside filename=", so a
  // plain text search would file the picture under "icon.jpg".
  const std::string body =
      "preamble\r\n--XyZ\r\nContent-Disposition: form-data; name=\"app_id\"\r\n\r\n1\r\n"
      "--XyZ\r\ncontent-disposition: form-data; filename=\"icon.jpg\"; name=\"file\"\r\n"
      "Content-Type: image/jpeg\r\n\r\n\xff\xd8\r\n--XyZ\r\n"
      "Content-Disposition: form-data; name=\"app_id\"\r\n\r\n2\r\n"
      "--XyZ\r\nContent-Type: text/plain\r\n\r\nno name\r\n--XyZ--\r\n";
  // Must stop here on nullopt, because *parts is read below.
  const auto parts = ParseMultipartForm(type, body);
  ASSERT_TRUE(parts);
  // Of two parts with one name the first wins, the part without a name is dropped, and the line
  // break before a delimiter is not content: "file" is exactly two bytes.
  EXPECT_EQ(*parts, (std::map<std::string, std::string>{{"app_id", "1"}, {"file", "\xff\xd8"}}));
  EXPECT_EQ(ParseMultipartForm("Multipart/Form-Data;boundary=\"XyZ\"", body), parts) << "case and quotes";
}

TEST(UploadForm, WhatIsNotAWholeFormIsNone) {
  // Complete except for the closing delimiter, which the rows about the type append themselves.
  const std::string part = "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n";
  const struct {
    const char* what;
    std::string type, body;
  } cases[] = {
      {"another type", "application/x-www-form-urlencoded; boundary=b", part + "--b--"},
      {"no boundary", "multipart/form-data", part + "--b--"},
      {"an empty boundary", "multipart/form-data; boundary=", part + "--b--"},
      {"a boundary over 200 bytes", "multipart/form-data; boundary=" + std::string(201, 'b'), part + "--b--"},
      {"no delimiter", "multipart/form-data; boundary=b", "just text"},
      {"no closing delimiter", "multipart/form-data; boundary=b", part},
      {"a part without its blank line", "multipart/form-data; boundary=b", "--b\r\nname=\"a\"\r\n1\r\n--b--"},
      {"junk after a delimiter", "multipart/form-data; boundary=b", "--bjunk\r\n\r\n1\r\n--b--"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMultipartForm(c.type, c.body), std::nullopt) << c.what;
  // The longest boundary accepted. A form with no parts gives an empty map, which callers can tell
  // from the nullopt of a malformed one.
  EXPECT_EQ(ParseMultipartForm("multipart/form-data; boundary=" + std::string(200, 'b'),
                               "--" + std::string(200, 'b') + "--"),
            (std::map<std::string, std::string>{}))
      << "a 200-byte boundary and no parts";
}

}  // namespace
}  // namespace vexilora::backend

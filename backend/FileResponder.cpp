/*
 * Turns what the image store, the page's files and the console hand back into HTTP responses. Each
 * method asks its own source and builds the response through Answer, or directly where a file is
 * streamed or a HEAD needs a length without a body. An exception on the way is passed to Failed,
 * so the caller receives a response instead of a throw.
 */
#include "backend/FileResponder.h"

#include "backend/ImageStore.h"
#include "backend/RequestTarget.h"
#include "backend/WebFiles.h"
#include "backend/console/Console.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace vexilora::backend {

namespace beast = boost::beast;

Response FileResponder::Image(const Request& req, const std::string& name) {
  const unsigned version = req.version();
  const bool keepAlive = req.keep_alive();
  try {
    // An empty name is never looked up; it ends in the same 404 as an unresolved name or a file
    // that will not open.
    const auto file = name.empty() ? std::nullopt : images_.Resolve(name);
    std::ifstream in;
    if (file) in.open(*file, std::ios::binary);
    if (!file || !in) return Answer(http::status::not_found, version, keepAlive);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return Answer(http::status::ok, version, keepAlive, bytes.str(), ImageStore::ContentType(*file).c_str());
  } catch (...) {
    return Failed(req, std::current_exception());
  }
}

std::variant<Response, FileResponse> FileResponder::Page(const Request& req, const std::string& path) {
  const unsigned version = req.version();
  const bool keepAlive = req.keep_alive();
  const bool head = req.method() == http::verb::head;
  try {
    if (!head && req.method() != http::verb::get) return Answer(http::status::not_found, version, keepAlive);
    // The query survives the redirect: "/play?x=1" goes to "/play/?x=1". It is cut from the raw
    // target.
    if (path == "/play") {
      // The page's relative URLs need the folder's slash.
      Response res = Answer(http::status::moved_permanently, version, keepAlive);
      const std::string_view target = req.target();
      const auto question = target.find('?');
      res.set(http::field::location,
              "/play/" + std::string(question == std::string_view::npos ? "" : target.substr(question)));
      return res;
    }
    // Drops the six characters of "/play/", so "/play/a/b.js" looks up "a/b.js". The path must
    // therefore start with that prefix, and web_ must be set.
    const auto file = web_->Find(std::string_view(path).substr(6), req[http::field::accept_encoding]);
    if (!file) return Answer(http::status::not_found, version, keepAlive);
    // Generic because it fills both Response and FileResponse. A FileResponse does not come from
    // Answer, so the isolation headers are set here; on a 304 they merely replace equal ones.
    auto describe = [&file](auto& res) {
      Isolate(res);
      res.set(http::field::cache_control, file->cacheControl);
      res.set(http::field::etag, file->etag);
      res.set(http::field::last_modified, file->lastModified);
      if (file->varies) res.set(http::field::vary, "Accept-Encoding");
    };
    if (WebFiles::NotModified(*file, req[http::field::if_none_match], req[http::field::if_modified_since])) {
      Response res = Answer(http::status::not_modified, version, keepAlive);
      describe(res);
      return res;
    }
    auto headers = [&](auto& res) {
      describe(res);
      res.set(http::field::content_type, file->contentType);
      if (!file->contentEncoding.empty()) res.set(http::field::content_encoding, file->contentEncoding);
      res.keep_alive(keepAlive);
    };
    // The length comes from the file's record, as prepare_payload would count the empty body and
    // announce 0.
    if (head) {
      Response res{http::status::ok, version};
      headers(res);
      res.content_length(file->size);
      return res;
    }
    FileResponse res{http::status::ok, version};
    beast::error_code ec;
    res.body().open(file->path.c_str(), beast::file_mode::scan, ec);
    // The file can vanish between the lookup and this open, which then counts as not found.
    if (ec) return Answer(http::status::not_found, version, keepAlive);
    headers(res);
    res.prepare_payload();
    return res;
  } catch (...) {
    return Failed(req, std::current_exception());
  }
}

Response FileResponder::ConsolePage(const Request& req, const std::string& path,
                                    const boost::asio::ip::tcp::endpoint& peer) {
  try {
    ConsoleRequest in;
    in.method = std::string(req.method_string());
    in.path = path;
    in.query = DecodeQuery(TargetQuery(req.target()));
    // The form type is exactly 33 characters long, so the cut ignores a trailing parameter such as
    // "; charset=utf-8".
    if (beast::iequals(req[http::field::content_type].substr(0, 33), "application/x-www-form-urlencoded"))
      in.form = DecodeQuery(req.body());
    in.body = req.body();
    for (const auto& field : req) {
      std::string name(field.name_string());
      // Names are stored in lower case so that lookups need not care how the client spelled them.
      // The unsigned char parameter matters: tolower is undefined for negative values.
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      in.headers[name] = std::string(field.value());
    }
    in.peer = peer.address().to_string();
    in.peerIsLoopback = peer.address().is_loopback();
    ConsoleResponse out = console_.Respond(in);
    Response res = Answer(static_cast<http::status>(out.status), req.version(), req.keep_alive(), std::move(out.body),
                          out.contentType.c_str());
    // Answer sets a content type for a 200 or a non-empty body, which would leave an empty header
    // here.
    if (out.contentType.empty()) res.erase(http::field::content_type);
    // insert, unlike set, keeps earlier fields of the same name, so several Set-Cookie lines can
    // stand side by side.
    for (const auto& [name, value] : out.headers) res.insert(name, value);
    if (req.method() == http::verb::head) res.body().clear();
    res.prepare_payload();
    return res;
  } catch (...) {
    return Failed(req, std::current_exception());
  }
}

}  // namespace vexilora::backend

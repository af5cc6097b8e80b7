#pragma once

#include "backend/HttpAnswer.h"

#include <boost/asio/ip/tcp.hpp>

#include <string>
#include <variant>

namespace vexilora::backend {

class Console;
class ImageStore;
class WebFiles;

// The answers that are files and pages rather than endpoint calls: the
// pictures of the image store, the browser build's page under /play/ and the
// operators' console. Each runs on a worker and answers whatever failed as
// Failed does.
class FileResponder {
 public:
  // web may be null (no page served).
  FileResponder(ImageStore& images, WebFiles* web, Console& console) : images_(images), web_(web), console_(console) {}

  // GET /images/NAME: the picture NAME names in the image store, or 404.
  Response Image(const Request& req, const std::string& name);
  // GET or HEAD /play and below: a redirect to the folder's slash, or the
  // file of the page with its caching headers (304 when the client's copy is
  // current), or 404.
  std::variant<Response, FileResponse> Page(const Request& req, const std::string& path);
  // /console and below, any method: what the console answers.
  Response ConsolePage(const Request& req, const std::string& path, const boost::asio::ip::tcp::endpoint& peer);

 private:
  ImageStore& images_;
  WebFiles* web_;
  Console& console_;
};

}  // namespace vexilora::backend

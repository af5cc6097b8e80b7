/*
 * Builds the server's answers in two forms, a Beast message and ready-made bytes, and maps
 * exceptions to answers. Both forms take the isolation headers from kIsolation, so a change there
 * reaches both. Failed goes through Answer as well.
 */
#include "backend/HttpAnswer.h"

#include "backend/Api.h"
#include "backend/RequestTarget.h"
#include "backend/Sqlite.h"
#include "backend/StoreBusy.h"

#include <spdlog/spdlog.h>

namespace vexilora::backend {

std::string IsolationHeaderLines() {
  std::string lines;
  for (const auto& [name, value] : kIsolation) lines += std::string(name) + ": " + value + "\r\n";
  return lines;
}

Response Answer(http::status status, unsigned version, bool keepAlive, std::string body, const char* type) {
  Response res{status, version};
  Isolate(res);
  // An empty 404 gets no content type, while an empty 200 still does.
  if (!body.empty() || status == http::status::ok) res.set(http::field::content_type, type);
  res.body() = std::move(body);
  res.keep_alive(keepAlive);
  // Must follow the body, since it derives Content-Length from it.
  res.prepare_payload();
  return res;
}

std::string JsonAnswerBytes(unsigned version, bool keepAlive, std::string_view body) {
  std::string out;
  out.reserve(128 + body.size());
  out += version == 10 ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.1 200 OK\r\n";
  out += "Content-Type: ";
  out += kJson;
  out += "\r\n";
  // Built on the first call and reused, as the headers are constants.
  static const std::string isolation = IsolationHeaderLines();
  out += isolation;
  // HTTP/1.0 closes by default and 1.1 stays open, so a Connection line is written only to depart
  // from the default.
  if (version == 10 && keepAlive) out += "Connection: keep-alive\r\n";
  if (version != 10 && !keepAlive) out += "Connection: close\r\n";
  out += "Content-Length: ";
  out += std::to_string(body.size());
  out += "\r\n\r\n";
  out += body;
  return out;
}

Response Failed(const Request& req, std::exception_ptr error) {
  const std::string path = TargetPath(req.target());
  try {
    // Rethrowing lets the catch clauses sort the error by type, the specific ones first; error
    // must not be null. A busy store returns from its clause with status 200 and {"ret":160},
    // while everything else, other database errors included, falls through to the 500 below.
    std::rethrow_exception(error);
  } catch (const sql::Error& e) {
    spdlog::error("{} {} failed: {}", std::string(req.method_string()), path, e.what());
    if (e.IsBusy()) {
      return Answer(http::status::ok, req.version(), req.keep_alive(),
                    R"({"ret":)" + std::to_string(ret::kBusy) + "}");
    }
  } catch (const StoreBusy& e) {
    spdlog::error("{} {} failed: {}", std::string(req.method_string()), path, e.what());
    return Answer(http::status::ok, req.version(), req.keep_alive(), R"({"ret":)" + std::to_string(ret::kBusy) + "}");
  } catch (const std::exception& e) {
    spdlog::error("{} {} failed: {}", std::string(req.method_string()), path, e.what());
  } catch (...) {
    spdlog::error("{} {} failed", std::string(req.method_string()), path);
  }
  return Answer(http::status::internal_server_error, req.version(), req.keep_alive(), R"({"ret":0})");
}

}  // namespace vexilora::backend

#pragma once

#include <boost/beast/http.hpp>

#include <exception>
#include <string>
#include <string_view>
#include <utility>

// The messages the server reads and writes, and the answers every part of it
// puts together the same way.
namespace vexilora::backend {

namespace http = boost::beast::http;

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
// A file of the page, read from the disk as it is written out.
using FileResponse = http::response<http::file_body>;

inline constexpr const char* kJson = "application/json; charset=utf-8";

// Every answer carries these: the page under /play/ is cross-origin isolated
// (its threads need SharedArrayBuffer), and such a page may only load what
// says it may be embedded, its own endpoints and pictures among them.
inline constexpr std::pair<const char*, const char*> kIsolation[] = {
    {"Cross-Origin-Opener-Policy", "same-origin"},
    {"Cross-Origin-Embedder-Policy", "require-corp"},
    {"Cross-Origin-Resource-Policy", "same-origin"},
};

template <class Body>
void Isolate(http::response<Body>& res) {
  for (const auto& [name, value] : kIsolation) res.set(name, value);
}

// The isolation headers as the lines of a head, each ending in CRLF.
std::string IsolationHeaderLines();

// An answer with the isolation headers; a body (or a 200) comes with the
// content type.
Response Answer(http::status status, unsigned version, bool keepAlive, std::string body = {},
                const char* type = kJson);

// The bytes of Answer(status::ok, version, keepAlive, body) as Beast writes
// them, put together at once: a vote's answer is written in one go, without
// a Beast message and serializer for a few fixed lines.
std::string JsonAnswerBytes(unsigned version, bool keepAlive, std::string_view body);

// A request that failed with an exception answers 500; what failed is logged.
// A store that stayed busy through its short wait answers the protocol's
// failure instead, which the game handles as any refused call.
Response Failed(const Request& req, std::exception_ptr error);

}  // namespace vexilora::backend

// Beast speaks std::string_view, as the rest of the server does.
#define BOOST_BEAST_USE_STD_STRING_VIEW
#include "backend/Server.h"

#include "backend/Api.h"
#include "backend/ImageStore.h"
#include "backend/ServerTime.h"
#include "backend/Sqlite.h"
#include "backend/StoreBusy.h"
#include "backend/UserSecret.h"
#include "backend/WebFiles.h"
#include "backend/console/Console.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <spdlog/spdlog.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>

#ifndef VEX_BACKEND_CONTENT_DIR
#define VEX_BACKEND_CONTENT_DIR ""
#endif
#ifndef VEX_BACKEND_CONTENT_IMAGES_DIR
#define VEX_BACKEND_CONTENT_IMAGES_DIR ""
#endif

namespace vexilora::backend {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// The icon upload is at most 2 MB of picture plus the form around it. The
// limit counts the body as received, so it holds for chunked bodies too;
// compressed bodies are refused rather than inflated.
constexpr std::size_t kMaxBodyBytes = 3 * 1024 * 1024;
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
constexpr const char* kJson = "application/json; charset=utf-8";

// Every answer carries these: the page under /play/ is cross-origin isolated
// (its threads need SharedArrayBuffer), and such a page may only load what
// says it may be embedded, its own endpoints and pictures among them.
constexpr std::pair<const char*, const char*> kIsolation[] = {
    {"Cross-Origin-Opener-Policy", "same-origin"},
    {"Cross-Origin-Embedder-Policy", "require-corp"},
    {"Cross-Origin-Resource-Policy", "same-origin"},
};

// A keep-alive connection may wait this long for its next request; once its
// first byte is in, the request head must be complete within kHeadDeadline and
// the body within kBodyDeadline. Answers must be taken within kWriteDeadline,
// and a second more for every kSlowestReaderBytesPerSecond of their body.
constexpr auto kIdleTimeout = std::chrono::seconds(30);
constexpr auto kHeadDeadline = std::chrono::seconds(10);
constexpr auto kBodyDeadline = std::chrono::seconds(30);
constexpr auto kWriteDeadline = std::chrono::seconds(30);
constexpr std::uint64_t kSlowestReaderBytesPerSecond = 32 * 1024;
constexpr auto kLingerTime = std::chrono::seconds(2);
// Descriptors kept free for the database, pictures and logs.
constexpr int kReservedDescriptors = 128;

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
// A file of the page, read from the disk as it is written out.
using FileResponse = http::response<http::file_body>;

template <class Body>
void Isolate(http::response<Body>& res) {
  for (const auto& [name, value] : kIsolation) res.set(name, value);
}

std::string IsolationHeaderLines() {
  std::string lines;
  for (const auto& [name, value] : kIsolation) lines += std::string(name) + ": " + value + "\r\n";
  return lines;
}

// Percent-decoding; with plusIsSpace, "+" is a space (query values, as the
// game escapes them). A malformed escape stays as it is.
std::string Decode(std::string_view text, bool plusIsSpace) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hex(text[i + 1]);
      const int lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += plusIsSpace && c == '+' ? ' ' : c;
  }
  return out;
}

Params DecodeQuery(std::string_view query) {
  Params params;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      params.emplace(Decode(pair.substr(0, eq), true),
                     eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1), true));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return params;
}

// The named parts of a multipart/form-data body (name → content); none when
// the body is not such a form.
std::optional<std::map<std::string, std::string>> ParseForm(const Request& req) {
  const std::string_view type = req[http::field::content_type];
  const auto semicolon = type.find(';');
  if (!beast::iequals(type.substr(0, semicolon), "multipart/form-data")) return std::nullopt;
  std::string boundary;
  for (std::string_view rest = type.substr(semicolon == std::string_view::npos ? type.size() : semicolon);
       !rest.empty();) {
    rest.remove_prefix(1);
    const auto next = rest.find(';');
    std::string_view item = rest.substr(0, next);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    if (item.size() > 9 && beast::iequals(item.substr(0, 9), "boundary=")) {
      item.remove_prefix(9);
      if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
      boundary = std::string(item);
    }
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
  }
  if (boundary.empty() || boundary.size() > 200) return std::nullopt;
  const std::string_view body = req.body();
  const std::string delimiter = "--" + boundary;
  auto pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  std::map<std::string, std::string> parts;
  for (;;) {
    pos += delimiter.size();
    if (body.substr(pos, 2) == "--") return parts;  // the closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    const auto headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    const std::string_view headers = body.substr(pos, headersEnd - pos);
    const auto contentStart = headersEnd + 4;
    const auto end = body.find("\r\n" + delimiter, contentStart);
    if (end == std::string_view::npos) return std::nullopt;
    // The part's name from its Content-Disposition line.
    std::string name;
    for (std::string_view rest = headers; !rest.empty();) {
      const auto eol = rest.find("\r\n");
      const std::string_view line = rest.substr(0, eol);
      const auto colon = line.find(':');
      if (colon != std::string_view::npos && beast::iequals(line.substr(0, colon), "content-disposition")) {
        const auto key = line.find("name=\"", colon);
        // "filename=" also holds name="; the part's own name is the one
        // not preceded by "file".
        for (auto k = key; k != std::string_view::npos; k = line.find("name=\"", k + 1)) {
          if (k >= 4 && line.substr(k - 4, 4) == "file") continue;
          const auto close = line.find('"', k + 6);
          if (close != std::string_view::npos) name = std::string(line.substr(k + 6, close - k - 6));
          break;
        }
      }
      rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 2);
    }
    if (!name.empty()) parts.emplace(name, std::string(body.substr(contentStart, end - contentStart)));
    pos = end + 2;
  }
}

Response Answer(http::status status, unsigned version, bool keepAlive, std::string body = {},
                const char* type = kJson) {
  Response res{status, version};
  Isolate(res);
  if (!body.empty() || status == http::status::ok) res.set(http::field::content_type, type);
  res.body() = std::move(body);
  res.keep_alive(keepAlive);
  res.prepare_payload();
  return res;
}

// The bytes of Answer(status::ok, version, keepAlive, body) as Beast writes
// them, put together at once: a vote's answer is written in one go, without
// a Beast message and serializer for a few fixed lines.
std::string JsonAnswerBytes(unsigned version, bool keepAlive, std::string_view body) {
  std::string out;
  out.reserve(128 + body.size());
  out += version == 10 ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.1 200 OK\r\n";
  out += "Content-Type: ";
  out += kJson;
  out += "\r\n";
  static const std::string isolation = IsolationHeaderLines();
  out += isolation;
  if (version == 10 && keepAlive) out += "Connection: keep-alive\r\n";
  if (version != 10 && !keepAlive) out += "Connection: close\r\n";
  out += "Content-Length: ";
  out += std::to_string(body.size());
  out += "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace

fs::path DefaultContentDir() { return VEX_BACKEND_CONTENT_DIR; }
fs::path DefaultContentImagesDir() { return VEX_BACKEND_CONTENT_IMAGES_DIR; }

namespace {

// One endpoint call, as it reaches the Api: the endpoint's script name, the
// decoded query values (or, for the upload, the form's text fields) and the
// whole request, headers included.
struct ApiCall {
  std::string endpoint;
  Params params;
  const Request& request;
  std::optional<std::string> file;  // the upload's picture
};

class Connection;

// Vote answers waiting for the loop of their connections. The store's thread
// answers votes a group at a time: one wake-up of the loop then carries
// every answer that came in meanwhile, and the loop puts the HTTP answers
// together and writes them.
struct Outbox {
  struct Item {
    std::shared_ptr<Connection> connection;
    std::shared_ptr<const Request> request;
    std::string body;
    std::exception_ptr error;
  };
  std::mutex mutex;
  std::vector<Item> items;
  bool posted = false;      // a delivery is on its way to the loop
  std::vector<Item> taken;  // the loop's own, while it delivers
};

// The HTTP side of a running server: the socket threads' event loops, the
// listening socket and the workers that run the endpoints.
struct Service {
  Api* api = nullptr;
  ImageStore* images = nullptr;
  WebFiles* web = nullptr;  // none: no page is served
  Console* console = nullptr;
  // One event loop per socket thread; a connection lives on one of them.
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
  std::vector<std::thread> ioThreads;
  // The listening socket, once per loop (the same socket): each loop takes
  // new connections itself, so a connection never changes threads.
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
  std::unique_ptr<asio::thread_pool> workers;
  std::atomic<int> connections{0};
  int maxConnections = 0;
  // Open connections by client address, each at most maxPerAddress.
  std::mutex addressesMutex;
  std::unordered_map<std::string, int> addresses;
  int maxPerAddress = 0;
  // Bytes held by the requests being received, at most maxRequestMemory.
  std::atomic<std::size_t> requestBytes{0};
  std::size_t maxRequestMemory = 0;

  // Counts a new connection from the address: false when the address
  // already holds its share.
  bool TakeAddressSlot(const std::string& address);
  void LeaveAddressSlot(const std::string& address);

  // One per loop; and the votes handed to the store and not yet answered
  // into their outboxes.
  std::vector<std::unique_ptr<Outbox>> outboxes;
  std::atomic<int> votesInFlight{0};

  void Listen(const tcp::endpoint& at);
  void Accept(std::size_t loop);
  // Runs on the connection's socket thread: a vote goes to the store at once,
  // with its answer sent back to this loop when it is committed; every other
  // request is answered by a worker.
  void Handle(const std::shared_ptr<Connection>& connection, std::shared_ptr<Request> req);
  // Runs on a loop's thread: writes the vote answers of its outbox.
  void Deliver(std::size_t loop);
  // Runs on a worker thread: the whole answer to one request but a vote.
  Response Respond(const Request& req, const std::string& path);
  // The same for a request under /play/ while a page is served.
  std::variant<Response, FileResponse> RespondPage(const Request& req, const std::string& path);
  // The same for a request under /console.
  Response RespondConsole(const Request& req, const std::string& path, const tcp::endpoint& peer);
  // Every call into the Api goes through these two: the endpoints that may
  // wait for the store or the disk (on a worker), and the vote (anywhere).
  std::string CallApi(const ApiCall& call);
  void CastVote(const ApiCall& call, Answered answered);
  void Stop();
};

}  // namespace

struct Server::State {
  Options options;
  std::unique_ptr<ServerClock> clock;
  std::unique_ptr<Store> store;
  std::unique_ptr<ImageStore> images;
  std::unique_ptr<WebFiles> web;
  std::unique_ptr<Api> api;
  std::unique_ptr<Console> console;
  Service http;

  std::thread timer;
  std::mutex timerMutex;
  std::condition_variable timerWake;
  bool stopping = false;
  int port = 0;
};

namespace {

// One client connection: reads requests one after the other (a pipelined
// request waits in the buffer until the one before it is answered), has each
// answered by a worker thread (a vote by the store's vote writer), and
// writes the answers in order.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, Service& state, std::size_t loop, std::string address)
      : stream_(std::move(socket)),
        buffer_(kMaxHeaderBytes + kMaxBodyBytes + 65536),
        state_(state),
        loop_(loop),
        address_(std::move(address)) {}
  ~Connection() {
    Hold(0);
    state_.LeaveAddressSlot(address_);
    --state_.connections;
  }

  void Start() { WaitForRequest(); }
  std::size_t Loop() const { return loop_; }
  tcp::endpoint Peer() const {
    beast::error_code ec;
    return stream_.socket().remote_endpoint(ec);
  }

  // Writes the answer to the request being served, from the connection's
  // loop or from a worker thread. From a worker the write starts at once
  // (nothing else touches the connection meanwhile), so the answer goes out
  // without waiting for the loop's thread to wake up; the loop carries on
  // from the write's completion.
  template <class Body>
  void Reply(http::response<Body> res) {
    Write(std::make_shared<http::response<Body>>(std::move(res)));
  }
  // The same for an answer already in its bytes, after which the
  // connection stays open or is closed.
  void Reply(std::string bytes, bool close) {
    auto out = std::make_shared<std::string>(std::move(bytes));
    stream_.expires_after(kWriteDeadline);
    asio::async_write(stream_, asio::buffer(*out), [self = shared_from_this(), out, close](beast::error_code ec,
                                                                                          std::size_t) {
      if (ec || close) return self->Close();
      self->WaitForRequest();
    });
  }

 private:
  void WaitForRequest() {
    if (buffer_.size() > 0) return ReadHead();
    stream_.expires_after(kIdleTimeout);
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->Close();
      self->buffer_.commit(n);
      self->ReadHead();
    });
  }

  void ReadHead() {
    stream_.expires_after(kHeadDeadline);
    scanned_ = 0;
    ScanHead();
  }

  // The head is first read whole into the buffer here, up to the blank line
  // that ends it, and refused as soon as it is longer than the limit,
  // however it arrives; the parser then takes it from the buffer. The limit
  // so holds for the whole head by this server's own count.
  void ScanHead() {
    const std::string_view data(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    const auto end = data.find("\r\n\r\n", scanned_ > 3 ? scanned_ - 3 : 0);
    const std::size_t headBytes = end == std::string_view::npos ? data.size() : end + 4;
    if (headBytes > kMaxHeaderBytes) return Refuse(http::status::request_header_fields_too_large);
    if (!Hold(headBytes)) return Refuse(http::status::service_unavailable);
    if (end == std::string_view::npos) {
      scanned_ = data.size();
      stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        if (ec) return self->Close();
        self->buffer_.commit(n);
        self->ScanHead();
      });
      return;
    }
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(kMaxBodyBytes);
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnHead(ec);
    });
  }

  void OnHead(beast::error_code ec) {
    if (ec == http::error::header_limit) return Refuse(http::status::request_header_fields_too_large);
    if (ec == http::error::body_limit) return Refuse(http::status::payload_too_large);
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
      return Close();
    if (ec) return Refuse(http::status::bad_request);
    const auto& head = parser_->get();
    if (const auto it = head.find(http::field::content_encoding);
        it != head.end() && !beast::iequals(it->value(), "identity"))
      return Refuse(http::status::unsupported_media_type);
    const auto length = parser_->content_length();
    if (length && *length > kMaxBodyBytes) return Refuse(http::status::payload_too_large);
    // The announced body is counted from the head on, so that a client that
    // stalls after most of it never holds more than was let in.
    reserved_ = held_ + static_cast<std::size_t>(length.value_or(0));
    if (!Hold(reserved_)) return Refuse(http::status::service_unavailable);
    stream_.expires_after(kBodyDeadline);
    if (beast::iequals(head[http::field::expect], "100-continue") && !parser_->is_done()) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(stream_, asio::buffer(kContinue), [self = shared_from_this()](beast::error_code e, std::size_t) {
        if (e) return self->Close();
        self->ReadBody();
      });
      return;
    }
    ReadBody();
  }

  // Reads the body a piece at a time, counting what it holds (a chunked
  // body's length is known only as it comes).
  void ReadBody() {
    if (parser_->is_done()) return Dispatch();
    http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == http::error::body_limit) return self->Refuse(http::status::payload_too_large);
      if (ec == beast::error::timeout || ec == asio::error::eof || ec == http::error::end_of_stream ||
          ec == asio::error::connection_reset)
        return self->Close();
      if (ec) return self->Refuse(http::status::bad_request);
      if (!self->Hold(std::max(self->reserved_, self->parser_->get().body().size() + self->buffer_.size())))
        return self->Refuse(http::status::service_unavailable);
      self->ReadBody();
    });
  }

  // Sets what the request being received holds to bytes, within the bound
  // on all of them: false (and nothing changed) when it would pass it.
  bool Hold(std::size_t bytes) {
    if (bytes > held_) {
      const std::size_t more = bytes - held_;
      if (state_.requestBytes.fetch_add(more) + more > state_.maxRequestMemory) {
        state_.requestBytes -= more;
        return false;
      }
    } else {
      state_.requestBytes -= held_ - bytes;
    }
    held_ = bytes;
    return true;
  }

  // Database work never holds up the sockets of this event loop: the
  // request is answered elsewhere (Service::Handle), and nothing reads the
  // connection until the answer is written.
  void Dispatch() {
    stream_.expires_never();
    Hold(0);
    state_.Handle(shared_from_this(), std::make_shared<Request>(parser_->release()));
  }

  template <class Message>
  void Write(std::shared_ptr<Message> res) {
    // A large file of the page takes a phone on a slow network a while.
    const auto length = res->payload_size().value_or(0);
    stream_.expires_after(kWriteDeadline + std::chrono::seconds(length / kSlowestReaderBytesPerSecond));
    http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
      if (ec) return self->Close();
      if (self->refused_) return self->Linger();
      if (res->need_eof()) return self->Close();
      self->WaitForRequest();
    });
  }

  // After a refusal the client may still be sending the body it announced.
  // Closing at once would reset the connection and lose the answer on its
  // way, so the rest is read and dropped for a short while first.
  void Linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTime);
    Drain();
  }

  void Drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(65536), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Close();
      self->Drain();
    });
  }

  // Answers an unreadable or refused request and closes the connection: what
  // follows it in the stream cannot be trusted to start a request.
  void Refuse(http::status status) {
    refused_ = true;
    parser_.reset();
    Hold(0);
    auto res = std::make_shared<Response>(Answer(status, 11, false));
    Write(res);
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Service& state_;
  const std::size_t loop_;
  const std::string address_;
  bool refused_ = false;
  std::size_t scanned_ = 0;   // bytes of the buffer searched for the head's end
  std::size_t held_ = 0;      // bytes the request being received holds
  std::size_t reserved_ = 0;  // its head and announced body
};


// How many descriptors the process may open; the soft limit is raised to the
// hard one first, since every connection holds one.
int DescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur > 1u << 30 ? 1 << 30 : static_cast<int>(limit.rlim_cur);
}

}  // namespace

void Service::Listen(const tcp::endpoint& at) {
  auto first = std::make_unique<tcp::acceptor>(*loops.front());
  first->open(at.protocol());
  // A restarted server can take its port back at once; SO_REUSEPORT stays
  // off, so a second server on a port in use fails instead of sharing it.
  first->set_option(asio::socket_base::reuse_address(true));
  first->bind(at);
  first->listen(asio::socket_base::max_listen_connections);
  const int fd = first->native_handle();
  acceptors.push_back(std::move(first));
  for (std::size_t i = 1; i < loops.size(); ++i) {
    const int copy = ::dup(fd);
    if (copy < 0) throw std::runtime_error("cannot share the listening socket");
    acceptors.push_back(std::make_unique<tcp::acceptor>(*loops[i], at.protocol(), copy));
  }
}

bool Service::TakeAddressSlot(const std::string& address) {
  std::lock_guard lock(addressesMutex);
  int& open = addresses[address];
  if (open >= maxPerAddress) {
    if (open == 0) addresses.erase(address);
    return false;
  }
  ++open;
  return true;
}

void Service::LeaveAddressSlot(const std::string& address) {
  std::lock_guard lock(addressesMutex);
  const auto it = addresses.find(address);
  if (it != addresses.end() && --it->second == 0) addresses.erase(it);
}

void Service::Accept(std::size_t loop) {
  acceptors[loop]->async_accept(*loops[loop], [this, loop](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (!ec) {
      beast::error_code ignored;
      // Answers go out in more than one write; without this, Nagle and
      // delayed acknowledgements hold each one back by tens of milliseconds.
      socket.set_option(tcp::no_delay(true), ignored);
      const auto peer = socket.remote_endpoint(ignored);
      std::string address = ignored ? std::string() : peer.address().to_string();
      const bool full = connections.fetch_add(1) >= maxConnections;
      if (full || !TakeAddressSlot(address)) {
        --connections;
        // Full: a short answer instead of a connection left waiting.
        static const std::string kBusy = "HTTP/1.1 503 Service Unavailable\r\n" + IsolationHeaderLines() +
                                         "Content-Length: 0\r\nConnection: close\r\n\r\n";
        auto refused = std::make_shared<tcp::socket>(std::move(socket));
        asio::async_write(*refused, asio::buffer(kBusy), [refused](beast::error_code, std::size_t) {
          beast::error_code e;
          refused->shutdown(tcp::socket::shutdown_send, e);
          refused->close(e);
        });
      } else {
        std::make_shared<Connection>(std::move(socket), *this, loop, std::move(address))->Start();
      }
    } else {
      // Out of descriptors and the like: the listen queue keeps the client
      // until a connection closes.
      spdlog::warn("accept failed: {}", ec.message());
    }
    Accept(loop);
  });
}

namespace {

// The player's secret, for the calls that act for a player.
std::string SecretOf(const Request& req) {
  const auto header = req.find(kUserSecretHeader);
  return header != req.end() ? std::string(header->value()) : std::string();
}

// The raw query of a request's target ("" for none).
std::string_view QueryOf(const Request& req) {
  const std::string_view target = req.target();
  const auto question = target.find('?');
  return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

// The decoded path of a request's target.
std::string PathOf(const Request& req) {
  const std::string_view target = req.target();
  return Decode(target.substr(0, target.find('?')), false);
}

// A request that failed with an exception answers 500; what failed is logged.
// A store that stayed busy through its short wait answers the protocol's
// failure instead, which the game handles as any refused call.
Response Failed(const Request& req, std::exception_ptr error) {
  const std::string path = PathOf(req);
  try {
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

}  // namespace

std::string Service::CallApi(const ApiCall& call) {
  const std::string secret = SecretOf(call.request);
  if (!call.file) return api->Handle(call.endpoint, call.params, secret);
  auto field = [&call](const char* key) {
    const auto it = call.params.find(key);
    return it != call.params.end() ? it->second : std::string();
  };
  return api->UploadUserImage(field("app_id"), field("user_id"), *call.file, secret);
}

void Service::CastVote(const ApiCall& call, Answered answered) {
  api->CastVote(call.params, SecretOf(call.request), std::move(answered));
}

void Service::Handle(const std::shared_ptr<Connection>& connection, std::shared_ptr<Request> req) {
  std::string path = PathOf(*req);
  // What the console counts: the players and votes each request names, and
  // how long each answer took.
  const std::size_t slot = console->Saw(path, QueryOf(*req));
  const auto started = std::chrono::steady_clock::now();
  auto record = [this, slot, started] {
    console->Record(slot,
                    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started));
  };
  if (path == "/console" || path.rfind("/console/", 0) == 0) {
    asio::post(*workers, [this, connection, req = std::move(req), path = std::move(path), record] {
      Response res = RespondConsole(*req, path, connection->Peer());
      record();
      connection->Reply(std::move(res));
    });
    return;
  }
  if (web && (path == "/play" || path.rfind("/play/", 0) == 0)) {
    asio::post(*workers, [this, connection, req = std::move(req), path = std::move(path), record] {
      auto answer = RespondPage(*req, path);
      record();
      std::visit([&connection](auto& res) { connection->Reply(std::move(res)); }, answer);
    });
    return;
  }
  if (req->method() != http::verb::get || path.size() < 2 || path.substr(1) != Api::kVoteEndpoint) {
    asio::post(*workers, [this, connection, req = std::move(req), path = std::move(path), record] {
      Response res = Respond(*req, path);
      record();
      connection->Reply(std::move(res));
    });
    return;
  }
  // A vote: its values are checked here, from memory, and the store's vote
  // writer commits it with the others that arrive meanwhile. No thread waits
  // for it; the answer comes back to this connection's loop.
  ++votesInFlight;
  auto answered = [this, connection, req, record](std::string body, std::exception_ptr error) {
    record();
    const std::size_t loop = connection->Loop();
    Outbox& box = *outboxes[loop];
    bool wake = false;
    {
      std::lock_guard lock(box.mutex);
      box.items.push_back(Outbox::Item{connection, req, std::move(body), error});
      wake = !std::exchange(box.posted, true);
    }
    if (wake) asio::post(*loops[loop], [this, loop] { Deliver(loop); });
    if (--votesInFlight == 0) votesInFlight.notify_all();
  };
  try {
    const std::string_view target = req->target();
    const auto question = target.find('?');
    Params params = question == std::string_view::npos ? Params() : DecodeQuery(target.substr(question + 1));
    CastVote(ApiCall{path.substr(1), std::move(params), *req, std::nullopt}, answered);
  } catch (...) {
    answered({}, std::current_exception());
  }
}

void Service::Deliver(std::size_t loop) {
  Outbox& box = *outboxes[loop];
  {
    std::lock_guard lock(box.mutex);
    box.taken.swap(box.items);
    box.posted = false;
  }
  for (Outbox::Item& item : box.taken) {
    const Request& req = *item.request;
    if (item.error) {
      item.connection->Reply(Failed(req, item.error));
    } else {
      item.connection->Reply(JsonAnswerBytes(req.version(), req.keep_alive(), item.body), !req.keep_alive());
    }
  }
  box.taken.clear();
}

Response Service::Respond(const Request& req, const std::string& path) {
  const unsigned version = req.version();
  const bool keepAlive = req.keep_alive();
  const std::string_view target = req.target();
  const auto question = target.find('?');
  try {
    if (req.method() == http::verb::get && path.rfind("/images/", 0) == 0 && path.size() > 8) {
      const auto file = images->Resolve(path.substr(8));
      std::ifstream in;
      if (file) in.open(*file, std::ios::binary);
      if (!file || !in) return Answer(http::status::not_found, version, keepAlive);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      return Answer(http::status::ok, version, keepAlive, bytes.str(), ImageStore::ContentType(*file).c_str());
    }
    const std::string endpoint = path.size() > 1 ? path.substr(1) : "";
    if (req.method() == http::verb::post && endpoint == "upload_user_image.py") {
      const auto form = ParseForm(req);
      if (!form || !form->count("file")) return Answer(http::status::ok, version, keepAlive, R"({"ret":100})");
      Params fields;
      for (const char* key : {"app_id", "user_id"}) {
        if (auto it = form->find(key); it != form->end()) fields.emplace(key, it->second);
      }
      return Answer(http::status::ok, version, keepAlive,
                    CallApi(ApiCall{endpoint, std::move(fields), req, form->at("file")}));
    }
    const auto& endpoints = Api::GetEndpoints();
    if (req.method() == http::verb::get && std::find(endpoints.begin(), endpoints.end(), endpoint) != endpoints.end()) {
      const Params params = question == std::string_view::npos ? Params() : DecodeQuery(target.substr(question + 1));
      return Answer(http::status::ok, version, keepAlive, CallApi(ApiCall{endpoint, params, req, std::nullopt}));
    }
    return Answer(http::status::not_found, version, keepAlive);
  } catch (...) {
    return Failed(req, std::current_exception());
  }
}

std::variant<Response, FileResponse> Service::RespondPage(const Request& req, const std::string& path) {
  const unsigned version = req.version();
  const bool keepAlive = req.keep_alive();
  const bool head = req.method() == http::verb::head;
  try {
    if (!head && req.method() != http::verb::get) return Answer(http::status::not_found, version, keepAlive);
    if (path == "/play") {
      // The page's relative URLs need the folder's slash.
      Response res = Answer(http::status::moved_permanently, version, keepAlive);
      const std::string_view target = req.target();
      const auto question = target.find('?');
      res.set(http::field::location,
              "/play/" + std::string(question == std::string_view::npos ? "" : target.substr(question)));
      return res;
    }
    const auto file = web->Find(std::string_view(path).substr(6), req[http::field::accept_encoding]);
    if (!file) return Answer(http::status::not_found, version, keepAlive);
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
    if (head) {
      Response res{http::status::ok, version};
      headers(res);
      res.content_length(file->size);
      return res;
    }
    FileResponse res{http::status::ok, version};
    beast::error_code ec;
    res.body().open(file->path.c_str(), beast::file_mode::scan, ec);
    if (ec) return Answer(http::status::not_found, version, keepAlive);
    headers(res);
    res.prepare_payload();
    return res;
  } catch (...) {
    return Failed(req, std::current_exception());
  }
}

Response Service::RespondConsole(const Request& req, const std::string& path, const tcp::endpoint& peer) {
  try {
    ConsoleRequest in;
    in.method = std::string(req.method_string());
    in.path = path;
    const std::string_view target = req.target();
    if (const auto question = target.find('?'); question != std::string_view::npos)
      in.query = DecodeQuery(target.substr(question + 1));
    if (beast::iequals(req[http::field::content_type].substr(0, 33), "application/x-www-form-urlencoded"))
      in.form = DecodeQuery(req.body());
    in.body = req.body();
    for (const auto& field : req) {
      std::string name(field.name_string());
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      in.headers[name] = std::string(field.value());
    }
    in.peer = peer.address().to_string();
    in.peerIsLoopback = peer.address().is_loopback();
    ConsoleResponse out = console->Respond(in);
    Response res = Answer(static_cast<http::status>(out.status), req.version(), req.keep_alive(), std::move(out.body),
                          out.contentType.c_str());
    if (out.contentType.empty()) res.erase(http::field::content_type);
    for (const auto& [name, value] : out.headers) res.insert(name, value);
    if (req.method() == http::verb::head) res.body().clear();
    res.prepare_payload();
    return res;
  } catch (...) {
    return Failed(req, std::current_exception());
  }
}

void Service::Stop() {
  // The loops stop; every open connection is dropped with its loop below.
  for (auto& loop : loops) loop->stop();
  for (auto& thread : ioThreads) thread.join();
  // Requests already with a worker finish (their answers go nowhere), and
  // so do votes already with the store: their answers are posted to the
  // stopped loops, which must still be there for them.
  if (workers) workers->join();
  for (int n = votesInFlight.load(); n != 0; n = votesInFlight.load()) votesInFlight.wait(n);
  outboxes.clear();
  acceptors.clear();
  keepRunning.clear();
  loops.clear();
}

Server::Server() = default;

Server::~Server() { Stop(); }

bool Server::Running() const { return state_ != nullptr; }

int Server::Port() const { return state_ ? state_->port : 0; }

std::string Server::BaseUrl() const {
  if (!state_) return "";
  return "http://" + state_->options.host + ":" + std::to_string(state_->port);
}

std::string Server::ImagesUrl() const { return state_ ? BaseUrl() + "/images/" : ""; }

std::string Server::PageUrl() const { return state_ && state_->web ? BaseUrl() + "/play/" : ""; }

void Server::AdvanceClock(std::chrono::seconds by) {
  if (state_) state_->clock->Advance(by);
}

int Server::Start(const Options& options) {
  if (state_) throw std::runtime_error("the server is already running on " + BaseUrl());
  auto s = std::make_unique<State>();
  s->options = options;
  if (s->options.contentDir.empty() && s->options.contentImagesDir.empty()) {
    s->options.contentDir = DefaultContentDir();
    s->options.contentImagesDir = DefaultContentImagesDir();
  }
  if (options.now) {
    const auto start = ParseDateTime(*options.now);
    if (!start) throw std::runtime_error("--now wants \"yyyy-MM-dd HH:mm:ss\", not \"" + *options.now + "\"");
    s->clock = std::make_unique<ServerClock>(*start);
  } else {
    s->clock = std::make_unique<ServerClock>();
  }

  // The address first: a second server on a port in use stops here, before
  // it touches the data folder.
  const int ioThreads = options.ioThreads > 0
                            ? options.ioThreads
                            : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  for (int i = 0; i < ioThreads; ++i) {
    s->http.loops.push_back(std::make_unique<asio::io_context>());
    s->http.keepRunning.push_back(asio::make_work_guard(*s->http.loops.back()));
    s->http.outboxes.push_back(std::make_unique<Outbox>());
  }
  try {
    const tcp::endpoint at(asio::ip::make_address(options.host), static_cast<unsigned short>(options.port));
    s->http.Listen(at);
    s->port = s->http.acceptors.front()->local_endpoint().port();
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " +
                             e.what());
  }
  s->http.maxConnections = std::max(1, std::min(options.maxConnections, DescriptorLimit() - kReservedDescriptors));
  s->http.maxPerAddress = options.maxConnectionsPerAddress > 0 ? options.maxConnectionsPerAddress
                                                               : std::max(1, s->http.maxConnections / 2);
  s->http.maxRequestMemory = options.maxRequestMemory;
  if (!options.webDir.empty()) {
    try {
      s->web = std::make_unique<WebFiles>(options.webDir);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("cannot serve the page: ") + e.what());
    }
  }

  try {
    s->store = OpenStore(options.dataDir, options.database, s->options.contentDir, *s->clock, true,
                         options.samplePlayers);
    s->images = std::make_unique<ImageStore>(options.dataDir / "images");
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot open the server data: ") + e.what());
  }
  if (!s->options.contentImagesDir.empty()) {
    // The sample tree holds the icons of the sample players; a store gets
    // those of the players it holds.
    Store& store = *s->store;
    const LocalSeconds now = s->clock->Now();
    auto isPlayerIcon = [&store, now](const std::string& appId, const std::string& name) {
      const auto id = ImageStore::UserOfImage(name);
      if (!id) return false;
      const auto user = store.FindUser(appId, *id, now);
      return user && user->image == name;
    };
    const int copied = s->images->CopyMissingFrom(s->options.contentImagesDir, isPlayerIcon);
    if (copied > 0) spdlog::info("copied {} sample pictures into {}", copied, s->images->Root().string());
  }
  s->api = std::make_unique<Api>(*s->store, *s->clock, *s->images);
  s->http.api = s->api.get();
  s->http.images = s->images.get();
  s->http.web = s->web.get();
  s->console = std::make_unique<Console>(*s->store, *s->clock, *s->images, Console::DefaultPageDir());
  s->http.console = s->console.get();
  s->api->Tick();

  s->http.workers = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(std::max(2, options.threads)));
  for (std::size_t i = 0; i < s->http.loops.size(); ++i) s->http.Accept(i);
  for (auto& loop : s->http.loops) {
    s->http.ioThreads.emplace_back([&loop] {
      // One connection's failure must not take the loop, and every other
      // connection on it, down with it.
      for (;;) {
        try {
          loop->run();
          return;
        } catch (const std::exception& e) {
          spdlog::error("socket thread: {}", e.what());
        }
      }
    });
  }

  State* raw = s.get();
  s->timer = std::thread([raw] {
    std::unique_lock lock(raw->timerMutex);
    while (!raw->stopping) {
      raw->timerWake.wait_for(lock, std::chrono::seconds(1));
      if (raw->stopping) break;
      lock.unlock();
      try {
        raw->api->Tick();
        raw->console->Tick();
      } catch (const std::exception& e) {
        spdlog::error("server timer: {}", e.what());
      }
      lock.lock();
    }
  });
  state_ = std::move(s);
  spdlog::info("vexilora server on {}", BaseUrl());
  return state_->port;
}

void Server::Stop() {
  if (!state_) return;
  State& s = *state_;
  {
    std::lock_guard lock(s.timerMutex);
    s.stopping = true;
  }
  s.timerWake.notify_all();
  if (s.timer.joinable()) s.timer.join();
  s.http.Stop();
  state_.reset();
}

}  // namespace vexilora::backend

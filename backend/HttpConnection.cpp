#include "backend/HttpConnection.h"

#include "backend/HttpTransport.h"

#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

namespace vexilora::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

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

}  // namespace

HttpConnection::HttpConnection(tcp::socket socket, HttpTransport& transport, std::size_t loop, std::string address)
    : stream_(std::move(socket)),
      buffer_(kMaxHeaderBytes + transport.maxBodyBytes_ + 65536),
      transport_(transport),
      loop_(loop),
      address_(std::move(address)) {}

HttpConnection::~HttpConnection() {
  Hold(0);
  transport_.LeaveAddressSlot(address_);
  --transport_.connections_;
}

HttpConnection::tcp::endpoint HttpConnection::Peer() const {
  beast::error_code ec;
  return stream_.socket().remote_endpoint(ec);
}

void HttpConnection::Reply(Response res) { Write(std::make_shared<Response>(std::move(res))); }

void HttpConnection::Reply(FileResponse res) { Write(std::make_shared<FileResponse>(std::move(res))); }

void HttpConnection::Reply(std::string bytes, bool close) {
  auto out = std::make_shared<std::string>(std::move(bytes));
  stream_.expires_after(kWriteDeadline);
  asio::async_write(stream_, asio::buffer(*out), [self = shared_from_this(), out, close](beast::error_code ec,
                                                                                        std::size_t) {
    if (ec || close) return self->Close();
    self->WaitForRequest();
  });
}

void HttpConnection::ReplyOnLoop(std::shared_ptr<const Request> request, std::string body, std::exception_ptr error) {
  transport_.AnswerOnLoop(shared_from_this(), std::move(request), std::move(body), error);
}

void HttpConnection::WaitForRequest() {
  if (buffer_.size() > 0) return ReadHead();
  stream_.expires_after(kIdleTimeout);
  stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
    if (ec) return self->Close();
    self->buffer_.commit(n);
    self->ReadHead();
  });
}

void HttpConnection::ReadHead() {
  stream_.expires_after(kHeadDeadline);
  scanned_ = 0;
  ScanHead();
}

// The head is first read whole into the buffer here, up to the blank line
// that ends it, and refused as soon as it is longer than the limit,
// however it arrives; the parser then takes it from the buffer. The limit
// so holds for the whole head by this server's own count.
void HttpConnection::ScanHead() {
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
  parser_->body_limit(transport_.maxBodyBytes_);
  http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->OnHead(ec);
  });
}

void HttpConnection::OnHead(beast::error_code ec) {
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
  if (length && *length > transport_.maxBodyBytes_) return Refuse(http::status::payload_too_large);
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
void HttpConnection::ReadBody() {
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
bool HttpConnection::Hold(std::size_t bytes) {
  if (bytes > held_) {
    const std::size_t more = bytes - held_;
    if (transport_.requestBytes_.fetch_add(more) + more > transport_.maxRequestMemory_) {
      transport_.requestBytes_ -= more;
      return false;
    }
  } else {
    transport_.requestBytes_ -= held_ - bytes;
  }
  held_ = bytes;
  return true;
}

// The work of answering never holds up the sockets of this event loop: the
// handler has the request answered elsewhere, and nothing reads the
// connection until the answer is written.
void HttpConnection::Dispatch() {
  stream_.expires_never();
  Hold(0);
  transport_.handler_(shared_from_this(), std::make_shared<Request>(parser_->release()));
}

template <class Message>
void HttpConnection::Write(std::shared_ptr<Message> res) {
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
void HttpConnection::Linger() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kLingerTime);
  Drain();
}

void HttpConnection::Drain() {
  buffer_.clear();
  stream_.async_read_some(buffer_.prepare(65536), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return self->Close();
    self->Drain();
  });
}

// Answers an unreadable or refused request and closes the connection: what
// follows it in the stream cannot be trusted to start a request.
void HttpConnection::Refuse(http::status status) {
  refused_ = true;
  parser_.reset();
  Hold(0);
  Write(std::make_shared<Response>(Answer(status, 11, false)));
}

void HttpConnection::Close() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.close();
}

}  // namespace vexilora::backend

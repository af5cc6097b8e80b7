#pragma once

#include "backend/HttpAnswer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace vexilora::backend {

class HttpTransport;

// One client connection: reads requests one after the other (a pipelined
// request waits in the buffer until the one before it is answered), hands
// each to the transport's handler, and writes the answers in order. The
// head and body limits, the deadlines and the refusals are kept here.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  using tcp = boost::asio::ip::tcp;

  HttpConnection(tcp::socket socket, HttpTransport& transport, std::size_t loop, std::string address);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  void Start() { WaitForRequest(); }
  std::size_t Loop() const { return loop_; }
  tcp::endpoint Peer() const;

  // Writes the answer to the request being served, from the connection's
  // loop or from a worker thread. From a worker the write starts at once
  // (nothing else touches the connection meanwhile), so the answer goes out
  // without waiting for the loop's thread to wake up; the loop carries on
  // from the write's completion.
  void Reply(Response res);
  void Reply(FileResponse res);
  // The same for an answer already in its bytes, after which the
  // connection stays open or is closed.
  void Reply(std::string bytes, bool close);
  // From any thread: the JSON answer to the request being served (or the
  // failure that kept it), written by the connection's loop with the other
  // answers that arrive meanwhile.
  void ReplyOnLoop(std::shared_ptr<const Request> request, std::string body, std::exception_ptr error);

 private:
  void WaitForRequest();
  void ReadHead();
  void ScanHead();
  void OnHead(boost::beast::error_code ec);
  void ReadBody();
  bool Hold(std::size_t bytes);
  void Dispatch();
  template <class Message>
  void Write(std::shared_ptr<Message> res);
  void Linger();
  void Drain();
  void Refuse(http::status status);
  void Close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpTransport& transport_;
  const std::size_t loop_;
  const std::string address_;
  bool refused_ = false;
  std::size_t scanned_ = 0;   // bytes of the buffer searched for the head's end
  std::size_t held_ = 0;      // bytes the request being received holds
  std::size_t reserved_ = 0;  // its head and announced body
};

}  // namespace vexilora::backend

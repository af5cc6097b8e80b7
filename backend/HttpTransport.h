#pragma once

#include "backend/HttpAnswer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vexilora::backend {

class HttpConnection;

// The server's sockets: event loops on socket threads of their own, the
// listening socket shared by them, and the bounds on what clients may hold
// (connections in all and per address, the bytes of the requests being
// received). Every request read whole goes to the handler on its
// connection's socket thread; nothing else of HTTP's meaning is known here.
class HttpTransport {
 public:
  using tcp = boost::asio::ip::tcp;
  // Answers the request through the connection, at once or from any thread
  // later; nothing more is read from the connection until it has.
  using Handler = std::function<void(const std::shared_ptr<HttpConnection>&, std::shared_ptr<Request>)>;

  struct Limits {
    int maxConnections = 0;
    int maxConnectionsPerAddress = 0;  // 0: half of maxConnections
    std::size_t maxRequestMemory = 0;
    // The longest body of one request, counted as received (so that it
    // holds for chunked bodies too); compressed bodies are refused rather
    // than inflated.
    std::size_t maxBodyBytes = 0;
  };

  HttpTransport() = default;
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Binds the address with ioThreads loops (0: one per core, at most 4) and
  // answers the bound port; nothing is accepted yet. Throws what failed.
  int Listen(const std::string& host, int port, int ioThreads);
  // Starts taking connections. The connection cap is kept below the
  // process's file limit, with descriptors left for the data.
  void Start(const Limits& limits, Handler handler);
  // Stopping takes two steps: the loops stop (every open connection is
  // dropped, nothing new arrives), then, once every answer promised to a
  // loop has been handed to it, Close frees them.
  void StopLoops();
  void Close();

  // From any thread: the JSON answer to a request (or the failure that kept
  // it), written by the connection's loop. Answers that arrive together go
  // out with one wake-up of the loop.
  void AnswerOnLoop(const std::shared_ptr<HttpConnection>& connection, std::shared_ptr<const Request> request,
                    std::string body, std::exception_ptr error);

 private:
  friend class HttpConnection;

  // Answers waiting for the loop of their connections.
  struct Outbox {
    struct Item {
      std::shared_ptr<HttpConnection> connection;
      std::shared_ptr<const Request> request;
      std::string body;
      std::exception_ptr error;
    };
    std::mutex mutex;
    std::vector<Item> items;
    bool posted = false;      // a delivery is on its way to the loop
    std::vector<Item> taken;  // the loop's own, while it delivers
  };

  void Accept(std::size_t loop);
  // Runs on a loop's thread: writes the answers of its outbox.
  void Deliver(std::size_t loop);
  // Counts a new connection from the address: false when the address
  // already holds its share.
  bool TakeAddressSlot(const std::string& address);
  void LeaveAddressSlot(const std::string& address);

  Handler handler_;
  // One event loop per socket thread; a connection lives on one of them.
  std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepRunning_;
  std::vector<std::thread> ioThreads_;
  // The listening socket, once per loop (the same socket): each loop takes
  // new connections itself, so a connection never changes threads.
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors_;
  std::vector<std::unique_ptr<Outbox>> outboxes_;  // one per loop
  std::atomic<int> connections_{0};
  int maxConnections_ = 0;
  // Open connections by client address, each at most maxPerAddress_.
  std::mutex addressesMutex_;
  std::unordered_map<std::string, int> addresses_;
  int maxPerAddress_ = 0;
  // Bytes held by the requests being received, at most maxRequestMemory_.
  std::atomic<std::size_t> requestBytes_{0};
  std::size_t maxRequestMemory_ = 0;
  std::size_t maxBodyBytes_ = 0;
};

}  // namespace vexilora::backend

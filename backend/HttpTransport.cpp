#include "backend/HttpTransport.h"

#include "backend/AnswerBatch.h"
#include "backend/HttpConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <spdlog/spdlog.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vexilora::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

// Descriptors kept free for the database, pictures and logs.
constexpr int kReservedDescriptors = 128;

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

HttpTransport::~HttpTransport() {
  StopLoops();
  Close();
}

int HttpTransport::Listen(const std::string& host, int port, int ioThreads) {
  const int count =
      ioThreads > 0 ? ioThreads : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  for (int i = 0; i < count; ++i) {
    loops_.push_back(std::make_unique<asio::io_context>());
    keepRunning_.push_back(asio::make_work_guard(*loops_.back()));
    outboxes_.push_back(std::make_unique<Outbox>());
  }
  const tcp::endpoint at(asio::ip::make_address(host), static_cast<unsigned short>(port));
  auto first = std::make_unique<tcp::acceptor>(*loops_.front());
  first->open(at.protocol());
  // A restarted server can take its port back at once; SO_REUSEPORT stays
  // off, so a second server on a port in use fails instead of sharing it.
  first->set_option(asio::socket_base::reuse_address(true));
  first->bind(at);
  first->listen(asio::socket_base::max_listen_connections);
  const int fd = first->native_handle();
  acceptors_.push_back(std::move(first));
  for (std::size_t i = 1; i < loops_.size(); ++i) {
    const int copy = ::dup(fd);
    if (copy < 0) throw std::runtime_error("cannot share the listening socket");
    acceptors_.push_back(std::make_unique<tcp::acceptor>(*loops_[i], at.protocol(), copy));
  }
  return acceptors_.front()->local_endpoint().port();
}

void HttpTransport::Start(const Limits& limits, Handler handler) {
  maxConnections_ = std::max(1, std::min(limits.maxConnections, DescriptorLimit() - kReservedDescriptors));
  maxPerAddress_ = limits.maxConnectionsPerAddress > 0 ? limits.maxConnectionsPerAddress
                                                       : std::max(1, maxConnections_ / 2);
  maxRequestMemory_ = limits.maxRequestMemory;
  maxBodyBytes_ = limits.maxBodyBytes;
  handler_ = std::move(handler);
  for (std::size_t i = 0; i < loops_.size(); ++i) Accept(i);
  for (auto& loop : loops_) {
    ioThreads_.emplace_back([&loop] {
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
}

void HttpTransport::StopLoops() {
  for (auto& loop : loops_) loop->stop();
  for (auto& thread : ioThreads_) thread.join();
  ioThreads_.clear();
}

void HttpTransport::Close() {
  outboxes_.clear();
  acceptors_.clear();
  keepRunning_.clear();
  loops_.clear();
}

bool HttpTransport::TakeAddressSlot(const std::string& address) {
  std::lock_guard lock(addressesMutex_);
  int& open = addresses_[address];
  if (open >= maxPerAddress_) {
    if (open == 0) addresses_.erase(address);
    return false;
  }
  ++open;
  return true;
}

void HttpTransport::LeaveAddressSlot(const std::string& address) {
  std::lock_guard lock(addressesMutex_);
  const auto it = addresses_.find(address);
  if (it != addresses_.end() && --it->second == 0) addresses_.erase(it);
}

void HttpTransport::Accept(std::size_t loop) {
  acceptors_[loop]->async_accept(*loops_[loop], [this, loop](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (!ec) {
      beast::error_code ignored;
      // Answers go out in more than one write; without this, Nagle and
      // delayed acknowledgements hold each one back by tens of milliseconds.
      socket.set_option(tcp::no_delay(true), ignored);
      const auto peer = socket.remote_endpoint(ignored);
      std::string address = ignored ? std::string() : peer.address().to_string();
      const bool full = connections_.fetch_add(1) >= maxConnections_;
      if (full || !TakeAddressSlot(address)) {
        --connections_;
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
        std::make_shared<HttpConnection>(std::move(socket), *this, loop, std::move(address))->Start();
      }
    } else {
      // Out of descriptors and the like: the listen queue keeps the client
      // until a connection closes.
      spdlog::warn("accept failed: {}", ec.message());
    }
    Accept(loop);
  });
}

void HttpTransport::AnswerOnLoop(const std::shared_ptr<HttpConnection>& connection,
                                 std::shared_ptr<const Request> request, std::string body, std::exception_ptr error) {
  const std::size_t loop = connection->Loop();
  Outbox& box = *outboxes_[loop];
  bool wake = false;
  {
    std::lock_guard lock(box.mutex);
    box.items.push_back(Outbox::Item{connection, std::move(request), std::move(body), error});
    wake = !std::exchange(box.posted, true);
  }
  // Within a batch of answers the loop is woken once the batch is done: the
  // outbox stays marked as posted meanwhile, so the batch's other answers to
  // this loop only join it.
  if (wake) AnswerBatch::Wake([this, loop] { asio::post(*loops_[loop], [this, loop] { Deliver(loop); }); });
}

void HttpTransport::Deliver(std::size_t loop) {
  Outbox& box = *outboxes_[loop];
  // Answers that come in while the loop writes others are taken in the same
  // delivery: nobody posts again until the outbox has been found empty.
  for (;;) {
    {
      std::lock_guard lock(box.mutex);
      if (box.items.empty()) {
        box.posted = false;
        return;
      }
      box.taken.swap(box.items);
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
}

}  // namespace vexilora::backend

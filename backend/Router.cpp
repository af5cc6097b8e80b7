/*
 * Takes each request from its socket thread to the handler registered for its path and sends the
 * answer back through the connection. Most requests are posted to the worker pool; CallLater
 * routes start at once on the socket thread and are tracked by a counter until they answer. Routes
 * must all be added before requests arrive, since the tables are read without a lock and handlers
 * are used through pointers into them.
 */
#include "backend/Router.h"

#include "backend/HttpConnection.h"
#include "backend/MultipartForm.h"
#include "backend/RequestTarget.h"
#include "backend/UserSecret.h"
#include "backend/console/Console.h"

#include <boost/asio/post.hpp>

#include <chrono>

namespace vexilora::backend {

namespace asio = boost::asio;

namespace {

// The player's secret, for the calls that act for a player.
std::string SecretOf(const Request& req) {
  const auto header = req.find(kUserSecretHeader);
  return header != req.end() ? std::string(header->value()) : std::string();
}

// The endpoint call a request makes on its route.
EndpointCall CallOf(const Route& route, const Request& req, const std::string& path) {
  // The endpoint name is the path without its leading slash: "/get_user.py" becomes "get_user.py".
  EndpointCall call{path.substr(1), {}, std::nullopt, SecretOf(req)};
  // A form route leaves params empty and does not look at the query.
  if (route.input == Route::Input::MultipartForm) {
    call.form = ParseMultipartForm(req[http::field::content_type], req.body());
  } else {
    call.params = DecodeQuery(TargetQuery(req.target()));
  }
  return call;
}

}  // namespace

Router::Router(Console& console, std::size_t threads)
    : console_(console), workers_(std::make_unique<asio::thread_pool>(threads)) {}

Router::~Router() { Finish(); }

void Router::Add(const std::string& path, Route route) { exact_.insert_or_assign(path, std::move(route)); }

void Router::AddPrefix(std::string prefix, Route route) { prefixes_.emplace_back(std::move(prefix), std::move(route)); }

// The added slash keeps the tree to whole path segments: a tree at "/play" takes "/play/a" but not
// "/player".
void Router::AddTree(const std::string& path, const Route& route) {
  Add(path, route);
  AddPrefix(path + "/", route);
}

const Route* Router::Find(const std::string& path) const {
  if (const auto it = exact_.find(path); it != exact_.end()) return &it->second;
  // The first matching prefix in order of registration wins, not the longest, so a narrower prefix
  // has to be added before a wider one.
  for (const auto& [prefix, route] : prefixes_)
    if (path.rfind(prefix, 0) == 0) return &route;
  return nullptr;
}

void Router::Handle(const std::shared_ptr<HttpConnection>& connection, std::shared_ptr<Request> req) {
  std::string path = TargetPath(req->target());
  // What the console counts: the players and votes each request names, and
  // how long each answer took.
  const std::size_t slot = console_.Saw(path, TargetQuery(req->target()));
  // The clock starts before the request is queued, so the recorded time includes the wait for a
  // free worker.
  const auto started = std::chrono::steady_clock::now();
  auto record = [this, slot, started] {
    console_.Record(slot,
                    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started));
  };
  const Route* route = Find(path);
  // A wrong method drops the route altogether, without trying other prefixes, and ends in the 404
  // below.
  if (route && route->method && req->method() != *route->method) route = nullptr;
  if (route) {
    if (const auto* later = std::get_if<Route::CallLater>(&route->handler)) {
      // Nothing waits for the call: its answer comes back to this
      // connection's loop.
      ++callsInFlight_;
      // The callback shares ownership of the connection and request, so both live until the answer
      // comes. It must run once per call, because each run lowers the counter raised just before.
      auto answered = [this, connection, req, record](std::string body, std::exception_ptr error) {
        record();
        connection->ReplyOnLoop(req, std::move(body), error);
        if (--callsInFlight_ == 0) callsInFlight_.notify_all();
      };
      // A throw while the call is built or started is answered through the same callback, which
      // also keeps the counter balanced.
      try {
        (*later)(CallOf(*route, *req, path), answered);
      } catch (...) {
        answered({}, std::current_exception());
      }
      return;
    }
  }
  asio::post(*workers_, [connection, req = std::move(req), path = std::move(path), record, route] {
    std::variant<Response, FileResponse> answer;
    if (!route) {
      answer = Answer(http::status::not_found, req->version(), req->keep_alive());
    } else if (const auto* respond = std::get_if<Route::Respond>(&route->handler)) {
      answer = (*respond)(*req, path, *connection);
    } else {
      // The exception is turned into an answer here, so the client still gets a reply and the time
      // is still recorded.
      try {
        answer = Answer(http::status::ok, req->version(), req->keep_alive(),
                        std::get<Route::Call>(route->handler)(CallOf(*route, *req, path)));
      } catch (...) {
        answer = Failed(*req, std::current_exception());
      }
    }
    record();
    std::visit([&connection](auto& res) { connection->Reply(std::move(res)); }, answer);
  });
}

// Also run by the destructor, because pending callbacks use this router's console and counter.
void Router::Finish() {
  // Requests already with a worker finish (their answers go nowhere), and
  // so do calls answered from elsewhere.
  if (workers_) workers_->join();
  // A wait ends when the count differs from n, which may still be above zero, so it is loaded
  // again until none are left.
  for (int n = callsInFlight_.load(); n != 0; n = callsInFlight_.load()) callsInFlight_.wait(n);
}

}  // namespace vexilora::backend

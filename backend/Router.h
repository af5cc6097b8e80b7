#pragma once

#include "backend/Api.h"
#include "backend/HttpAnswer.h"

#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace vexilora::backend {

class Console;
class HttpConnection;

// One endpoint call as its handler sees it.
struct EndpointCall {
  std::string endpoint;  // the script name: "get_user.py"
  Params params;         // the decoded query values
  // The parts of a multipart/form-data body, none when the body is not one
  // (routes that take a form only).
  std::optional<std::map<std::string, std::string>> form;
  std::string secret;  // the player's secret, for the calls that act for a player
};

// How a route takes its request and who answers it.
struct Route {
  // Files, pages and the console read the request themselves; their answer
  // is made on a worker.
  using Respond =
      std::function<std::variant<Response, FileResponse>(const Request&, const std::string& path, HttpConnection&)>;
  // An endpoint answers JSON (200) on a worker.
  using Call = std::function<std::string(const EndpointCall&)>;
  // An endpoint started on the socket thread that answers from elsewhere
  // when it is done (the vote, committed with the others of its group).
  using CallLater = std::function<void(const EndpointCall&, Answered)>;
  // What an endpoint's values come from.
  enum class Input { Query, MultipartForm };

  // The one method the route answers (another gets the 404 of an unknown
  // path); none: every method.
  std::optional<http::verb> method;
  std::variant<Respond, Call, CallLater> handler;
  Input input = Input::Query;
};

// The table from request paths to their handlers, and the workers that run
// them. Paths are matched decoded, without the query: first as a whole, then
// by the prefixes registered, in order.
class Router {
 public:
  Router(Console& console, std::size_t threads);
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // The route of one path; a later route for the same path replaces it.
  void Add(const std::string& path, Route route);
  // The route of every path that starts with prefix.
  void AddPrefix(std::string prefix, Route route);
  // The route of path and of every path below it (path + "/...").
  void AddTree(const std::string& path, const Route& route);

  // The transport's handler: runs on the connection's socket thread.
  void Handle(const std::shared_ptr<HttpConnection>& connection, std::shared_ptr<Request> req);
  // Waits until every request handed to a worker and every answer promised
  // from elsewhere is done; the transport's loops must have been stopped.
  void Finish();

 private:
  const Route* Find(const std::string& path) const;

  Console& console_;
  std::unordered_map<std::string, Route> exact_;
  std::vector<std::pair<std::string, Route>> prefixes_;
  std::unique_ptr<boost::asio::thread_pool> workers_;
  // Calls answered from elsewhere and not yet answered.
  std::atomic<int> callsInFlight_{0};
};

}  // namespace vexilora::backend

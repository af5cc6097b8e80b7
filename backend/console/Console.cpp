/*
 * Answers the operators' web console: its page and assets, login and logout, JSON views and JSON
 * changes. Respond routes each request and, past the token or login check, sends a GET below
 * /console/api/ to View and a POST to Change. A change that was stored then gets an audit entry;
 * quiz edits all end in Publish, which checks the whole set first. Beside this, Saw notes requests
 * in striped, locked maps, and Tick empties them into the store at intervals together with the
 * running election's point total, from which ElectionView works out hourly votes.
 */
#include "backend/console/Console.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "backend/Admin.h"
#include "backend/Content.h"
#include "backend/ImageStore.h"
#include "backend/Server.h"
#include "backend/ServerTime.h"
#include "backend/Store.h"
#include "backend/UserSecret.h"
#include "backend/console/QuizSetCheck.h"

namespace vexilora::backend {

namespace {

using Json = nlohmann::ordered_json;

// The page's own files and what they are; nothing else is served from its folder.
const std::map<std::string, std::string>& AssetTypes() {
  static const std::map<std::string, std::string> types = {
      {"console.css", "text/css; charset=utf-8"},
      {"console.js", "text/javascript; charset=utf-8"},
      {"icon.svg", "image/svg+xml"},
  };
  return types;
}

// The views, each at its own address; "" is /console/ itself.
const std::set<std::string>& Views() {
  static const std::set<std::string> views = {"",         "elections", "players", "reports",
                                              "quizsets", "settings",  "audit",   "health"};
  return views;
}

// Pages and data alike: only this origin's scripts, styles and pictures, in
// no frame of another site, and never kept by a cache.
void Protect(ConsoleResponse& res) {
  res.headers.emplace_back("Content-Security-Policy",
                           "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
                           "base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
  // Makes the browser keep to the declared content type instead of guessing one from the bytes.
  res.headers.emplace_back("X-Content-Type-Options", "nosniff");
  // (not no-referrer: a browser then sends the page's forms with "Origin: null")
  res.headers.emplace_back("Referrer-Policy", "same-origin");
  // Says the same as frame-ancestors above, for browsers that do not know that directive.
  res.headers.emplace_back("X-Frame-Options", "DENY");
  res.headers.emplace_back("Cache-Control", "no-store");
}

ConsoleResponse JsonAnswer(int status, const Json& body) {
  ConsoleResponse res;
  res.status = status;
  res.contentType = "application/json; charset=utf-8";
  // With the replace handler, text that is not valid UTF-8 gets the replacement character; the
  // default handler would throw, and one bad stored string would cost the whole answer.
  res.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  Protect(res);
  return res;
}

ConsoleResponse Refused(int status, const std::string& message) {
  return JsonAnswer(status, Json{{"ok", false}, {"message", message}});
}

ConsoleResponse Redirect(const std::string& to) {
  ConsoleResponse res;
  // 303 makes the browser fetch the target with GET, so reloading the page after a login or logout
  // does not send the form again.
  res.status = 303;
  res.headers.emplace_back("Location", to);
  Protect(res);
  return res;
}

// A missing header and an empty one both come back as "", and the callers treat them alike. They
// pass the name in lower case.
std::string Header(const ConsoleRequest& req, const std::string& name) {
  const auto it = req.headers.find(name);
  return it != req.headers.end() ? it->second : std::string();
}

std::string Param(const Params& params, const char* key) {
  const auto it = params.find(key);
  return it != params.end() ? it->second : std::string();
}

std::optional<std::string> CookieValue(const std::string& cookies, const std::string& name) {
  std::string_view rest = cookies;
  while (!rest.empty()) {
    const auto semicolon = rest.find(';');
    std::string_view item = rest.substr(0, semicolon);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    // The "=" right behind the name keeps longer names apart: looking for "a" in "ab=1; a=2" skips
    // the first item and gives "2". The first match wins.
    if (item.size() > name.size() && item.substr(0, name.size()) == name && item[name.size()] == '=')
      return std::string(item.substr(name.size() + 1));
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return std::nullopt;
}

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The start of the hour holding t.
LocalSeconds HourOf(LocalSeconds t) {
  // Rounds down, so 14:37:05 becomes 14:00:00. Samples and the current time must both pass through
  // here, as ElectionView compares hours for equality.
  return LocalSeconds(std::chrono::floor<std::chrono::hours>(t.time_since_epoch()));
}

// Keeps the "yyyy-MM-dd" part, the form in which the store takes the days of activity.
std::string Day(LocalSeconds t) { return FormatDateTime(t).substr(0, 10); }

// A positive decimal id, as the endpoints take one.
std::optional<std::int64_t> ParseUserId(const std::string& text) {
  // At most 18 digits always fit a signed 64-bit number, so stoll below cannot overflow; signs,
  // blanks and the empty text are turned away here too.
  if (text.empty() || text.size() > 18 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const auto id = std::stoll(text);
  // Zero is no player: activity uses the id 0 for requests that name nobody.
  return id > 0 ? std::optional<std::int64_t>(id) : std::nullopt;
}

// A raw query value whose characters need no decoding (ids), or "".
std::string PlainQueryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // As with cookies, the "=" must follow the key directly, so "user_id" does not match a
    // parameter "user_id2". The value is returned as sent, percent signs included.
    if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=')
      return std::string(pair.substr(key.size() + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return "";
}

// The fixed list of counters in the health view. StatName puts requests for pictures, the game
// page and the console under the collective names at the end, so the spellings in both places must
// stay the same.
std::vector<std::string> StatNames() {
  std::vector<std::string> names = Api::GetEndpoints();
  names.push_back("upload_user_image.py");
  for (const char* other : {"images", "play", "console", "other"}) names.push_back(other);
  return names;
}

}  // namespace

Console::Console(Store& store, ServerClock& clock, ImageStore& images, std::filesystem::path pageDir)
    : store_(store), clock_(clock), images_(images), pageDir_(std::move(pageDir)), requests_(StatNames()) {}

std::filesystem::path Console::DefaultPageDir() { return DefaultContentDir().parent_path() / "console" / "page"; }

// ---------------------------------------------------------------- requests

ConsoleResponse Console::Respond(const ConsoleRequest& req) {
  const std::string& path = req.path;
  if (path == "/console") return Redirect("/console/");
  const bool post = req.method == "POST";
  const bool get = req.method == "GET" || req.method == "HEAD";
  // Assets are answered before the check for tokens and before any login, because the login page
  // and the page of a closed console need them as well. The prefix is 16 characters long.
  if (path.rfind("/console/assets/", 0) == 0 && get) return Asset(path.substr(16));
  const bool api = path.rfind("/console/api/", 0) == 0;
  // Without a single operator token nobody could log in, so data and changes are refused at once
  // and a plain GET gets the page.
  if (store_.ConsoleTokens().empty()) {
    if (api || !get) return Refused(403, "the console is closed: no operator token is set (admin set-console-token)");
    return Shell();  // the page says it is closed
  }
  if (path == "/console/login") {
    if (post) return Login(req);
    if (get) return Shell();
    return Refused(405, "GET or POST");
  }
  if (path == "/console/logout" && post) return Logout(req);
  // Yields either the caller or the finished refusal: 401 for data, a redirect to the login for a
  // page.
  auto who = Authenticate(req, api);
  if (auto* refusal = std::get_if<ConsoleResponse>(&who)) return std::move(*refusal);
  const Caller& caller = std::get<Caller>(who);
  if (api) {
    const std::string name = path.substr(13);
    if (post) {
      // Asked of every change, because a browser attaches the login cookie by itself; the cookie
      // alone does not show that the console's own page sent the request.
      if (!SameOrigin(req, caller.bearer)) return Refused(403, "a change must come from the console's own page");
      return Change(name, req, caller);
    }
    if (get) return View(name, req);
    return Refused(405, "GET or POST");
  }
  // Dropping the 9 characters of "/console/" turns "/console/players" into "players" and
  // "/console/" into "", both of which are listed views. Each view gets the same HTML page.
  if (get && Views().count(path.substr(9))) return Shell();
  return Refused(404, "no such page");
}

ConsoleResponse Console::Asset(const std::string& name) {
  const auto type = AssetTypes().find(name);
  std::ifstream in;
  if (type != AssetTypes().end()) in.open(pageDir_ / name, std::ios::binary);
  if (!in) return Refused(404, "no such file");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ConsoleResponse res;
  res.contentType = type->second;
  res.body = bytes.str();
  Protect(res);
  // The page's files are not secret; revalidated so that a new server's show at once.
  for (auto& [key, value] : res.headers) {
    // Protect has already added "no-store"; its value is changed in place so that the answer does
    // not carry two Cache-Control headers.
    if (key == "Cache-Control") value = "no-cache";
  }
  return res;
}

ConsoleResponse Console::Shell() {
  // Read from disk for each request, so a replaced page shows without a restart.
  std::ifstream in(pageDir_ / "console.html", std::ios::binary);
  if (!in) {
    spdlog::error("the console's page is missing from {}", pageDir_.string());
    return Refused(500, "the console's page is missing");
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ConsoleResponse res;
  res.contentType = "text/html; charset=utf-8";
  res.body = bytes.str();
  Protect(res);
  return res;
}

// Gives the address under which wrong tokens are counted and logged. Login and Authenticate must
// both use it, so that failures by form and by header add up for the same client.
std::string Console::ClientAddress(const ConsoleRequest& req) {
  // Behind a proxy on this machine every request comes from loopback; the
  // client is the address the proxy added last (what came before it, the
  // client may have written itself).
  const std::string forwarded = Header(req, "x-forwarded-for");
  // A peer elsewhere could write any X-Forwarded-For it likes, so the header counts only when the
  // connection comes from this machine.
  if (!req.peerIsLoopback || forwarded.empty()) return req.peer;
  // "a, b" leaves " b", trimmed to "b" below. Without a comma the whole value is taken.
  std::string last = forwarded.substr(forwarded.rfind(',') == std::string::npos ? 0 : forwarded.rfind(',') + 1);
  // For a value of blanks alone find_first_not_of gives npos and everything is erased; the next
  // line then gets npos + 1, which is 0, and erases nothing more. The peer's address takes over in
  // that case.
  last.erase(0, last.find_first_not_of(' '));
  last.erase(last.find_last_not_of(' ') + 1);
  return last.empty() ? req.peer : last;
}

bool Console::OverTls(const ConsoleRequest& req) const {
  // The server speaks plain HTTP; TLS ends at a proxy, which is believed
  // only from this machine.
  return req.peerIsLoopback && Header(req, "x-forwarded-proto") == "https";
}

// Tells whether a request comes from the console's own page. Origin decides when it is there, then
// Sec-Fetch-Site, and only a request with neither falls back on the bearer flag; login and logout
// pass false and so refuse such a request.
bool Console::SameOrigin(const ConsoleRequest& req, bool bearer) const {
  const std::string origin = Header(req, "origin");
  const std::string site = Header(req, "sec-fetch-site");
  if (!origin.empty()) {
    const std::string host = Header(req, "host");
    // The origin must equal scheme plus host to the letter, port included. A proxy that ends TLS
    // therefore has to pass on both the Host the browser used and X-Forwarded-Proto, or the page's
    // own changes are refused.
    return !host.empty() && origin == (OverTls(req) ? "https://" : "http://") + host;
  }
  // Only "same-origin" will do; "same-site", "cross-site" and "none" are refused.
  if (!site.empty()) return site == "same-origin";
  // Neither header: not a browser. Only a script holding the token itself may.
  return bearer;
}

// Takes a bearer token from a script or a login cookie from a browser. A request with an
// Authorization header is judged by that header alone: when the token is wrong, a valid cookie
// beside it does not help.
std::variant<Console::Caller, ConsoleResponse> Console::Authenticate(const ConsoleRequest& req, bool api) {
  const std::string authorization = Header(req, "authorization");
  if (!authorization.empty()) {
    // The wait is checked before the token is hashed or compared, so during it even the right
    // token gets 429. Retry-After carries the remaining wait.
    if (const auto wait = throttle_.Wait(ClientAddress(req)); wait.count() > 0) {
      ConsoleResponse res = Refused(429, "too many wrong tokens: try again later");
      res.headers.emplace_back("Retry-After", std::to_string(wait.count()));
      return res;
    }
    constexpr std::string_view kBearer = "Bearer ";
    if (authorization.size() > kBearer.size() && authorization.compare(0, kBearer.size(), kBearer) == 0) {
      const std::string hash = HashUserSecret(authorization.substr(kBearer.size()));
      for (const ConsoleToken& token : store_.ConsoleTokens()) {
        // Tokens are stored as hashes, so the presented one is hashed and compared in that form.
        // Passing true means that a stored empty hash lets nobody in.
        if (MayActFor(hash, token.hash, true)) {
          throttle_.Succeeded(ClientAddress(req));
          return Caller{token.label, true};
        }
      }
    }
    // Reached for an unknown token and for any scheme other than "Bearer " alike; both count as a
    // failed try.
    throttle_.Failed(ClientAddress(req));
    spdlog::warn("console: a wrong token from {}", ClientAddress(req));
    ConsoleResponse res = Refused(401, "wrong token");
    res.headers.emplace_back("WWW-Authenticate", "Bearer");
    return res;
  }
  if (const auto cookie = CookieValue(Header(req, "cookie"), kCookie)) {
    // The store finds a login by the hash of its cookie and only while it has not expired, so an
    // old cookie ends in the same answer as none.
    if (const auto session = store_.FindConsoleSession(HashUserSecret(*cookie), clock_.Now()))
      return Caller{session->label, false};
  }
  if (api) return Refused(401, "log in first");
  return Redirect("/console/login");
}

ConsoleResponse Console::Login(const ConsoleRequest& req) {
  if (!SameOrigin(req, false)) return Refused(403, "a login must come from the console's own page");
  const std::string client = ClientAddress(req);
  // The form is answered by redirects, so the remaining wait travels in the query for the page to
  // show.
  if (const auto wait = throttle_.Wait(client); wait.count() > 0)
    return Redirect("/console/login?wait=" + std::to_string(wait.count()));
  const std::string hash = HashUserSecret(Param(req.form, "token"));
  for (const ConsoleToken& token : store_.ConsoleTokens()) {
    if (!MayActFor(hash, token.hash, true)) continue;
    throttle_.Succeeded(client);
    // A fresh random value for each login, drawn like a player's secret. The operator's token
    // itself never goes into the cookie.
    const std::string value = NewUserSecret();
    const LocalSeconds now = clock_.Now();
    store_.EndConsoleSession("", now);  // expired logins go
    // The store receives only the hash of the value; the value itself leaves in the cookie below.
    // FindConsoleSession is later asked with the same hash.
    store_.AddConsoleSession(
        HashUserSecret(value),
        ConsoleSession{token.label, now + std::chrono::duration_cast<std::chrono::seconds>(kLoginLifetime)});
    ConsoleResponse res = Redirect("/console/");
    // Max-Age equals the lifetime stored with the session, so both end together. HttpOnly keeps
    // the value from scripts, SameSite=Strict from requests begun on other sites. Secure is added
    // only over TLS, since a browser may not keep or return such a cookie over plain HTTP.
    res.headers.emplace_back(
        "Set-Cookie", std::string(kCookie) + "=" + value + "; Path=/console/; Max-Age=" +
                          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kLoginLifetime).count()) +
                          "; HttpOnly; SameSite=Strict" + (OverTls(req) ? "; Secure" : ""));
    spdlog::info("console: {} logged in from {}", token.label, client);
    return res;
  }
  throttle_.Failed(client);
  spdlog::warn("console: a wrong token from {}", client);
  return Redirect("/console/login?failed=1");
}

ConsoleResponse Console::Logout(const ConsoleRequest& req) {
  if (!SameOrigin(req, false)) return Refused(403, "a logout must come from the console's own page");
  // Ends the login in the store, so a copy of the cookie kept elsewhere stops working too. Without
  // a cookie the answer is the same.
  if (const auto cookie = CookieValue(Header(req, "cookie"), kCookie))
    store_.EndConsoleSession(HashUserSecret(*cookie), clock_.Now());
  ConsoleResponse res = Redirect("/console/login");
  // Max-Age=0 makes the browser drop the cookie. Name and Path must be those that Login set, or
  // the browser would treat this as a different cookie.
  res.headers.emplace_back("Set-Cookie", std::string(kCookie) +
                                             "=; Path=/console/; Max-Age=0; HttpOnly; SameSite=Strict" +
                                             (OverTls(req) ? "; Secure" : ""));
  return res;
}

// ---------------------------------------------------------------- what the server saw

namespace {

// The name a request counts under in the health view.
std::string StatName(std::string_view path) {
  // "/images/..." and "/play/..." each share one counter however many files they hold. Other paths
  // lose their leading slash, so "/add_user.py" counts as "add_user.py"; "/" and the empty path
  // become "other".
  if (path.rfind("/images/", 0) == 0) return "images";
  if (path == "/play" || path.rfind("/play/", 0) == 0) return "play";
  if (path == "/console" || path.rfind("/console/", 0) == 0) return "console";
  if (path.size() > 1) return std::string(path.substr(1));
  return "other";
}

}  // namespace

// Counts one request and returns its slot in the request figures. The slot is returned on every
// way out, also when the request adds nothing to the players' activity.
std::size_t Console::Saw(std::string_view path, std::string_view query) {
  const std::size_t slot = requests_.Slot(StatName(path));
  // An endpoint is a single name below the root, so a second slash, as in "/play/x", ends the
  // matter here.
  if (path.size() < 2 || path.find('/', 1) != std::string_view::npos) return slot;  // not an endpoint
  const std::string appId = PlainQueryValue(query, "app_id");
  if (!IsValidAppId(appId)) return slot;
  const auto user = ParseUserId(PlainQueryValue(query, "user_id"));
  const bool play = path.substr(1) == Api::kVoteEndpoint;
  // Without a player the request matters only when it is a vote; it is then kept under id 0.
  if (!user && !play) return slot;
  const std::int64_t id = user.value_or(0);
  // The id picks the stripe, so one player's named entries meet in the same map while requests for
  // other players mostly take other locks.
  Seen& seen = seen_[static_cast<std::size_t>(id) % kStripes];
  std::lock_guard lock(seen.mutex);
  // Bounded between flushes: past the cap, plays still count, unnamed.
  constexpr std::size_t kMaxSeen = 200000 / kStripes;
  // Adding 0 still creates the entry, and that marks the player as active on a day without votes.
  // Once the map is full, id 0 takes over, so it can grow only by one entry per app.
  seen.plays[{appId, seen.plays.size() < kMaxSeen ? id : 0}] += play ? 1 : 0;
  return slot;
}

void Console::Tick() {
  const auto now = std::chrono::steady_clock::now();
  // Measured on the steady clock, so a change of the system time neither hurries nor delays the
  // flush. Calls in between return at once, which allows calling Tick often.
  if (now - flushed_ < kFlushEvery) return;
  flushed_ = now;
  const std::string day = Day(clock_.Now());
  std::vector<Activity> seen;
  for (Seen& stripe : seen_) {
    std::map<std::pair<std::string, std::int64_t>, std::int64_t> plays;
    {
      std::lock_guard lock(stripe.mutex);
      // Swapping with an empty map keeps the lock short: requests wait for the swap only, not for
      // the loop below or the database.
      plays.swap(stripe.plays);
    }
    // The batch carries the day of this flush. Several stripes may each hold an entry for id 0 of
    // one app; RecordActivity adds them up.
    for (const auto& [key, count] : plays) seen.push_back(Activity{day, key.first, key.second, count});
  }
  store_.RecordActivity(seen);
  if (const auto running = store_.RunningElection()) {
    std::vector<std::string> apps;
    for (const Group& g : store_.Groups()) apps.push_back(g.appId);
    std::int64_t points = 0;
    // ElectionRanking covers just the groups it is given, so all app ids are passed to get the
    // election's whole total.
    for (const RankedPerson& p : store_.ElectionRanking(running->number, apps)) points += p.points;
    // Only the current total is filled in and firstPoints stays 0; RecordVoteSample itself keeps
    // the first total given for an hour.
    store_.RecordVoteSample(VoteSample{running->number, HourOf(clock_.Now()), points});
  }
}

// ---------------------------------------------------------------- views

ConsoleResponse Console::View(const std::string& view, const ConsoleRequest& req) {
  Json data;
  if (view == "election")
    data = ElectionView();
  else if (view == "elections")
    data = ElectionsView();
  else if (view == "players")
    data = PlayersView(Param(req.query, "q"));
  else if (view == "reports")
    data = ReportsView();
  else if (view == "quizset")
    data = QuizSetView();
  else if (view == "settings")
    data = SettingsView();
  else if (view == "audit")
    data = AuditView();
  else if (view == "health")
    data = HealthView();
  else
    return Refused(404, "no such view");
  // Every view carries the server's time, so that the page need not rely on the operator's clock.
  // The views must therefore return an object, not an array.
  data["now"] = FormatDateTime(clock_.Now());
  return JsonAnswer(200, data);
}

namespace {

Json RankingJson(const std::vector<RankedPerson>& people) {
  Json out = Json::array();
  for (const RankedPerson& p : people)
    out.push_back(
        Json{{"name", p.name}, {"app_id", p.appId}, {"group", p.groupName}, {"points", p.points}, {"rank", p.rank}});
  return out;
}

Json ElectionJson(const ElectionInfo& e) {
  return Json{{"number", e.number},
              {"period", PeriodText(e.starts, e.ends)},
              {"starts", FormatDateTime(e.starts)},
              {"ends", FormatDateTime(e.ends)},
              {"closed", e.closed}};
}

}  // namespace

Json Console::ElectionView() {
  const LocalSeconds now = clock_.Now();
  // Closes elections whose period is over before anything is read, so a due one does not appear as
  // still running.
  store_.AdvanceElections(now, admin::ScheduleOf(store_));
  const auto groups = store_.Groups();
  Json out;
  const auto running = store_.RunningElection();
  std::int64_t live = 0;
  if (running) {
    Json e = ElectionJson(*running);
    Json perGroup = Json::array();
    for (const Group& g : groups) {
      // Asked for one group at a time, so ranks begin at 1 within each group. The points add up to
      // the live total used for the current hour below.
      const auto ranking = store_.ElectionRanking(running->number, {g.appId});
      for (const auto& p : ranking) live += p.points;
      perGroup.push_back(Json{{"app_id", g.appId}, {"group", g.groupName}, {"members", RankingJson(ranking)}});
    }
    e["groups"] = perGroup;
    e["points"] = live;
    out["running"] = e;
  } else {
    out["running"] = nullptr;
  }
  // Votes per hour of the running election and the two before it, from the
  // totals sampled every few seconds: an hour's votes are its last total less
  // the last one of the hour before. The first hour sampled counts from 0
  // when it is the election's first hour, and otherwise from its own first
  // sample (sampling may have begun later).
  const int last = running ? running->number : 0;
  std::map<int, std::vector<VoteSample>> samples;
  // With election 5 running this reads from 3 on. With none running, last is 0 and max lifts the
  // bound to 1, which takes in the samples of every election.
  for (const VoteSample& s : store_.VoteSamples(std::max(1, last - 2))) samples[s.election].push_back(s);
  if (running) {
    auto& mine = samples[running->number];
    // Brings the current hour up to the live total, as the latest sample may be some seconds old.
    // This needs the samples in order of time: back() must be the latest hour and front(), below,
    // the earliest.
    if (!mine.empty() && mine.back().hour == HourOf(now))
      mine.back().points = std::max(mine.back().points, live);
    else
      mine.push_back(VoteSample{running->number, HourOf(now), live, live});
  }
  Json hourly = Json::array();
  // No list is empty here: a sample created each one, or the step above added the current hour.
  // That is what allows front().
  for (auto& [number, list] : samples) {
    const auto election = store_.FindElection(number);
    if (!election) continue;
    Json hours = Json::array();
    // Suppose the first sampled hour has first total 100 and last total 130, and the next hour
    // ends at 180. If the election began in that first hour, the votes are 130 and 50; if it began
    // earlier, they are 30 and 50.
    std::int64_t previous = list.front().hour == HourOf(election->starts) ? 0 : list.front().firstPoints;
    for (const VoteSample& s : list) {
      hours.push_back(Json{{"hour", FormatDateTime(s.hour).substr(0, 13) + ":00"}, {"votes", s.points - previous}});
      previous = s.points;
    }
    Json e = ElectionJson(*election);
    e["hours"] = hours;
    hourly.push_back(e);
  }
  out["hourly"] = hourly;
  return out;
}

Json Console::ElectionsView() {
  const auto groups = store_.Groups();
  // Groups of the same type compete in one overall ranking, so their app ids are gathered for a
  // single call per type.
  std::map<std::string, std::vector<std::string>> byType;  // app_type → app ids
  for (const Group& g : groups) byType[g.appType].push_back(g.appId);
  Json list = Json::array();
  auto closed = store_.ClosedElections();
  std::reverse(closed.begin(), closed.end());
  for (const ElectionInfo& e : closed) {
    Json row = ElectionJson(e);
    Json winners = Json::array();
    for (const Group& g : groups) {
      const auto ranking = store_.ElectionRanking(e.number, {g.appId});
      Json w{{"app_id", g.appId}, {"group", g.groupName}};
      // A closed election without points for the group answers nobody; the winner is then null and
      // "points" is left out.
      if (!ranking.empty()) {
        // Takes the first person listed. Others who share rank 1 do not appear here.
        w["winner"] = ranking.front().name;
        w["points"] = ranking.front().points;
      } else {
        w["winner"] = nullptr;
      }
      winners.push_back(w);
    }
    row["winners"] = winners;
    Json overall = Json::array();
    for (const auto& [type, apps] : byType) {
      auto ranking = store_.ElectionRanking(e.number, apps);
      // Cuts after three people, not after rank 3: with 9, 7, 7 and 7 points the last one is
      // dropped although they share rank 2.
      if (ranking.size() > 3) ranking.resize(3);
      overall.push_back(Json{{"app_type", type}, {"top", RankingJson(ranking)}});
    }
    row["overall"] = overall;
    list.push_back(row);
  }
  return Json{{"elections", list}};
}

Json Console::UserJson(const User& u) const {
  return Json{{"id", u.id},
              {"app_id", u.appId},
              {"name", u.name},
              {"favorite", u.favorite},
              {"level", u.level},
              {"icon", u.image.empty() ? "" : "/images/user_image/" + u.appId + "/" + u.image + ".jpg"},
              {"point_total", u.pointTotal},
              {"point_month", u.pointMonth},
              {"point_week", u.pointWeek}};
}

Json Console::PlayersView(const std::string& q) {
  const LocalSeconds now = clock_.Now();
  Json out;
  Json days = Json::array();
  // Starts with the day 30 days before today, today's own day coming on top.
  for (const PlayerDay& d : store_.PlayerDays(Day(now - std::chrono::hours(24 * 30))))
    days.push_back(Json{{"day", d.day}, {"created", d.created}, {"active", d.active}, {"plays", d.plays}});
  out["days"] = days;
  Json rankings = Json::array();
  for (const Group& g : store_.Groups()) {
    Json periods;
    for (const auto& [key, period] :
         {std::pair{"total", RankingPeriod::Total}, std::pair{"month", RankingPeriod::Month},
          std::pair{"week", RankingPeriod::Week}}) {
      // member and requester stay unset, so the query ranks all players of the app and asks for no
      // one's own place.
      RankingQuery query;
      query.appId = g.appId;
      query.period = period;
      query.now = now;
      query.limit = 10;
      const UserRanking ranking = store_.RankUsers(query);
      Json top = Json::array();
      for (const RankedUser& r : ranking.top) {
        Json u = UserJson(r.user);
        u["rank"] = r.rank;
        top.push_back(u);
      }
      periods[key] = Json{{"ranked", ranking.rankedCount}, {"top", top}};
    }
    rankings.push_back(Json{{"app_id", g.appId}, {"group", g.groupName}, {"periods", periods}});
  }
  out["rankings"] = rankings;
  out["q"] = q;
  Json found = Json::array();
  // An empty search would match every nickname, so it is not run at all; nor is a text above 200
  // bytes. The answer is then an empty list.
  if (!q.empty() && q.size() <= 200) {
    for (const User& u : store_.SearchUsers(q, now, 50)) found.push_back(UserJson(u));
  }
  out["found"] = found;
  return out;
}

namespace {

// The quizzes of a stored set by id, and its choice lists by name.
struct QuizIndex {
  // Keyed by the id as text, the way the set spells it, so a number has to be turned into a string
  // before it is looked up.
  std::map<std::string, Json> quizzes;
  std::map<std::string, std::vector<std::string>> lists;
};

QuizIndex IndexSet(const std::optional<QuizSet>& set) {
  QuizIndex index;
  if (!set) return index;
  // Needs a body with both "quiz" and "choice": a const Json does not create a missing key when it
  // is read.
  const Json body = Json::parse(set->body);
  for (const Json& q : body["quiz"]) index.quizzes[q["id"].get<std::string>()] = q;
  // Entries with the same choice_id form one list, in the order of the set.
  for (const Json& c : body["choice"])
    index.lists[c["choice_id"].get<std::string>()].push_back(c["choice"].get<std::string>());
  return index;
}

}  // namespace

Json Console::ReportsView() {
  // Counts and the total below cover at most this many of the newest reports, not all that were
  // ever stored.
  constexpr int kReportsRead = 20000;
  constexpr std::size_t kReportersShown = 20;
  const auto reports = store_.MistakeReports(kReportsRead);
  struct Reported {
    std::int64_t count = 0;
    LocalSeconds latest{};
    // Points into the reports vector, which must therefore stay unchanged until the answer is
    // built.
    std::vector<const MistakeReport*> newest;
  };
  std::map<std::int64_t, Reported> byQuiz;
  for (const MistakeReport& r : reports) {  // newest first
    Reported& q = byQuiz[r.quizId];
    // Reports come newest first, so the first one met for a quiz is its latest; later ones only
    // raise the count.
    if (q.count++ == 0) q.latest = r.reported;
    if (q.newest.size() < kReportersShown) q.newest.push_back(&r);
  }
  std::vector<std::pair<std::int64_t, const Reported*>> order;
  // The addresses stay valid because a std::map does not move its entries, and byQuiz no longer
  // changes.
  for (const auto& [id, q] : byQuiz) order.emplace_back(id, &q);
  // Most reported first, and among equal counts the one reported last. Entries equal in both keep
  // the map's order, the lower quiz id first.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.second->count != b.second->count ? a.second->count > b.second->count : a.second->latest > b.second->latest;
  });
  // Cut before the loop below, which may look up players in the store for every row.
  if (order.size() > 100) order.resize(100);
  const auto set = store_.CurrentQuizSet();
  const QuizIndex index = IndexSet(set);
  const LocalSeconds now = clock_.Now();
  // Remembers nicknames, so a player behind several reports is looked up once. An unknown player
  // is remembered too, as "".
  std::map<std::pair<std::string, std::int64_t>, std::string> names;
  Json list = Json::array();
  for (const auto& [id, q] : order) {
    Json row{{"quiz_id", id}, {"count", q->count}};
    // A reported id of 7 finds the quiz "7" but not one spelled "07".
    const auto quiz = index.quizzes.find(std::to_string(id));
    if (quiz != index.quizzes.end()) {
      row["quiz"] = quiz->second;
      const auto choices = index.lists.find(quiz->second["choice_id"].get<std::string>());
      row["choices"] = choices != index.lists.end() ? Json(choices->second) : Json::array();
    } else {
      row["quiz"] = nullptr;  // not in the current set (withdrawn)
    }
    Json who = Json::array();
    for (const MistakeReport* r : q->newest) {
      Json w{{"when", FormatDateTime(r->reported)}, {"app_id", r->appId}, {"user_id", r->userId}};
      // The report holds the user id as text. When it is not a positive number the row keeps the
      // text and simply has no name.
      if (const auto uid = ParseUserId(r->userId)) {
        const auto key = std::pair{r->appId, *uid};
        auto name = names.find(key);
        if (name == names.end()) {
          const auto user = store_.FindUser(r->appId, *uid, now);
          name = names.emplace(key, user ? user->name : "").first;
        }
        w["name"] = name->second;
      }
      who.push_back(w);
    }
    row["reports"] = who;
    list.push_back(row);
  }
  // total counts the reports read, including those of quizzes cut from the list. quiz_set is 0
  // when none is stored.
  return Json{{"quiz_set", set ? set->number : 0}, {"total", reports.size()}, {"quizzes", list}};
}

Json Console::QuizSetView() {
  const auto set = store_.CurrentQuizSet();
  Json out{{"number", set ? set->number : 0}};
  out["set"] = set ? Json::parse(set->body) : Json{{"quiz", Json::array()}, {"choice", Json::array()}};
  return out;
}

Json Console::SettingsView() {
  Json settings;
  for (const auto& [key, value] : store_.Settings()) {
    // Sends only keys that have a default; whatever else the store keeps among its settings stays
    // out of the page.
    if (setting::Defaults().count(key)) settings[key] = value;
  }
  const auto running = store_.RunningElection();
  return Json{{"settings", settings}, {"running", running ? ElectionJson(*running) : Json(nullptr)}};
}

Json Console::AuditView() {
  Json list = Json::array();
  for (const AuditEntry& e : store_.AuditLog(500)) {
    list.push_back(Json{{"id", e.id},
                        {"who", e.who},
                        {"when", FormatDateTime(e.when)},
                        {"what", e.what},
                        {"before", e.before},
                        {"after", e.after}});
  }
  return Json{{"entries", list}};
}

Json Console::HealthView() {
  Json requests = Json::array();
  for (const auto& f : requests_.Snapshot()) {
    // The times are kept in microseconds; dividing as a double keeps the fraction, so 1500 shows
    // as 1.5 ms.
    requests.push_back(Json{{"endpoint", f.name},
                            {"total", f.total},
                            {"per_second", f.perSecond},
                            {"p99_ms", static_cast<double>(f.p99Micros) / 1000.0},
                            {"slowest_ms", static_cast<double>(f.slowestMicros) / 1000.0}});
  }
  Json store;
  for (const auto& [key, value] : store_.Health()) store[key] = value;
  const StoreStats s = store_.Stats();
  return Json{{"uptime_s",
               std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_).count()},
              {"requests", requests},
              {"store", store},
              {"counts", Json{{"players", s.players},
                              {"players_named", s.playersWithName},
                              {"mistake_reports", s.mistakeReports},
                              {"closed_elections", s.closedElections},
                              {"quiz_set", s.quizSet},
                              {"running_points", s.runningPoints}}}};
}

// ---------------------------------------------------------------- changes

void Console::Audit(const Caller& caller, const std::string& what, const std::string& before,
                    const std::string& after) {
  // Called once a change has gone through, so refused ones leave no entry. A caller without a
  // label is written down as "operator".
  store_.AddAuditEntry(
      AuditEntry{0, caller.label.empty() ? "operator" : caller.label, clock_.Now(), what, before, after});
}

ConsoleResponse Console::Change(const std::string& action, const ConsoleRequest& req, const Caller& caller) {
  Json in;
  try {
    in = Json::parse(req.body);
  } catch (const Json::exception&) {
    return Refused(400, "the body is not JSON");
  }
  if (!in.is_object()) return Refused(400, "the body is not a JSON object");
  // A missing key and a value that is not a string both give "". A user_id sent as the number 42
  // is thus refused like an absent one; it has to be "42".
  auto text = [&in](const char* key) {
    return in.contains(key) && in[key].is_string() ? in[key].get<std::string>() : std::string();
  };
  auto done = [](const std::string& message) { return JsonAnswer(200, Json{{"ok", true}, {"message", message}}); };
  const LocalSeconds now = clock_.Now();

  // Both actions check the player in the same way: 400 for a malformed name, 404 for an unknown
  // player, and 409 when there is nothing to remove.
  if (action == "clear-name" || action == "remove-icon") {
    const std::string appId = text("app_id");
    const auto id = ParseUserId(text("user_id"));
    if (!IsValidAppId(appId) || !id) return Refused(400, "app_id and user_id name a player");
    const auto user = store_.FindUser(appId, *id, now);
    if (!user) return Refused(404, "no such player");
    const std::string who = "player " + appId + "/" + std::to_string(*id);
    if (action == "clear-name") {
      if (user->name.empty()) return Refused(409, who + " has no nickname");
      store_.SetUserName(appId, *id, "");
      Audit(caller, "nickname cleared: " + who, user->name, "");
      return done("nickname of " + who + " cleared");
    }
    if (user->image.empty()) return Refused(409, who + " has no icon");
    // The record is cleared before the file goes, so it does not name a deleted picture. The file
    // removed is the one the store says it replaced, which may differ from user->image if the icon
    // changed since FindUser.
    if (const auto previous = store_.SetUserImage(appId, *id, ""); previous && !previous->empty())
      images_.RemoveUserImage(appId, *previous);
    Audit(caller, "icon removed: " + who, user->image, "");
    return done("icon of " + who + " removed");
  }
  if (action == "set") {
    const std::string key = text("key");
    const auto settings = store_.Settings();
    const auto old = settings.find(key);
    // Read before the setting is applied, as the old value is gone afterwards. A key without a
    // value is logged as "".
    const std::string before = old != settings.end() ? old->second : "";
    const admin::Outcome outcome = admin::ApplySetting(store_, key, text("value"));
    if (!outcome.done) return Refused(409, outcome.message);
    Audit(caller, "setting " + key, before, text("value"));
    return done(outcome.message);
  }
  if (action == "close-election") {
    // An election already due is closed by its schedule first, so the early close meets the one
    // really running now.
    store_.AdvanceElections(now, admin::ScheduleOf(store_));
    // Kept from before the close, because afterwards RunningElection answers the next one and the
    // audit entry would name the wrong election.
    const auto running = store_.RunningElection();
    const admin::Outcome outcome = admin::ApplyCloseElection(store_, now);
    if (!outcome.done) return Refused(409, outcome.message);
    // A close that was done had an election to close.
    Audit(caller, "election " + std::to_string(running->number) + " closed early",
          PeriodText(running->starts, running->ends), outcome.message);
    return done(outcome.message);
  }
  if (action == "election-end") {
    const auto ends = ParseDateTime(text("ends"));
    if (!ends) return Refused(400, "ends wants \"yyyy-MM-dd HH:mm:ss\"");
    store_.AdvanceElections(now, admin::ScheduleOf(store_));
    const auto running = store_.RunningElection();
    // running still holds the old end, since it was read before this call; the entry below sets
    // old and new period side by side.
    const admin::Outcome outcome = admin::ApplyElectionEnd(store_, now, *ends);
    if (!outcome.done) return Refused(409, outcome.message);
    Audit(caller, "election " + std::to_string(running->number) + " length changed",
          FormatDateTime(running->starts) + " - " + FormatDateTime(running->ends),
          FormatDateTime(running->starts) + " - " + FormatDateTime(*ends));
    return done(outcome.message);
  }
  if (action == "check-quiz-set") {
    // A dry run: nothing is stored and no audit entry is written. The status is 200 even with
    // problems; "ok" and the list tell the page.
    const QuizSetCheck::Result check = QuizSetCheck(images_).Check(text("text"));
    Json out{{"ok", check.problems.empty()},
             {"problems", check.problems},
             {"quizzes", check.quizzes},
             {"choices", check.choices}};
    // The checked body goes back as JSON only when there are no problems.
    if (check.problems.empty()) out["set"] = Json::parse(check.body);
    return JsonAnswer(200, out);
  }
  if (action == "publish-quiz-set") {
    // Noted before publishing, so that the entry can name the set that was replaced.
    const auto current = store_.CurrentQuizSet();
    return Publish(text("text"), "quiz set uploaded", current ? "quiz set " + std::to_string(current->number) : "", "",
                   caller);
  }
  if (action == "correct-quiz") {
    if (!in.contains("quiz") || !in["quiz"].is_object() || !in["quiz"].contains("id") || !in["quiz"]["id"].is_string())
      return Refused(400, "quiz wants the corrected quiz with its id");
    return ChangeQuiz(in["quiz"]["id"].get<std::string>(), in["quiz"], caller);
  }
  // No replacement means that ChangeQuiz takes the quiz out of the set.
  if (action == "withdraw-quiz") return ChangeQuiz(text("id"), std::nullopt, caller);
  return Refused(404, "no such change");
}

// Corrects or withdraws one quiz by editing a copy of the current set and publishing the copy
// whole. The stored set is not altered here, so a refusal by Publish leaves it as it was.
ConsoleResponse Console::ChangeQuiz(const std::string& id, const std::optional<Json>& replacement,
                                    const Caller& caller) {
  const auto current = store_.CurrentQuizSet();
  if (!current) return Refused(409, "no quiz set is published");
  Json set = Json::parse(current->body);
  auto& quizzes = set["quiz"];
  const auto it = std::find_if(quizzes.begin(), quizzes.end(), [&id](const Json& q) { return q["id"] == id; });
  if (it == quizzes.end()) return Refused(404, "quiz " + id + " is not in quiz set " + std::to_string(current->number));
  // Written out before the quiz is overwritten or erased, as the iterator then no longer gives the
  // old text.
  const std::string before = Dump(*it);
  std::string after;
  if (replacement) {
    *it = *replacement;
    after = Dump(*replacement);
  } else {
    // after stays empty for a withdrawal, so the audit entry shows the old quiz against nothing.
    quizzes.erase(it);
  }
  // The edited set passes the same check as an upload, so a correction that does not fit the rest
  // of the set is refused too.
  return Publish(Dump(set), std::string(replacement ? "quiz corrected: " : "quiz withdrawn: ") + id, before, after,
                 caller);
}

ConsoleResponse Console::Publish(const std::string& text, const std::string& what, const std::string& before,
                                 const std::string& after, const Caller& caller) {
  const QuizSetCheck::Result check = QuizSetCheck(images_).Check(text);
  if (!check.problems.empty())
    return JsonAnswer(422, Json{{"ok", false}, {"message", "the quiz set has problems"}, {"problems", check.problems}});
  // Stores the body the checker returned, not the text that came in.
  const admin::Outcome outcome = admin::ApplyQuizSet(store_, check.body, clock_.Now());
  // Read back to learn the new set's number for the audit entry and the answer.
  const auto published = store_.CurrentQuizSet();
  // An upload arrives with an empty after and gets the outcome's message in its place. A
  // withdrawal has an empty after as well, but its what differs, so it stays empty. The text "quiz
  // set uploaded" must therefore match the one in Change.
  Audit(caller, what + " (quiz set " + std::to_string(published ? published->number : 0) + ")", before,
        after.empty() && what == "quiz set uploaded" ? outcome.message : after);
  return JsonAnswer(200,
                    Json{{"ok", true}, {"message", outcome.message}, {"number", published ? published->number : 0}});
}

}  // namespace vexilora::backend

/*
 * Passes requests to the shared Http instance and routes each result to a success or a failure
 * handler. Get and PostUserImage both assemble headers, let AddSecret decide whether the player's
 * secret goes along, and hand over the owner token. The Request template builds on Get and ends
 * its failures in Fail.
 */
#include "game/server/NetworUtils.h"

#include "engine/net/Http.h"
#include "engine/net/UrlEscape.h"
#include "game/foundation/UserSecretRepository.h"
#include "game/server/Endpoints.h"
#include "game/server/ServerSettings.h"

namespace vexilora {

namespace {

// The parentheses matter: with braces this would be a string of two characters instead of 37 "#".
const std::string kBanner(37, '#');

// True when the query of a request to the game server carries
// user_id=<userId>, as every request acting for that player does.
bool NamesPlayer(const std::string& url, const std::string& userId) {
  // The added "/" stops a longer port with the same start from matching, such as 86101 against
  // 8610. An empty id is refused because it would match a bare "user_id=".
  if (userId.empty() || url.rfind(AppSettings::kServerUrl + "/", 0) != 0) return false;
  const auto query = url.find('?');
  if (query == std::string::npos) return false;
  const std::string wanted = "user_id=" + engine::UrlEscape(userId);
  // Compares whole pairs, so "user_id=12" does not match a wanted "user_id=1". After a trailing
  // "&", pos equals url.size(), which compare still accepts as an empty piece.
  for (std::size_t pos = query + 1; pos <= url.size();) {
    std::size_t end = url.find('&', pos);
    if (end == std::string::npos) end = url.size();
    if (url.compare(pos, end - pos, wanted) == 0) return true;
    pos = end + 1;
  }
  return false;
}

// The player's secret goes with every request that names the player it was
// issued for, and with no other. Header values are never logged.
void AddSecret(engine::HttpOptions& options, const std::function<bool(const std::string&)>& namesPlayer) {
  const auto record = UserSecretRepository().Get();
  if (!record.secret.empty() && namesPlayer(record.userId))
    options.headers.push_back({AppSettings::kUserSecretHeader, record.secret});
}

}  // namespace

void NetworUtils::Get(const std::string& url, TextHandler onSuccess, ErrorHandler onFailure,
                      engine::LifeToken owner, engine::Http::TextWork readOnWorker) const {
  engine::Log::Debug("{} START {}", kBanner, url);
  engine::HttpOptions options;
  options.headers = {{"User-Agent", GetUserAgent()}};
  // Capturing by reference is enough here, since AddSecret calls the check before it returns.
  AddSecret(options, [&url](const std::string& userId) { return NamesPlayer(url, userId); });
  options.owner = owner;
  // The continuation holds its own copy of url because it runs in a later frame, when the caller's
  // string may be gone.
  engine::Http::Instance().GetText(
      url, std::move(options), std::move(readOnWorker),
      [url, onSuccess = std::move(onSuccess),
       onFailure = std::move(onFailure)](const engine::HttpTextResult& result) {
        engine::Log::Debug("{} FINISH {}", kBanner, url);
        if (result.success) {
          // An unset handler is skipped, as calling an empty std::function would throw.
          if (onSuccess) onSuccess(result.body);
        } else if (onFailure) {
          onFailure(result.error);
        }
      });
}

void NetworUtils::PostUserImage(const std::string& userId, const std::vector<std::uint8_t>& jpeg,
                                TextHandler onSuccess, ErrorHandler onFailure,
                                engine::LifeToken owner) const {
  std::vector<engine::FormPart> parts;
  parts.push_back(engine::FormPart::Text("app_id", AppSettings::kAppId));
  parts.push_back(engine::FormPart::Text("user_id", userId));
  parts.push_back(engine::FormPart::File("file", Endpoints::UserImageFileName(userId),
                                         "image/jpeg", jpeg));
  engine::HttpOptions options;
  options.headers = {{"User-Agent", AppSettings::kAppBundleId}};
  // The id travels in the form and not in the URL, so the raw ids are compared instead of
  // searching a query.
  AddSecret(options, [&userId](const std::string& player) { return player == userId; });
  options.owner = owner;
  engine::Http::Instance().PostMultipart(
      Endpoints::PostUserImage(), std::move(parts), std::move(options),
      [onSuccess = std::move(onSuccess),
       onFailure = std::move(onFailure)](const engine::HttpTextResult& result) {
        if (result.success) {
          if (onSuccess) onSuccess(result.body);
        } else if (onFailure) {
          onFailure(result.error);
        }
      });
}

std::string NetworUtils::GetUserAgent() { return "android." + AppSettings::kAppBundleId; }

// Static, so the continuations made by Request can call it without holding a NetworUtils object
// that may no longer exist. The log line is written even when there is no handler.
void NetworUtils::Fail(const std::string& operation, const std::string& why,
                       const std::function<void()>& onFailure) {
  engine::Log::Warn("{} failed: {}", operation, why);
  if (onFailure) onFailure();
}

}  // namespace vexilora

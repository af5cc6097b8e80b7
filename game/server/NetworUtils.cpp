#include "game/server/NetworUtils.h"

#include "engine/net/Http.h"
#include "game/server/Endpoints.h"
#include "game/server/ServerSettings.h"

namespace vexilora {

namespace {
const std::string kBanner(37, '#');
}

void NetworUtils::Get(const std::string& url, TextHandler onSuccess, ErrorHandler onFailure,
                      engine::LifeToken owner, engine::Http::TextWork readOnWorker) const {
  engine::Log::Debug("{} START {}", kBanner, url);
  engine::HttpOptions options;
  options.headers = {{"User-Agent", GetUserAgent()}};
  options.owner = owner;
  engine::Http::Instance().GetText(
      url, std::move(options), std::move(readOnWorker),
      [url, onSuccess = std::move(onSuccess),
       onFailure = std::move(onFailure)](const engine::HttpTextResult& result) {
        engine::Log::Debug("{} FINISH {}", kBanner, url);
        if (result.success) {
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

void NetworUtils::Fail(const std::string& operation, const std::string& why,
                       const std::function<void()>& onFailure) {
  engine::Log::Warn("{} failed: {}", operation, why);
  if (onFailure) onFailure();
}

}  // namespace vexilora

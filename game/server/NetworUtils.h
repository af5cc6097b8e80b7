#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "game/server/ResponseRecords.h"

namespace vexilora {

// Sends the game's requests to its server. Stateless: each screen or popup
// that talks to the server makes its own. Results arrive on the main thread
// in a later frame; a continuation bound to an owner that has died by then is
// dropped. No time limit and no retry of its own.
class NetworUtils {
 public:
  // The answer code of a call acting for a player whose secret the server
  // did not accept; Request takes the call's failure path for it.
  static constexpr std::int32_t WRONG_SECRET = 150;

  using TextHandler = std::function<void(const std::string& body)>;
  using ErrorHandler = std::function<void(const std::string& error)>;

  // GET with the app's User-Agent, and the player's secret (header
  // X-User-Secret) when the query names the player it was issued for. Fails
  // on a transport error or an HTTP error status; the body of an error
  // answer is not read. `readOnWorker`, when given, runs on the body on the
  // network worker first (a throw fails the call with its text).
  void Get(const std::string& url, TextHandler onSuccess, ErrorHandler onFailure,
           engine::LifeToken owner = {}, engine::Http::TextWork readOnWorker = {}) const;

  // The icon upload: app id, user id and the JPEG as "vexilora_<id>.jpg",
  // with the player's secret.
  // The answer is read whatever its HTTP status; only a transport failure
  // fails.
  void PostUserImage(const std::string& userId, const std::vector<std::uint8_t>& jpeg,
                     TextHandler onSuccess, ErrorHandler onFailure,
                     engine::LifeToken owner = {}) const;

  static std::string GetUserAgent();

  // One server call with one failure path: the answer is read into Record
  // on the network worker and handed to apply on the main thread (which may
  // take its contents); a failed transfer, an answer that is not the record,
  // a refused secret (ret WRONG_SECRET) or anything apply throws (a number
  // that does not parse) ends in onFailure, after a log line naming the
  // operation.
  template <typename Record>
  void Request(const std::string& operation, const std::string& url,
               std::function<void(Record&)> apply, std::function<void()> onFailure,
               engine::LifeToken owner = {}) const {
    // Written on the worker before the continuation is posted, read by the
    // continuation after it: the main-thread queue orders the two.
    auto record = std::make_shared<Record>();
    Get(
        url,
        [operation, apply, onFailure, record](const std::string&) {
          try {
            if (record->ret == WRONG_SECRET)
              throw std::runtime_error("the server did not accept the player's secret");
            apply(*record);
          } catch (const std::exception& e) {
            Fail(operation, e.what(), onFailure);
          }
        },
        [operation, onFailure](const std::string& error) { Fail(operation, error, onFailure); },
        owner,
        [record](std::string& body) {
          *record = ReadAnswer<Record>(body);
          std::string().swap(body);  // the text is done with; freed here, not on the UI thread
        });
  }

  // The read of an answer into Record: the record's own Parse where it has
  // one (the quiz catalogue), the JSON document read otherwise. Throws
  // ResponseError.
  template <typename Record>
  static Record ReadAnswer(std::string_view body) {
    if constexpr (requires { Record::Parse(body); })
      return Record::Parse(body);
    else
      return ReadResponse<Record>(body);
  }

 private:
  static void Fail(const std::string& operation, const std::string& why,
                   const std::function<void()>& onFailure);
};

}  // namespace vexilora

/*
 * Turns a finished transfer into the result a continuation receives. Text, Bytes and Picture each
 * ask TransferError first and treat an empty error as success so far; only then is the body worked
 * on, copied or decoded. No state is kept between calls, and the work runs on the calling thread.
 */
#include "engine/net/HttpCompletion.h"

#include <exception>
#include <utility>

#include "engine/media/PictureCodec.h"

namespace engine {

std::string HttpCompletion::StatusError(long status, const std::string& reason) {
  return reason.empty() ? "HTTP " + std::to_string(status) : "HTTP " + std::to_string(status) + " " + reason;
}

std::string HttpCompletion::TransferError(const HttpTransfer& transfer, bool anyStatus) {
  // Size is tested first, so a cut-off answer is reported as too large even when it also carries a
  // transport error or a status such as 404.
  if (transfer.tooLarge) return "the answer is larger than " + std::to_string(Http::MAX_BODY_BYTES) + " bytes";
  if (!transfer.transportError.empty()) return transfer.transportError;
  if (!anyStatus && transfer.status >= 400) return StatusError(transfer.status, transfer.reason);
  return {};
}

HttpTextResult HttpCompletion::Text(HttpTransfer transfer, bool anyStatus, const Http::TextWork& work) {
  HttpTextResult result;
  result.status = transfer.status;
  result.error = TransferError(transfer, anyStatus);
  if (result.error.empty() && work) {
    try {
      // The work edits the body in place; what it leaves there is what moves into the result
      // below.
      work(transfer.body);
    } catch (const std::exception& e) {
      result.error = e.what();
    }
  }
  result.success = result.error.empty();
  if (result.success) result.body = std::move(transfer.body);
  return result;
}

HttpBytesResult HttpCompletion::Bytes(HttpTransfer transfer) {
  HttpBytesResult result;
  result.status = transfer.status;
  result.error = TransferError(transfer, false);
  result.success = result.error.empty();
  if (result.success) result.body.assign(transfer.body.begin(), transfer.body.end());
  return result;
}

HttpPictureResult HttpCompletion::Picture(HttpTransfer transfer) {
  HttpPictureResult result;
  result.status = transfer.status;
  result.error = TransferError(transfer, false);
  if (result.error.empty()) {
    result.picture = PictureCodec::Decode(transfer.body);
    // Copied before the decode is judged, so the bytes survive a failed one.
    result.body.assign(transfer.body.begin(), transfer.body.end());
    if (!result.picture)
      result.error = "the answer is not a picture of at most " + std::to_string(PictureCodec::MAX_PIXELS) +
                     " pixels that can be decoded";
  }
  result.success = result.error.empty();
  return result;
}

}  // namespace engine

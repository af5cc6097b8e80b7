/*
 * Builds a form body as one string. The same boundary must go to Encode and ContentType, since the
 * receiver splits the body at the boundary the header names. Contents are copied byte for byte.
 */
#include "engine/net/MultipartForm.h"

#include <random>

namespace engine {

std::string MultipartForm::NewBoundary() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::random_device device;
  // sizeof counts the closing NUL: 63 - 2 gives 61, the index of the last of 62 characters.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kDigits) - 2);
  std::string boundary = "----VexiloraForm";
  for (int i = 0; i < 32; ++i) boundary += kDigits[pick(device)];
  return boundary;
}

std::string MultipartForm::ContentType(const std::string& boundary) {
  return "multipart/form-data; boundary=" + boundary;
}

std::string MultipartForm::QuoteParameter(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A raw quote would end the parameter early, and a raw line break the header line.
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

std::string MultipartForm::Encode(const std::vector<FormPart>& parts, const std::string& boundary) {
  std::string body;
  for (const FormPart& part : parts) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + QuoteParameter(part.name) + "\"";
    if (part.isFile) {
      body += "; filename=\"" + QuoteParameter(part.fileName) + "\"\r\n";
      body += "Content-Type: " + (part.contentType.empty() ? std::string("application/octet-stream") : part.contentType);
    }
    // Ends the last header line, then adds the blank line that must precede the content.
    body += "\r\n\r\n";
    body += part.content;
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

}  // namespace engine

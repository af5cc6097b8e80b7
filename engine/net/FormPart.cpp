/*
 * Builds the parts of a multipart form. File sets isFile, which makes Prepare in Http.cpp send the
 * file name and any non-empty content type.
 */
#include "engine/net/Http.h"

namespace engine {

FormPart FormPart::Text(std::string name, std::string value) {
  FormPart part;
  part.name = std::move(name);
  part.content = std::move(value);
  return part;
}

FormPart FormPart::File(std::string name, std::string fileName, std::string contentType,
                        std::string bytes) {
  FormPart part;
  part.name = std::move(name);
  part.content = std::move(bytes);
  part.fileName = std::move(fileName);
  part.contentType = std::move(contentType);
  part.isFile = true;
  return part;
}

// Copies the bytes into a string, so the call below picks the string overload.
FormPart FormPart::File(std::string name, std::string fileName, std::string contentType,
                        const std::vector<std::uint8_t>& bytes) {
  return File(std::move(name), std::move(fileName), std::move(contentType),
              std::string(bytes.begin(), bytes.end()));
}

}  // namespace engine

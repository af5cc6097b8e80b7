#pragma once

#include <string>
#include <vector>

#include "engine/net/Http.h"

namespace engine {

enum class HttpKind { GetText, GetBytes, GetPicture, PostMultipart };

// One request as the caller made it, before a transport takes it up: what
// to ask for and which continuation gets the result. Each transport's
// Http::Request adds its own transfer state to it.
struct HttpCall {
  HttpKind kind = HttpKind::GetText;
  std::string url;
  HttpOptions options;
  std::vector<FormPart> parts;  // PostMultipart only
  Http::TextDone textDone;      // GetText, PostMultipart
  Http::TextWork textWork;      // GetText
  Http::BytesDone bytesDone;    // GetBytes
  Http::PictureDone pictureDone;  // GetPicture
};

}  // namespace engine

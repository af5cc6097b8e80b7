#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vexilora::backend {

// The named parts of a multipart/form-data body (name → content), given the
// request's Content-Type; none when the body is not such a form (another
// type, no boundary or one over 200 bytes, a part not closed, no closing
// delimiter). A part's name is the name= of its Content-Disposition line,
// never its filename=; a part without a name is skipped, and of two parts
// with one name the first is kept.
std::optional<std::map<std::string, std::string>> ParseMultipartForm(std::string_view contentType,
                                                                     std::string_view body);

}  // namespace vexilora::backend

#pragma once

#include <string>
#include <string_view>

#include "backend/Api.h"

// Reading a request's target: its path and query, and the name=value lists
// of queries and urlencoded forms.
namespace vexilora::backend {

// Percent-decoding; with plusIsSpace, "+" is a space (query values, as the
// game escapes them). A malformed escape stays as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

// The values of a query or an urlencoded form ("a=1&b=x+y"), decoded; a
// name without "=" has an empty value, empty pairs are skipped.
Params DecodeQuery(std::string_view query);

// The raw query of a target ("" for none), and its decoded path.
std::string_view TargetQuery(std::string_view target);
std::string TargetPath(std::string_view target);

}  // namespace vexilora::backend

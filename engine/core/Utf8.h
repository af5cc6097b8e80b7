#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// Code points of a UTF-8 string; malformed bytes come out as U+FFFD.
std::vector<char32_t> Decode(std::string_view text);
std::string Encode(const std::vector<char32_t>& codePoints);
void Append(std::string& out, char32_t cp);
std::size_t Length(std::string_view text);

}  // namespace engine::utf8

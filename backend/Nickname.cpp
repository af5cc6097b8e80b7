/*
 * Folds a nickname to a key in which spellings that differ only in case, compatibility forms or
 * ignorable characters come out equal, and separately tests single code points; the key does not
 * apply that test. An empty key stands for a name that is not valid UTF-8 or has nothing but
 * spaces.
 */
#include "backend/Nickname.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace vexilora::backend {

std::string NicknameKey(const std::string& name) {
  utf8proc_uint8_t* mapped = nullptr;
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_COMPOSE |
                                                      UTF8PROC_CASEFOLD | UTF8PROC_IGNORE);
  const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                                               static_cast<utf8proc_ssize_t>(name.size()), &mapped, options);
  // The library allocates the result with malloc; owning it before the length check frees it on
  // every return.
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
  if (length < 0) return "";
  // White space at either end: the offsets of the first and past the last
  // character that is not a space separator.
  utf8proc_ssize_t first = -1, end = 0, pos = 0;
  while (pos < length) {
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(mapped + pos, length - pos, &cp);
    if (n <= 0) return "";
    if (utf8proc_category(cp) != UTF8PROC_CATEGORY_ZS) {
      if (first < 0) first = pos;
      // end moves only past non-spaces, so inner spaces stay: " a b " gives first 1, end 4 and the
      // key "a b".
      end = pos + n;
    }
    pos += n;
  }
  if (first < 0) return "";
  return std::string(reinterpret_cast<const char*>(mapped) + first, static_cast<std::size_t>(end - first));
}

bool IsBarredFromNicknames(int codePoint) {
  const bool bidi = codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
                    (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
  const bool tag = codePoint >= 0xE0000 && codePoint <= 0xE007F;
  const auto category = utf8proc_category(codePoint);
  // CO is private use and CN unassigned, as far as the library's own Unicode tables know.
  return bidi || tag || category == UTF8PROC_CATEGORY_CO || category == UTF8PROC_CATEGORY_CN;
}

}  // namespace vexilora::backend

#pragma once

#include <string>

namespace vexilora::backend {

// The key players' nicknames are told apart by: NFKC, case folded, without
// default-ignorable characters (zero-width spaces and joiners, soft hyphens,
// variation selectors) and without white space at either end. Names that
// read the same (a decomposed form, halfwidth kana, "ＡＢＣ" beside "abc", a
// zero-width space inside or a space after a taken name) share a key. ""
// for a name with nothing visible left, or for text that is not UTF-8.
std::string NicknameKey(const std::string& name);

// A character no nickname may hold: one that changes the direction of the
// text around it (bidi embeddings, overrides, isolates and marks), a
// private-use or unassigned one, or a tag character.
bool IsBarredFromNicknames(int codePoint);

}  // namespace vexilora::backend

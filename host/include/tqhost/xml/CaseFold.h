// Case folding of Unicode characters, for comparing names without regard to case.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string>
#include <string_view>

#include <tqhost/base/HostExport.h>

namespace TqUt {

// The simple case folding of a character: the one character that stands for
// every case form of it (A and a fold to a, Σ, σ and ς to σ, K and the Kelvin
// sign to k). A character without case forms, or outside Unicode, folds to itself.
// Foldings that would change a text's length (ß to ss) are not made.
TQHOST_API char32_t foldCase(char32_t c);

// Compares two UTF-8 texts character by character after folding each character;
// negative, 0 or positive. Bytes that do not form UTF-8 compare as themselves.
TQHOST_API int compareFolded(std::string_view a, std::string_view b);

// True when compareFolded (a, b) would give 0; quicker for ASCII texts.
TQHOST_API bool equalFolded(std::string_view a, std::string_view b);

// The characters of a UTF-8 text as compareFolded reads them, each folded (a
// byte that does not form UTF-8 stands for itself plus 0x110000): two texts
// compare equal exactly when these are equal, so they serve as a key.
TQHOST_API std::u32string foldedCharacters(std::string_view text);

}  // namespace TqUt

// Texts as tqfields prints them: quoted and escaped so that every line stays
// one line and readable, and converted between UTF-8 and wide text.
#pragma once

#include <string>
#include <string_view>

namespace TqTool {

std::string utf8(std::wstring_view text);
inline std::string utf8(const wchar_t* text) { return utf8(std::wstring_view(text ? text : L"")); }
std::wstring wide(std::string_view text);

// A text between double quotes, escaped as a JSON string is: \" \\ \b \f \n
// \r \t, other control characters (C0, DEL, C1) and the line and paragraph
// separators as \uXXXX; a value that is no character (a surrogate, past
// U+10FFFF) as \uFFFD. Everything else is written as UTF-8.
std::string doubleQuoted(std::wstring_view text);
// The same for a UTF-8 text (invalid bytes become U+FFFD).
std::string doubleQuotedUtf8(std::string_view text);
// A text as a message names it: between single quotes, escaped as doubleQuoted()
// escapes (a single quote stays as it is), and cut after `longest`
// characters with "..." so that a huge value makes a short message.
std::string shown(std::wstring_view text, std::size_t longest = 60);
std::string shownUtf8(std::string_view text, std::size_t longest = 60);

}  // namespace TqTool

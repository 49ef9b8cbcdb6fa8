// Texts as tqfields prints them.
#include "Text.h"

#include <cstdio>

#include <tqhost/base/StringUtil.h>

namespace TqTool {

namespace {

// One character, escaped; `quote` is the quote character that is escaped too (or 0).
void appendEscaped(std::string& out, char32_t c, char quote) {
  switch (c) {
    case U'\\': out += "\\\\"; return;
    case U'\b': out += "\\b"; return;
    case U'\f': out += "\\f"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\t': out += "\\t"; return;
    default: break;
  }
  if (quote && c == static_cast<char32_t>(quote)) {
    out += '\\';
    out += quote;
    return;
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
    out += escaped;
    return;
  }
  TqUt::appendUtf8(out, c);
}

std::string escapedAll(std::wstring_view text, char quote, std::size_t longest) {
  std::string out(1, quote);
  std::size_t count = 0;
  for (wchar_t c : text) {
    // Tested before appending, so a text of exactly `longest` characters gets no "...". The count
    // is of source characters, not of the bytes written.
    if (count++ == longest) {
      out += "...";
      break;
    }
    appendEscaped(out, static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c)), quote == '"' ? '"' : 0);
  }
  return out + quote;
}

}  // namespace

std::string utf8(std::wstring_view text) { return TqUt::toUtf8(text); }
std::wstring wide(std::string_view text) { return TqUt::fromUtf8(text); }

std::string doubleQuoted(std::wstring_view text) { return escapedAll(text, '"', std::wstring_view::npos); }
std::string doubleQuotedUtf8(std::string_view text) { return doubleQuoted(wide(text)); }

std::string shown(std::wstring_view text, std::size_t longest) { return escapedAll(text, '\'', longest); }

std::string shownUtf8(std::string_view text, std::size_t longest) {
  // Only the characters that can be shown are converted, however long the
  // text: one more than shown, so that the cut is seen.
  std::size_t end = 0;
  for (std::size_t starts = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    // With longest = 60 this stops at the first byte of the 62nd character, leaving 61 whole ones;
    // the 61st makes escapedAll write the "...".
    if (starts++ == longest + 1) break;
  }
  return shown(wide(text.substr(0, end)), longest);
}

}  // namespace TqTool

// String helpers of the host: UTF-8 conversion, number reading, case-blind
// comparison, splitting and list search.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string>
#include <string_view>

#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/HostExport.h>

namespace TqUt {

// UTF-8 to wide text. Malformed sequences become U+FFFD, one per bad byte.
TQHOST_API std::wstring fromUtf8(std::string_view text);
// The same into `out`, which has room for text.size() characters (a text never
// has more characters than bytes); returns the number of characters written.
TQHOST_API std::size_t decodeUtf8(std::string_view text, wchar_t* out) noexcept;
// Wide text to UTF-8. Values that are not Unicode scalar values become U+FFFD.
TQHOST_API std::string toUtf8(std::wstring_view text);
inline std::string toUtf8(const wchar_t* text) { return toUtf8(std::wstring_view(text ? text : L"")); }

// Options of ParseDelimitedString, combined by OR.
inline constexpr int kParseTrim = 0x01;          // blanks (the locale's space class) leave both ends of each piece
inline constexpr int kParseSkipEmpty = 0x02;     // pieces that are empty (after trimming) are dropped
inline constexpr int kParseUnquote = 0x04;       // a piece wholly inside double quotes loses them
inline constexpr int kParseAnyDelimiter = 0x08;  // each delimiter character separates; without it,
                                                 // the whole delimiter text is the one separator
// So option 11 trims the pieces and drops empty ones; option 15 also unquotes.

// Splits text at delimiters and appends the pieces to `out` in order; returns the
// number appended. A null or empty text appends nothing; a null or empty delimiter
// text gives the whole text as one piece.
TQHOST_API int ParseDelimitedString(const wchar_t* text, const wchar_t* delimiters, CStdContainer<CStdStr>& out,
                                    int options);

// ms_wtoi of a UTF-8 text, read in place when it starts with a character other
// than a blank (the usual number) and converted first otherwise.
TQHOST_API int Utf8ToInt(std::string_view text);

// Position of the first entry of `list` equal to `text`, or -1. Option 0 compares
// exactly (case counts); option 1 ignores case as ms_wcsicmp does. A null text gives -1.
TQHOST_API int FindInArray(const wchar_t* text, const CStdContainer<CStdStr>& list, int option);

}  // namespace TqUt

// Reads a decimal integer: leading blanks, an optional sign, digits; stops at the
// first other character. No digits gives 0. The value is taken modulo 2^32, so
// "-1" gives -1 and "4294967295" gives the same 32 bits (-1 as a signed value);
// a null text gives 0.
TQHOST_API int ms_wtoi(const wchar_t* text);
// Reads a floating-point number in the classic locale (full stop as decimal
// separator): leading blanks, then the longest prefix that is a number; none gives 0.
TQHOST_API double ms_wtof(const wchar_t* text);
// Compares ignoring case (classic-locale lowering); 0 means equal. Null counts as empty.
TQHOST_API int ms_wcsicmp(const wchar_t* a, const wchar_t* b);

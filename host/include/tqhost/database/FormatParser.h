// The host's format strings: their syntax, the elements a format string is made of, and the parser.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>

#include <tqhost/base/HostExport.h>
#include <tqhost/base/TqArray.h>
#include <tqhost/base/TqString.h>

// Format string syntax
// --------------------
// A format string says how the host shows a number: a sequence of codes and
// literal text, read from left to right.
//
// A code is '%', two lower-case letters (a to z) and an argument, with nothing
// in between. The argument is either
//   - a decimal integer: an optional '-' and one or more digits 0-9 (no '+', no
//     blanks), whose value must lie in the signed 32-bit range, or
//   - a text in square brackets, "[text]": everything up to the first ']' (so
//     the text holds no ']'; '%', '[' and '|' are plain characters inside it).
//
//   Code         Kind                              Number              Texts
//   %lu<n>       kLinearUnits        0x400 (1024)  n, the linear units mode (1..5 are meaningful)
//   %au<n>       kAngularUnits       0x800 (2048)  n, the angular units mode (0..4 are meaningful)
//   %pr<n>       kPrecision          0x2           n, decimal places or fraction denominator index
//   %ct<n>       kConversion         0x8           n (4: square inches shown as square feet)
//   %qf<n>       kDisplayFlags       0x10          n, zero suppression flags
//   %ds<n>       kDecimalSeparator   0x20          n, a character code; 1 = the system's separator
//   %ds[<text>]  kDecimalSeparator   0x20          0                   [text]
//   %th<n>       kThousandsSeparator 0x40          n, like %ds<n>
//   %th[<text>]  kThousandsSeparator 0x40          0                   [text]
//   %ps[<p>|<s>] kPrefixSuffix       0x4           0                   [p, s]
//   %tc<n>       kTextCase           0x80          n: 1 upper case, 2 lower case, 3 first capital, 4 title case
//
// Any integer parses for the number codes; what a number means is up to the
// reader of the element. In %ps the first '|' splits the text: "%ps[p|s|t]" gives
// the prefix "p" and the suffix "s|t", and a text without '|' is all prefix
// ("%ps[p]" gives ["p", ""]).
//
// Literal text is any run of characters outside a code; "%%" in it stands for
// one '%'. A run becomes a kPrefixSuffix element with number 0: a run before the
// first code gives the texts [text, ""] (a prefix), a run after a code gives
// ["", text] (a suffix). Elements come out in the order of the string.
//
// Examples:
//   "%lu2"                   lu 2
//   "%lu2%ct4%qf1 SQ. FT."   lu 2, ct 4, qf 1, 0x4 ["", " SQ. FT."]
//   "$%lu2%pr2"              0x4 ["$", ""], lu 2, pr 2
//   "%au1%pr-3"              au 1, pr -3
//   "%ds44"                  ds 44 (a comma)
//   "%th[ ]"                 th 0 [" "]
//   "%ps[approx. | m]"       0x4 ["approx. ", " m"]
//   "100%%"                  0x4 ["100%", ""]
//   ""                       no element
//
// Malformed strings are rejected as a whole, at the first problem from the left:
//   "%xy1", "%LU2", "%l", "%"      kUnknownCode (not '%%' and not a known code)
//   "%lu", "%lu-", "%lu+2", "%ps"  kMissingArgument
//   "%ds[,"                        kUnclosedText
//   "%pr2147483648"                kNumberOutOfRange
//   "%lu[2]", "%ps3"               kWrongArgument (text for a number code, a number for %ps)

// The kinds of format elements.
namespace TqFdFormatKind {
inline constexpr std::int32_t kPrecision = 0x2;
inline constexpr std::int32_t kPrefixSuffix = 0x4;
inline constexpr std::int32_t kConversion = 0x8;
inline constexpr std::int32_t kDisplayFlags = 0x10;
inline constexpr std::int32_t kDecimalSeparator = 0x20;
inline constexpr std::int32_t kThousandsSeparator = 0x40;
inline constexpr std::int32_t kTextCase = 0x80;
inline constexpr std::int32_t kLinearUnits = 0x400;
inline constexpr std::int32_t kAngularUnits = 0x800;
}  // namespace TqFdFormatKind

// The statuses of tqdbParseFormat.
namespace TqFdFormatStatus {
inline constexpr int kOk = 0;
inline constexpr int kUnknownCode = 1;       // '%' starts neither "%%" nor a known code
inline constexpr int kMissingArgument = 2;   // a code without a number or a bracketed text
inline constexpr int kUnclosedText = 3;      // a '[' without its ']'
inline constexpr int kNumberOutOfRange = 4;  // a number outside the signed 32-bit range
inline constexpr int kWrongArgument = 5;     // a text where a number belongs, or the reverse
inline constexpr int kNoMemory = 6;          // the elements could not be allocated
}  // namespace TqFdFormatStatus

// One element of a parsed format string. Made by tqdbParseFormat and freed by
// tqdbDeleteArray; the host counts the elements alive (see host/testing).
struct TQHOST_API TQFD_FORMAT {
  TQFD_FORMAT();
  TQFD_FORMAT(const TQFD_FORMAT& other);
  TQFD_FORMAT& operator=(const TQFD_FORMAT& other) = default;
  ~TQFD_FORMAT();

  std::int32_t kind = 0;    // one of TqFdFormatKind
  std::int32_t number = 0;  // the code's number; 0 for text arguments and literal text
  TqArray<TqString> texts;  // none, one (a separator text) or two (prefix and suffix)
};

// Parses `format` and appends its elements, in order, to `elements` (pass an
// empty list). Returns TqFdFormatStatus::kOk, or another status for a malformed
// string, in which case nothing is appended. A null format parses like "".
// When `errorOffset` is given it receives the index of the '%' that opens the
// rejected code (the string's length for kNoMemory), or -1 on success.
TQHOST_API int tqdbParseFormat(const wchar_t* format, TqArray<TQFD_FORMAT*>& elements, int* errorOffset = nullptr);

// Deletes every element of the list and leaves the list empty; the list's own
// storage stays with the caller. Null entries are skipped.
TQHOST_API void tqdbDeleteArray(TqArray<TQFD_FORMAT*>& elements);

// A short English description of a tqdbParseFormat status; "unknown status" for any other value.
TQHOST_API const wchar_t* tqdbFormatStatusText(int status);

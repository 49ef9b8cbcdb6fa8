// The host's printf-style wide formatter, in the dialect of the Windows wide
// formatting functions.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdarg>
#include <cstddef>
#include <string>

#include <tqhost/base/HostExport.h>

namespace TqUt {

// Formats `format` with `args` into `out` (replacing its content), writing at
// most `maxLength` characters; longer output is cut there, and what is kept is
// exactly the start of the full output (however wide or precise a conversion).
//
// Conversions, each with the flags - + space # 0, a width and a precision
// (numbers or *):
//   %s %ls %ws   wide text (const wchar_t*); a null pointer prints "(null)"
//   %S %hs       8-bit text in UTF-8 (const char*)
//   %c %lc %wc   wide character (passed as int)
//   %C %hc       8-bit character (passed as int)
//   %d %i        signed integer; %u %o %x %X unsigned integer
//   %e %E %f %F %g %G %a %A   floating-point (double; L for long double)
//   %p           pointer, as 16 upper-case hexadecimal digits
//   %%           a percent sign
// Length modifiers name the argument's type as the caller passed it on this
// platform: hh (char), h (short), l (long), ll and I64 (64-bit), I32 (32-bit),
// z, t, j and I (pointer-sized).
//
// Anything else after a % (an unknown conversion such as %n, or a format that
// ends inside a conversion) is malformed: it and the rest of the format are
// copied to the output as they stand, and no further argument is read, so a
// bad format can never make the formatter read an argument of the wrong type.
// A directive is checked whole before any of its arguments is read, so the *
// of a malformed one ("%*", "%.*n", "%*k") reads nothing either. A negative *
// width means left-justified; a negative * precision counts as none.
TQHOST_API void formatWide(std::wstring& out, const wchar_t* format, std::va_list args, std::size_t maxLength);

}  // namespace TqUt

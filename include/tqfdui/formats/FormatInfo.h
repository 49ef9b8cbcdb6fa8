// Format info: what the format lists show and use for a format entry, and the
// separator that a separator format string sets.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/catalog/FormatType.h>
#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CStdStr.h>

// Reads a format entry for a format list: its resolved display name, its resolved
// format string with the suffix appended, and its version. A null entry changes
// nothing; otherwise the three outputs are emptied first. No suffix goes onto the
// formats of the format type "Date" (in any case). The square-feet suffix, the
// one that makes "%lu2" into "%lu2%ct4%qf1 SQ. FT.", goes only onto "%lu2"; any
// other suffix goes onto every format string.
TQFD_API void GetFormatInfo(TQFDUI_FORMAT* entry, CStdStr formatTypeName, CStdStr suffix, CStdStr& displayName,
                            CStdStr& formatString, CStdStr& version);

// The text that a format list shows for an entry: its resolved display name, or
// for the format type "Date" (in any case) today's date and time in the picture
// that the display name gives, as the host formats it (empty when the host
// cannot format the picture). Empty for a null entry. The entry is not changed.
TQFD_API CStdStr GetFormatDisplayName(const TQFDUI_FORMAT* entry, CStdStr formatTypeName);

// The separator set by a format string of exactly one element: the element's
// first text when its number is 0 (empty when it has no text), "System" when
// its number is 1, otherwise the one character whose code is the number ("%ds44"
// gives ","). The element's kind is not looked at. Empty when the string parses
// into no element or into more than one, or does not parse.
TQFD_API CStdStr ExtractSeparator(const CStdStr& formatString);

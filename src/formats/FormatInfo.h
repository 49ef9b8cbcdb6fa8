// Format info: what the format lists show and use for a format entry, and the
// separator that a separator format string sets.
#pragma once

#include "base/CStdStr.h"
#include "lifecycle/TqFdUiExport.h"

// The separator set by a format string of exactly one element: the element's
// first text when its number is 0 (empty when it has no text), "System" when
// its number is 1, otherwise the one character whose code is the number ("%ds44"
// gives ","). The element's kind is not looked at. Empty when the string parses
// into no element or into more than one, or does not parse.
TQFD_API CStdStr ExtractSeparator(const CStdStr& formatString);

// Path helpers of the host. Paths are wide texts; '/' separates folders.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>

// Appends `more` to the path in `path`, a buffer of TQ_MAX_PATH characters, with
// one '/' between them (none is added when either side already has it; a leading
// '/' of `more` does not make it absolute). When the result, terminating null
// included, would not fit in TQ_MAX_PATH characters, or an argument is null,
// the buffer is left as it was and the result is false.
TQHOST_API bool PathAppend(wchar_t* path, const wchar_t* more);
// Keeps only the file name: everything after the last '/'. A path that ends with
// '/' is left as it is. A null path is ignored.
TQHOST_API void PathStripPathW(wchar_t* path);
// True when a file or folder exists at the path; false also when the path
// cannot be converted for lack of memory.
TQHOST_API bool PathFileExists(const wchar_t* path);

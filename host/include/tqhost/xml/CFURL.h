// The platform's URL object: file URLs, which the XML tree reads documents from.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/xml/CFString.h>

struct TqCFURL;
using CFURLRef = const TqCFURL*;

using CFURLPathStyle = int;
inline constexpr CFURLPathStyle kCFURLPOSIXPathStyle = 0;

// A file URL for a path in the POSIX style ('/' between folders), which the
// caller releases. Null for a null or empty path, another path style, or a
// failed allocation.
// `allocator` is for future use: pass null.
TQHOST_API CFURLRef CFURLCreateWithFileSystemPath(void* allocator, CFStringRef path, CFURLPathStyle style,
                                                  bool isDirectory);
// The URL's path as a new string that the caller releases; null for a null URL
// or a failed allocation.
TQHOST_API CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
// True when the URL was made as a folder's.
TQHOST_API bool CFURLHasDirectoryPath(CFURLRef url);
// Takes one more reference and returns the URL; null is returned unchanged.
TQHOST_API CFURLRef CFRetain(CFURLRef url);
// Gives back one reference; the URL goes with its last one. Null is ignored.
TQHOST_API void CFRelease(CFURLRef url);

// The platform's URL object.
#include <tqhost/xml/CFURL.h>

#include <memory>
#include <string>

#include "runtime/HostState.h"

// Holds one path under a reference count: creation gives the caller the first reference, and the
// release that drops the last one deletes the object and lowers the host's live-object counter.
struct TqCFURL {
  std::string path;  // UTF-8, as given
  bool isDirectory = false;
  mutable int refs = 1;
};

CFURLRef CFURLCreateWithFileSystemPath(void*, CFStringRef path, CFURLPathStyle style, bool isDirectory) {
  if (!path || style != kCFURLPOSIXPathStyle) return nullptr;
  std::string_view text = TqCFStringGetUtf8(path);
  if (text.empty()) return nullptr;
  try {
    auto url = std::make_unique<TqCFURL>();
    url->path.assign(text);
    url->isDirectory = isDirectory;
    // Counted only once the allocation and path copy have succeeded, so a throw from either leaves
    // the counter unchanged.
    ++TqHost::state().counters.liveCFObjects;
    return url.release();
  } catch (...) {
    return nullptr;  // out of memory, as the platform reports it
  }
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle) {
  if (!url) return nullptr;
  return TqCFStringCreateWithUtf8(url->path);
}

bool CFURLHasDirectoryPath(CFURLRef url) { return url && url->isDirectory; }

CFURLRef CFRetain(CFURLRef url) {
  if (url) ++url->refs;
  return url;
}

void CFRelease(CFURLRef url) {
  // A count of 2 drops to 1 and returns; 1 drops to 0 and goes on to the delete.
  if (!url || --url->refs > 0) return;
  delete url;
  --TqHost::state().counters.liveCFObjects;
}

// Texts in host memory, handed across the host interface.
#include <tqhost/runtime/HostMemory.h>

#include <cwchar>

#include "runtime/HostState.h"

// Null gives an empty string. The caller returns the buffer through tqutDelBuffer.
wchar_t* tqutNewString(const wchar_t* text) {
  if (!text) text = L"";
  std::size_t length = std::wcslen(text);
  auto* buffer = new wchar_t[length + 1];
  std::wmemcpy(buffer, text, length + 1);
  ++TqHost::state().counters.liveStringBuffers;
  return buffer;
}

// Pairs with tqutNewString's new[] and count; null leaves the count alone.
void tqutDelBuffer(wchar_t* buffer) {
  if (!buffer) return;
  delete[] buffer;
  --TqHost::state().counters.liveStringBuffers;
}

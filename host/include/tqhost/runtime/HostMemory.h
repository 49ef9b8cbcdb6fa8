// Texts in host memory, handed across the host interface.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>

// A copy of text (null counts as empty) in host memory; give it back with tqutDelBuffer.
TQHOST_API wchar_t* tqutNewString(const wchar_t* text);
// Frees a buffer made by tqutNewString; null is ignored.
TQHOST_API void tqutDelBuffer(wchar_t* buffer);

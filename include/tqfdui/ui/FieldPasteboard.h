// The field pasteboard's public face: the marker type that copies declare, and
// deleting the field copies that an array of tokens holds.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/toolkit/NSArray.h>

// The pasteboard type that says: the field pasteboard holds the tokens of the
// latest copy. No data is ever stored under it.
inline constexpr const wchar_t* kTqFdFieldsPBoardType = L"TqFdFieldsPBoardType";

// Deletes the in-memory host field of each field object in the array (its
// wrapper is detached first, so no wrapper names a deleted field), then removes
// every element. A field that something else owns (a database, a parent field)
// is left to its owner. Elements that are not field objects are only removed;
// a nil array does nothing.
TQFD_API void deleteAllFields(NSMutableArray* array);

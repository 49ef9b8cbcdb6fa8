// The field pasteboard: the process-wide list of the tokens of the latest copy,
// whose field copies stay inside the library, and what empties it.
#pragma once

#include "lifecycle/TqFdUiExport.h"
#include "toolkit/NSArray.h"

// The pasteboard type that says: the field pasteboard holds the tokens of the
// latest copy. No data is ever stored under it.
inline constexpr const wchar_t* kTqFdFieldsPBoardType = L"TqFdFieldsPBoardType";

// The field pasteboard itself, g_fieldPasteboard, lives inside the library's
// source: the tokens of the latest copy, in order, that is field object copies
// (with their in-memory host fields, which it owns through them) and the copied
// strings themselves. It is made empty when the library loads and emptied by
// its manager, fieldPBoardMgr, when the library unloads.
class FieldPBoardManager {
public:
  FieldPBoardManager() = default;
  FieldPBoardManager(const FieldPBoardManager&) = delete;
  FieldPBoardManager& operator=(const FieldPBoardManager&) = delete;
  // Deletes the field copies still held, releases the field pasteboard and sets it to null.
  ~FieldPBoardManager();
};

// Deletes the in-memory host field of each field object in the array (its
// wrapper is detached first, so no wrapper names a deleted field), then removes
// every element. A field that something else owns (a database, a parent field)
// is left to its owner. Elements that are not field objects are only removed;
// a nil array does nothing.
TQFD_API void deleteAllFields(NSMutableArray* array);

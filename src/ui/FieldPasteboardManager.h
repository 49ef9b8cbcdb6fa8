// The field pasteboard's process-wide list and the object that empties it when
// the library unloads. Private to the library.
#pragma once

#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/Ref.h>

// The tokens of the latest copy, in order: field object copies (with their
// in-memory host fields, which the list owns through them) and the copied
// strings themselves. Made empty when the library loads; null once it unloads.
extern Ref<NSMutableArray> g_fieldPasteboard;

// A class without state whose one instance, fieldPBoardMgr, exists so that its
// destructor runs when the library unloads.
class FieldPBoardManager {
public:
  FieldPBoardManager() = default;
  FieldPBoardManager(const FieldPBoardManager&) = delete;
  FieldPBoardManager& operator=(const FieldPBoardManager&) = delete;
  // Deletes the field copies still held, releases the field pasteboard and sets
  // it to null, so that later uses find nothing.
  ~FieldPBoardManager();
};

extern FieldPBoardManager fieldPBoardMgr;

// Deletes the field copies among the tokens that nothing has taken over (their
// in-memory host fields with them), and takes them out of the list.
void deleteUnownedCopies(NSMutableArray* tokens);

// Field code markers and child references: how a sub-field stands inside a code.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/base/TqString.h>

// The texts that open and close a sub-field inside a code: "<<" and ">>". They are
// the host's own and stay valid for the life of the process.
TQHOST_API void tqdbGetFieldMarkers(const wchar_t*& startMarker, const wchar_t*& endMarker);

// References. When a field's code is read with its child list, each sub-field
// stands as a reference: the start marker, the reference tag U+FDD0 (a Unicode
// noncharacter that the database never lets into a code, so that no text can pass
// for a reference), a kind, a blank, a decimal number and the end marker:
//   type 1  <<U+FDD0\_FldIdx n>>   the n-th child of the list, counting from 0
//   type 2  <<U+FDD0\_FldId h>>    a child that lives in a database, by its handle
//   type 3  <<U+FDD0\_FldPtr n>>   a child that lives in memory, the field's n-th sub-field
//   type 4  <<U+FDD0\_ObjRef h>>   a database object that is not a child field
// The database writes types 2 and 3 itself; tqdbConvertFieldReferences turns them
// into type 1.
inline constexpr wchar_t kTqDbReferenceTag = L'\xFDD0';

// True when code is exactly one reference; type receives its kind (1 to 4) and,
// when not null, number its number. False (type 0) for anything else, null included.
TQHOST_API bool tqdbIsReferenceField(const wchar_t* code, int& type, unsigned* number = nullptr);

// Rewrites the references of a code in place. Mode 1 writes every child
// reference (types 1, 2 and 3) as type 1, numbered in the order of the code from
// 0; other references and all other text stay as they are. Returns the number of
// references rewritten, or -1 for another mode (the code is left as it was).
TQHOST_API int tqdbConvertFieldReferences(TqString& code, int mode);

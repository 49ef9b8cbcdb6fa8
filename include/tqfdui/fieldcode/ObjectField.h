// The text field of a host object, made from a field code when the object has none.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbObject.h>

// Gives the object's field "TEXT" in `field`. An object without any field first
// gets a new one made from code (with the value 1 under "TQFD_FIELDTEXT_ATTDEF").
// True when the field was fetched: the caller then holds it open (when it lives in
// a database) and closes it. False, with field null, for a null object or an
// object whose fields include none named "TEXT".
TQFD_API bool createOrGetFieldForObject(TqDbObject* object, const wchar_t* code, TqDbField*& field);

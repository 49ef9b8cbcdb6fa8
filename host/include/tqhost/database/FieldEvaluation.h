// Why a field cannot be evaluated: the reason behind the "####" it shows.
#pragma once

#include <string>

#include <tqhost/base/HostExport.h>

class TqDbDatabase;

// Why a field with `code` (sub-fields written between the markers, as
// TqDbField::getFieldCode gives it) shows "####" when evaluated in `database`
// (null: the working drawing): an unknown field, a switch it does not take, an
// unclosed quote, a refused date picture, an object field without its object,
// a field that needs a drawing without one; for a code whose own text is sound
// but a sub-field fails, that sub-field's reason. "" when the code evaluates,
// and for null.
TQHOST_API std::wstring tqdbUnevaluableReason(const wchar_t* code, TqDbDatabase* database);

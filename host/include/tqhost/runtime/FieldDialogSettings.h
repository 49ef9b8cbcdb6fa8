// Settings of the host's field dialog that host programs choose.
#pragma once

#include <tqhost/base/CStdStr.h>
#include <tqhost/base/HostExport.h>

// The catalog field (by name) that the field dialog proposes when it inserts a
// new field and nobody scripts it; null or empty proposes nothing, and the
// dialog is then cancelled.
TQHOST_API void tqHostSetProposedField(const wchar_t* catalogFieldName);
TQHOST_API CStdStr tqHostProposedField();

// Settings of the host's field dialog that host programs choose.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/CStdStr.h>
#include <tqhost/base/HostExport.h>

// The catalog field (by name) that the field dialog proposes when it inserts a
// new field and nobody scripts it; null or empty proposes nothing, and the
// dialog is then cancelled.
TQHOST_API void tqHostSetProposedField(const wchar_t* catalogFieldName);
TQHOST_API CStdStr tqHostProposedField();

// Whether the host program is interactive: it draws on a terminal with curses
// (its screen set up), where the field dialog module then shows its dialogs for
// the user to answer. Off by default: without a script the dialogs then behave
// as described above. A program turns it off before it closes its screen.
TQHOST_API void tqHostSetInteractive(bool interactive);
TQHOST_API bool tqHostIsInteractive();

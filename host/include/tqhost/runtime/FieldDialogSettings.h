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

// The host program was asked to stop (a signal it catches): its event loop
// ends, and an open dialog closes as cancelled. tqHostRequestStop only sets a
// flag, so a signal handler may call it; tqHostClearStop clears it again.
TQHOST_API void tqHostRequestStop();
TQHOST_API void tqHostClearStop();
TQHOST_API bool tqHostStopRequested();

// The field dialog module's interactive face: its dialogs drawn on the host
// program's curses terminal, answered by the user at the keyboard.
#pragma once

class TqDbField;

namespace TqFieldDialogs {

// What the dialogs return: the field dialog's result codes.
inline constexpr int kDialogDone = 1;
inline constexpr int kDialogCancelled = 0;

// The insert dialog, a catalog browser: the categories, then the fields of
// the chosen one by display name, with the chosen field's code, what it shows
// and its format type's help text. Enter on a field leaves a new field in
// memory with its code in `field` and gives kDialogDone; Esc gives
// kDialogCancelled and leaves `field` as it was.
int browseCatalog(TqDbField*& field);

// The edit dialog on a field opened for write: its code as text to edit, what
// it shows, and the format choices of its format type when the catalog knows
// one (choosing a format sets the code's format switch). Enter writes the code
// into the field and gives kDialogDone; Esc gives kDialogCancelled and leaves
// the field as it was.
int editField(TqDbField* field);

}  // namespace TqFieldDialogs

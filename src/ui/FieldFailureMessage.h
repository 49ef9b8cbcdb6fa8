// The message the editor shows when a field could not be created, changed or
// inserted. Private to the library.
#pragma once

// Shows string 1040 of the host's current resource module in a message box
// with the warning icon.
void showFieldFailure();

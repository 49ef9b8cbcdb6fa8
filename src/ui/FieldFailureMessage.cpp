// The editor's field failure message.
#include "ui/FieldFailureMessage.h"

#include <tqhost/base/CStdStr.h>
#include <tqhost/runtime/MessageBoxes.h>

namespace {

// From the host's current resource module, not from the library's own.
constexpr unsigned kFieldFailedMessage = 1040;

}  // namespace

void showFieldFailure() {
  CStdStr message;
  message.Load(kFieldFailedMessage, nullptr);
  AfxMessageBox(message, MB_ICONWARNING, 0);
}

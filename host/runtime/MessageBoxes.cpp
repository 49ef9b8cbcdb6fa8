// Message boxes of the host.
#include <tqhost/runtime/MessageBoxes.h>

#include "runtime/HostState.h"

namespace TqHost {

int showMessage(const wchar_t* text, unsigned style, unsigned helpId) {
  try {
    State& s = state();
    TqHostTesting::MessageRecord record;
    record.text = text ? text : L"";
    record.style = style;
    record.helpId = helpId;
    s.messages.push_back(record);
    s.waitingMessages.push_back(std::move(record));
    presentWaitingMessages();
  } catch (...) {
    // Out of memory: the box cannot be kept; the caller goes on as after OK.
  }
  return IDOK;
}

}  // namespace TqHost

int AfxMessageBox(const wchar_t* text, unsigned style, unsigned helpId) {
  return TqHost::showMessage(text, style, helpId);
}

VdHostMessageBox* VdHostMessageBox::simple() {
  static VdHostMessageBox box;
  return &box;
}

int VdHostMessageBox::show(const wchar_t* text, unsigned style, unsigned helpId) {
  return TqHost::showMessage(text, style, helpId);
}

// Message boxes of the host.
#include <tqhost/runtime/MessageBoxes.h>

#include <cstdio>

#include <tqhost/base/StringUtil.h>
#include "runtime/HostState.h"

namespace TqHost {

int showMessage(const wchar_t* text, unsigned style, unsigned helpId) {
  State& s = state();
  TqHostTesting::MessageRecord record;
  record.text = text ? text : L"";
  record.style = style;
  record.helpId = helpId;
  s.messages.push_back(record);
  if (s.echoMessages > 0) {
    const char* kind = (style & 0xF0) == MB_ICONERROR     ? "error"
                       : (style & 0xF0) == MB_ICONWARNING ? "warning"
                                                          : "message";
    std::fprintf(stderr, "[%s] %s\n", kind, TqUt::toUtf8(record.text).c_str());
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

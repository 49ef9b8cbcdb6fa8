// Message boxes of the host. Every box is recorded; host programs also print it.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>

// Windows message-box style values.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr int IDOK = 1;

// Shows a message box with an OK button and returns IDOK.
TQHOST_API int AfxMessageBox(const wchar_t* text, unsigned style = MB_OK, unsigned helpId = 0);

// The host's message box service.
class TQHOST_API VdHostMessageBox {
public:
  // The host's simple message box.
  static VdHostMessageBox* simple();
  // Shows text with a style value and help id; returns IDOK.
  int show(const wchar_t* text, unsigned style, unsigned helpId);
};

// The library's resource module TqFieldRes.dll and its string resources.
#include <tqfdui/lifecycle/ResourceModule.h>

#include <tqhost/runtime/MessageBoxes.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/runtime/SystemErrors.h>

// Loads the library's resource module into a global handle and reads strings from it by number.
// InitLocalResDll has to succeed before GetLocalResource, or LoadResourceString with a nonzero
// local, can reach that module.
HINSTANCE ghLocalResource = nullptr;
HINSTANCE ghGlobalResource = nullptr;

bool InitLocalResDll() {
  HINSTANCE module = TqUtResource::loadDll(kTqFieldResourceFile, 0, 0);
  if (module) {
    ghLocalResource = module;
    return true;
  }
  // The error code is read first, since a later system call could replace what the failed load
  // left.
  CStdStr reason = TqUt::GetSystemErrorMessage(GetLastError());
  CStdStr message;
  message.Fmt(L"FATAL ERROR: Unable to load file '%s'. %s.\nPress OK to abort.", kTqFieldResourceFile, reason.c_str());
  VdHostMessageBox::simple()->show(message, MB_ICONERROR, 0);
  return false;
}

CStdStr LoadResourceString(unsigned id, signed char local) {
  CStdStr text;
  text.Load(id, local ? ghLocalResource : ghGlobalResource);
  return text;
}

HINSTANCE GetLocalResource() { return ghLocalResource; }

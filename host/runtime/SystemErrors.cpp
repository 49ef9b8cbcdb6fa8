// The host's last-error value and the texts of system errors.
#include <tqhost/runtime/SystemErrors.h>

#include <cstring>
#include <string>

#include <tqhost/base/StringUtil.h>
#include "runtime/HostState.h"

namespace {

struct LastError {
  DWORD code = 0;
  std::wstring text;  // what the system said, when it said more than the number
};

thread_local LastError tLastError;

CStdStr withoutFinalStop(std::wstring text) {
  while (!text.empty() && (text.back() == L'.' || text.back() == L' ' || text.back() == L'\n' || text.back() == L'\r'))
    text.pop_back();
  return CStdStr(std::move(text));
}

}  // namespace

DWORD GetLastError() { return tLastError.code; }

void SetLastError(DWORD code) {
  tLastError.code = code;
  tLastError.text.clear();
}

namespace TqHost {
void setLastErrorText(DWORD code, const std::wstring& text) {
  tLastError.code = code;
  tLastError.text = text;
}
}  // namespace TqHost

namespace TqUt {

CStdStr GetSystemErrorMessage(DWORD code) {
  if (code == tLastError.code && !tLastError.text.empty()) return withoutFinalStop(tLastError.text);
  if (code == TQ_ERROR_BAD_MODULE) return CStdStr(L"The file is not a loadable module");
  char buffer[256];
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof(buffer));
  return withoutFinalStop(fromUtf8(text ? text : "Unknown error"));
}

}  // namespace TqUt

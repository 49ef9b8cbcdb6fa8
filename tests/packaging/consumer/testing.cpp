// Uses the host's testing face from an installed package, as a project that
// tests against the stand-in host does.
#include <cstdio>

#include <tqhost/runtime/MessageBoxes.h>
#include <tqhost/testing/HostTesting.h>

int main() {
  TqHostTesting::reset();
  AfxMessageBox(L"recorded", MB_OK, 0);
  if (TqHostTesting::messages().size() != 1 || TqHostTesting::messages()[0].text != L"recorded") return 1;
  std::printf("testing consumer saw the message box\n");
  return 0;
}

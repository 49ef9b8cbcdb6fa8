// Uses the library as a host module would, built outside the tree against an
// installed package (find_package or pkg-config) or the tree itself
// (add_subdirectory): names a base folder, reads the catalog, looks a field up,
// and finds the library's resource module and the host's dialog module (or,
// with --without-dialog, finds that the dialog module is not there: the library
// alone does not bring it).
#include <cstdio>
#include <cstring>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqfdui/lifecycle/Version.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/base/Version.h>
#include <tqhost/runtime/Services.h>

int main(int argc, char** argv) {
  const bool withoutDialog = argc == 3 && std::strcmp(argv[2], "--without-dialog") == 0;
  if (argc < 2 || (argc == 3 && !withoutDialog) || argc > 3) {
    std::fprintf(stderr, "usage: consumer BASE-FOLDER [--without-dialog]\n");
    return 2;
  }
  if (TqFdUiGetVersion() != TQFDUI_VERSION || TqHostGetVersion() != TQHOST_VERSION) {
    std::fprintf(stderr, "consumer built against %s but runs with %s\n", TQFDUI_VERSION_STRING,
                 TqFdUiGetVersionString());
    return 1;
  }
  std::printf("consumer runs with libTqFdUi %s and libTqHost %s\n", TqFdUiGetVersionString(), TqHostGetVersionString());
  if (!GetLocalResource()) {
    std::fprintf(stderr, "consumer: the library did not find its resource module\n");
    return 1;
  }
  std::printf("consumer found the resource module\n");
  const bool dialog = tqrxLoadModule(L"TqField.bundle", false, false);
  if (dialog != !withoutDialog) {
    std::fprintf(stderr, "consumer: the host %s its field dialog module\n", dialog ? "found" : "did not find");
    return 1;
  }
  if (dialog) tqrxUnloadModule(L"TqField.bundle");
  std::printf("consumer %s the field dialog module\n", dialog ? "found" : "did without");

  std::wstring base = TqUt::fromUtf8(argv[1]);
  if (!TqFdUiInititialize(base.c_str(), L"Software\\Consumer")) return 1;
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  CTqFdUiField* date = catalog ? catalog->GetField(1001u) : nullptr;
  if (!date) return 1;
  std::printf("consumer found field %u %s\n", date->fieldId, TqUt::toUtf8(date->name.c_str()).c_str());
  return 0;
}

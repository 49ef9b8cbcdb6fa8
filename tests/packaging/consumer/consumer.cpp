// Uses the library as a host module would, built outside the tree against an
// installed package (find_package or pkg-config) or the tree itself
// (add_subdirectory): names a base folder, reads the catalog, looks a field up,
// and finds the library's resource module and the host's dialog module.
#include <cstdio>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqfdui/lifecycle/Version.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/base/Version.h>
#include <tqhost/runtime/Services.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: consumer BASE-FOLDER\n");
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
  if (!tqrxLoadModule(L"TqField.bundle", false, false)) {
    std::fprintf(stderr, "consumer: the host did not find its field dialog module\n");
    return 1;
  }
  std::printf("consumer found the field dialog module\n");
  tqrxUnloadModule(L"TqField.bundle");

  std::wstring base = TqUt::fromUtf8(argv[1]);
  if (!TqFdUiInititialize(base.c_str(), L"Software\\Consumer")) return 1;
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  CTqFdUiField* date = catalog ? catalog->GetField(1001u) : nullptr;
  if (!date) return 1;
  std::printf("consumer found field %u %s\n", date->fieldId, TqUt::toUtf8(date->name.c_str()).c_str());
  return 0;
}

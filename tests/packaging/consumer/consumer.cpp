// Uses the installed library as a host module would: names a base folder and reads the catalog.
#include <cstdio>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/StringUtil.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::wstring base = TqUt::fromUtf8(argv[1]);
  if (!TqFdUiInititialize(base.c_str(), L"Software\\Consumer")) return 1;
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  CTqFdUiField* date = catalog ? catalog->GetField(1001u) : nullptr;
  if (!date) return 1;
  std::printf("consumer found field %u %s\n", date->fieldId, TqUt::toUtf8(date->name.c_str()).c_str());
  return 0;
}

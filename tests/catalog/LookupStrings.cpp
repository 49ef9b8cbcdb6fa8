// TqLookupStrings.dll: other texts for some of the string ids of
// TqTestStrings.dll, so that the lookup tests can change what a catalog text
// that names a resource resolves to by changing the current resource module.
#include <tqhost/runtime/ResourceModules.h>

namespace {

const TqResourceString kStrings[] = {
    {2001, L"\\TqText \"aus Ressource\""},  // what 2004 says in TqTestStrings.dll
    {2004, L"\\tqtext \"Anders\""},
    {2005, L"Kategorie"},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TqResourceString* tqResourceStringTable(unsigned* count) {
  if (count) *count = sizeof(kStrings) / sizeof(kStrings[0]);
  return kStrings;
}

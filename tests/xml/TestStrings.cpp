// TqTestStrings.dll: string resources for the tests of resource strings and of
// catalog texts that name resources.
#include <tqhost/runtime/ResourceModules.h>

namespace {

const TqResourceString kStrings[] = {
    {2001, L"Datum"},
    {2002, L""},  // present but empty: counts as absent
    {2003, L"Einheit aus Ressource"},
    {2004, L"\\TqText \"aus Ressource\""},
    {2005, L"Kategorie aus Ressource"},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TqResourceString* tqResourceStringTable(unsigned* count) {
  if (count) *count = sizeof(kStrings) / sizeof(kStrings[0]);
  return kStrings;
}

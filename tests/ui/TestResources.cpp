// TqUiTestRes.dll: a resource module for the editor tests, whose menu texts mark
// their access keys in every place an ampersand can stand.
#include <tqhost/runtime/ResourceModules.h>

namespace {

const TqResourceString kStrings[] = {
    {1032, L"In&sert a Field"},
    {1033, L"E&dit"},
    {1034, L"&&Up&date&"},
    {1040, L"The test's own failure text."},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TqResourceString* tqResourceStringTable(unsigned* count) {
  if (count) *count = sizeof(kStrings) / sizeof(kStrings[0]);
  return kStrings;
}

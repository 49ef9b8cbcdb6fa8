// TqFieldRes.dll: the string resources of the field support library.
//
// The module holds data only; the host reads its table through the one function
// below. Texts used as formats receive the catalog path as their only argument.
// Menu texts mark their access key with '&'.

#include <tqhost/runtime/ResourceModules.h>

namespace {

const TqResourceString kStrings[] = {
    // Shown for every file that cannot be parsed, whatever the cause (not a plain
    // file, too large, not well-formed, an unknown encoding ...).
    {1001, L"The field catalog \"%s\" could not be read as an XML file. Fields cannot be listed until it can be read."},
    {1002, L"The field catalog \"%s\" was not found. Fields cannot be listed until it is installed."},
    // Shown when a load runs out of memory, at the parse or after it: the file is not at fault.
    {1003,
     L"There was not enough memory to read the field catalog \"%s\". Fields cannot be listed until it can be read."},
    {1032, L"&Insert Field..."},
    {1033, L"&Edit Field..."},
    {1034, L"&Update Field"},
    {1035, L"&Convert Field to Text"},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TqResourceString* tqResourceStringTable(unsigned* count) {
  if (count) *count = sizeof(kStrings) / sizeof(kStrings[0]);
  return kStrings;
}

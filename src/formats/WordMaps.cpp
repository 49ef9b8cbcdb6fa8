// The word maps: catalog words to value types, unit types, unit formats and format flags.
#include <tqfdui/formats/WordMaps.h>

#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/StringUtil.h>

namespace {

// The value of the first word that equals `word` by the case-insensitive
// collation; `found` tells whether one did.
template <std::size_t N>
std::int32_t lookUp(const TqWordMapEntry (&map)[N], const CStdStr& word, bool& found) {
  for (const TqWordMapEntry& entry : map) {
    if (word.CollateNoCase(entry.word) == 0) {
      found = true;
      return entry.value;
    }
  }
  found = false;
  return 0;
}

template <std::size_t N>
std::int32_t lookUp(const TqWordMapEntry (&map)[N], const CStdStr& word) {
  bool found = false;
  return lookUp(map, word, found);
}

// OR of the bits of every piece of a comma-separated list (split with option
// 11: pieces trimmed, empty ones dropped).
template <std::size_t N>
int bitsOf(const TqWordMapEntry (&map)[N], const CStdStr& words) {
  CStdContainer<CStdStr> pieces;
  TqUt::ParseDelimitedString(words, L",", pieces, 11);
  std::int32_t bits = 0;
  for (const CStdStr& piece : pieces) bits |= lookUp(map, piece);
  return bits;
}

}  // namespace

int DataTypeStringToDataType(const CStdStr& word) { return lookUp(kTqValueTypeWords, word); }

int UnitTypeStringToUnitType(const CStdStr& words) { return bitsOf(kTqUnitTypeWords, words); }

int UnitFormatStringToUnitFormat(const CStdStr& words) { return bitsOf(kTqUnitFormatWords, words); }

int FormatTypeToFormatFlag(const CStdStr& name) { return lookUp(kTqFormatFlagWords, name); }

bool IsFormatExSupported(const CStdStr& name) {
  for (const wchar_t* type : kTqFormatExTypes)
    if (name.CollateNoCase(type) == 0) return true;
  return false;
}

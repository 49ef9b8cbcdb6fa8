// Helpers shared by the catalog commands of tqfields: texts, words and the
// explanation of a catalog file that does not load.
#pragma once

#include <cstdio>
#include <string>

#include <tqfdui/formats/WordMaps.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/PathUtil.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/xml/XmlTree.h>

namespace TqTool {

inline std::string utf8(const wchar_t* text) { return TqUt::toUtf8(text ? text : L""); }
inline std::wstring wide(const std::string& text) { return TqUt::fromUtf8(text); }

// The word of a value type ("Double"), or the number when no word has it.
inline std::string valueTypeWord(int value) {
  for (const TqWordMapEntry& entry : kTqValueTypeWords)
    if (entry.value == value) return utf8(entry.word);
  return value == 0 ? "none" : std::to_string(value);
}

// The words of a bit set ("Distance,Area"); `none` when no bit is set.
template <std::size_t N>
std::string bitWords(const TqWordMapEntry (&map)[N], int bits, const char* none) {
  std::string words;
  int rest = bits;
  for (const TqWordMapEntry& entry : map) {
    if (entry.value == 0 || (bits & entry.value) != entry.value) continue;
    if (!words.empty()) words += ",";
    words += utf8(entry.word);
    rest &= ~entry.value;
  }
  if (rest) words.append(words.empty() ? "" : ",").append(std::to_string(rest));
  return words.empty() ? none : words;
}

// Says on standard error why a catalog file did not load, where the library
// has not said it already (its message for a file it cannot parse is shown by
// the host). Returns the exit status 1.
inline int explainLoadFailure(const std::string& file) {
  std::wstring path = wide(file);
  if (!PathFileExists(path.c_str())) {
    std::fprintf(stderr, "tqfields: %s: no such file or folder\n", file.c_str());
    return 1;
  }
  TqXmlParseResult result;
  TqXmlNode* document = TqXmlParseFile(path.c_str(), kCFXMLParserSkipWhitespace, &result);
  if (!document) {
    if (result.line > 0)
      std::fprintf(stderr, "tqfields: %s:%d: %s\n", file.c_str(), result.line,
                   utf8(result.description.c_str()).c_str());
    else
      std::fprintf(stderr, "tqfields: %s: %s\n", file.c_str(), utf8(result.description.c_str()).c_str());
    return 1;
  }
  CFRelease(document);
  std::fprintf(stderr, "tqfields: %s: not a field catalog: no FieldCatalog element at the top level\n", file.c_str());
  return 1;
}

}  // namespace TqTool

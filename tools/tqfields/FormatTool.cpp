// Helpers shared by the data type, format and unit commands of tqfields.
#include "FormatTool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <tqfdui/formats/WordMaps.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/StringUtil.h>
#include "CatalogInput.h"
#include "CatalogTool.h"

namespace TqTool {

// Loads the catalog for the data type, format and unit commands and translates data types between
// command-line text, numbers and JSON. The session constructor goes through library, base folder,
// initialization and catalog file in that order, and a step that fails returns with ready_ still
// false. The catalog belongs to the library, so it is reached through library calls and not held
// here. For arguments, parseDataType tries parseNumber on each part before it looks for words,
// while dataTypeText and dataTypeJson go the other way for output.
CatalogSession::CatalogSession(const GlobalOptions& options) : session_(messages_.presenter()) {
  // A local guard: its destructor releases the held messages on every way out of the constructor,
  // early returns included, so they follow whatever cause was printed before the return.
  struct Release {
    HeldMessages& messages;
    ~Release() { messages.release(); }
  } release{messages_};
  if (!session_.loaded()) {
    std::fprintf(stderr, "tqfields: the host could not load the field support library\n");
    return;
  }
  const std::string base = baseFolder(options);
  if (base.empty()) {
    std::fprintf(stderr,
                 "tqfields: no catalog: the program finds no data beside it (%s); name a base folder with --base "
                 "DIR\n",
                 "../share/tqfields");
    return;
  }
  std::wstring folder = wide(base);
  if (!TqFdUiInititialize(folder.c_str(), L"Software\\Veldmark")) {
    std::fprintf(stderr, "tqfields: %s: the base folder is too long for a catalog path\n", base.c_str());
    return;
  }
  const CStdStr& path = TqFdUiGetImpFieldManager()->GetCatalogPath();
  path_ = utf8(path);
  // A true result from the initialization is not enough. The load counts as done only when the
  // catalog's own path equals the path that the manager names.
  if (TqFdUiGetFieldCatalog()->GetPath() != path) {
    // An unreadable file raises the status from its default of 1 to 2; a readable file that did
    // not load keeps 1 and has its failure explained.
    if (!plainFileReadable(path_)) {
      status_ = kExitUsage;
      return;
    }
    explainLoadFailure(path_, *TqFdUiGetFieldCatalog());
    return;
  }
  ready_ = true;
}

CTqFdUiFieldCatalog& CatalogSession::catalog() const { return *TqFdUiGetFieldCatalog(); }

bool parseNumber(const std::string& text, std::int32_t& out) {
  if (text.empty()) return false;
  // A bare "0x" is too short to count as hexadecimal and then fails at the x. A minus sign is
  // taken only for decimal, so "-0x10" is refused too.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::size_t first = hex ? 2 : (text[0] == '-' ? 1 : 0);
  if (first >= text.size()) return false;
  // Each character is checked here because strtoll and strtoull would accept leading blanks, a
  // plus sign and trailing text.
  for (std::size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    const bool hexDigit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(hex && hexDigit)) return false;
  }
  // The conversion functions set errno on overflow but do not clear it, so an old ERANGE would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  if (hex) {
    // Parsing in 64 bits lets the range test see what 32 bits would lose: 0x100000000 is refused,
    // while 0x80000000 passes and becomes -2147483648.
    unsigned long long value = std::strtoull(text.c_str() + 2, &end, 16);
    if (errno == ERANGE || value > 0xFFFFFFFFull) return false;
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
  }
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

bool parseDataType(const std::string& text, TqDataType& out, std::string& error) {
  const std::size_t colon = text.find(':');
  // With no colon, find() gives npos and substr takes the whole text. Only the first colon splits,
  // so a second one stays in the unit part.
  const std::string valuePart = text.substr(0, colon);
  const std::string unitPart = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  const std::string valueWords = "the value type words are " + wordList(kTqValueTypeWords) + " (case ignored)";
  const std::string unitWords = "the unit type words are " + wordList(kTqUnitTypeWords) + " (case ignored)";
  if (valuePart.empty()) {
    error = "no value type in '" + text + "'; " + valueWords;
    return false;
  }
  // The parts are collected in a local, so `out` keeps its old value whenever false is returned.
  TqDataType result;
  // A number is taken as it is, 0 included, without a check against the words; a 0 from the word
  // lookup below means an unknown word.
  if (!parseNumber(valuePart, result.valueType)) {
    result.valueType = DataTypeStringToDataType(CStdStr(wide(valuePart)));
    if (result.valueType == 0) {
      error = "value type '" + valuePart + "' is neither a number nor a value type word; " + valueWords;
      return false;
    }
  }
  if (colon == std::string::npos) {
    out = result;
    return true;
  }
  if (unitPart.empty()) {
    error = "no unit type after ':' in '" + text + "'; " + unitWords;
    return false;
  }
  if (!parseNumber(unitPart, result.unitType)) {
    CStdContainer<CStdStr> pieces;
    TqUt::ParseDelimitedString(CStdStr(wide(unitPart)), L",", pieces, 11);
    // Every piece is checked before the conversion, which takes the whole text at once, so that
    // the error can name the one wrong word: "Distance,Zzz" is refused for Zzz.
    for (const CStdStr& piece : pieces) {
      bool known = false;
      for (const TqWordMapEntry& entry : kTqUnitTypeWords) known = known || piece.CollateNoCase(entry.word) == 0;
      if (!known) {
        error = "unit type '" + utf8(piece) + "' is neither a number nor a unit type word; " + unitWords;
        return false;
      }
    }
    // A text that splits into no pieces would pass the loop unchecked, so it is refused here.
    if (pieces.IsEmpty()) {
      error = "no unit type after ':' in '" + text + "'; " + unitWords;
      return false;
    }
    result.unitType = UnitTypeStringToUnitType(CStdStr(wide(unitPart)));
  }
  out = result;
  return true;
}

std::string dataTypeText(const TqDataType& type) {
  std::string text = valueTypeWord(type.valueType);
  // The test keeps 0 away from bitWords, so a type without a unit type gets no trailing slash.
  if (type.unitType) text.append("/").append(bitWords(kTqUnitTypeWords, type.unitType, ""));
  return text;
}

Json dataTypeJson(const TqDataType& type) {
  return {{"valueType", type.valueType}, {"unitType", type.unitType}, {"text", dataTypeText(type)}};
}

std::string dataTypeArgumentHelp() {
  // The words come from the same maps that parseDataType checks and names in its errors, so a word
  // added to a map appears in the help as well.
  return "a data type: its value type (" + wordList(kTqValueTypeWords) +
         ", or a number), then optionally ':' and its unit type, unit type words separated by commas (" +
         wordList(kTqUnitTypeWords) + ") or a number; words in any case";
}

}  // namespace TqTool

// Helpers shared by the data type, format and unit commands of tqfields: the
// catalog of the base folder loaded as a host loads it, and data types given on
// the command line by their catalog words or numbers.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/formats/WordMaps.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/TqDataType.h>
#include "CatalogTool.h"
#include "Commands.h"
#include "HostSession.h"

namespace TqTool {

// The library loaded as the host loads it, with the catalog of the base folder
// named through TqFdUiInititialize, as `show` does.
class CatalogSession {
public:
  // Loads the library and the catalog; on failure says why on standard error,
  // and status() is the exit status to return.
  explicit CatalogSession(const CommandLine& line) {
    if (!session_.loaded()) {
      std::fprintf(stderr, "tqfields: the host could not load the field support library\n");
      return;
    }
    std::wstring base = wide(line.baseFolder);
    if (!TqFdUiInititialize(base.c_str(), L"Software\\Veldmark")) {
      std::fprintf(stderr, "tqfields: %s: the base folder is too long for a catalog path\n", line.baseFolder.c_str());
      return;
    }
    const CStdStr& path = TqFdUiGetImpFieldManager()->GetCatalogPath();
    if (TqFdUiGetFieldCatalog()->GetPath() != path) {
      explainLoadFailure(utf8(path));
      return;
    }
    ready_ = true;
  }
  CatalogSession(const CatalogSession&) = delete;
  CatalogSession& operator=(const CatalogSession&) = delete;

  bool ready() const { return ready_; }
  int status() const { return ready_ ? 0 : 1; }
  CTqFdUiFieldCatalog& catalog() const { return *TqFdUiGetFieldCatalog(); }

private:
  HostSession session_;
  bool ready_ = false;
};

// A 32-bit number as written on the command line: decimal with an optional
// minus sign, or hexadecimal after "0x". False for anything else or a number
// outside 32 bits (hexadecimal may use all 32 bits: 0xFFFFFFFF is -1).
inline bool parseNumber(const std::string& text, std::int32_t& out) {
  if (text.empty()) return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::size_t first = hex ? 2 : (text[0] == '-' ? 1 : 0);
  if (first >= text.size()) return false;
  for (std::size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    const bool hexDigit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(hex && hexDigit)) return false;
  }
  errno = 0;
  char* end = nullptr;
  if (hex) {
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

// Reads VALUETYPE[:UNITTYPE]: the value type as a catalog word ("Double", case
// ignored) or a number, the unit type as a comma-separated list of unit type
// words ("Distance,Area") or a number; without a unit type it is 0. False, with
// the reason in `error`, for a word outside the maps or an empty part.
inline bool parseDataType(const std::string& text, TqDataType& out, std::string& error) {
  const std::size_t colon = text.find(':');
  const std::string valuePart = text.substr(0, colon);
  const std::string unitPart = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  if (valuePart.empty()) {
    error = "no value type in '" + text + "'";
    return false;
  }
  TqDataType result;
  if (!parseNumber(valuePart, result.valueType)) {
    result.valueType = DataTypeStringToDataType(CStdStr(wide(valuePart)));
    if (result.valueType == 0) {
      error = "value type '" + valuePart + "' is neither a number nor a value type word";
      return false;
    }
  }
  if (colon != std::string::npos) {
    if (unitPart.empty()) {
      error = "no unit type after ':' in '" + text + "'";
      return false;
    }
    if (!parseNumber(unitPart, result.unitType)) {
      CStdContainer<CStdStr> pieces;
      TqUt::ParseDelimitedString(CStdStr(wide(unitPart)), L",", pieces, 11);
      for (const CStdStr& piece : pieces) {
        bool known = false;
        for (const TqWordMapEntry& entry : kTqUnitTypeWords) known = known || piece.CollateNoCase(entry.word) == 0;
        if (!known) {
          error = "unit type '" + utf8(piece) + "' is neither a number nor a unit type word";
          return false;
        }
      }
      if (pieces.IsEmpty()) {
        error = "no unit type after ':' in '" + text + "'";
        return false;
      }
      result.unitType = UnitTypeStringToUnitType(CStdStr(wide(unitPart)));
    }
  }
  out = result;
  return true;
}

// A data type as this program writes it: "Double/Distance" (the unit type left
// out when it is 0), with the numbers when a word does not cover them.
inline std::string dataTypeText(const TqDataType& type) {
  std::string text = valueTypeWord(type.valueType);
  if (type.unitType) text.append("/").append(bitWords(kTqUnitTypeWords, type.unitType, ""));
  return text;
}

}  // namespace TqTool

// Helpers shared by the commands that load the catalog of the base folder as a
// host does, and that take data types on the command line by their catalog
// words or numbers.
#pragma once

#include <cstdint>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/formats/DataTypeQueries.h>
#include <tqhost/base/TqDataType.h>
#include "CatalogInput.h"
#include "CatalogTool.h"
#include "Command.h"
#include "HostSession.h"
#include "Json.h"

namespace TqTool {

// The library loaded as the host loads it, with the catalog of the base folder
// named through TqFdUiInititialize, as `show` does.
class CatalogSession {
public:
  // Loads the library and the catalog; on failure says why on standard error,
  // the cause first and the library's own messages after it, and ready() is
  // false.
  explicit CatalogSession(const GlobalOptions& options);
  CatalogSession(const CatalogSession&) = delete;
  CatalogSession& operator=(const CatalogSession&) = delete;

  bool ready() const { return ready_; }
  // The exit status of a session that is not ready: 2 when the catalog file
  // itself cannot be read, 1 for any other failure.
  int status() const { return ready_ ? kExitOk : status_; }
  CTqFdUiFieldCatalog& catalog() const;
  // The path of the catalog file that was loaded.
  const std::string& path() const { return path_; }

private:
  // The library's messages while the catalog loads, shown once the cause of a
  // failure has been said.
  HeldMessages messages_;
  HostSession session_;
  std::string path_;
  bool ready_ = false;
  int status_ = kExitFailure;
};

// Format records that a query hands a caller, deleted with the list as a caller deletes them.
struct FormatInfoList {
  FormatInfoList() = default;
  FormatInfoList(const FormatInfoList&) = delete;
  FormatInfoList& operator=(const FormatInfoList&) = delete;
  ~FormatInfoList() {
    for (TQFDUI_FORMAT_INFO* info : records) delete info;
  }
  CTypedPtrArray<TQFDUI_FORMAT_INFO*> records;
};

// A 32-bit number as written on the command line: decimal with an optional
// minus sign, or hexadecimal after "0x". False for anything else or a number
// outside 32 bits (hexadecimal may use all 32 bits: 0xFFFFFFFF is -1).
bool parseNumber(const std::string& text, std::int32_t& out);

// Reads VALUETYPE[:UNITTYPE]: the value type as a catalog word ("Double", case
// ignored) or a number, the unit type as a comma-separated list of unit type
// words ("Distance,Area") or a number; without a unit type it is 0. False, with
// the reason and the accepted words in `error`, for a word outside the maps or
// an empty part.
bool parseDataType(const std::string& text, TqDataType& out, std::string& error);

// A data type as this program writes it: "Double/Distance" (the unit type left
// out when it is 0), with the numbers when a word does not cover them.
std::string dataTypeText(const TqDataType& type);

// A data type as JSON: {"valueType": 2, "unitType": 1, "text": "Double/Distance"}.
Json dataTypeJson(const TqDataType& type);

// A unit as the JSON of units and show gives it, from the library's unit
// list or from the catalog's records (which have the same members).
template <class Unit>
Json unitJson(const Unit& unit) {
  return {
      {"name", jsonString(unit.name.str())},
      {"displayName", jsonString(unit.displayName.str())},
      {"unitType", unit.unitType},
      {"unitTypeWords", bitWords(kTqUnitTypeWords, unit.unitType, "Unitless")},
      {"position", unit.position},
      {"conversionFactor", unit.conversionFactor},
      {"unitFormat", unit.unitFormat},
      {"unitFormatWords", bitWords(kTqUnitFormatWords, unit.unitFormat, "Formatless")},
  };
}

// What help says of a VALUETYPE[:UNITTYPE] argument: the accepted words.
std::string dataTypeArgumentHelp();

}  // namespace TqTool

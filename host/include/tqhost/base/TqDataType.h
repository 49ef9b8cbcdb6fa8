// TqDataType and TqUnit: the data type pair and the unit entry of the field catalog.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>

#include <tqhost/base/TqString.h>

// Identifies a data type of the catalog: the value type, then the unit type.
struct TqDataType {
  std::int32_t valueType = 0;
  std::int32_t unitType = 0;

  friend bool operator==(const TqDataType&, const TqDataType&) = default;
};

// One entry of the exported unit list.
struct TqUnit {
  TqString name;
  TqString displayName;  // already resolved
  std::int32_t position = 3;
  std::int32_t unitType = 0;    // bits
  std::int32_t unitFormat = 0;  // bits
  double conversionFactor = 1.0;
};

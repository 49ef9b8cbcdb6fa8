// The word maps: catalog words to value types, unit type and unit format bits,
// and format type names to format flags.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <cstdint>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CStdStr.h>

// One word of a map and what it stands for.
struct TqWordMapEntry {
  const wchar_t* word;
  std::int32_t value;
};

// Value types, the first value of TqDataType.
inline constexpr TqWordMapEntry kTqValueTypeWords[] = {
    {L"General", 0x200}, {L"Long", 1},       {L"Double", 2},      {L"String", 4},    {L"Date", 8},
    {L"Point", 0x10},    {L"3dPoint", 0x20}, {L"ObjectId", 0x40}, {L"Buffer", 0x80}, {L"Resbuf", 0x100},
};

// Unit type bits, the second value of TqDataType and the unit type of a unit.
inline constexpr TqWordMapEntry kTqUnitTypeWords[] = {
    {L"Unitless", 0}, {L"Distance", 1},    {L"Angle", 2},         {L"Area", 4},
    {L"Volume", 8},   {L"Currency", 0x10}, {L"Percentage", 0x20},
};

// Unit format bits of a unit. Scientific to Fractional are the linear units
// modes 1 to 5, each as the bit 2^(mode - 1).
inline constexpr TqWordMapEntry kTqUnitFormatWords[] = {
    {L"Formatless", 0},  {L"Feet", 0x80},       {L"Inches", 0x40},     {L"Scientific", 1}, {L"Decimal", 2},
    {L"Engineering", 4}, {L"Architectural", 8}, {L"Fractional", 0x10}, {L"Current", 0x20},
};

// Format flags of format type names.
inline constexpr TqWordMapEntry kTqFormatFlagWords[] = {
    {L"", 0},           {L"String", 1},     {L"Filename", 2},  {L"Date", 0x10},    {L"Bytes", 0x20},
    {L"LUnits", 0x400}, {L"AUnits", 0x800}, {L"Area", 0x1000}, {L"Scale", 0x8000},
};

// The format types that take the extended numeric formats.
inline constexpr const wchar_t* kTqFormatExTypes[] = {
    L"LUnits", L"AUnits", L"Area", L"Point", L"Long", L"Currency", L"Percentage",
};

// The value type of a data type word ("Double" gives 2), matched without regard
// to case and without trimming; 0 for any other word, the empty one included.
TQFD_API int DataTypeStringToDataType(const CStdStr& word);
// The unit type bits of a comma-separated word list ("Distance,Area" gives 5);
// pieces are trimmed, repeated words count once, unknown words add nothing; 0
// for an empty list.
TQFD_API int UnitTypeStringToUnitType(const CStdStr& words);
// The unit format bits of a comma-separated word list ("Decimal,Feet" gives 0x82),
// with the same rules as the unit types.
TQFD_API int UnitFormatStringToUnitFormat(const CStdStr& words);
// The flag of a format type name ("LUnits" gives 0x400); 0 for the empty name
// and for every name outside the map.
TQFD_API int FormatTypeToFormatFlag(const CStdStr& name);
// True for the seven format types that take extended numeric formats (LUnits,
// AUnits, Area, Point, Long, Currency, Percentage), in any case.
TQFD_API bool IsFormatExSupported(const CStdStr& name);

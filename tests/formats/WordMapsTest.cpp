// The word maps: catalog words to value types, unit type and unit format bits,
// and format type names to format flags.
#include <gtest/gtest.h>

#include <tqfdui/formats/WordMaps.h>
#include <tqhost/base/StringUtil.h>

TEST(WordMaps, ValueTypes) {
  struct Case {
    const wchar_t* word;
    int value;
  } cases[] = {
      {L"General", 0x200}, {L"general", 0x200}, {L"GeNeRaL", 0x200}, {L"Long", 1},       {L"Double", 2},
      {L"String", 4},      {L"Date", 8},        {L"Point", 0x10},    {L"3dPoint", 0x20}, {L"3DPOINT", 0x20},
      {L"ObjectId", 0x40}, {L"Buffer", 0x80},   {L"Resbuf", 0x100},  {L"", 0},           {L"Float", 0},
      {L" Long", 0},       {L"Long ", 0},       {L"Long,Double", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DataTypeStringToDataType(c.word), c.value) << TqUt::toUtf8(c.word);
}

TEST(WordMaps, UnitTypes) {
  struct Case {
    const wchar_t* words;
    int bits;
  } cases[] = {
      {L"Distance,Area", 5},
      {L"Distance,Area,Unitless", 5},
      {L"Distance,Distance", 1},
      {L"", 0},
      {L"distance", 1},
      {L"Angle", 2},
      {L"Volume", 8},
      {L"Currency", 0x10},
      {L"Percentage", 0x20},
      {L"Unitless", 0},
      {L"Length", 0},
      {L" Distance , Area ", 5},
      {L"Distance,,Angle", 3},
      {L"Distance;Angle", 0},
      {L",", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitTypeStringToUnitType(c.words), c.bits) << TqUt::toUtf8(c.words);
}

TEST(WordMaps, UnitFormats) {
  struct Case {
    const wchar_t* words;
    int bits;
  } cases[] = {
      {L"Decimal,Feet", 0x82}, {L"Current", 0x20},         {L"Formatless", 0},  {L"Feet", 0x80},
      {L"Inches", 0x40},       {L"Scientific", 1},         {L"Engineering", 4}, {L"Architectural", 8},
      {L"Fractional", 0x10},   {L"fractional,FEET", 0x90}, {L"Metric", 0},      {L"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitFormatStringToUnitFormat(c.words), c.bits) << TqUt::toUtf8(c.words);
}

TEST(WordMaps, FormatFlags) {
  struct Case {
    const wchar_t* name;
    int flag;
  } cases[] = {
      {L"", 0},         {L"String", 1},     {L"Filename", 2},   {L"Date", 0x10},   {L"date", 0x10},
      {L"Bytes", 0x20}, {L"LUnits", 0x400}, {L"AUnits", 0x800}, {L"Area", 0x1000}, {L"Scale", 0x8000},
      {L"Currency", 0}, {L"Percentage", 0}, {L"Point", 0},      {L"Long", 0},      {L"LUnits ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTypeToFormatFlag(c.name), c.flag) << TqUt::toUtf8(c.name);
}

TEST(WordMaps, ExtendedFormatTypes) {
  struct Case {
    const wchar_t* name;
    bool supported;
  } cases[] = {
      {L"LUnits", true}, {L"AUnits", true},   {L"Area", true},       {L"Point", true},   {L"point", true},
      {L"Long", true},   {L"Currency", true}, {L"Percentage", true}, {L"Double", false}, {L"Scale", false},
      {L"Date", false},  {L"", false},        {L" Long", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFormatExSupported(c.name), c.supported) << TqUt::toUtf8(c.name);
}

// Tests of the unit services: the unit list built on first request and rebuilt
// after a reload, the unit lookup by name, and the unit type of a numeric value
// from its format string.
#include <tqfdui/formats/UnitTypes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormatsTestSupport.h"

namespace {

using namespace TqTypes;

class UnitTypesTest : public FormatsTest {};

std::vector<std::wstring> unitNames(const TqArray<TqUnit*>& units) {
  std::vector<std::wstring> names;
  for (const TqUnit* unit : units) names.push_back(unit->name.str());
  return names;
}

// ---------------------------------------------------------------------------
// TqFdUiGetUnits

TEST_F(UnitTypesTest, TheUnitListCopiesEveryCatalogUnitInOrder) {
  loadFixture();
  EXPECT_TRUE(catalog()->GetUnitList().isEmpty());  // nothing is built before the first request
  const TqArray<TqUnit*>* units = TqFdUiGetUnits();
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units, &catalog()->GetUnitList());  // the catalog's own list
  ASSERT_EQ(units->length(), catalog()->GetUnitCount());
  struct Expected {
    const wchar_t* name;
    const wchar_t* displayName;
    int position;
    int unitType;
    int unitFormat;
    double conversionFactor;
  };
  const Expected expected[] = {
      {L"ft", L"Feet", 3, kDistance, 0x82, 12.0},
      {L"SQ. FT.", L"Einheit aus Ressource", 3, kArea, 0x80, 144.0},  // resolved when loaded
      {L"sq. ft.", L"Not found: the first equal name wins", 3, kVolume, 0, 1.0},
      {L" m ", L"Never found: names are not trimmed", 3, kDistance, 0, 1.0},
      {L"$", L"", 1, kCurrency, 0x20, 1.0},
      {L"%", L"", 3, kPercentage, 0, 1.0},
  };
  ASSERT_EQ(units->length(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < units->length(); ++i) {
    SCOPED_TRACE(i);
    const TqUnit* unit = (*units)[i];
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->name, expected[i].name);
    EXPECT_EQ(unit->displayName, expected[i].displayName);
    EXPECT_EQ(unit->position, expected[i].position);
    EXPECT_EQ(unit->unitType, expected[i].unitType);
    EXPECT_EQ(unit->unitFormat, expected[i].unitFormat);
    EXPECT_EQ(unit->conversionFactor, expected[i].conversionFactor);
  }
}

TEST_F(UnitTypesTest, ASecondRequestGetsTheSameListWithTheSameRecords) {
  loadFixture();
  const TqArray<TqUnit*>* first = TqFdUiGetUnits();
  std::vector<const TqUnit*> records(first->begin(), first->end());
  const TqArray<TqUnit*>* second = TqFdUiGetUnits();
  EXPECT_EQ(second, first);
  ASSERT_EQ(second->length(), static_cast<int>(records.size()));
  for (int i = 0; i < second->length(); ++i) EXPECT_EQ((*second)[i], records[static_cast<std::size_t>(i)]) << i;
}

TEST_F(UnitTypesTest, AReloadEmptiesTheListAndTheNextRequestBuildsItFromTheNewCatalog) {
  loadFixture();
  ASSERT_EQ(TqFdUiGetUnits()->length(), 6);
  loadCatalog(R"(<Units><Unit name="yd" unitType="Distance" conversionFactor="36"/>
                        <Unit name="L" unitType="Volume"/></Units>)");
  EXPECT_TRUE(catalog()->GetUnitList().isEmpty());
  const TqArray<TqUnit*>* units = TqFdUiGetUnits();
  EXPECT_EQ(unitNames(*units), (std::vector<std::wstring>{L"yd", L"L"}));
  EXPECT_EQ((*units)[0]->conversionFactor, 36.0);
  // A reset deletes the list's records too; the list itself stays usable.
  catalog()->Reset();
  EXPECT_TRUE(catalog()->GetUnitList().isEmpty());
  EXPECT_TRUE(TqFdUiGetUnits()->isEmpty());
}

TEST_F(UnitTypesTest, ACatalogWithoutUnitsGivesAnEmptyListEveryTime) {
  for (int call = 0; call < 2; ++call) {
    const TqArray<TqUnit*>* units = TqFdUiGetUnits();
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(units->isEmpty());
  }
  loadCatalog(R"(<Units/>)");
  EXPECT_TRUE(TqFdUiGetUnits()->isEmpty());
  // Units that arrive with a later load are listed at the next request.
  loadCatalog(R"(<Units><Unit name="in"/></Units>)");
  EXPECT_EQ(unitNames(*TqFdUiGetUnits()), (std::vector<std::wstring>{L"in"}));
}

// ---------------------------------------------------------------------------
// FindUnitType

TEST_F(UnitTypesTest, UnitTextsAreTrimmedAndMatchedWithoutCaseFirstUnitWins) {
  loadFixture();
  struct Case {
    const wchar_t* text;
    int unitType;
  };
  const Case cases[] = {
      {L"ft", kDistance},
      {L"FT", kDistance},
      {L"  ft\t", kDistance},
      {L"SQ. FT.", kArea},
      {L"sq. ft.", kArea},  // equals the first of the two names in any case: that one wins
      {L"\n Sq. Ft. ", kArea},
      {L"$", kCurrency},
      {L" % ", kPercentage},
      // Stored names are not trimmed: " m " is never found.
      {L"m", 0},
      {L" m ", 0},
      {L"SQ.FT.", 0},
      {L"SQ. FT. X", 0},
      {L"f", 0},
      {L"", 0},
      {L"   ", 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.text));
    EXPECT_EQ(FindUnitType(c.text), c.unitType);
  }
}

TEST_F(UnitTypesTest, FindUnitTypeOnAnEmptyCatalogIsZero) {
  EXPECT_EQ(FindUnitType(L"ft"), 0);
  EXPECT_EQ(FindUnitType(nullptr), 0);
}

// ---------------------------------------------------------------------------
// TqFdUiFindUnitType

struct UnitTypeCase {
  TqDataType dataType;
  const wchar_t* formatString;
  int unitType;
};

TEST_F(UnitTypesTest, OnlyADoubleWithoutUnitTypeAndAFormatStringIsLookedInto) {
  loadFixture();
  const UnitTypeCase cases[] = {
      // A null format string: the data type's own unit type, whatever the value type.
      {{kDouble, 0}, nullptr, 0},
      {{kDouble, kVolume}, nullptr, kVolume},
      {{kLong, kArea}, nullptr, kArea},
      {{kString, 0}, nullptr, 0},
      {{0, kDistance}, nullptr, kDistance},
      // Not a Double, or a unit type already: that unit type, the format string unread.
      {{kLong, 0}, L"%lu2 SQ. FT.", 0},
      {{kString, 0}, L"$%lu2", 0},
      {{kDouble, kVolume}, L"%lu2 SQ. FT.", kVolume},
      {{kDouble, kDistance}, L"%lu2 SQ. FT.", kDistance},
      {{kLong, kArea}, L"%lu2", kArea},
      {{kDouble, kArea}, L"%%%", kArea},  // malformed, not parsed
  };
  for (const UnitTypeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dataType.valueType) + "/" + std::to_string(c.dataType.unitType) + " " +
                 printable(c.formatString));
    EXPECT_EQ(TqFdUiFindUnitType(c.dataType, c.formatString), c.unitType);
  }
}

TEST_F(UnitTypesTest, TheFirstPrefixOrSuffixElementNamesTheUnit) {
  loadFixture();
  const TqDataType real{kDouble, 0};
  const UnitTypeCase cases[] = {
      {real, L"%lu2%ct4%qf1 SQ. FT.", kArea},  // literal text after a code: a suffix
      {real, L"%lu2 sq. ft.", kArea},
      {real, L"%ps[|SQ. FT.]", kArea},  // an empty first text and a unit in the second
      {real, L"$%lu2", kCurrency},      // literal text before any code: a prefix
      {real, L"%ps[$]", kCurrency},     // a prefix alone
      {real, L"%lu2%pr0%%", kPercentage},
      {real, L"%lu2 ft", kDistance},
      // Both texts set, or neither: 0.
      {real, L"%ps[$|SQ. FT.]", 0},
      {real, L"%ps[|]", 0},
      {real, L"%lu2%ps[ |SQ. FT.]", 0},  // a blank prefix counts as set
      // The first such element decides, even when a later one would name a unit.
      {real, L"$%lu2 SQ. FT.", kCurrency},
      {real, L"%ps[|]%lu2 SQ. FT.", 0},
      {real, L"%ps[x|]%ps[$|]", 0},
      // A text that names no unit, no such element, nothing to parse, or a malformed string.
      {real, L"%lu2 SQ. YD.", 0},
      {real, L"%lu2 m", 0},
      {real, L"%lu2", 0},
      {real, L"%lu2%ct4%qf1", 0},
      {real, L"", 0},
      {real, L"%lu2 SQ. FT.%", 0},
      {real, L"%ps[|SQ. FT.", 0},
  };
  for (const UnitTypeCase& c : cases) {
    SCOPED_TRACE(printable(c.formatString));
    EXPECT_EQ(TqFdUiFindUnitType(c.dataType, c.formatString), c.unitType);
  }
}

TEST_F(UnitTypesTest, TheParsedElementsAreReleased) {
  loadFixture();
  const int before = liveElements();
  for (const wchar_t* format : {L"%lu2 SQ. FT.", L"$%lu2 SQ. FT.", L"%ps[$|SQ. FT.]", L"%lu2", L"%lu2 SQ. FT.%", L""}) {
    SCOPED_TRACE(printable(format));
    TqFdUiFindUnitType(TqDataType{kDouble, 0}, format);
    EXPECT_EQ(liveElements(), before);
  }
}

}  // namespace

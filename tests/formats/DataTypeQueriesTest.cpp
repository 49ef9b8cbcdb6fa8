// Tests of the data type and format queries: the counts they give, what they
// append to the caller's array and what they leave in it, the data type lookup
// with its fallback, and resolved display names.
#include <tqfdui/formats/DataTypeQueries.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormatsTestSupport.h"

namespace {

using namespace TqTypes;

std::string pairText(const TqDataType& type) {
  return std::to_string(type.valueType) + "/" + std::to_string(type.unitType);
}

// Records that a caller already holds before a query runs.
template <class Record>
std::vector<Record*> prefill(CallerRecords<Record>& records, int count) {
  std::vector<Record*> held;
  for (int i = 0; i < count; ++i) {
    held.push_back(new Record);
    records.array.Add(held.back());
  }
  return held;
}

template <class Record>
void expectStillAtTheFront(const CallerRecords<Record>& records, const std::vector<Record*>& held) {
  ASSERT_GE(records.size(), static_cast<int>(held.size()));
  for (std::size_t i = 0; i < held.size(); ++i) EXPECT_EQ(records.at(static_cast<int>(i)), held[i]) << i;
}

// The display names and format strings of the records from index `first` on.
std::vector<std::wstring> formatsFrom(const CallerRecords<TQFDUI_FORMAT_INFO>& records, int first = 0) {
  std::vector<std::wstring> out;
  for (int i = first; i < records.size(); ++i)
    out.push_back(records.at(i)->displayName.str() + L"=" + records.at(i)->formatString.str());
  return out;
}

class DataTypeQueriesTest : public FormatsTest {};

// ---------------------------------------------------------------------------
// An empty catalog answers everything with nothing

TEST_F(DataTypeQueriesTest, AnEmptyCatalogAppendsNothingAndGivesTheSizeAsPassedIn) {
  CallerRecords<TQFDUI_DATATYPE_INFO> none;
  EXPECT_EQ(TqFdUiGetDataTypes(none.array), 0);
  EXPECT_EQ(none.size(), 0);

  CallerRecords<TQFDUI_DATATYPE_INFO> three;
  std::vector<TQFDUI_DATATYPE_INFO*> held = prefill(three, 3);
  EXPECT_EQ(TqFdUiGetDataTypes(three.array), 3);
  EXPECT_EQ(three.size(), 3);
  expectStillAtTheFront(three, held);

  CallerRecords<TQFDUI_FORMAT_INFO> formats;
  prefill(formats, 2);
  EXPECT_EQ(TqFdUiGetFormats(CStdStr(L"LUnits"), formats.array), 0);
  EXPECT_EQ(TqFdUiGetFormats(TqDataType{kDouble, 0}, formats.array), 0);
  EXPECT_EQ(formats.size(), 2);
  EXPECT_EQ(TqFdUiGetDataType(TqDataType{kDouble, 0}), nullptr);
  EXPECT_EQ(TqFdUiGetFormatType(TqDataType{kDouble, 0}), CStdStr());
  EXPECT_EQ(TqFdUiGetDisplayName(TqDataType{kDouble, 0}), CStdStr());
}

// ---------------------------------------------------------------------------
// TqFdUiGetDataTypes

TEST_F(DataTypeQueriesTest, DataTypesAreListedInCatalogOrderWithResolvedNames) {
  loadFixture();
  CallerRecords<TQFDUI_DATATYPE_INFO> records;
  ASSERT_EQ(TqFdUiGetDataTypes(records.array), catalog()->GetDataTypeCount());
  struct Expected {
    const wchar_t* displayName;
    TqDataType dataType;
  };
  const Expected expected[] = {
      {L"Datum", {kDouble, 0}},  // the resource's text, not the element's "Real"
      {L"Distance", {kDouble, kDistance}},
      {L"Angle", {kDouble, kAngle}},
      {L"Area", {kDouble, kArea}},
      {L"Volume", {kDouble, kVolume}},
      {L"Integer", {kLong, 0}},
      {L"Text", {kString, 0}},
      {L"Nothing", {0, 0}},
      {L"Date", {kDate, 0}},
      {L"Time", {kDate, 0}},
  };
  ASSERT_EQ(records.size(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records.at(i)->displayName, CStdStr(expected[i].displayName));
    EXPECT_EQ(records.at(i)->dataType, expected[i].dataType) << pairText(records.at(i)->dataType);
  }
}

TEST_F(DataTypeQueriesTest, TwiceIntoTheSameArrayListsEveryDataTypeTwice) {
  loadFixture();
  const int count = catalog()->GetDataTypeCount();
  ASSERT_GT(count, 0);
  CallerRecords<TQFDUI_DATATYPE_INFO> records;
  std::vector<TQFDUI_DATATYPE_INFO*> held = prefill(records, 1);
  EXPECT_EQ(TqFdUiGetDataTypes(records.array), 1 + count);
  EXPECT_EQ(TqFdUiGetDataTypes(records.array), 1 + 2 * count);
  expectStillAtTheFront(records, held);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const TQFDUI_DATATYPE_INFO* first = records.at(1 + i);
    const TQFDUI_DATATYPE_INFO* second = records.at(1 + count + i);
    EXPECT_NE(first, second);  // a new record each time, both the caller's
    EXPECT_EQ(first->displayName, second->displayName);
    EXPECT_EQ(first->dataType, second->dataType);
  }
}

// ---------------------------------------------------------------------------
// TqFdUiGetFormats by format type name

TEST_F(DataTypeQueriesTest, FormatsOfAFormatTypeAreCopiedResolvedAndAppended) {
  loadFixture();
  CallerRecords<TQFDUI_FORMAT_INFO> records;
  std::vector<TQFDUI_FORMAT_INFO*> held = prefill(records, 2);
  ASSERT_EQ(TqFdUiGetFormats(CStdStr(L"lunits"), records.array), 2 + 4);  // the name in any case
  expectStillAtTheFront(records, held);
  EXPECT_EQ(formatsFrom(records, 2),
            (std::vector<std::wstring>{L"Scientific=%lu1", L"Datum=%lu2", L"Engineering=%lu3", L"Architectural=%lu4"}));
  EXPECT_EQ(records.at(3)->version, CStdStr(L"2"));
  EXPECT_EQ(records.at(2)->version, CStdStr());
  // An entry without a display name shows its format string.
  CallerRecords<TQFDUI_FORMAT_INFO> dates;
  ASSERT_EQ(TqFdUiGetFormats(CStdStr(L"Date"), dates.array), 2);
  EXPECT_EQ(formatsFrom(dates), (std::vector<std::wstring>{L"M/d/yyyy=M/d/yyyy", L"dddd, MMMM dd, yyyy=long"}));
  EXPECT_EQ(dates.at(1)->version, CStdStr(L"1"));
}

TEST_F(DataTypeQueriesTest, FormatTypeNamesThatFindNothingGiveZeroWhateverTheArrayHolds) {
  loadFixture();
  const wchar_t* const names[] = {L"NoSuchType", L"", L"LUnits ", L" LUnits", L"LUnit"};
  for (const wchar_t* name : names) {
    SCOPED_TRACE(printable(name));
    CallerRecords<TQFDUI_FORMAT_INFO> records;
    std::vector<TQFDUI_FORMAT_INFO*> held = prefill(records, 3);
    EXPECT_EQ(TqFdUiGetFormats(CStdStr(name), records.array), 0);
    EXPECT_EQ(records.size(), 3);
    expectStillAtTheFront(records, held);
  }
}

TEST_F(DataTypeQueriesTest, AFormatTypeWithoutFormatsGivesTheArraysSize) {
  loadFixture();
  for (int before : {0, 1, 4}) {
    SCOPED_TRACE(before);
    CallerRecords<TQFDUI_FORMAT_INFO> records;
    prefill(records, before);
    EXPECT_EQ(TqFdUiGetFormats(CStdStr(L"Empty"), records.array), before);
    EXPECT_EQ(records.size(), before);
  }
  // A format type element without a Formats child lists nothing either.
  loadCatalog(R"(<FormatTypes><FormatType name="Bare"/></FormatTypes>)");
  CallerRecords<TQFDUI_FORMAT_INFO> records;
  prefill(records, 2);
  EXPECT_EQ(TqFdUiGetFormats(CStdStr(L"Bare"), records.array), 2);
}

TEST_F(DataTypeQueriesTest, TwiceIntoTheSameArrayListsTheFormatsTwice) {
  loadFixture();
  CallerRecords<TQFDUI_FORMAT_INFO> records;
  EXPECT_EQ(TqFdUiGetFormats(CStdStr(L"AUnits"), records.array), 2);
  EXPECT_EQ(TqFdUiGetFormats(CStdStr(L"AUnits"), records.array), 4);
  EXPECT_EQ(formatsFrom(records), (std::vector<std::wstring>{L"Decimal degrees=%au0", L"Surveyor=%au4",
                                                             L"Decimal degrees=%au0", L"Surveyor=%au4"}));
}

// ---------------------------------------------------------------------------
// TqFdUiGetFormats by data type, and the data type lookup behind it

TEST_F(DataTypeQueriesTest, FormatsOfADataTypeComeFromItsFormatType) {
  loadFixture();
  struct Case {
    TqDataType dataType;
    std::vector<std::wstring> formats;
  };
  const Case cases[] = {
      {{kDouble, kDistance}, {L"Scientific=%lu1", L"Datum=%lu2", L"Engineering=%lu3", L"Architectural=%lu4"}},
      {{kDouble, kAngle}, {L"Decimal degrees=%au0", L"Surveyor=%au4"}},
      {{kDouble, kArea}, {L"Square feet=%lu2%ct4%qf1 SQ. FT."}},  // formatType "area" finds "Area"
      // No exact match: the last generic data type of the value type.
      {{kDouble, kCurrency}, {L"Scientific=%lu1", L"Datum=%lu2", L"Engineering=%lu3", L"Architectural=%lu4"}},
      {{kDate, 0}, {L"M/d/yyyy=M/d/yyyy", L"dddd, MMMM dd, yyyy=long"}},  // the first generic is exact
      {{kDate, kArea}, {L"h:mm tt=h:mm tt"}},                             // the last generic
      // The value type 0 is looked up like any other here.
      {{0, 0}, {L"Scientific=%lu1", L"Datum=%lu2", L"Engineering=%lu3", L"Architectural=%lu4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pairText(c.dataType));
    CallerRecords<TQFDUI_FORMAT_INFO> records;
    prefill(records, 1);
    EXPECT_EQ(TqFdUiGetFormats(c.dataType, records.array), 1 + static_cast<int>(c.formats.size()));
    EXPECT_EQ(formatsFrom(records, 1), c.formats);
  }
}

TEST_F(DataTypeQueriesTest, DataTypesWithoutUsableFormatTypesGiveZeroAndAppendNothing) {
  loadFixture();
  const TqDataType cases[] = {
      {kLong, 0},          // no formatType attribute
      {kLong, kArea},      // falls back to the same
      {kDouble, kVolume},  // a format type the catalog does not define
      {kPoint, 0},         // no data type at all
  };
  for (const TqDataType& type : cases) {
    SCOPED_TRACE(pairText(type));
    CallerRecords<TQFDUI_FORMAT_INFO> records;
    std::vector<TQFDUI_FORMAT_INFO*> held = prefill(records, 2);
    EXPECT_EQ(TqFdUiGetFormats(type, records.array), 0);
    EXPECT_EQ(records.size(), 2);
    expectStillAtTheFront(records, held);
  }
  // A data type of a known format type without formats: the array's size.
  CallerRecords<TQFDUI_FORMAT_INFO> records;
  prefill(records, 2);
  EXPECT_EQ(TqFdUiGetFormats(TqDataType{kString, 0}, records.array), 2);
}

TEST_F(DataTypeQueriesTest, AnEmptyFormatTypeNameIsNotLookedUpForADataType) {
  // A format type without a name exists, and the name "" finds it; a data type
  // without format type still has no formats.
  loadCatalog(R"(<DataTypes><DataType dataType="Long"/></DataTypes>
                 <FormatTypes><FormatType><Formats>
                   <Format><FormatString>%pr0</FormatString></Format></Formats></FormatType></FormatTypes>)");
  CallerRecords<TQFDUI_FORMAT_INFO> byName;
  EXPECT_EQ(TqFdUiGetFormats(CStdStr(), byName.array), 1);
  CallerRecords<TQFDUI_FORMAT_INFO> byDataType;
  EXPECT_EQ(TqFdUiGetFormats(TqDataType{kLong, 0}, byDataType.array), 0);
  EXPECT_EQ(byDataType.size(), 0);
}

TEST_F(DataTypeQueriesTest, TheDataTypeIsTheCatalogsOwnRecord) {
  loadFixture();
  struct Case {
    TqDataType asked;
    const wchar_t* name;  // of the record found; null for none
  };
  const Case cases[] = {
      {{kDouble, kDistance}, L"Distance"},
      {{kDouble, 0}, L"Real"},
      {{kDouble, kCurrency}, L"Real"},
      {{kDate, 0}, L"Date"},
      {{kDate, kArea}, L"Time"},
      {{0, 0}, L"Nothing"},
      {{kPoint, 0}, nullptr},
      {{kLong, kDistance}, L"Integer"},
      {{0, kDistance}, L"Nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pairText(c.asked));
    CTqFdUiDataType* found = TqFdUiGetDataType(c.asked);
    EXPECT_EQ(found, catalog()->GetDataType(c.asked));  // not a copy
    if (!c.name) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, CStdStr(c.name));
  }
}

// ---------------------------------------------------------------------------
// TqFdUiGetFormatType and TqFdUiGetDisplayName

TEST_F(DataTypeQueriesTest, FormatTypeNamesOfDataTypes) {
  loadFixture();
  struct Case {
    TqDataType dataType;
    const wchar_t* formatType;
  };
  const Case cases[] = {
      {{kDouble, kDistance}, L"LUnits"},
      {{kDouble, kArea}, L"area"},  // as the data type writes it
      {{kDouble, kCurrency}, L"LUnits"},
      {{kDouble, kVolume}, L"NoSuchType"},
      {{kDate, kArea}, L"Time"},
      {{kLong, 0}, L""},
      {{kPoint, 0}, L""},
      // Value type 0 is empty without a lookup, though the catalog holds (0, 0).
      {{0, 0}, L""},
      {{0, kDistance}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pairText(c.dataType));
    EXPECT_EQ(TqFdUiGetFormatType(c.dataType), CStdStr(c.formatType));
  }
  ASSERT_NE(TqFdUiGetDataType(TqDataType{0, 0}), nullptr);
}

TEST_F(DataTypeQueriesTest, DisplayNamesOfDataTypesAreResolved) {
  loadFixture();
  struct Case {
    TqDataType dataType;
    const wchar_t* displayName;
  };
  const Case cases[] = {
      {{kDouble, 0}, L"Datum"},  // resource 2001
      {{kDouble, kCurrency}, L"Datum"},
      {{kDouble, kAngle}, L"Angle"},
      {{0, 0}, L"Nothing"},  // unlike the format type, the display name is looked up for value type 0
      {{kPoint, 0}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pairText(c.dataType));
    EXPECT_EQ(TqFdUiGetDisplayName(c.dataType), CStdStr(c.displayName));
  }
}

TEST_F(DataTypeQueriesTest, AReloadAnswersFromTheNewCatalog) {
  loadFixture();
  EXPECT_EQ(TqFdUiGetFormatType(TqDataType{kDouble, kDistance}), CStdStr(L"LUnits"));
  loadCatalog(R"(<DataTypes><DataType dataType="Double" unitType="Distance" formatType="Other"/></DataTypes>
                 <FormatTypes><FormatType name="Other"><Formats>
                   <Format><FormatString>%lu5</FormatString></Format></Formats></FormatType></FormatTypes>)");
  EXPECT_EQ(TqFdUiGetFormatType(TqDataType{kDouble, kDistance}), CStdStr(L"Other"));
  EXPECT_EQ(TqFdUiGetDisplayName(TqDataType{kDouble, kDistance}), CStdStr());  // no DisplayName
  CallerRecords<TQFDUI_FORMAT_INFO> records;
  EXPECT_EQ(TqFdUiGetFormats(TqDataType{kDouble, kDistance}, records.array), 1);
  EXPECT_EQ(formatsFrom(records), (std::vector<std::wstring>{L"%lu5=%lu5"}));
  CallerRecords<TQFDUI_DATATYPE_INFO> dataTypes;
  EXPECT_EQ(TqFdUiGetDataTypes(dataTypes.array), 1);
}

}  // namespace

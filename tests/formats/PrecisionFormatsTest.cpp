// Tests of the precision and numeric format services: units elements, the two
// precision tables, the numeric format type names, trailing zeros and LUNITS.
#include <tqfdui/formats/PrecisionFormats.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include <tqhost/base/StringUtil.h>
#include <tqhost/testing/HostTesting.h>
#include "FormatsTestSupport.h"

namespace {

constexpr int kLinear = 0x400;
constexpr int kAngular = 0x800;

const wchar_t* const kNumericFormatTypes[] = {L"LUnits", L"AUnits", L"Area", L"Point", L"Currency", L"Percentage"};

std::string show(const wchar_t* text) { return text ? TqUt::toUtf8(text) : std::string("(null)"); }

int liveElements() { return TqHostTesting::counters().liveFormatElements; }

// The spellings of a name that must all match it: as written, lower, upper, and alternating.
std::vector<std::wstring> spellings(const std::wstring& name) {
  std::wstring lower = name, upper = name, alternating = name;
  for (std::size_t k = 0; k < name.size(); ++k) {
    lower[k] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(name[k])));
    upper[k] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(name[k])));
    alternating[k] = k % 2 ? upper[k] : lower[k];
  }
  return {name, lower, upper, alternating};
}

// ---------------------------------------------------------------------------
// GetPrecisionFormatType and its two tables

struct PrecisionCase {
  const wchar_t* formatType;
  const wchar_t* formatString;
  const wchar_t* expected;
};

TEST(PrecisionFormatType, LinearTable) {
  const PrecisionCase cases[] = {
      {L"LUnits", L"%lu1", L"LUPrecScientific"},
      {L"LUnits", L"%lu2", L"LUPrecDecimal"},
      {L"LUnits", L"%lu3", L"LUPrecEngineering"},
      {L"LUnits", L"%lu4", L"LUPrecArchitectural"},
      {L"LUnits", L"%lu5", L"LUPrecFractional"},
      // Just outside the table.
      {L"LUnits", L"%lu0", L""},
      {L"LUnits", L"%lu6", L""},
      {L"LUnits", L"%lu-1", L""},
      {L"LUnits", L"%lu2147483647", L""},
      {L"LUnits", L"%lu-2147483648", L""},
  };
  for (const PrecisionCase& c : cases) {
    SCOPED_TRACE(show(c.formatString));
    EXPECT_EQ(GetPrecisionFormatType(c.formatType, c.formatString), CStdStr(c.expected));
  }
}

TEST(PrecisionFormatType, AngularTable) {
  const PrecisionCase cases[] = {
      {L"AUnits", L"%au0", L"LUPrecDecimal"},  // the same list as linear decimal
      {L"AUnits", L"%au1", L"AUPrecDegrees"},
      {L"AUnits", L"%au2", L"AUPrecGrads"},
      {L"AUnits", L"%au3", L"AUPrecRadians"},
      {L"AUnits", L"%au4", L"AUPrecSurveyor"},
      {L"AUnits", L"%au5", L""},
      {L"AUnits", L"%au-1", L""},
      {L"AUnits", L"%au-2147483648", L""},
  };
  for (const PrecisionCase& c : cases) {
    SCOPED_TRACE(show(c.formatString));
    EXPECT_EQ(GetPrecisionFormatType(c.formatType, c.formatString), CStdStr(c.expected));
  }
}

TEST(PrecisionFormatType, TheFirstUnitsElementDecides) {
  const PrecisionCase cases[] = {
      {L"AUnits", L"%au3%lu4", L"AUPrecRadians"},
      {L"LUnits", L"%au3%lu4", L"AUPrecRadians"},  // angular before linear, whatever the type name
      {L"LUnits", L"%lu4%au3", L"LUPrecArchitectural"},
      {L"LUnits", L"%au5%lu4", L""},  // an angular element out of range is not skipped for a later one
      {L"LUnits", L"%lu0%lu4", L""},
      {L"LUnits", L"%pr2%ds44%lu3", L"LUPrecEngineering"},  // other elements before it do not matter
      {L"Area", L"%lu2%ct4%qf1 SQ. FT.", L"LUPrecDecimal"},
      {L"Currency", L"$%lu2%pr2", L"LUPrecDecimal"},
      {L"Point", L"%lu4", L"LUPrecArchitectural"},
      {L"Percentage", L"%lu5%%", L"LUPrecFractional"},
  };
  for (const PrecisionCase& c : cases) {
    SCOPED_TRACE(show(c.formatType) + " " + show(c.formatString));
    EXPECT_EQ(GetPrecisionFormatType(c.formatType, c.formatString), CStdStr(c.expected));
  }
}

TEST(PrecisionFormatType, NothingToFindGivesAnEmptyName) {
  const PrecisionCase cases[] = {
      {L"Double", L"%lu2", L""},
      {L"Date", L"%lu2", L""},
      {L"String", L"%au1", L""},
      {L"", L"%lu2", L""},
      {L"LUnits", L"", L""},
      {L"LUnits", L"%pr2", L""},      // no units element
      {L"LUnits", L" SQ. FT.", L""},  // literal text only
      {L"LUnits", L"%lu", L""},       // malformed
      {L"LUnits", L"%lu2%zz", L""},   // malformed after a units element
      {L"LUnits", L"%lu2147483648", L""},
  };
  for (const PrecisionCase& c : cases) {
    SCOPED_TRACE(show(c.formatType) + " " + show(c.formatString));
    EXPECT_EQ(GetPrecisionFormatType(c.formatType, c.formatString), CStdStr(c.expected));
  }
}

// ---------------------------------------------------------------------------
// GetDoubleFormat

struct DoubleFormatCase {
  const wchar_t* formatType;
  const wchar_t* formatString;
  bool found;
  int kind;
  int number;
};

TEST(DoubleFormat, FindsTheFirstUnitsElement) {
  const DoubleFormatCase cases[] = {
      {L"LUnits", L"%lu2", true, kLinear, 2},
      {L"AUnits", L"%au0", true, kAngular, 0},
      {L"LUnits", L"%lu0", true, kLinear, 0},  // found, even though no table lists mode 0
      {L"AUnits", L"%au-1", true, kAngular, -1},
      {L"LUnits", L"%au3%lu4", true, kAngular, 3},
      {L"Area", L"%lu2%ct4%qf1 SQ. FT.", true, kLinear, 2},
      {L"Currency", L"$%pr2%lu2", true, kLinear, 2},
      {L"LUnits", L"%pr2", false, 0, 0},
      {L"LUnits", L"", false, 0, 0},
      {L"LUnits", L"%lu", false, 0, 0},
      {L"Double", L"%lu2", false, 0, 0},
      {L"Date", L"%au1", false, 0, 0},
  };
  for (const DoubleFormatCase& c : cases) {
    SCOPED_TRACE(show(c.formatType) + " " + show(c.formatString));
    int kind = 99;
    int number = 99;
    EXPECT_EQ(GetDoubleFormat(c.formatType, c.formatString, kind, number), c.found);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(number, c.number);
  }
}

// ---------------------------------------------------------------------------
// The six numeric format type names

TEST(NumericFormatTypes, MatchInAnyCase) {
  for (const wchar_t* name : kNumericFormatTypes) {
    for (const std::wstring& spelling : spellings(name)) {
      SCOPED_TRACE(TqUt::toUtf8(spelling));
      int kind = 0;
      int number = 0;
      EXPECT_TRUE(GetDoubleFormat(CStdStr(spelling), L"%lu4", kind, number));
      EXPECT_EQ(kind, kLinear);
      EXPECT_EQ(number, 4);
      EXPECT_TRUE(TqFdUiIsPrecisionSupported(spelling.c_str(), L"%au2"));
      EXPECT_EQ(GetPrecisionFormatType(CStdStr(spelling), L"%lu4"), CStdStr(L"LUPrecArchitectural"));
    }
  }
}

TEST(NumericFormatTypes, OtherNamesAreNotNumeric) {
  // Names are matched whole and never trimmed.
  const wchar_t* const names[] = {L"Double",  L"Date",    L"String",  L"Long",  L"",        L"LUnit",
                                  L"LUnitsX", L" LUnits", L"LUnits ", L"Area2", L"Percent", L"LUPrecDecimal"};
  for (const wchar_t* name : names) {
    SCOPED_TRACE(show(name));
    int kind = 99;
    int number = 99;
    EXPECT_FALSE(GetDoubleFormat(name, L"%lu2%au1", kind, number));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(TqFdUiIsPrecisionSupported(name, L"%lu2%au1"));
  }
}

// ---------------------------------------------------------------------------
// TqFdUiIsPrecisionSupported

TEST(PrecisionSupported, NeedsANumericTypeAndAUnitsElement) {
  struct Case {
    const wchar_t* formatType;
    const wchar_t* formatString;
    bool expected;
  };
  const Case cases[] = {
      {L"LUnits", L"%lu2", true},
      {L"AUnits", L"%au0", true},
      {L"LUnits", L"%lu9", true},  // any units element, in a table or not
      {L"Area", L"%lu2%ct4%qf1 SQ. FT.", true},
      {L"Percentage", L"%pr1%au4", true},
      {nullptr, L"%lu2", false},
      {nullptr, nullptr, false},
      {L"LUnits", nullptr, false},
      {L"LUnits", L"", false},
      {L"LUnits", L"%pr2%ds44", false},
      {L"LUnits", L"%lu2%", false},  // malformed
      {L"Date", L"%lu2", false},
      {L"Double", L"%au1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.formatType) + " " + show(c.formatString));
    EXPECT_EQ(TqFdUiIsPrecisionSupported(c.formatType, c.formatString), c.expected);
  }
}

// ---------------------------------------------------------------------------
// The parser's elements are always given back

TEST(PrecisionElements, AreReleasedOnEveryPath) {
  const wchar_t* const formats[] = {L"%lu2", L"%au3%lu4", L"$%pr2%ct4%lu5 SQ. FT.", L"%pr2", L"", L"%lu", L"text"};
  const int before = liveElements();
  for (const wchar_t* format : formats) {
    SCOPED_TRACE(show(format));
    int kind = 0;
    int number = 0;
    GetDoubleFormat(L"LUnits", format, kind, number);
    EXPECT_EQ(liveElements(), before);
    GetPrecisionFormatType(L"Area", format);
    EXPECT_EQ(liveElements(), before);
    TqFdUiIsPrecisionSupported(L"AUnits", format);
    EXPECT_EQ(liveElements(), before);
  }
}

// ---------------------------------------------------------------------------
// TqFdUiGetPrecisions, end to end on the fixture catalog

class Precisions : public FormatsTest {};

std::vector<std::wstring> formatsFrom(const CallerRecords<TQFDUI_FORMAT_INFO>& records, int first) {
  std::vector<std::wstring> out;
  for (int i = first; i < records.size(); ++i)
    out.push_back(records.at(i)->displayName.str() + L"=" + records.at(i)->formatString.str());
  return out;
}

struct PrecisionsCase {
  TqDataType dataType;
  const wchar_t* formatString;
  std::vector<std::wstring> precisions;  // empty: none, and 0 returned
};

TEST_F(Precisions, AreThoseOfTheUnitsModeOfTheCurrentFormatString) {
  loadFixture();
  const std::vector<std::wstring> decimal = {L"0=%pr0", L"0.00=%pr2"};
  const std::vector<std::wstring> architectural = {L"0'-0\"=%pr0", L"0'-0 1/2\"=%pr1", L"0'-0 1/4\"=%pr2"};
  const PrecisionsCase cases[] = {
      {{2, 1}, L"%lu4", architectural},
      {{2, 1}, L"%lu2", decimal},
      {{2, 2}, L"%au0", decimal},  // angular mode 0 shares the decimal list
      {{2, 2}, L"%au4", {L"N 0d E=%pr0"}},
      {{2, 4}, L"%lu2%ct4%qf1 SQ. FT.", decimal},  // the data type's format type "area" finds "Area"
      {{2, 2}, L"%lu4", architectural},            // the format string decides, not the data type
      {{2, 0x10}, L"%lu4", architectural},         // the generic Double data type, format type LUnits
      {{0, 0}, L"%lu2", decimal},                  // value type 0 is looked up like any other
  };
  for (const PrecisionsCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dataType.valueType) + "/" + std::to_string(c.dataType.unitType) + " " +
                 show(c.formatString));
    CallerRecords<TQFDUI_FORMAT_INFO> records;
    records.array.Add(new TQFDUI_FORMAT_INFO);  // a record the caller held before
    EXPECT_EQ(TqFdUiGetPrecisions(c.dataType, c.formatString, records.array),
              1 + static_cast<int>(c.precisions.size()));
    EXPECT_EQ(formatsFrom(records, 1), c.precisions);
  }
}

TEST_F(Precisions, NoneGiveZeroAndLeaveTheArrayAsItWas) {
  loadFixture();
  const PrecisionsCase cases[] = {
      {{2, 1}, L"%lu3", {}},                           // LUPrecEngineering is not in the catalog
      {{2, 1}, L"%lu1", {}},                           // nor LUPrecScientific
      {{2, 1}, L"%lu0", {}},                           // outside the linear table
      {{2, 2}, L"%au5", {}},                           // outside the angular table
      {{2, 1}, L"%pr2", {}},                           // no units element
      {{2, 1}, L"", {}},        {{2, 1}, L"%lu", {}},  // malformed
      {{1, 0}, L"%lu2", {}},                           // a data type without format type
      {{2, 8}, L"%lu2", {}},                           // a format type the catalog lacks, and not numeric anyway
      {{4, 0}, L"%lu2", {}},                           // format type "Empty": not numeric
      {{8, 0}, L"%lu2", {}},                           // "Date"
      {{0x10, 0}, L"%lu2", {}},                        // no data type
  };
  for (const PrecisionsCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dataType.valueType) + "/" + std::to_string(c.dataType.unitType) + " " +
                 show(c.formatString));
    CallerRecords<TQFDUI_FORMAT_INFO> records;
    auto* held = new TQFDUI_FORMAT_INFO;
    records.array.Add(held);
    EXPECT_EQ(TqFdUiGetPrecisions(c.dataType, c.formatString, records.array), 0);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0), held);
  }
}

TEST_F(Precisions, AnEmptyCatalogHasNone) {
  CallerRecords<TQFDUI_FORMAT_INFO> records;
  EXPECT_EQ(TqFdUiGetPrecisions(TqDataType{2, 1}, L"%lu4", records.array), 0);
  EXPECT_EQ(records.size(), 0);
}

TEST_F(Precisions, TheParsedElementsAreReleased) {
  loadFixture();
  const int before = liveElements();
  for (const wchar_t* format : {L"%lu4", L"%lu3", L"%au0", L"%lu2%ct4%qf1 SQ. FT.", L"%lu"}) {
    SCOPED_TRACE(show(format));
    CallerRecords<TQFDUI_FORMAT_INFO> records;
    TqFdUiGetPrecisions(TqDataType{2, 1}, format, records.array);
    EXPECT_EQ(liveElements(), before);
  }
}

// ---------------------------------------------------------------------------
// StripTrailingZero

TEST(StripTrailingZero, RemovesTheZerosOfTheFraction) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"12.500", L"12.5"},
      {L"12.000", L"12"},
      {L"0.0", L"0"},
      {L".000", L""},
      {L"100.0", L"100"},  // the zeros of the whole part stay
      {L"100.", L"100"},
      {L"10.10", L"10.1"},
      {L"0.05", L"0.05"},
      {L"-3.1400", L"-3.14"},
      {L"1,000.000", L"1,000"},
      {L"abc.0", L"abc"},  // any text is taken
      {L"1.0.0", L"1.0"},
      // No full stop: left as it is.
      {L"1200", L"1200"},
      {L"12,500", L"12,500"},
      {L"0", L"0"},
      {L"", L""},
      // Nothing trailing to remove.
      {L"1.50 m", L"1.50 m"},
      {L"3.14159", L"3.14159"},
      // An exponent's zeros are not a fraction's.
      {L"1.0E+10", L"1.0E+10"},
      {L"1.5e10", L"1.5e10"},
      {L"2.50E-20", L"2.50E-20"},
      {L"1.E0", L"1.E0"},
      {L"1.5E", L"1.5E"},
      {L"v1.release0", L"v1.release"},  // not an exponent: an 'e' must be followed by digits only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.text));
    CStdStr number(c.text);
    EXPECT_TRUE(StripTrailingZero(number));
    EXPECT_EQ(number, CStdStr(c.expected));
  }
}

// ---------------------------------------------------------------------------
// GetLunits

class Lunits : public ::testing::Test {
protected:
  void SetUp() override { TqHostTesting::reset(); }
  void TearDown() override { TqHostTesting::reset(); }
};

TEST_F(Lunits, ReadsTheHostsSetting) {
  EXPECT_EQ(GetLunits(), 2);  // the host's default
  const short values[] = {1, 4, 5, 0, -3, 32767, -32768};
  for (short value : values) {
    SCOPED_TRACE(value);
    TqHostTesting::setSysVar(L"LUNITS", value);
    EXPECT_EQ(GetLunits(), value);
  }
}

TEST_F(Lunits, ARefusedReadGivesZero) {
  TqHostTesting::setSysVar(L"LUNITS", 4);
  TqHostTesting::refuseSysVar(L"LUNITS");
  EXPECT_EQ(GetLunits(), 0);
  TqHostTesting::resetSysVars();
  EXPECT_EQ(GetLunits(), 2);
}

}  // namespace

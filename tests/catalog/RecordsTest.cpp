// The catalog's records: data types, units, format types with their entries,
// fields and categories, each read from its element, copied and matched.
#include <gtest/gtest.h>

#include <tqfdui/catalog/DataType.h>
#include <tqfdui/catalog/Field.h>
#include <tqfdui/catalog/FieldCategory.h>
#include <tqfdui/catalog/FormatType.h>
#include <tqfdui/catalog/Unit.h>
#include "CatalogTestSupport.h"

namespace {

// Loads small XML literals into catalog records and compares the members that result, so the tests
// pin down what each kind of record does with absent, empty, unknown and oddly cased input.
// Table-driven tests build a fresh record for each row. The others load one record several times
// in a row, and there the expectations depend on the order of the loads, because a member may keep
// what an earlier element gave it. The kinds differ in this: a unit falls back to defaults for
// several members that a data type or field would keep. Later tests cover copying, ownership of
// category members and matching by evaluator identifier.
class RecordsTest : public CatalogTest {};

}  // namespace

// Data types --------------------------------------------------------------------

TEST_F(RecordsTest, DataTypesMapTheirWordsAndKeepWhatIsAbsent) {
  // The expected pair is value type and unit type. Unit words listed with a comma are combined as
  // bits: Distance is 1 and Area is 4, so "Distance,Area" gives 5. An unknown word such as Real
  // gives 0 and Load still succeeds. The last row shows that the element's own name is not matched
  // with case, unlike its attributes.
  struct Case {
    const char* xml;
    int valueType;
    int unitType;
  } cases[] = {
      {"<DataType dataType=\"Double\"/>", 2, 0},
      {"<DataType dataType=\"Double\" unitType=\"Distance,Area\"/>", 2, 5},
      {"<DataType dataType=\"Real\"/>", 0, 0},
      {"<DataType dataType=\"\" unitType=\"\"/>", 0, 0},
      {"<DataType DataType=\"Double\"/>", 0, 0},  // attribute names match with case
      {"<datatype dataType=\"3dPoint\" unitType=\"Angle\"/>", 0x20, 2},
  };
  for (const Case& c : cases) {
    ParsedXml xml(c.xml);
    CTqFdUiDataType type;
    ASSERT_TRUE(type.Load(xml.element()));
    EXPECT_EQ(type.dataType, (TqDataType{c.valueType, c.unitType})) << c.xml;
  }
  // A member whose attribute is absent keeps its value.
  ParsedXml first(
      "<DataType name=\"Length\" dataType=\"Double\" unitType=\"Distance\" formatType=\"LUnits\" "
      "format=\"%lu2\"><DisplayName resId=\"2001\">Shown</DisplayName></DataType>");
  // This element has only a dataType, so it separates the two halves of the pair: Long replaces 2
  // by 1, while the unit type 1 from Distance stays, giving {1, 1}.
  ParsedXml second("<DataType dataType=\"Long\"/>");
  CTqFdUiDataType type;
  ASSERT_TRUE(type.Load(first.element()));
  EXPECT_TRUE(type.displayName.GetText().IsEmpty());  // read, not resolved
  EXPECT_EQ(type.displayName.GetSource(), L"Shown");
  ASSERT_TRUE(type.Load(second.element()));
  EXPECT_EQ(type.name, L"Length");
  EXPECT_EQ(type.dataType, (TqDataType{1, 1}));
  EXPECT_EQ(type.formatType, L"LUnits");
  EXPECT_EQ(type.format, L"%lu2");
  EXPECT_EQ(type.displayName.GetResourceId(), 2001);
  // A null element is refused, and the refusal must leave the record as it was, which the name
  // confirms.
  EXPECT_FALSE(type.Load(nullptr));
  EXPECT_EQ(type.name, L"Length");

  CTqFdUiDataType copy;
  copy = type;
  EXPECT_EQ(copy.name, type.name);
  EXPECT_EQ(copy.displayName, type.displayName);
  EXPECT_EQ(copy.dataType, type.dataType);
  EXPECT_EQ(copy.formatType, type.formatType);
  EXPECT_EQ(copy.format, type.format);
  // Assigning through a reference makes the record its own source. An assignment that cleared the
  // target before reading the source would lose the name here.
  CTqFdUiDataType& self = copy;
  copy = self;
  EXPECT_EQ(copy.name, L"Length");
  CTqFdUiDataType fresh;
  EXPECT_EQ(fresh.dataType, (TqDataType{0, 0}));
  EXPECT_TRUE(fresh.name.IsEmpty() && fresh.formatType.IsEmpty() && fresh.format.IsEmpty());
}

// Units ------------------------------------------------------------------------------

TEST_F(RecordsTest, UnitsTakeTheirDefaultsAndResolveTheirDisplayName) {
  // Position 3 and factor 1.0 are what a unit gets when the attribute is absent or empty. The
  // format words combine as bits too: "Feet,Decimal" gives 0x82, and Feet alone is 0x80 in the
  // next test. Unknown words give 0 without failing the load.
  struct Case {
    const char* xml;
    const wchar_t* name;
    const wchar_t* displayName;
    int position;
    int unitType;
    int unitFormat;
    double factor;
  } cases[] = {
      {"<Unit/>", L"", L"", 3, 0, 0, 1.0},
      {"<Unit name=\"ft\" position=\"\" conversionFactor=\"\"/>", L"ft", L"", 3, 0, 0, 1.0},
      {"<Unit name=\"ft\" position=\"1\" unitType=\"Distance\" unitFormat=\"Feet,Decimal\" conversionFactor=\"12\">"
       "<DisplayName>Feet</DisplayName></Unit>",
       L"ft", L"Feet", 1, 1, 0x82, 12.0},
      {"<Unit name=\"SQ. FT.\" unitType=\"Area\"><DisplayName resId=\"2003\">Square Feet</DisplayName></Unit>",
       L"SQ. FT.", L"Einheit aus Ressource", 3, 4, 0, 1.0},
      {"<Unit name=\"x\" unitType=\"Bogus\" unitFormat=\"Bogus\" conversionFactor=\"0.0254\"/>", L"x", L"", 3, 0, 0,
       0.0254},
      {"<Unit Name=\"x\" Position=\"1\"/>", L"", L"", 3, 0, 0, 1.0},
  };
  for (const Case& c : cases) {
    ParsedXml xml(c.xml);
    // The unit has to be new for each row: factor and display name survive a second load, so a
    // shared unit would carry 12.0 and Feet from one row into the next.
    CTqFdUiUnit unit;
    ASSERT_TRUE(unit.Load(xml.element())) << c.xml;
    EXPECT_EQ(unit.name, c.name) << c.xml;
    // The text is compared straight after Load, so a unit resolves its display name while loading,
    // whereas a data type only reads it. In the row with resId 2003 the resource's text wins over
    // the element's own Square Feet.
    EXPECT_EQ(unit.displayName, c.displayName) << c.xml;
    EXPECT_EQ(unit.position, c.position) << c.xml;
    EXPECT_EQ(unit.unitType, c.unitType) << c.xml;
    EXPECT_EQ(unit.unitFormat, c.unitFormat) << c.xml;
    EXPECT_DOUBLE_EQ(unit.conversionFactor, c.factor) << c.xml;
  }
}

// An element without attributes separates the two groups of members: name, position, unit type and
// unit format go back to their defaults, while the factor stays 12 and the display name stays
// Feet.
TEST_F(RecordsTest, AUnitLoadedAgainResetsItsNameAndBitsButKeepsItsFactorAndDisplayName) {
  ParsedXml first(
      "<Unit name=\"ft\" position=\"1\" unitType=\"Distance\" unitFormat=\"Feet\" "
      "conversionFactor=\"12\"><DisplayName>Feet</DisplayName></Unit>");
  ParsedXml second("<Unit/>");
  CTqFdUiUnit unit;
  ASSERT_TRUE(unit.Load(first.element()));
  ASSERT_TRUE(unit.Load(second.element()));
  EXPECT_TRUE(unit.name.isEmpty());
  EXPECT_EQ(unit.position, 3);
  EXPECT_EQ(unit.unitType, 0);
  EXPECT_EQ(unit.unitFormat, 0);
  EXPECT_DOUBLE_EQ(unit.conversionFactor, 12.0);
  EXPECT_EQ(unit.displayName, L"Feet");
  EXPECT_FALSE(unit.Load(nullptr));

  CTqFdUiUnit copy;
  // The empty element has just cleared most members, so the full one is loaded again. Otherwise
  // the copy would be compared on values that a new unit has anyway.
  ASSERT_TRUE(unit.Load(first.element()));
  copy = unit;
  EXPECT_EQ(copy.name, L"ft");
  EXPECT_EQ(copy.displayName, L"Feet");
  EXPECT_EQ(copy.position, 1);
  EXPECT_EQ(copy.unitType, 1);
  EXPECT_EQ(copy.unitFormat, 0x80);
  EXPECT_DOUBLE_EQ(copy.conversionFactor, 12.0);
}

// Format types ------------------------------------------------------------------------

TEST_F(RecordsTest, FormatEntriesInDocumentOrderAmongStrangers) {
  // Three entries are expected: the full Format, the lower-case format and the empty Format. The
  // comment, the Other element and the loose text between them are skipped, and the second Formats
  // element is not read at all. Element names thus match without regard to case, while attribute
  // names do not.
  ParsedXml xml(
      "<FormatType name=\"LUnits\"><HelpText>Linear units.</HelpText><Formats>"
      "<Format version=\"1\"><DisplayName>Decimal</DisplayName><FormatString>%lu2</FormatString></Format>"
      "<!-- a comment --><Other><FormatString>%lu9</FormatString></Other>text"
      "<format><FormatString>%lu4</FormatString></format>"
      "<Format/>"
      "</Formats><Formats><Format><FormatString>ignored</FormatString></Format></Formats></FormatType>");
  CTqFdUiFieldFormatType type;
  ASSERT_TRUE(type.Load(xml.element()));
  EXPECT_EQ(type.name, L"LUnits");
  EXPECT_EQ(type.helpText.GetSource(), L"Linear units.");
  // This must stop the test when it fails, because the lines below index entries 0 to 2.
  ASSERT_EQ(type.formats.size(), 3u);
  EXPECT_EQ(type.formats[0]->displayName.GetText(), L"Decimal");
  EXPECT_EQ(type.formats[0]->version, L"1");
  // Without a display name the entry shows its format string: a copy of the whole resource string.
  EXPECT_EQ(type.formats[1]->displayName, type.formats[1]->formatString);
  EXPECT_EQ(type.formats[1]->displayName.GetSource(), L"%lu4");
  EXPECT_TRUE(type.formats[1]->version.IsEmpty());
  // Resolving is done on a copy, so the entry in the record stays as loaded. The string has no
  // resource id, so its text comes from its source, %lu4.
  TqUtResString shown = type.formats[1]->displayName;
  shown.LoadFromResource(nullptr);
  EXPECT_EQ(shown.GetText(), L"%lu4");
  // Without either, both texts are empty.
  EXPECT_EQ(type.formats[2]->displayName, TqUtResString());
  EXPECT_EQ(type.formats[2]->formatString, TqUtResString());
}

// Entries and name follow different rules. The entries are replaced on each successful load, going
// from two to one to none, even when the element has no Formats. The name is kept when its
// attribute is absent, so A outlives the second load and only B replaces it.
TEST_F(RecordsTest, LoadingAFormatTypeAgainReplacesItsEntries) {
  ParsedXml first(
      "<FormatType name=\"A\"><Formats><Format><FormatString>1</FormatString></Format>"
      "<Format><FormatString>2</FormatString></Format></Formats></FormatType>");
  ParsedXml second(
      "<FormatType><HelpText resId=\"2001\"/><Formats><Format><FormatString>3</FormatString></Format>"
      "</Formats></FormatType>");
  ParsedXml none("<FormatType name=\"B\"/>");
  CTqFdUiFieldFormatType type;
  EXPECT_TRUE(type.DeleteFormats());  // on a format type without entries
  ASSERT_TRUE(type.Load(first.element()));
  ASSERT_TRUE(type.Load(second.element()));
  ASSERT_EQ(type.formats.size(), 1u);
  EXPECT_EQ(type.formats[0]->formatString.GetSource(), L"3");
  EXPECT_EQ(type.name, L"A");  // absent: kept
  EXPECT_EQ(type.helpText.GetResourceId(), 2001);
  ASSERT_TRUE(type.Load(none.element()));
  EXPECT_TRUE(type.formats.empty());
  EXPECT_EQ(type.name, L"B");
  EXPECT_FALSE(type.Load(nullptr));
  EXPECT_TRUE(type.DeleteFormats());
}

// Fields --------------------------------------------------------------------------------

TEST_F(RecordsTest, FieldsWithoutContentTakeTheirDefaults) {
  // Numbers are read from their leading digits, so "12abc" gives 12, and "-1" wraps to 4294967295,
  // the same id as when it is written out. For visible, empty and unreadable differ: an empty
  // value takes the default -1, while "x" is read as 0.
  struct Case {
    const char* xml;
    unsigned fieldId;
    int fieldType;
    int evalOption;
    int visible;
  } cases[] = {
      {"<Field/>", 0, 1, 63, -1},
      {"<Field fieldId=\"\" fieldType=\"\" evalOption=\"\" visible=\"\"/>", 0, 1, 63, -1},
      {"<Field fieldId=\"7\" fieldType=\"2\" evalOption=\"5\" visible=\"0\"/>", 7, 2, 5, 0},
      {"<Field fieldId=\"-1\"/>", 4294967295u, 1, 63, -1},
      {"<Field fieldId=\"4294967295\"/>", 4294967295u, 1, 63, -1},
      {"<Field fieldId=\"12abc\" visible=\"x\"/>", 12, 1, 63, 0},
      {"<Field fieldid=\"7\" FieldType=\"2\" evaloption=\"5\" Visible=\"0\"/>", 0, 1, 63, -1},
  };
  for (const Case& c : cases) {
    ParsedXml xml(c.xml);
    CTqFdUiField field;
    ASSERT_TRUE(field.Load(xml.element())) << c.xml;
    EXPECT_EQ(field.fieldId, c.fieldId) << c.xml;
    EXPECT_EQ(field.fieldType, c.fieldType) << c.xml;
    EXPECT_EQ(field.evalOption, c.evalOption) << c.xml;
    EXPECT_EQ(field.visible, c.visible) << c.xml;
  }
  // This record is never loaded, so the texts checked here are those the constructor leaves.
  CTqFdUiField empty;
  EXPECT_TRUE(empty.evalId.IsEmpty() && empty.name.IsEmpty() && empty.fieldFormatType.IsEmpty() &&
              empty.fieldFormat.IsEmpty() && empty.fieldCategories.IsEmpty() && empty.optionDialogClass.IsEmpty());
  EXPECT_EQ(empty.displayName, TqUtResString());
  EXPECT_EQ(empty.fieldCode, TqUtResString());
}

// The literal holds a rival for several items: a second DisplayName, a Class attribute beside
// class, and text after a comment inside FieldCategories. The first DisplayName and the exactly
// spelled class win, and the category text ends at the comment.
TEST_F(RecordsTest, AFieldReadsEveryItem) {
  ParsedXml xml(
      "<Field fieldId=\"1001\" name=\"Date\" evalId=\"TqDate\" fieldFormatType=\"Date\" fieldFormat=\"M/d/yyyy\">"
      "<DisplayName>Date</DisplayName><FieldCode resId=\"2004\">\\TqDate</FieldCode>"
      "<FieldCategories>DateTime;Other<!--x-->Ignored</FieldCategories>"
      "<OptionDialog class=\"TqFdDateDlg\" Class=\"other\"/><DisplayName>second</DisplayName></Field>");
  CTqFdUiField field;
  ASSERT_TRUE(field.Load(xml.element()));
  EXPECT_EQ(field.fieldId, 1001u);
  EXPECT_EQ(field.name, L"Date");
  EXPECT_EQ(field.evalId, L"TqDate");
  EXPECT_EQ(field.fieldFormatType, L"Date");
  EXPECT_EQ(field.fieldFormat, L"M/d/yyyy");
  EXPECT_EQ(field.displayName.GetSource(), L"Date");   // the first DisplayName
  EXPECT_TRUE(field.displayName.GetText().IsEmpty());  // not resolved while loading
  EXPECT_EQ(field.fieldCode.GetResourceId(), 2004);
  EXPECT_EQ(field.fieldCategories, L"DateTime;Other");
  EXPECT_EQ(field.optionDialogClass, L"TqFdDateDlg");

  // Absent items keep what the record held.
  ParsedXml bare("<Field><FieldCategories/><OptionDialog/></Field>");
  // Here the items are present but hold nothing: FieldCategories has no text and OptionDialog no
  // class. Both count as absent and keep the old values. The id also stays 1001 instead of
  // returning to the default 0.
  ASSERT_TRUE(field.Load(bare.element()));
  EXPECT_EQ(field.fieldId, 1001u);
  EXPECT_EQ(field.name, L"Date");
  EXPECT_EQ(field.fieldCategories, L"DateTime;Other");
  EXPECT_EQ(field.optionDialogClass, L"TqFdDateDlg");
  EXPECT_FALSE(field.Load(nullptr));
}

TEST_F(RecordsTest, CopyingFields) {
  // The numbers differ from a new field's defaults: type 4 and not 1, option 9 and not 63, visible
  // 0 and not -1. A copy that missed one of them would therefore show up as unequal.
  ParsedXml xml(
      "<Field fieldId=\"5\" name=\"Author\" evalId=\"TqDocProp\" fieldType=\"4\" evalOption=\"9\" "
      "visible=\"0\" fieldFormatType=\"String\" fieldFormat=\"%tc1\"><DisplayName>Author</DisplayName>"
      "<FieldCode>\\TqDocProp</FieldCode><FieldCategories>Document</FieldCategories>"
      "<OptionDialog class=\"Dlg\"/></Field>");
  CTqFdUiField field;
  ASSERT_TRUE(field.Load(xml.element()));
  // The comparison leaves out fieldId, because the constructor that takes an id gives the copy a
  // number of its own, 77 against 5. The id is checked separately for each copy. A member added to
  // the field has to be added here too, or its copying goes unchecked.
  auto same = [](const CTqFdUiField& a, const CTqFdUiField& b) {
    return a.evalId == b.evalId && a.name == b.name && a.fieldType == b.fieldType && a.displayName == b.displayName &&
           a.fieldCode == b.fieldCode && a.fieldFormatType == b.fieldFormatType && a.fieldFormat == b.fieldFormat &&
           a.fieldCategories == b.fieldCategories && a.optionDialogClass == b.optionDialogClass &&
           a.evalOption == b.evalOption && a.visible == b.visible;
  };
  CTqFdUiField renumbered(77, field);
  EXPECT_EQ(renumbered.fieldId, 77u);
  EXPECT_TRUE(same(renumbered, field));
  CTqFdUiField assigned;
  assigned = field;
  EXPECT_EQ(assigned.fieldId, 5u);
  EXPECT_TRUE(same(assigned, field));
  CTqFdUiField& self = assigned;
  assigned = self;
  EXPECT_TRUE(same(assigned, field));
}

// Categories -----------------------------------------------------------------------------

TEST_F(RecordsTest, CategoriesReadCopyAndSet) {
  ParsedXml xml(
      "<Category catId=\"-1\" name=\"Linked\" visible=\"0\"><DisplayName>Linked Data</DisplayName></Category>");
  CTqFdUiFieldCategory category;
  EXPECT_EQ(category.catId, 0u);
  EXPECT_EQ(category.visible, -1);
  ASSERT_TRUE(category.Load(xml.element()));
  EXPECT_EQ(category.catId, 4294967295u);
  EXPECT_EQ(category.name, L"Linked");
  EXPECT_EQ(category.visible, 0);
  EXPECT_EQ(category.displayName.GetSource(), L"Linked Data");
  ParsedXml bare("<Category visible=\"\"/>");
  // An empty visible attribute resets the value from 0 to -1, while the absent name attribute
  // leaves Linked in place.
  ASSERT_TRUE(category.Load(bare.element()));
  EXPECT_EQ(category.visible, -1);
  EXPECT_EQ(category.name, L"Linked");
  EXPECT_FALSE(category.Load(nullptr));

  CTqFdUiField member;
  // The category gets the address of a local variable, so it must not delete its members. It only
  // refers to fields that live elsewhere.
  category.fields.Add(&member);
  // The copy takes the texts and the visibility but starts without fields, although the source has
  // one.
  CTqFdUiFieldCategory copy(9, category);
  EXPECT_EQ(copy.catId, 9u);
  EXPECT_EQ(copy.name, L"Linked");
  EXPECT_EQ(copy.displayName, category.displayName);
  EXPECT_EQ(copy.visible, -1);
  EXPECT_EQ(copy.fields.GetSize(), 0);

  CTqFdUiField own;
  CTqFdUiFieldCategory target;
  target.fields.Add(&own);
  // Assignment differs from the constructor above in that it takes over the source's id. The field
  // list is left out of it in both directions: the source's member is not added and the target's
  // own is not dropped.
  target = category;
  EXPECT_EQ(target.catId, category.catId);
  EXPECT_EQ(target.name, L"Linked");
  ASSERT_EQ(target.fields.GetSize(), 1);
  EXPECT_EQ(target.fields[0], &own);  // the target keeps its own fields

  // A null name or display text means keep the current one. A display text given here is stored as
  // finished text, with no source, resource id or origin, so nothing of the loaded Linked Data
  // remains behind it.
  EXPECT_TRUE(target.Set(3, nullptr, L"Shown", 1));
  EXPECT_EQ(target.catId, 3u);
  EXPECT_EQ(target.name, L"Linked");
  EXPECT_EQ(target.displayName.GetText(), L"Shown");
  EXPECT_EQ(target.displayName.GetResourceId(), 0);
  EXPECT_EQ(target.displayName.GetOrigin(), 0);
  EXPECT_TRUE(target.displayName.GetSource().IsEmpty());
  EXPECT_EQ(target.visible, 1);
  EXPECT_TRUE(target.Set(4, L"Renamed", nullptr, 0));
  EXPECT_EQ(target.name, L"Renamed");
  EXPECT_EQ(target.displayName.GetText(), L"Shown");
}

TEST_F(RecordsTest, CategoryMembersAreFoundByPointerByNameAndByEvaluator) {
  CTqFdUiField date, author, twin;
  date.name = L"Date";
  date.evalId = L"TqDate";
  author.name = L"Author";
  author.evalId = L"TqDocProp";
  // The twin equals the date field in content but is never added to the category. GetFieldIndex
  // must answer -1 for it, which shows that it compares addresses and not values.
  twin = date;  // same content, another record
  CTqFdUiFieldCategory category;
  EXPECT_FALSE(category.HasField({L"TqDate"}));
  category.fields.Add(&date);
  category.fields.Add(&author);
  EXPECT_EQ(category.GetFieldIndex(&author), 1);
  EXPECT_EQ(category.GetFieldIndex(&twin), -1);
  EXPECT_EQ(category.GetFieldIndex(nullptr), -1);
  // Names are compared without regard to case but are not trimmed, so AUTHOR finds the field and
  // "Author " with its trailing blank does not.
  EXPECT_EQ(category.GetField(L"AUTHOR"), &author);
  EXPECT_EQ(category.GetField(L"Author "), nullptr);
  EXPECT_EQ(category.GetField(static_cast<const wchar_t*>(nullptr)), nullptr);
  // One matching identifier out of the list is enough: x matches no member, TqDocProp does.
  EXPECT_TRUE(category.HasField({L"x", L"TqDocProp"}));
  EXPECT_FALSE(category.HasField({L"tqdocprop"}));  // evaluator identifiers match exactly
  CTypedPtrArray<CTqFdUiField*> found;
  EXPECT_EQ(category.GetField(CStdContainer<CStdStr>{L"TqDate", L"TqDocProp"}, found), 2);
  // The last argument asks for a test only, so the call reports 1 and appends nothing. The array
  // therefore still has the two fields of the call before; an append would make it three.
  EXPECT_EQ(category.GetField(CStdContainer<CStdStr>{L"TqDocProp"}, &found, 1), 1);
  ASSERT_EQ(found.GetSize(), 2);
  EXPECT_EQ(found[0], &date);
  EXPECT_EQ(found[1], &author);
}

TEST_F(RecordsTest, MatchingFieldsAgainstEvaluatorIdentifiers) {
  CTqFdUiField a, b, c;
  a.evalId = L"TqDate";
  b.evalId = L"TqText";
  c.evalId = L"TqDate";
  CTypedPtrArray<CTqFdUiField*> fields;
  fields.Add(&a);
  // A null entry in the list is passed over: it is neither counted nor appended, and the fields
  // after it are still examined.
  fields.Add(nullptr);
  fields.Add(&b);
  fields.Add(&c);
  // The sentinel is itself a field that can match. In the first row b is appended although the
  // array already holds it, so matches are not checked against earlier content.
  CTqFdUiField* sentinel = &b;
  struct Case {
    const char* name;
    // When this is set, a null pointer is passed in place of ids, which keeps a missing list apart
    // from an empty one. Both give 0.
    bool nullIds;
    CStdContainer<CStdStr> ids;
    bool withResult;
    signed char testOnly;
    // In collecting mode this is the number of fields matched, each counted once even if its
    // identifier is listed twice: TqDate, TqText, TqDate gives 3. In a test it is just 1 or 0, so
    // TqDate gives 1 although a and c both match. The appended fields follow the order of the
    // field list, not that of the identifiers.
    int result;
    std::vector<CTqFdUiField*> appended;
  } cases[] = {
      {"all matches appended", false, {L"TqDate", L"TqText", L"TqDate"}, true, 0, 3, {&a, &b, &c}},
      {"one identifier", false, {L"TqDate"}, true, 0, 2, {&a, &c}},
      {"a test appends nothing", false, {L"TqDate"}, true, 1, 1, {}},
      {"a test without an array", false, {L"TqText"}, false, 0, 1, {}},
      {"a test without a match", false, {L"None"}, false, 0, 0, {}},
      {"case counts", false, {L"tqdate"}, true, 0, 0, {}},
      {"an empty list", false, {}, true, 0, 0, {}},
      {"null identifiers", true, {}, true, 0, 0, {}},
  };
  for (const Case& k : cases) {
    CTypedPtrArray<CTqFdUiField*> result;
    result.Add(sentinel);
    int n = GetFieldsWithMatchingEvaluatorIds(k.nullIds ? nullptr : &k.ids, fields, k.withResult ? &result : nullptr,
                                              k.testOnly);
    EXPECT_EQ(n, k.result) << k.name;
    // The first element is the sentinel put in before the call, so the comparison starts at the
    // second.
    std::vector<CTqFdUiField*> appended(result.begin() + 1, result.end());
    EXPECT_EQ(appended, k.appended) << k.name;
    EXPECT_EQ(result[0], sentinel) << k.name;  // what the array held stays
  }
  CTypedPtrArray<CTqFdUiField*> none;
  CStdContainer<CStdStr> ids{L"TqDate"};
  EXPECT_EQ(GetFieldsWithMatchingEvaluatorIds(&ids, none, nullptr, 1), 0);
}

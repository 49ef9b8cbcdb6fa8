// The catalog object: loading a file, what a failed load keeps, the matching
// rules of the file, categorisation and the lookups.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include "CatalogTestSupport.h"

namespace {

class FieldCatalogTest : public CatalogTest {
protected:
  // Loads a catalog document written into the test's folder.
  bool load(CTqFdUiFieldCatalog& catalog, const std::string& xml, const std::string& name = "catalog.fdc") {
    std::wstring path = file(name, xml);
    return catalog.Load(path.c_str());
  }
};

// Everything a catalog holds, as one text, for comparing two loads.
std::wstring describe(CTqFdUiFieldCatalog& catalog) {
  // Each record ends in a bar and its members are parted by single blanks, so an empty member
  // shows as two blanks in a row. The expected text of the canonical catalog depends on this
  // layout to the last blank.
  std::wstring out;
  auto add = [&](const std::wstring& s) { out += s + L"|"; };
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* f = catalog.GetFieldAt(i);
    // Resolves the texts before they are read, which changes the records; that is why the catalog
    // is not taken as const. A record with a resource then shows the resource's text: the code of
    // field 5 in the canonical catalog comes out as \TqText "aus Ressource".
    f->displayName.LoadFromResource(nullptr);
    f->fieldCode.LoadFromResource(nullptr);
    add(L"field " + std::to_wstring(f->fieldId) + L" " + f->evalId.str() + L" " + f->name.str() + L" " +
        std::to_wstring(f->fieldType) + L" " + f->displayName.GetText().str() + L" " + f->fieldCode.GetText().str() +
        L" " + f->fieldFormatType.str() + L" " + f->fieldFormat.str() + L" " + f->fieldCategories.str() + L" " +
        f->optionDialogClass.str() + L" " + std::to_wstring(f->evalOption) + L" " + std::to_wstring(f->visible));
  }
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* c = catalog.GetCategoryAt(i);
    c->displayName.LoadFromResource(nullptr);
    std::wstring members;
    // Members are written by fieldId and not by address, so that two catalogs loaded apart can be
    // compared. Each id is followed by a comma: fields 2 and 3 give [2,3,], an empty category
    // gives [].
    for (CTqFdUiField* f : c->fields) members += std::to_wstring(f->fieldId) + L",";
    add(L"category " + std::to_wstring(c->catId) + L" " + c->name.str() + L" " + c->displayName.GetText().str() + L" " +
        std::to_wstring(c->visible) + L" [" + members + L"]");
  }
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* d = catalog.GetDataTypeAt(i);
    d->displayName.LoadFromResource(nullptr);
    add(L"datatype " + d->name.str() + L" " + std::to_wstring(d->dataType.valueType) + L"/" +
        std::to_wstring(d->dataType.unitType) + L" " + d->formatType.str() + L" " + d->format.str() + L" " +
        d->displayName.GetText().str());
  }
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    CTqFdUiUnit* u = catalog.GetUnitAt(i);
    // to_wstring prints a floating-point factor with six decimals, so 12 reads 12.000000. The
    // decimal sign follows the C locale, and the expected texts are written with a point.
    add(L"unit " + u->name.str() + L" " + u->displayName.str() + L" " + std::to_wstring(u->position) + L" " +
        std::to_wstring(u->unitType) + L" " + std::to_wstring(u->unitFormat) + L" " +
        std::to_wstring(u->conversionFactor));
  }
  for (int i = 0; i < catalog.GetFormatTypeCount(); ++i) {
    CTqFdUiFieldFormatType* t = catalog.GetFormatTypeAt(i);
    t->helpText.LoadFromResource(nullptr);
    std::wstring formats;
    for (auto& f : t->formats) {
      f->displayName.LoadFromResource(nullptr);
      f->formatString.LoadFromResource(nullptr);
      // A format reads name=string@version; and an empty version leaves @ and ; side by side, as
      // in Decimal=%lu2@; of the canonical catalog.
      formats +=
          f->displayName.GetText().str() + L"=" + f->formatString.GetText().str() + L"@" + f->version.str() + L";";
    }
    add(L"formattype " + t->name.str() + L" " + t->helpText.GetText().str() + L" [" + formats + L"]");
  }
  return out;
}

// The same document with every element name in lower case.
std::string lowerCaseElements(const std::string& xml) {
  std::string out;
  // True while the characters passing by belong to an element name. Attribute names, values and
  // text are copied as they are, because a blank, a line break, a slash or > ends the name.
  bool inName = false;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    char c = xml[i];
    // A < before ! or ? opens no element, so the declaration, comments and the document type keep
    // their case.
    if (c == '<' && i + 1 < xml.size() && xml[i + 1] != '!' && xml[i + 1] != '?') {
      inName = true;
      out += c;
      continue;
    }
    // A slash right after < belongs to a closing tag and the name is still to come; any other
    // slash ends the name. In </Fields> the state stays true through the slash, in <Field/> it
    // turns false there. out.back() is the character before, since c has not been appended yet.
    if (inName && (c == ' ' || c == '>' || c == '/' || c == '\n')) inName = c == '/' && out.back() == '<';
    // Changes the letters A to Z alone, so the bytes of multi-byte UTF-8 characters pass through
    // unharmed.
    out += inName && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// The same document with every attribute name in upper case.
std::string upperCaseAttributes(const std::string& xml) {
  std::size_t body = xml.find("?>");  // the XML declaration keeps its own
  // Without a declaration body is 0 and the whole text is rewritten; otherwise it points just past
  // the two characters of ?> and the part before it is put back unchanged at the end.
  body = body == std::string::npos ? 0 : body + 2;
  std::string out = xml.substr(body);
  // An attribute is recognised by the blank before its name and the = right after it, and its name
  // by being made of letters alone.
  std::regex attribute(R"(( )([A-Za-z]+)(=))");
  std::string result;
  // The iterator and its matches refer to the characters of out, so out must stay unchanged during
  // the loop; the rewritten text grows in a string of its own.
  std::sregex_iterator it(out.begin(), out.end(), attribute), end;
  std::size_t last = 0;
  for (; it != end; ++it) {
    // Copies what lies between the previous match and this one, then the match itself is written
    // anew: for <Field fieldId="1"> that is <Field, followed by the blank, FIELDID and the equals
    // sign.
    result.append(out, last, static_cast<std::size_t>(it->position()) - last);
    std::string name = (*it)[2];
    // toupper is defined for values of unsigned char and EOF; a plain char may be negative, hence
    // the cast before the call.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    result += " " + name + "=";
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  // Adds what follows the last match, or the whole text when nothing matched, last still being 0.
  result.append(out, last, std::string::npos);
  return xml.substr(0, body) + result;
}

}  // namespace

// Loading ------------------------------------------------------------------------

TEST_F(FieldCatalogTest, TheCanonicalCatalogLoadsEveryRecordInFileOrder) {
  CTqFdUiFieldCatalog catalog;
  EXPECT_TRUE(catalog.GetPath().IsEmpty());
  ASSERT_TRUE(catalog.Load(fixture("canonical.fdc").c_str()));
  EXPECT_EQ(catalog.GetPath(), fixture("canonical.fdc"));
  // One comparison pins the values, the order of the records and the memberships together. The ids
  // are unsigned, so the catId -1 of Linked prints as 4294967295. Field 4 names Linked and Other
  // and appears in the member lists of both.
  EXPECT_EQ(describe(catalog),
            L"field 1 TqDate Date 3 Date \\TqDate \\f \"M/d/yyyy\" Date M/d/yyyy DateTime TqFdDateOptionsDlg 7 1|"
            L"field 2 TqDocProp Author 1 Datum \\TqDocProp \\p \"Author\" String  Document  63 -1|"
            L"field 3 TqFileName Filename 1 Filename \\TqFileName filename  Document; Layout  63 -1|"
            L"field 4 TqHyperlink Hyperlink 1 Hyperlink \\TqHyperlink   Linked, Other  63 -1|"
            L"field 5 TqDataLink DataLink 1 Data Link \\TqText \"aus Ressource\"   Linked  63 -1|"
            L"field 6 TqText Loose 1 Loose Text \\TqText \"loose\"     63 -1|"
            L"category 10 DateTime Date & Time 0 [1,]|"
            L"category 20 Document Kategorie aus Ressource -1 [2,3,]|"
            L"category 30 Layout Sheet and Layout -1 [3,]|"
            L"category 4294967295 Linked Linked Data -1 [4,5,]|"
            L"category 50 Other Other -1 [4,]|"
            L"datatype Double 2/0 LUnits %lu2 Real Number|"
            L"datatype Distance 2/1 LUnits  Distance|"
            L"datatype Area 2/4 Area  Area|"
            L"datatype Text 4/0 String  Text|"
            L"unit ft Feet 2 1 130 12.000000|"
            L"unit SQ. FT. Einheit aus Ressource 3 4 128 144.000000|"
            L"formattype Date Date pictures. [M/d/yyyy=M/d/yyyy@;ISO=yyyy-MM-dd@2;]|"
            L"formattype LUnits  [Decimal=%lu2@;Architectural=%lu4@;]|"
            L"formattype Area  [Square feet=%lu2%ct4%qf1 SQ. FT.@;]|"
            L"formattype String  []|"
            L"formattype Filename  [File name=@;]|");
  // A load that succeeds reports no message to the host.
  EXPECT_TRUE(messages().empty());
}

TEST_F(FieldCatalogTest, ElementNamesInAnyCaseLoadTheSameRecords) {
  std::string canonical = readFixture("canonical.fdc");
  // Guards against a fixture that could not be read: an empty text would have nothing to convert.
  ASSERT_FALSE(canonical.empty());
  std::string lower = lowerCaseElements(canonical);
  // This and the two searches make sure that the helper really changed opening and closing tags;
  // otherwise the test would compare the canonical catalog with itself.
  ASSERT_NE(lower, canonical);
  ASSERT_NE(lower.find("<fieldcatalog>"), std::string::npos);
  ASSERT_NE(lower.find("</displayname>"), std::string::npos);
  CTqFdUiFieldCatalog expected, actual;
  ASSERT_TRUE(expected.Load(fixture("canonical.fdc").c_str()));
  ASSERT_TRUE(load(actual, lower));
  EXPECT_EQ(describe(actual), describe(expected));
}

TEST_F(FieldCatalogTest, AttributeNamesInAnotherCaseLeaveEveryMemberAtItsDefault) {
  std::string upper = upperCaseAttributes(readFixture("canonical.fdc"));
  // Shows that the helper did its work. Without it, a catalog left in its own case would fail
  // further down for a reason hard to tell.
  ASSERT_NE(upper.find(" FIELDID=\"1\""), std::string::npos);
  ASSERT_NE(upper.find(" RESID=\"2001\""), std::string::npos);
  CTqFdUiFieldCatalog catalog;
  // The load still succeeds and finds all the records, since the element names are untouched.
  // Attributes are matched with their case, so FIELDID is a stranger and the value of fieldId
  // stays at its default.
  ASSERT_TRUE(load(catalog, upper));
  ASSERT_EQ(catalog.GetFieldCount(), 6);
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* f = catalog.GetFieldAt(i);
    EXPECT_EQ(f->fieldId, 0u);
    EXPECT_TRUE(f->name.IsEmpty());
    EXPECT_TRUE(f->evalId.IsEmpty());
    // The defaults are not all zero: a field without attributes has type 1, evaluation option 63
    // and visible -1. Code that creates records must keep these values, because a file may leave
    // the attributes out.
    EXPECT_EQ(f->fieldType, 1);
    EXPECT_EQ(f->evalOption, 63);
    EXPECT_EQ(f->visible, -1);
    EXPECT_TRUE(f->fieldFormatType.IsEmpty());
    EXPECT_TRUE(f->optionDialogClass.IsEmpty());
    EXPECT_EQ(f->displayName.GetResourceId(), 0);  // RESID is not resId either
  }
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    EXPECT_EQ(catalog.GetCategoryAt(i)->catId, 0u);
    EXPECT_TRUE(catalog.GetCategoryAt(i)->name.IsEmpty());
    // The fields still carry their category texts, which are elements, but the categories have
    // lost their names, so no field finds one to join.
    EXPECT_EQ(catalog.GetCategoryAt(i)->fields.GetSize(), 0);
  }
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    // The first unit of the canonical file has position 2 and factor 12, so 3 and 1.0 can come
    // from nowhere but the defaults.
    EXPECT_EQ(catalog.GetUnitAt(i)->position, 3);
    EXPECT_DOUBLE_EQ(catalog.GetUnitAt(i)->conversionFactor, 1.0);
  }
  // In the canonical file this record is Distance with the types 2/1; without its attributes it
  // falls back to 0/0.
  EXPECT_EQ(catalog.GetDataTypeAt(1)->dataType, (TqDataType{0, 0}));
}

TEST_F(FieldCatalogTest, TheMatchingRulesOfTheFile) {
  // Each row gives the text to be wrapped by catalogXml and the five counts expected from it. In
  // the row of strangers, two Field elements and one field count, which makes 3; Category, Fieldx,
  // the comment, the instruction and the text are passed over, and that Category does not reach
  // the category list either.
  struct Case {
    const char* name;
    std::string torquel;
    int fields, categories, dataTypes, units, formatTypes;
  } cases[] = {
      {"only the first Fields element counts", "<Fields><Field/></Fields><Fields><Field/><Field/></Fields>", 1, 0, 0, 0,
       0},
      {"records among strangers", "<Fields><Field/><Category/><!-- c --><?pi x?>text<Field/><field/><Fieldx/></Fields>",
       3, 0, 0, 0, 0},
      {"the lists in any order",
       "<FormatTypes><FormatType/></FormatTypes><Units><Unit/><Unit/></Units><DataTypes><DataType/></DataTypes>"
       "<Categories><Category/></Categories><Fields/>",
       0, 1, 1, 2, 1},
      {"conversion factors anywhere",
       "<ConversionFactors><ConversionFactor from=\"ft\" to=\"in\" factor=\"12\"/></ConversionFactors>"
       "<Units><ConversionFactors/><Unit/></Units><Fields><Field><ConversionFactors/></Field></Fields>",
       1, 0, 0, 1, 0},
      {"empty lists", "<Fields/><Categories/><DataTypes/><Units/><FormatTypes/>", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new catalog for each row, so that no count can be left over from the row before.
    CTqFdUiFieldCatalog catalog;
    ASSERT_TRUE(load(catalog, catalogXml(c.torquel))) << c.name;
    EXPECT_EQ(catalog.GetFieldCount(), c.fields) << c.name;
    EXPECT_EQ(catalog.GetCategoryCount(), c.categories) << c.name;
    EXPECT_EQ(catalog.GetDataTypeCount(), c.dataTypes) << c.name;
    EXPECT_EQ(catalog.GetUnitCount(), c.units) << c.name;
    EXPECT_EQ(catalog.GetFormatTypeCount(), c.formatTypes) << c.name;
  }
}

TEST_F(FieldCatalogTest, ConversionFactorsChangeNothing) {
  std::string canonical = readFixture("canonical.fdc");
  // The first insertion puts the factors ahead of all the lists, the second one places them among
  // the units. Neither may become a record or end the reading of its surroundings.
  std::string withFactors = std::regex_replace(
      canonical, std::regex("<Torquel>"),
      "<Torquel><ConversionFactors><ConversionFactor from=\"ft\" to=\"in\" factor=\"12\"/></ConversionFactors>");
  withFactors = std::regex_replace(withFactors, std::regex("</Units>"),
                                   "<ConversionFactors><ConversionFactor from=\"a\" to=\"b\" factor=\"2\"/>"
                                   "</ConversionFactors></Units>");
  // Proves that at least one insertion took place, since a pattern that matches nothing returns
  // the text unchanged and the comparison would then say nothing.
  ASSERT_NE(withFactors, canonical);
  CTqFdUiFieldCatalog expected, actual;
  ASSERT_TRUE(expected.Load(fixture("canonical.fdc").c_str()));
  ASSERT_TRUE(load(actual, withFactors));
  EXPECT_EQ(describe(actual), describe(expected));
}

TEST_F(FieldCatalogTest, ACatalogWithoutTorquelLoadsEmpty) {
  CTqFdUiFieldCatalog catalog;
  // Fields directly below FieldCatalog are not read, yet the load counts as a success: it returns
  // true and the path is set, as the next checks show.
  ASSERT_TRUE(load(catalog, "<FieldCatalog><Fields><Field/></Fields></FieldCatalog>", "empty.fdc"));
  EXPECT_EQ(catalog.GetFieldCount() + catalog.GetCategoryCount() + catalog.GetDataTypeCount() + catalog.GetUnitCount() +
                catalog.GetFormatTypeCount(),
            0);
  EXPECT_EQ(catalog.GetPath(), TqUt::fromUtf8(folder_.path() + "/empty.fdc"));
  // The overload for an element answers false for a bare FieldCatalog, where the file load above
  // answered true for a catalog that came out empty.
  ParsedXml xml("<FieldCatalog/>");
  EXPECT_FALSE(catalog.Load(xml.element()));
  // The cast picks the overload, because a bare nullptr would fit the one that takes a path as
  // well.
  EXPECT_FALSE(catalog.Load(static_cast<TqXmlNode*>(nullptr)));
  CTqFdUiFieldCatalog::FieldList list;
  EXPECT_FALSE(catalog.Load(nullptr, list));
}

TEST_F(FieldCatalogTest, AListElementAppendsItsRecordsToAnyList) {
  ParsedXml xml("<Fields><Field fieldId=\"1\"/><Category/><Field fieldId=\"2\"/></Fields>");
  CTqFdUiFieldCatalog catalog;
  CTqFdUiFieldCatalog::FieldList list;
  ASSERT_TRUE(catalog.Load(xml.element(), list));
  // Loading the same element again appends and does not replace: the list then holds the ids 1, 2,
  // 1, 2, so index 2 has id 1 again.
  ASSERT_TRUE(catalog.Load(xml.element(), list));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[2]->fieldId, 1u);
  EXPECT_EQ(catalog.GetFieldCount(), 0);  // the catalog's own lists are not touched
  // The type of the list decides which elements are taken, not the name of the element around
  // them.
  CTqFdUiFieldCatalog::CategoryList categories;
  ASSERT_TRUE(catalog.Load(xml.element(), categories));
  EXPECT_EQ(categories.size(), 1u);  // the Category inside Fields, read as a category
}

// What a load replaces and what a failed one keeps --------------------------------------------

TEST_F(FieldCatalogTest, ALoadReplacesEverythingAndAFailedOneKeepsEverything) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(load(catalog, catalogXml("<Fields><Field fieldId=\"1\"/></Fields><Units><Unit/></Units>"), "first.fdc"));
  std::wstring second =
      file("second.fdc", catalogXml("<Fields><Field fieldId=\"2\"><FieldCategories>C</FieldCategories>"
                                    "</Field></Fields><Categories><Category name=\"C\"/></Categories>"));
  ASSERT_TRUE(catalog.Load(second.c_str()));
  ASSERT_EQ(catalog.GetFieldCount(), 1);
  EXPECT_EQ(catalog.GetFieldAt(0)->fieldId, 2u);
  EXPECT_EQ(catalog.GetUnitCount(), 0);  // never merged with the first file
  EXPECT_EQ(catalog.GetPath(), second);
  // Both pointers are kept to be compared after each failure. A load that threw the records away
  // and built equal ones would pass the comparison of texts but not that of addresses, and callers
  // holding such pointers would be left with dangling ones.
  CTqFdUiField* field = catalog.GetFieldAt(0);
  CTqFdUiFieldCategory* category = catalog.GetCategoryAt(0);
  // Taken after a first resolving of the texts, which describe does itself, so later calls on the
  // same records must give the same text.
  const std::wstring before = describe(catalog);

  // Entity a holds ten characters and each of b to i refers ten times to the one before it. So b
  // stands for 100 characters, c for 1000 and i for 1000000000, from a file of less than a
  // kilobyte; the parse has to give up before expanding it.
  std::string lol = "<!DOCTYPE FieldCatalog [<!ENTITY a \"aaaaaaaaaa\">";
  for (char name = 'b'; name <= 'i'; ++name) {
    lol.append("<!ENTITY ").append(1, name).append(" \"");
    for (int k = 0; k < 10; ++k) lol.append("&").append(1, static_cast<char>(name - 1)).append(";");
    lol.append("\">");
  }
  lol += "]><FieldCatalog><Torquel><Fields><Field name=\"&i;\"/></Fields></Torquel></FieldCatalog>";
  using Load = TqFdUiLoadStatus;
  using Parse = TqXmlStatus;
  // The rows fall into two groups. A missing file and a wrong top-level element give no message
  // and leave the parse status at Ok. Where the parse itself failed there is one message, the
  // status NotParsed and a parse status that tells the kind of failure.
  struct Case {
    const char* name;
    std::wstring path;
    std::size_t messages;  // message 1001 for files that cannot be parsed
    // The outcome that the load keeps: how it ended, the parse's status and
    // where the parse stopped (0: not asked).
    Load status;
    Parse parse;
    int line;
    int column;
  } cases[] = {
      {"a missing file", TqUt::fromUtf8(folder_.path() + "/missing.fdc"), 0, Load::NoFile, Parse::Ok, 0, 0},
      {"a file that is not well-formed", file("broken.fdc", catalogXml("<Fields><Field></Fields>")), 1, Load::NotParsed,
       Parse::Malformed, 4, 18},
      {"a file that ends mid-tag", file("cut.fdc", "<FieldCatalog><Torquel><Fields><Field fieldId=\"9\""), 1,
       Load::NotParsed, Parse::Malformed, 1, 0},
      {"an empty file", file("empty.fdc", ""), 1, Load::NotParsed, Parse::Malformed, 0, 0},
      {"invalid UTF-8", file("bytes.fdc", "<FieldCatalog><Torquel>\xC3\x28</Torquel></FieldCatalog>"), 1,
       Load::NotParsed, Parse::Malformed, 1, 0},
      {"another top-level element",
       file("other.fdc", "<Catalog><Torquel><Fields><Field/></Fields></Torquel></Catalog>"), 0, Load::NoFieldCatalog,
       Parse::Ok, 0, 0},
      {"a folder", TqUt::fromUtf8(folder_.path()), 1, Load::NotParsed, Parse::NotAFile, 0, 0},
      {"entity amplification", file("lol.fdc", lol), 1, Load::NotParsed, Parse::EntityLimit, 1, 0},
      {"an encoding that is not supported",
       file("sjis.fdc", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><FieldCatalog/>"), 1, Load::NotParsed,
       Parse::UnsupportedEncoding, 1, 0},
  };
  for (const Case& c : cases) {
    // Clears what the row before reported, so that the count below belongs to this load alone.
    TqHostTesting::clearMessages();
    EXPECT_FALSE(catalog.Load(c.path.c_str())) << c.name;
    EXPECT_EQ(messages().size(), c.messages) << c.name;
    if (c.messages) {
      // The message has to name the file that failed, not the one whose records the catalog still
      // holds.
      EXPECT_NE(messages()[0].text.find(c.path), std::wstring::npos) << c.name;
    }
    EXPECT_EQ(catalog.GetPath(), second) << c.name;
    // The order matters for reading a failure: path and addresses come first, then the full text,
    // which goes through the records and would touch freed memory if they had been replaced.
    EXPECT_EQ(catalog.GetFieldAt(0), field) << c.name;  // the very same records
    EXPECT_EQ(catalog.GetCategoryAt(0), category) << c.name;
    EXPECT_EQ(describe(catalog), before) << c.name;
    const TQFDUI_LOADRESULT& outcome = catalog.GetLoadResult();
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.parse.status, c.parse) << c.name;
    if (c.line) {
      EXPECT_EQ(outcome.parse.line, c.line) << c.name;
    }
    if (c.column) {
      EXPECT_EQ(outcome.parse.column, c.column) << c.name;
    }
    // A file that was not parsed says why; the others have nothing to say.
    EXPECT_EQ(outcome.parse.description.empty(), c.status != Load::NotParsed) << c.name;
  }
  // A null path is treated like a missing file. The cast is needed to choose between the overloads
  // for a path and for an element.
  EXPECT_FALSE(catalog.Load(static_cast<const wchar_t*>(nullptr)));
  EXPECT_EQ(catalog.GetLoadResult().status, Load::NoFile);
  EXPECT_EQ(describe(catalog), before);
  // The next load that succeeds forgets the failure.
  EXPECT_TRUE(catalog.Load(second.c_str()));
  EXPECT_EQ(catalog.GetLoadResult().status, Load::Loaded);
  EXPECT_EQ(catalog.GetLoadResult().parse.status, Parse::Ok);
  EXPECT_TRUE(catalog.GetLoadResult().parse.description.empty());
  // A catalog that was never loaded reports Loaded, so this status alone does not tell that a file
  // was read; the path is empty until then.
  EXPECT_EQ(CTqFdUiFieldCatalog().GetLoadResult().status, Load::Loaded) << "before any load";
}

TEST_F(FieldCatalogTest, TheUnitListIsEmptiedByEveryLoadAndReset) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(catalog.Load(fixture("canonical.fdc").c_str()));
  // The unit list is a separate container from the Unit records counted by GetUnitCount: loading
  // the canonical file gives two such records and leaves this list empty.
  EXPECT_EQ(catalog.GetUnitList().growLength(), 8);
  // The catalog takes over the appended pointers, so the test deletes none of them.
  catalog.GetUnitList().append(new TqUnit);  // as the unit query fills it
  catalog.GetUnitList().append(new TqUnit);
  // Loading even the same file again empties the list, so entries from an earlier query do not
  // outlive the records they were made beside.
  ASSERT_TRUE(catalog.Load(fixture("canonical.fdc").c_str()));
  EXPECT_EQ(catalog.GetUnitList().length(), 0);
  catalog.GetUnitList().append(new TqUnit);
  // DeleteUnits covers both containers, the list of the query and the Unit records of the file.
  EXPECT_TRUE(catalog.DeleteUnits());
  EXPECT_EQ(catalog.GetUnitList().length(), 0);
  EXPECT_EQ(catalog.GetUnitCount(), 0);
  catalog.GetUnitList().append(new TqUnit);  // the catalog's destruction deletes it
}

TEST_F(FieldCatalogTest, ResetAndTheDeletesEmptyTheirListsAndKeepThePath) {
  CTqFdUiFieldCatalog empty;
  // Resetting a catalog that was never loaded is a success and not an error.
  EXPECT_TRUE(empty.Reset());
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(catalog.Load(fixture("canonical.fdc").c_str()));
  // The fields go first while the categories still exist. Categories hold plain pointers to
  // fields, so each member list must be emptied along with them or it would point to deleted
  // records.
  EXPECT_TRUE(catalog.DeleteFields());
  EXPECT_EQ(catalog.GetFieldCount(), 0);
  // The categories no longer list the deleted fields.
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) EXPECT_EQ(catalog.GetCategoryAt(i)->fields.GetSize(), 0);
  CTypedPtrArray<CTqFdUiFieldCategory*> found;
  // This lookup goes from evaluator names over the fields to their categories; with the fields
  // gone it finds none, though the categories are still there.
  EXPECT_EQ(catalog.GetCategory(CStdContainer<CStdStr>{L"TqDate"}, found), 0);
  EXPECT_TRUE(catalog.DeleteCategories());
  EXPECT_TRUE(catalog.DeleteDataTypes());
  EXPECT_TRUE(catalog.DeleteFormatTypes());
  EXPECT_EQ(catalog.GetCategoryCount() + catalog.GetDataTypeCount() + catalog.GetFormatTypeCount(), 0);
  ASSERT_TRUE(catalog.Load(fixture("canonical.fdc").c_str()));
  EXPECT_TRUE(catalog.Reset());
  // Counts cannot be negative, so a sum of zero shows that each of the five lists is empty.
  EXPECT_EQ(catalog.GetFieldCount() + catalog.GetCategoryCount() + catalog.GetDataTypeCount() + catalog.GetUnitCount() +
                catalog.GetFormatTypeCount(),
            0);
  EXPECT_EQ(catalog.GetPath(), fixture("canonical.fdc"));
}

// Categorisation ----------------------------------------------------------------------------

TEST_F(FieldCatalogTest, FieldsJoinTheCategoriesTheyName) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(
      load(catalog,
           catalogXml(
               "<Fields>"
               "<Field fieldId=\"1\"><FieldCategories>A;B,C</FieldCategories></Field>"
               "<Field fieldId=\"2\"><FieldCategories>A, a ;A</FieldCategories></Field>"
               "<Field fieldId=\"3\"><FieldCategories>Nowhere; b</FieldCategories></Field>"
               "<Field fieldId=\"4\"><FieldCategories> ; ,</FieldCategories></Field>"
               "<Field fieldId=\"5\"><FieldCategories>\"C\"</FieldCategories></Field>"
               "<Field fieldId=\"6\"><FieldCategories>Twin</FieldCategories></Field>"
               "<Field fieldId=\"7\"><FieldCategories>TWIN</FieldCategories></Field>"
               "<Field fieldId=\"8\"/>"
               "</Fields><Categories>"
               "<Category catId=\"1\" name=\"A\"/><Category catId=\"2\" name=\"B\"/><Category catId=\"3\" name=\"C\"/>"
               "<Category catId=\"4\" name=\"twin\"/><Category catId=\"5\" name=\"Twin\"/><Category catId=\"6\" "
               "name=\"Empty\"/>"
               "</Categories>")));
  // Gives the member ids in the order of the list. The category must exist, because the result of
  // GetCategory is used without a check; the ids 1 to 6 are all in the document.
  auto members = [&](unsigned catId) {
    std::vector<unsigned> ids;
    for (CTqFdUiField* f : catalog.GetCategory(catId)->fields) ids.push_back(f->fieldId);
    return ids;
  };
  // Field 2 lists A, a and A, all of which find category 1, and joins it once. Field 4 holds
  // nothing but delimiters and blanks, and field 8 has no category text at all; neither shows up
  // in any of the six lists.
  EXPECT_EQ(members(1), (std::vector<unsigned>{1, 2}));  // listed twice and in another case: once
  EXPECT_EQ(members(2), (std::vector<unsigned>{1, 3}));  // a name that differs only in case finds it
  EXPECT_EQ(members(3), (std::vector<unsigned>{1, 5}));  // quotes around a name are dropped
  EXPECT_EQ(members(4), (std::vector<unsigned>{6, 7}));  // two categories equal but for case: the first
  EXPECT_EQ(members(5), (std::vector<unsigned>{}));
  EXPECT_EQ(members(6), (std::vector<unsigned>{}));

  std::vector<std::vector<unsigned>> before;
  for (unsigned id = 1; id <= 6; ++id) before.push_back(members(id));
  // Running the categorisation a second time must neither double the members nor change their
  // order, so it can be called at any moment after a load.
  EXPECT_TRUE(catalog.Categorize());
  std::vector<std::vector<unsigned>> again;
  for (unsigned id = 1; id <= 6; ++id) again.push_back(members(id));
  EXPECT_EQ(again, before);

  CTypedPtrArray<CTqFdUiFieldCategory*> found;
  // Unlike membership, this lookup adds an entry for each name that finds a category, so repeats
  // are kept. Callers who need distinct categories have to filter them.
  EXPECT_EQ(catalog.GetCategory(catalog.GetField(2u), found), 3);  // A, a, A: its category three times
  // A null field returns 0 and leaves the array as it was, still with its three entries.
  EXPECT_EQ(catalog.GetCategory(static_cast<const CTqFdUiField*>(nullptr), found), 0);
  EXPECT_EQ(found.GetSize(), 3);
  // A name that finds nothing is dropped, and the names after it still count.
  CTypedPtrArray<CTqFdUiFieldCategory*> ofThree;
  // Field 3 holds Nowhere and b. The first finds nothing, the second finds B in spite of its case,
  // so the result is 1.
  ASSERT_EQ(catalog.GetCategory(catalog.GetField(3u), ofThree), 1);
  EXPECT_EQ(ofThree[0], catalog.GetCategory(2u));
  EXPECT_EQ(catalog.GetCategoryOfField(3u), catalog.GetCategory(2u));
}

TEST_F(FieldCatalogTest, CategorizingOneFieldAddsItOnce) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(load(catalog, catalogXml("<Fields><Field fieldId=\"1\"><FieldCategories>A</FieldCategories></Field>"
                                       "</Fields><Categories><Category catId=\"1\" name=\"A\"/>"
                                       "<Category catId=\"2\" name=\"B\"/></Categories>")));
  // This field belongs to the test and not to the catalog, yet the categories will hold its
  // address. It has to live as long as it is a member; the whole categorisation at the end takes
  // it out before it goes out of scope.
  CTqFdUiField outsider;
  outsider.fieldCategories = L"B;A;B";
  // Joins A and B once each, although B is named twice and the call is made twice. Existing
  // members stay, so A then holds field 1 followed by this one.
  EXPECT_TRUE(catalog.Categorize(&outsider));
  EXPECT_TRUE(catalog.Categorize(&outsider));
  // Null is accepted as nothing to do and still counts as a success.
  EXPECT_TRUE(catalog.Categorize(nullptr));
  ASSERT_EQ(catalog.GetCategory(1u)->fields.GetSize(), 2);
  EXPECT_EQ(catalog.GetCategory(1u)->fields[1], &outsider);
  ASSERT_EQ(catalog.GetCategory(2u)->fields.GetSize(), 1);
  // A whole categorisation starts afresh from the catalog's own fields.
  EXPECT_TRUE(catalog.Categorize());
  EXPECT_EQ(catalog.GetCategory(1u)->fields.GetSize(), 1);
  EXPECT_EQ(catalog.GetCategory(2u)->fields.GetSize(), 0);
}

// A category text that holds a null character is read, by a whole
// categorisation as by the lookups, up to that character, as the host's
// splitter reads it; nothing past it joins, and nothing is read past the text.
TEST_F(FieldCatalogTest, ACategoryTextEndsAtANullCharacterInside) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(load(catalog, catalogXml("<Fields><Field fieldId=\"1\"/><Field fieldId=\"2\"/><Field fieldId=\"3\"/>"
                                       "</Fields><Categories><Category catId=\"1\" name=\"A\"/>"
                                       "<Category catId=\"2\" name=\"B\"/></Categories>")));
  // The lengths are given because the constructor from a plain literal would stop at the first
  // null. Up to that character the texts read A, nothing, and B with a semicolon, so field 1 joins
  // A, field 2 joins nothing and field 3 joins B.
  const std::wstring texts[] = {std::wstring(L"A\0B", 3), std::wstring(L"\0B;A", 4), std::wstring(L"B;\0", 3)};
  // Set in the records after the load, since XML has no way to carry a null character.
  for (int i = 0; i < 3; ++i) catalog.GetFieldAt(i)->fieldCategories = CStdStr(texts[i]);
  ASSERT_TRUE(catalog.Categorize());
  auto members = [&](unsigned catId) {
    std::vector<unsigned> ids;
    for (CTqFdUiField* f : catalog.GetCategory(catId)->fields) ids.push_back(f->fieldId);
    return ids;
  };
  EXPECT_EQ(members(1), (std::vector<unsigned>{1}));
  EXPECT_EQ(members(2), (std::vector<unsigned>{3}));
  for (int i = 0; i < 3; ++i) {
    CTqFdUiField* field = catalog.GetFieldAt(i);
    CTypedPtrArray<CTqFdUiFieldCategory*> found;
    // Compares the lookup with the categorisation: each category it finds must already have the
    // field as a member. Should the two stop at different places in the text, a category past the
    // null would turn up here without it.
    catalog.GetCategory(field, found);
    for (CTqFdUiFieldCategory* category : found)
      EXPECT_GE(category->GetFieldIndex(field), 0) << "field " << field->fieldId << " is a member of what it names";
  }
}

// Lookups -------------------------------------------------------------------------------------

TEST_F(FieldCatalogTest, FieldsAndCategoriesByIdentifier) {
  CTqFdUiFieldCatalog empty;
  // An address that is not null and is never followed. It shows that a failed lookup writes null
  // to the caller's variable and does not leave the old value there.
  CTqFdUiField* field = reinterpret_cast<CTqFdUiField*>(0x1);
  EXPECT_EQ(empty.GetField(1u), nullptr);
  EXPECT_FALSE(empty.GetField(1u, field));
  EXPECT_EQ(field, nullptr);
  CTqFdUiFieldCategory* category = reinterpret_cast<CTqFdUiFieldCategory*>(0x1);
  EXPECT_FALSE(empty.GetCategory(1u, category));
  EXPECT_EQ(category, nullptr);

  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(
      load(catalog, catalogXml("<Fields><Field fieldId=\"7\" name=\"first\"/><Field fieldId=\"7\" name=\"second\"/>"
                               "<Field fieldId=\"-1\" name=\"all bits\"/></Fields><Categories>"
                               "<Category catId=\"3\" name=\"x\"/><Category catId=\"3\" name=\"y\"/></Categories>")));
  // Identifiers need not be unique; of two records with id 7 the first in file order is found, and
  // the same holds for categories below.
  EXPECT_EQ(catalog.GetField(7u)->name, L"first");
  EXPECT_TRUE(catalog.GetField(7u, field));
  EXPECT_EQ(field->name, L"first");
  // The -1 of the file is kept in an unsigned number of 32 bits and is found under 4294967295.
  EXPECT_EQ(catalog.GetField(4294967295u)->name, L"all bits");
  EXPECT_EQ(catalog.GetField(8u), nullptr);
  EXPECT_EQ(catalog.GetCategory(3u)->name, L"x");
  EXPECT_TRUE(catalog.GetCategory(3u, category));
  EXPECT_EQ(category->name, L"x");
  EXPECT_EQ(catalog.GetCategory(4u), nullptr);
}

TEST_F(FieldCatalogTest, FieldsByNameOrCodeWithTheirCategory) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(catalog.Load(fixture("canonical.fdc").c_str()));
  CTqFdUiField* field = nullptr;
  CTqFdUiFieldCategory* category = reinterpret_cast<CTqFdUiFieldCategory*>(0x1);
  // Without a place for the field the call is refused before anything is written, so even the
  // category variable keeps its value, although the name exists in the catalog.
  EXPECT_FALSE(catalog.GetField(L"Date", nullptr, &category, 1));
  EXPECT_EQ(category, reinterpret_cast<CTqFdUiFieldCategory*>(0x1));  // nothing written

  // byName chooses what is compared: 1 the field's name, 0 its code. An id of 0 in the
  // expectations means null, which works because no record of the canonical catalog has that id.
  struct Case {
    const wchar_t* text;
    signed char byName;
    unsigned fieldId;     // 0: not found
    unsigned categoryId;  // 0: no category
  } cases[] = {
      {L"Date", 1, 1, 10},
      {L"dATE", 1, 1, 10},
      {L"Date ", 1, 0, 0},                                 // no trimming
      {L"Filename", 1, 3, 20},                             // two categories: the first
      {L"Hyperlink", 1, 4, 50},                            // Linked (-1) and Other: the one that is not -1
      {L"DataLink", 1, 5, 4294967295u},                    // only in Linked (-1): that one
      {L"Loose", 1, 6, 0},                                 // in no category
      {L"\\tqdocprop \\p \"author\"", 0, 2, 20},           // by its code, case ignored
      {L"\\TqText \"aus Ressource\"", 0, 5, 4294967295u},  // the resolved code of a resource
      {L"\\TqDataLink", 0, 0, 0},                          // the element's own text gave way to the resource
      {L"Author", 0, 0, 0},                                // a name is not a code
      {L"", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.text));
    // Both variables start from the false address in each row, so that neither a result of the row
    // before nor an unwritten variable can pass for an answer.
    field = reinterpret_cast<CTqFdUiField*>(0x1);
    category = reinterpret_cast<CTqFdUiFieldCategory*>(0x1);
    EXPECT_EQ(catalog.GetField(c.text, &field, &category, c.byName), c.fieldId != 0);
    if (!c.fieldId) {
      // A miss sets both variables to null, not the field alone.
      EXPECT_EQ(field, nullptr);
      EXPECT_EQ(category, nullptr);
      continue;
    }
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->fieldId, c.fieldId);
    if (c.categoryId) {
      ASSERT_NE(category, nullptr);
      EXPECT_EQ(category->catId, c.categoryId);
    } else {
      // A field in no category is still found: the call returns true and the category is null, so
      // callers must check it separately from the result.
      EXPECT_EQ(category, nullptr);
    }
  }
  field = reinterpret_cast<CTqFdUiField*>(0x1);
  // A null text is a miss that clears the field variable. The place for the category may be null
  // when the caller does not want it, as here and in the call by name below.
  EXPECT_FALSE(catalog.GetField(static_cast<const wchar_t*>(nullptr), &field, nullptr, 1));
  EXPECT_EQ(field, nullptr);
  EXPECT_TRUE(catalog.GetField(L"Author", &field, nullptr, 1));
  // The match by code left the codes resolved in the records.
  EXPECT_EQ(catalog.GetField(5u)->fieldCode.GetText(), L"\\TqText \"aus Ressource\"");
}

TEST_F(FieldCatalogTest, TheCategoryOfAFieldPassesOverTheMinusOneCategories) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(load(
      catalog, catalogXml("<Fields>"
                          "<Field fieldId=\"1\" name=\"AB\"><FieldCategories>A;B</FieldCategories></Field>"
                          "<Field fieldId=\"2\" name=\"A\"><FieldCategories>A</FieldCategories></Field>"
                          "<Field fieldId=\"3\" name=\"AC\"><FieldCategories>A;C</FieldCategories></Field>"
                          "<Field fieldId=\"4\" name=\"none\"/>"
                          "<Field fieldId=\"-1\" name=\"minus\"><FieldCategories>B</FieldCategories></Field>"
                          "<Field fieldId=\"6\" name=\"AA\"><FieldCategories>A;A</FieldCategories></Field>"
                          "<Field fieldId=\"7\" name=\"Aa\"><FieldCategories>A; a ;A</FieldCategories></Field>"
                          "<Field fieldId=\"8\" name=\"ACA\"><FieldCategories>A;C;A</FieldCategories></Field>"
                          "<Field fieldId=\"9\" name=\"BB\"><FieldCategories>B;B</FieldCategories></Field>"
                          "</Fields><Categories><Category catId=\"-1\" name=\"A\"/><Category catId=\"2\" name=\"B\"/>"
                          "<Category catId=\"-1\" name=\"C\"/></Categories>")));
  // The two lookups agree where a field has one category, even a -1 one, or where some category is
  // not -1. They part when several different categories are all -1: for AC, with A and C, the text
  // lookup gives A and the other gives null.
  struct Case {
    const wchar_t* name;
    const wchar_t* byText;   // GetField (text) gives
    const wchar_t* ofField;  // GetCategoryOfField gives
  } cases[] = {
      {L"AB", L"B", L"B"},
      {L"A", L"A", L"A"},
      {L"AC", L"A", nullptr},
      {L"none", nullptr, nullptr},
      // One category named more than once is still the field's one category.
      {L"AA", L"A", L"A"},
      {L"Aa", L"A", L"A"},
      {L"BB", L"B", L"B"},
      // Two categories, both -1: only the text lookup falls back on the first.
      {L"ACA", L"A", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.name));
    CTqFdUiField* field = nullptr;
    CTqFdUiFieldCategory* category = nullptr;
    ASSERT_TRUE(catalog.GetField(c.name, &field, &category, 1));
    // Compared by name, because A and C share the catId -1 and the id could not tell them apart. A
    // null category becomes the text (none), so that both cases go through one comparison.
    EXPECT_EQ(category ? category->name.str() : L"(none)", c.byText ? c.byText : L"(none)");
    CTqFdUiFieldCategory* of = catalog.GetCategoryOfField(field->fieldId);
    EXPECT_EQ(of ? of->name.str() : L"(none)", c.ofField ? c.ofField : L"(none)");
  }
  // Field minus names B and has this very id, yet the answer is null: the value of -1 is refused
  // as an identifier here, while GetField finds such a field.
  EXPECT_EQ(catalog.GetCategoryOfField(4294967295u), nullptr);  // even though a field has that id
  EXPECT_EQ(catalog.GetCategoryOfField(99u), nullptr);
}

TEST_F(FieldCatalogTest, FieldsAndCategoriesByEvaluator) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(catalog.Load(fixture("canonical.fdc").c_str()));
  CTqFdUiField* sentinel = catalog.GetFieldAt(5);
  CTypedPtrArray<CTqFdUiField*> all;
  // Put in first to show that results are added behind what the array holds: one entry plus the
  // six fields gives 7, and the first field of the catalog is at index 1.
  all.Add(sentinel);
  // Null stands for no filter. The return value 0 does not mean that nothing was added, so a
  // caller has to look at the size of the array.
  EXPECT_EQ(catalog.GetField(nullptr, all), 0);  // every field appended, 0 returned
  EXPECT_EQ(all.GetSize(), 7);
  EXPECT_EQ(all[1], catalog.GetFieldAt(0));
  CTypedPtrArray<CTqFdUiField*> some;
  CStdContainer<CStdStr> ids{L"TqFileName", L"TqDate", L"TqNothing"};
  // The identifier that no field bears is ignored, and the result counts the fields that were
  // added.
  EXPECT_EQ(catalog.GetField(&ids, some), 2);
  ASSERT_EQ(some.GetSize(), 2);
  EXPECT_EQ(some[0]->fieldId, 1u);  // catalog order, not the order of the identifiers
  EXPECT_EQ(some[1]->fieldId, 3u);
  CStdContainer<CStdStr> none;
  // An empty container is not the same as null: it matches no field, and the two entries from
  // before stay.
  EXPECT_EQ(catalog.GetField(&none, some), 0);
  EXPECT_EQ(some.GetSize(), 2);

  CTypedPtrArray<CTqFdUiFieldCategory*> categories;
  // One field bears this evaluator and names Document and Layout, so both categories come back in
  // the order in which it names them.
  EXPECT_EQ(catalog.GetCategory(CStdContainer<CStdStr>{L"TqFileName"}, categories), 2);
  ASSERT_EQ(categories.GetSize(), 2);
  EXPECT_EQ(categories[0]->name, L"Document");
  EXPECT_EQ(categories[1]->name, L"Layout");
  // The comparison is with evalId and not with the code: field 5 has a resolved code that begins
  // with \TqText and is in Linked, but its evaluator is TqDataLink, so it plays no part.
  EXPECT_EQ(catalog.GetCategory(CStdContainer<CStdStr>{L"TqText"}, categories), 0);  // Loose is in no category
}

TEST_F(FieldCatalogTest, CategoriesAndFormatTypesByName) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(catalog.Load(fixture("canonical.fdc").c_str()));
  CTqFdUiFieldCategory* category = reinterpret_cast<CTqFdUiFieldCategory*>(0x1);
  EXPECT_TRUE(catalog.GetCategory(L"LAYOUT", category));
  EXPECT_EQ(category->catId, 30u);
  EXPECT_EQ(catalog.GetCategory(L"layout"), category);
  // An empty name finds no category and sets the variable to null, replacing the result of the
  // lookup before.
  EXPECT_FALSE(catalog.GetCategory(L"", category));
  EXPECT_EQ(category, nullptr);
  category = reinterpret_cast<CTqFdUiFieldCategory*>(0x1);
  EXPECT_FALSE(catalog.GetCategory(static_cast<const wchar_t*>(nullptr), category));
  EXPECT_EQ(category, nullptr);

  EXPECT_EQ(catalog.GetFormatType(L"lunits"), catalog.GetFormatTypeAt(1));
  // The case is ignored but blanks are not trimmed, so one blank at the end is enough to miss.
  EXPECT_EQ(catalog.GetFormatType(L"LUnits "), nullptr);
  EXPECT_EQ(catalog.GetFormatType(static_cast<const wchar_t*>(nullptr)), nullptr);
  const CTqFdUiFieldFormatType* type = reinterpret_cast<const CTqFdUiFieldFormatType*>(0x1);
  EXPECT_TRUE(catalog.GetFormatType(catalog.GetField(3u), type));  // "filename" finds Filename
  EXPECT_EQ(type->name, L"Filename");
  // Field 4 has an empty format type, which is answered with false and null and not with some
  // default type.
  EXPECT_FALSE(catalog.GetFormatType(catalog.GetField(4u), type));  // no format type named
  EXPECT_EQ(type, nullptr);
  type = reinterpret_cast<const CTqFdUiFieldFormatType*>(0x1);
  EXPECT_FALSE(catalog.GetFormatType(static_cast<const CTqFdUiField*>(nullptr), type));
  EXPECT_EQ(type, nullptr);
}

TEST_F(FieldCatalogTest, DataTypesExactlyOrTheLastGenericOneOfTheirValueType) {
  // The asked type is the pair of value type and unit type; in the files Double reads as 2,
  // Distance as 1 and Area as 4. A data type without a unit type has 0 there and is the generic
  // one of its value type.
  struct Case {
    const char* name;
    std::string dataTypes;
    TqDataType asked;
    const wchar_t* found;  // null: none
  } cases[] = {
      {"exact",
       "<DataType name=\"g\" dataType=\"Double\"/><DataType name=\"d\" dataType=\"Double\" unitType=\"Distance\"/>",
       {2, 1},
       L"d"},
      {"fallback",
       "<DataType name=\"g\" dataType=\"Double\"/><DataType name=\"d\" dataType=\"Double\" unitType=\"Distance\"/>",
       {2, 4},
       L"g"},
      {"other value type", "<DataType name=\"g\" dataType=\"Double\"/>", {1, 0}, nullptr},
      {"the last generic one",
       "<DataType name=\"g1\" dataType=\"Double\"/><DataType name=\"g2\" dataType=\"Double\"/>",
       {2, 4},
       L"g2"},
      {"unit type 0 asked: the first",
       "<DataType name=\"g1\" dataType=\"Double\"/><DataType name=\"g2\" dataType=\"Double\"/>",
       {2, 0},
       L"g1"},
      {"an exact match later wins over an earlier fallback",
       "<DataType name=\"g\" dataType=\"Double\"/><DataType name=\"a\" dataType=\"Double\" unitType=\"Area\"/>",
       {2, 4},
       L"a"},
      {"unit-specific only", "<DataType name=\"d\" dataType=\"Double\" unitType=\"Distance\"/>", {2, 2}, nullptr},
  };
  for (const Case& c : cases) {
    CTqFdUiFieldCatalog catalog;
    ASSERT_TRUE(load(catalog, catalogXml("<DataTypes>" + c.dataTypes + "</DataTypes>"))) << c.name;
    // An exact match ends the search, otherwise the last generic record seen is the answer. With
    // g1 and g2 both 2/0, asking 2/0 matches g1 at once, while asking 2/4 matches neither exactly
    // and ends with g2.
    CTqFdUiDataType* found = catalog.GetDataType(c.asked);
    if (!c.found) {
      EXPECT_EQ(found, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->name, c.found) << c.name;
  }
  CTqFdUiFieldCatalog empty;
  // Also checks that a catalog without data types gives null.
  EXPECT_EQ(empty.GetDataType(TqDataType{2, 0}), nullptr);
}

// Hostile catalogs -------------------------------------------------------------------------

TEST_F(FieldCatalogTest, HostileCatalogsNeverCrashOrLeakThroughTheFile) {
  std::string secret = folder_.write("secret.txt", "SECRET");
  // Opens all the levels before closing any, so each Field lies inside the one before it and the
  // nesting is as deep as the number asked for.
  auto deep = [](int levels) {
    std::string fields;
    for (int i = 0; i < levels; ++i) fields += "<Field>";
    for (int i = 0; i < levels; ++i) fields += "</Field>";
    return fields;
  };
  CTqFdUiFieldCatalog catalog;
  // Fields nested up to the deepest the tree takes (10000 levels, three of
  // them the catalog's own elements) load; a million levels are refused and
  // the catalog stays as it was.
  ASSERT_TRUE(load(catalog, catalogXml("<Fields>" + deep(9997) + "</Fields>"), "deep.fdc"));
  EXPECT_EQ(catalog.GetFieldCount(), 1);  // the outer one; the others are its descendants
  EXPECT_FALSE(load(catalog, catalogXml("<Fields>" + deep(1000000) + "</Fields>"), "deeper.fdc"));
  EXPECT_EQ(catalog.GetFieldCount(), 1);
  // The name deeper.fdc does not contain deep.fdc, so this tells the path of the load that
  // succeeded from that of the refused one.
  EXPECT_NE(std::wstring(catalog.GetPath().c_str()).find(L"deep.fdc"), std::wstring::npos);
  ASSERT_TRUE(load(catalog,
                   "<!DOCTYPE FieldCatalog [<!ENTITY ext SYSTEM \"" + secret +
                       "\">]>"
                       "<FieldCatalog><Torquel><Fields><Field name=\"n\"><DisplayName>x&ext;y</DisplayName>"
                       "<FieldCode>a&ext;b</FieldCode></Field></Fields></Torquel></FieldCatalog>",
                   "external.fdc"));
  ASSERT_EQ(catalog.GetFieldCount(), 1);
  // The reference to the external entity leaves nothing behind, so x and y meet. Had the file been
  // read, its content would stand between them.
  EXPECT_EQ(catalog.GetFieldAt(0)->displayName.GetSource(), L"xy");
  EXPECT_EQ(catalog.GetFieldAt(0)->fieldCode.GetSource(), L"ab");
}

TEST_F(FieldCatalogTest, AHundredMegabyteName) {
  const std::size_t size = 100u * 1024 * 1024;
  std::string xml = "<FieldCatalog><Torquel><Fields><Field fieldId=\"1\" name=\"";
  // One byte for each character, so the length of the name in characters can be compared with the
  // same number.
  xml.append(size, 'n');
  xml += "\"/></Fields></Torquel></FieldCatalog>";
  std::wstring path = file("huge.fdc", xml);
  // Gives the text back before the load, which needs memory of its own for the same content; clear
  // alone would keep the buffer.
  xml.clear();
  xml.shrink_to_fit();
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(catalog.Load(path.c_str()));
  ASSERT_EQ(catalog.GetFieldCount(), 1);
  // The length has to arrive whole, neither cut nor wrapped; 104857600 characters still fit in an
  // int of 32 bits.
  EXPECT_EQ(static_cast<std::size_t>(catalog.GetFieldAt(0)->name.GetLength()), size);
}

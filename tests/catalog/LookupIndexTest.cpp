// The catalog's indexed lookups answer exactly what the walks over its lists in
// file order answer: on random catalogs (duplicates, names in other letter
// cases and with characters whose case or collation is unusual, empty names,
// the ids 0 and 4294967295, fields in several categories), in every locale the
// machine offers, with the global locale and the resource module changed
// between the load and the questions, and after the content changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include <tqfdui/catalog/CatalogXml.h>
#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/formats/UnitTypes.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/ResourceModules.h>
#include "CatalogTestSupport.h"
#include "catalog/LinearLookups.h"
#include "catalog/LookupTable.h"

namespace {

// Pieces of names, in groups of pieces that differ in letter case, in the way
// they are written, or only in some locales: names are made of groups, and a
// name's variants pick other pieces of the same groups.
const std::vector<std::vector<std::wstring>> kPieceGroups = {
    {L"a", L"A"},
    {L"b", L"B"},
    {L"\u00DF", L"\u1E9E", L"ss", L"SS"},  // sharp s, capital sharp s
    {L"\u03C3", L"\u03A3", L"\u03C2"},     // sigma, capital, final
    {L"k", L"K", L"\u212A"},               // Kelvin sign
    {L"i", L"I", L"\u0130", L"\u0131"},    // dotted capital I, dotless i
    {L"\u00E5", L"\u00C5", L"\u212B"},     // Angstrom sign
    {L"\u00E9", L"\u00C9", L"e\u0301"},    // precomposed and combining acute
    {L"\uFB01", L"fi", L"FI"},             // ligature
    {L"\u01C6", L"\u01C5", L"\u01C4"},     // dz with caron: lower, title, upper
    {L" ", L"\u00A0", L"\t"},              // blanks
    {L"1"},
    {L"-"},
};

// A name as the groups of its pieces.
using Shape = std::vector<std::size_t>;

Shape randomShape(std::mt19937& random, std::size_t maxGroups) {
  Shape shape(std::uniform_int_distribution<std::size_t>(0, maxGroups)(random));
  for (std::size_t& group : shape)
    group = std::uniform_int_distribution<std::size_t>(0, kPieceGroups.size() - 1)(random);
  return shape;
}

// One variant of a name: a random piece of each of its groups.
std::wstring variant(std::mt19937& random, const Shape& shape) {
  std::wstring text;
  for (std::size_t group : shape) {
    const auto& pieces = kPieceGroups[group];
    text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
  }
  return text;
}

template <class T>
const T& pick(std::mt19937& random, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

bool chance(std::mt19937& random, int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; }

// Resource ids that catalog codes name: in both test string modules (with
// other texts), in one of them, present but empty, and in none.
const std::vector<std::string> kResourceIds = {"2001", "2004", "2005", "2002", "2006"};
// The texts those resources have in the test modules, asked for as codes.
const std::vector<std::wstring> kResourceTexts = {L"\\TqText \"aus Ressource\"", L"\\tqtext \"Anders\"", L"Datum",
                                                  L"Kategorie", L"Kategorie aus Ressource"};

const std::vector<std::string> kFieldIds = {"0", "-1", "4294967295", "1", "2", "3", "4", "5", "7", "12", ""};
const std::vector<std::string> kCategoryIds = {"0", "-1", "1", "2", "3", "9"};
const std::vector<std::string> kValueTypeWords = {"Long", "Double", "String", "Date"};
const std::vector<std::string> kUnitTypeWords = {"", "Unitless", "Distance", "Area", "Distance,Area", "Angle"};

// A random catalog file and the questions to ask of it.
struct RandomCatalog {
  std::string xml;
  std::vector<std::wstring> names;  // field and category names, and strangers
  std::vector<std::wstring> codes;
  std::vector<std::wstring> units;
};

// A random catalog of up to 40 fields, or of exactly `fields`.
RandomCatalog randomCatalog(std::mt19937& random, int fields = -1) {
  RandomCatalog c;
  std::vector<Shape> fieldNames, categoryNames, codes, units;
  for (int i = 0; i < 8; ++i) fieldNames.push_back(randomShape(random, 3));
  for (int i = 0; i < 6; ++i) categoryNames.push_back(randomShape(random, 2));
  for (int i = 0; i < 6; ++i) codes.push_back(randomShape(random, 3));
  for (int i = 0; i < 5; ++i) units.push_back(randomShape(random, 2));

  const int fieldCount = fields >= 0 ? fields : std::uniform_int_distribution<int>(0, 40)(random);
  std::string xml = "<Fields>";
  for (int f = 0; f < fieldCount; ++f) {
    xml += "<Field";
    if (chance(random, 90)) xml += " fieldId=\"" + pick(random, kFieldIds) + "\"";
    if (chance(random, 90)) xml += " name=\"" + xmlEscaped(variant(random, pick(random, fieldNames))) + "\"";
    xml += ">";
    if (chance(random, 85)) {
      xml += "<FieldCode";
      if (chance(random, 30)) xml += " resId=\"" + pick(random, kResourceIds) + "\"";
      xml += ">" + xmlEscaped(variant(random, pick(random, codes))) + "</FieldCode>";
    }
    if (chance(random, 85)) {
      std::wstring list;
      for (int n = std::uniform_int_distribution<int>(0, 4)(random); n > 0; --n) {
        std::wstring name = chance(random, 85) ? variant(random, pick(random, categoryNames)) : L"stranger";
        if (chance(random, 15)) name = L"\"" + name + L"\"";
        if (chance(random, 20)) name = L" " + name + L" ";
        list += name + pick(random, std::vector<std::wstring>{L",", L";", L", ", L";;"});
      }
      xml += "<FieldCategories>" + xmlEscaped(list) + "</FieldCategories>";
    }
    xml += "</Field>";
  }
  xml += "</Fields><Categories>";
  for (int k = 0, count = std::uniform_int_distribution<int>(0, 10)(random); k < count; ++k) {
    xml += "<Category";
    if (chance(random, 90)) xml += " catId=\"" + pick(random, kCategoryIds) + "\"";
    if (chance(random, 95)) xml += " name=\"" + xmlEscaped(variant(random, pick(random, categoryNames))) + "\"";
    xml += "/>";
  }
  xml += "</Categories><DataTypes>";
  for (int k = 0, count = std::uniform_int_distribution<int>(0, 12)(random); k < count; ++k) {
    xml += "<DataType dataType=\"" + pick(random, kValueTypeWords) + "\"";
    const std::string& unit = pick(random, kUnitTypeWords);
    if (!unit.empty()) xml += " unitType=\"" + unit + "\"";
    xml += "/>";
  }
  xml += "</DataTypes><Units>";
  for (int k = 0, count = std::uniform_int_distribution<int>(0, 10)(random); k < count; ++k)
    xml += "<Unit name=\"" + xmlEscaped(variant(random, pick(random, units))) + "\" unitType=\"" +
           pick(random, kUnitTypeWords) + "\"/>";
  xml += "</Units>";
  c.xml = "<?xml version=\"1.0\"?>\n<FieldCatalog><Torquel>" + xml + "</Torquel></FieldCatalog>\n";

  // The questions: every name in several variants, strangers, the empty text.
  for (int round = 0; round < 3; ++round) {
    for (const Shape& shape : fieldNames) c.names.push_back(variant(random, shape));
    for (const Shape& shape : categoryNames) c.names.push_back(variant(random, shape));
    for (const Shape& shape : codes) c.codes.push_back(variant(random, shape));
    for (const Shape& shape : units) c.units.push_back(variant(random, shape));
  }
  for (int i = 0; i < 4; ++i) c.names.push_back(variant(random, randomShape(random, 3)));
  c.names.push_back(L"");
  c.codes.push_back(L"");
  c.codes.insert(c.codes.end(), kResourceTexts.begin(), kResourceTexts.end());
  c.units.push_back(L"");
  return c;
}

const std::vector<unsigned> kAskedIds = {0, 1, 2, 3, 4, 5, 6, 7, 9, 12, 13, 4294967295u, 4294967294u};
const std::vector<std::int32_t> kAskedValueTypes = {0, 1, 2, 4, 8, 0x10};
const std::vector<std::int32_t> kAskedUnitTypes = {0, 1, 2, 3, 4, 5, 8};

// The catalog's text lookup as the walk answers it, with the rules it keeps
// before any walk (an empty text finds nothing).
CTqFdUiField* walkedFieldByText(const CTqFdUiFieldCatalog& catalog, const std::wstring& text, bool byName) {
  return text.empty() ? nullptr : TqCatalogLinear::fieldByText(catalog, text.c_str(), byName);
}

std::string shown(const std::wstring& text) {
  std::string quoted(1, '"');
  quoted += TqUt::toUtf8(text);
  quoted += '"';
  return quoted;
}

// Asks every question of the catalog's lookups and of the walks, and expects
// the very same records.
void expectLookupsAsWalked(const CTqFdUiFieldCatalog& catalog, const RandomCatalog& questions) {
  for (unsigned id : kAskedIds) {
    SCOPED_TRACE("id " + std::to_string(id));
    EXPECT_EQ(catalog.GetField(id), TqCatalogLinear::fieldById(catalog, id));
    EXPECT_EQ(catalog.GetCategory(id), TqCatalogLinear::categoryById(catalog, id));
    EXPECT_EQ(catalog.GetCategoryOfField(id), TqCatalogLinear::categoryOfField(catalog, id));
  }
  auto byText = [&](const std::wstring& text, bool byName) {
    SCOPED_TRACE((byName ? "name " : "code ") + shown(text));
    CTqFdUiField* field = nullptr;
    CTqFdUiFieldCategory* category = nullptr;
    const bool found = catalog.GetField(text.c_str(), &field, &category, byName ? 1 : 0);
    CTqFdUiField* walked = walkedFieldByText(catalog, text, byName);
    EXPECT_EQ(field, walked);
    EXPECT_EQ(found, walked != nullptr);
    CTypedPtrArray<CTqFdUiFieldCategory*> categories;
    if (walked) TqCatalogLinear::categoriesOfField(catalog, *walked, categories);
    EXPECT_EQ(category, TqCatalogLinear::chooseCategory(categories, true));
  };
  for (const std::wstring& name : questions.names) {
    byText(name, true);
    SCOPED_TRACE("category " + shown(name));
    EXPECT_EQ(catalog.GetCategory(name.c_str()), TqCatalogLinear::categoryByName(catalog, name.c_str()));
  }
  for (const std::wstring& code : questions.codes) byText(code, false);
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    const CTqFdUiField* field = catalog.GetFieldAt(i);
    SCOPED_TRACE("categories of field " + std::to_string(i) + " " + shown(field->fieldCategories.str()));
    CTypedPtrArray<CTqFdUiFieldCategory*> indexed, walked;
    EXPECT_EQ(catalog.GetCategory(field, indexed), TqCatalogLinear::categoriesOfField(catalog, *field, walked));
    EXPECT_TRUE(std::equal(indexed.begin(), indexed.end(), walked.begin(), walked.end()));
  }
  for (std::int32_t valueType : kAskedValueTypes) {
    for (std::int32_t unitType : kAskedUnitTypes) {
      const TqDataType type{valueType, unitType};
      SCOPED_TRACE("data type " + std::to_string(valueType) + ":" + std::to_string(unitType));
      EXPECT_EQ(catalog.GetDataType(type), TqCatalogLinear::dataType(catalog, type));
    }
  }
  for (const std::wstring& unit : questions.units) {
    SCOPED_TRACE("unit " + shown(unit));
    EXPECT_EQ(catalog.GetUnit(unit.c_str()), TqCatalogLinear::unitByName(catalog, unit.c_str()));
    // The unit type of a unit text: blanks around it do not count.
    const std::wstring padded = L" \t" + unit + L"  ";
    CStdStr trimmed(padded);
    trimmed.Trim();
    const CTqFdUiUnit* walked = TqCatalogLinear::unitByName(catalog, trimmed);
    EXPECT_EQ(FindUnitType(padded.c_str()), walked ? walked->unitType : 0);
  }
}

// The fixture: the field manager's catalog (the one the unit lookup reads),
// empty before and after each test, and a second string module.
class LookupIndexTest : public CatalogTest {
protected:
  void SetUp() override {
    CatalogTest::SetUp();
    catalog().Reset();
    otherStrings_ = TqUtResource::loadDll(TqUt::fromUtf8(TQ_BUILD_LIB_DIR "/TqLookupStrings.dll").c_str(), 0, 0);
    ASSERT_NE(otherStrings_, nullptr);
  }
  void TearDown() override {
    catalog().Reset();
    if (otherStrings_) TqUtResource::freeDll(otherStrings_, 0);
    CatalogTest::TearDown();
  }
  static CTqFdUiFieldCatalog& catalog() { return *TqFdUiGetFieldCatalog(); }
  bool load(const std::string& xml) { return catalog().Load(file("lookups.fdc", xml).c_str()); }

  // The current resource modules the questions are asked under: the test
  // strings, the other test strings, the host's own strings.
  std::vector<HINSTANCE> modules() const { return {strings_, otherStrings_, nullptr}; }

  HINSTANCE otherStrings_ = nullptr;
};

}  // namespace

TEST_F(LookupIndexTest, RandomCatalogsAnswerAsTheWalksInEveryLocaleAndResourceModule) {
  const std::vector<std::locale> locales = localesToTry();
  std::mt19937 random(20240611);
  for (int round = 0; round < 60; ++round) {
    const RandomCatalog questions = randomCatalog(random);
    // Loaded in one locale and with one resource module, asked in each.
    const std::locale& loadedIn = locales[static_cast<std::size_t>(round) % locales.size()];
    {
      GlobalLocale scope(loadedIn);
      AfxSetResourceHandle(modules()[static_cast<std::size_t>(round) % 3]);
      ASSERT_TRUE(load(questions.xml)) << questions.xml;
    }
    for (const std::locale& askedIn : locales) {
      GlobalLocale scope(askedIn);
      for (HINSTANCE module : modules()) {
        AfxSetResourceHandle(module);
        SCOPED_TRACE("round " + std::to_string(round) + ", loaded in " + loadedIn.name() + ", asked in " +
                     askedIn.name() + ", catalog " + questions.xml);
        expectLookupsAsWalked(catalog(), questions);
        if (HasFailure()) return;
      }
    }
  }
}

// Everything a field holds, as one text.
std::wstring everything(const CTqFdUiField& field) {
  auto resource = [](const TqUtResString& text) {
    return std::to_wstring(text.GetResourceId()) + L"/" + std::to_wstring(text.GetOrigin()) + L"/" +
           text.GetSource().str() + L"/" + text.GetText().str();
  };
  return std::to_wstring(field.fieldId) + L"|" + field.evalId.str() + L"|" + field.name.str() + L"|" +
         std::to_wstring(field.fieldType) + L"|" + resource(field.displayName) + L"|" + resource(field.fieldCode) +
         L"|" + field.fieldFormatType.str() + L"|" + field.fieldFormat.str() + L"|" + field.fieldCategories.str() +
         L"|" + field.optionDialogClass.str() + L"|" + std::to_wstring(field.evalOption) + L"|" +
         std::to_wstring(field.visible);
}

// A catalog large enough that its fields are read on several threads and its
// lookup indexes are built beside its categorisation: its records are those
// that its elements give each read on its own, in file order, and its lookups
// answer as the walks.
TEST_F(LookupIndexTest, ALargeCatalogReadOnSeveralThreadsIsTheOneReadInOrder) {
  std::mt19937 random(20270104);
  const RandomCatalog questions = randomCatalog(random, 20000);
  const std::wstring path = file("large.fdc", questions.xml);
  ASSERT_TRUE(catalog().Load(path.c_str()));
  TqXmlNode* root = nullptr;
  ASSERT_TRUE(CreateDOMDocument(path.c_str(), root));
  TqXmlNode* list = GetChildTree(GetChildTree(root, L"Torquel"), L"Fields");
  const TqCFTempString fieldName(L"Field");
  int read = 0;
  for (int i = 0; i < TqXmlNodeGetChildCount(list); ++i) {
    TqXmlNode* element = TqXmlNodeGetChildAtIndex(list, i);
    if (!TqXmlNodeIsElementNamed(element, fieldName.ref())) continue;
    CTqFdUiField alone;
    ASSERT_TRUE(alone.Load(element));
    ASSERT_LT(read, catalog().GetFieldCount());
    EXPECT_EQ(everything(*catalog().GetFieldAt(read)), everything(alone)) << "field " << read;
    ++read;
  }
  ReleaseDOMDocument(root);
  EXPECT_EQ(read, 20000);
  EXPECT_EQ(catalog().GetFieldCount(), read);
  expectLookupsAsWalked(catalog(), questions);
}

TEST_F(LookupIndexTest, RecordsChangedThroughTheirPointersAreSeenAfterCategorize) {
  std::mt19937 random(77);
  for (int round = 0; round < 30; ++round) {
    const RandomCatalog questions = randomCatalog(random);
    ASSERT_TRUE(load(questions.xml));
    CTqFdUiFieldCatalog& c = catalog();
    // Change the keys of some records of each list, as a caller holding their pointers may.
    for (int i = 0; i < c.GetFieldCount(); ++i) {
      CTqFdUiField* field = c.GetFieldAt(i);
      if (chance(random, 30)) field->name = CStdStr(pick(random, questions.names));
      if (chance(random, 20)) field->fieldId = pick(random, kAskedIds);
      if (chance(random, 20)) field->fieldCode.SetText(pick(random, questions.codes).c_str());
      if (chance(random, 20)) field->fieldCategories = CStdStr(pick(random, questions.names));
    }
    for (int i = 0; i < c.GetCategoryCount(); ++i) {
      CTqFdUiFieldCategory* category = c.GetCategoryAt(i);
      if (chance(random, 30)) category->name = CStdStr(pick(random, questions.names));
      if (chance(random, 30)) category->catId = pick(random, kAskedIds);
    }
    for (int i = 0; i < c.GetDataTypeCount(); ++i)
      if (chance(random, 40))
        c.GetDataTypeAt(i)->dataType = {pick(random, kAskedValueTypes), pick(random, kAskedUnitTypes)};
    for (int i = 0; i < c.GetUnitCount(); ++i)
      if (chance(random, 40)) c.GetUnitAt(i)->name = TqString(pick(random, questions.units));

    // Until then the index never hands out a record whose key no longer
    // matches the question.
    for (const std::wstring& name : questions.names) {
      CTqFdUiField* field = nullptr;
      if (c.GetField(name.c_str(), &field, nullptr, 1)) {
        EXPECT_EQ(field->name.CollateNoCase(name.c_str()), 0) << shown(name);
      }
      if (const CTqFdUiFieldCategory* category = c.GetCategory(name.c_str())) {
        EXPECT_EQ(category->name.CollateNoCase(name.c_str()), 0) << shown(name);
      }
    }
    for (unsigned id : kAskedIds)
      if (const CTqFdUiField* field = c.GetField(id)) {
        EXPECT_EQ(field->fieldId, id);
      }

    ASSERT_TRUE(c.Categorize());
    SCOPED_TRACE("round " + std::to_string(round));
    expectLookupsAsWalked(c, questions);
    if (HasFailure()) return;
  }
}

TEST_F(LookupIndexTest, AChangedRecordIsFoundByItsNewKeyOnceCategorized) {
  ASSERT_TRUE(
      load(catalogXml("<Fields><Field fieldId=\"1\" name=\"Date\"><FieldCode>\\TqDate</FieldCode>"
                      "<FieldCategories>Time</FieldCategories></Field>"
                      "<Field fieldId=\"2\" name=\"Time\"/></Fields>"
                      "<Categories><Category catId=\"5\" name=\"Time\"/></Categories>"
                      "<Units><Unit name=\"ft\" unitType=\"Distance\"/></Units>")));
  CTqFdUiFieldCatalog& c = catalog();
  CTqFdUiField* date = c.GetField(1u);
  ASSERT_NE(date, nullptr);
  date->name = L"Day";
  date->fieldId = 3;
  date->fieldCode.SetText(L"\\TqDay");
  c.GetCategoryAt(0)->name = L"Calendar";
  c.GetUnitAt(0)->name = TqString(L"feet");

  // What the index read at the load: the old keys no longer find the record,
  // and the new ones do not yet.
  CTqFdUiField* field = nullptr;
  EXPECT_FALSE(c.GetField(L"Date", &field, nullptr, 1));
  EXPECT_FALSE(c.GetField(L"Day", &field, nullptr, 1));
  EXPECT_EQ(c.GetField(1u), nullptr);
  EXPECT_EQ(c.GetField(3u), nullptr);
  EXPECT_EQ(c.GetCategory(L"Calendar"), nullptr);
  EXPECT_EQ(c.GetUnit(L"feet"), nullptr);

  ASSERT_TRUE(c.Categorize());
  EXPECT_TRUE(c.GetField(L"Day", &field, nullptr, 1));
  EXPECT_EQ(field, date);
  EXPECT_TRUE(c.GetField(L"\\tqday", &field, nullptr, 0));
  EXPECT_EQ(field, date);
  EXPECT_EQ(c.GetField(3u), date);
  EXPECT_EQ(c.GetField(1u), nullptr);
  EXPECT_EQ(c.GetCategory(L"calendar"), c.GetCategoryAt(0));
  EXPECT_EQ(c.GetCategory(L"Time"), nullptr);
  EXPECT_EQ(c.GetUnit(L"FEET"), c.GetUnitAt(0));
}

TEST_F(LookupIndexTest, ACodeThatNamesAResourceIsFoundByItsTextInTheCurrentModule) {
  // The first code names string 2004; the second is plainly the text that
  // 2004 has in the test strings.
  ASSERT_TRUE(
      load(catalogXml("<Fields>"
                      "<Field fieldId=\"1\"><FieldCode resId=\"2004\">\\TqFallback</FieldCode></Field>"
                      "<Field fieldId=\"2\"><FieldCode>\\TqText \"aus Ressource\"</FieldCode></Field>"
                      "</Fields>")));
  struct Case {
    const char* module;
    const wchar_t* code;
    unsigned fieldId;  // 0: none
  } cases[] = {
      {"test strings", L"\\TqText \"aus Ressource\"", 1},  // 2004 resolves to it first
      {"test strings", L"\\TqFallback", 0},
      {"other strings", L"\\TqText \"Anders\"", 1},  // what 2004 says there
      {"other strings", L"\\TqText \"aus Ressource\"", 2},
      {"host strings", L"\\TqFallback", 1},  // 2004 is not there: the element's own text
      {"host strings", L"\\TqText \"aus Ressource\"", 2},
      {"test strings", L"\\TqText \"aus Ressource\"", 1},  // and back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + TqUt::toUtf8(c.code));
    const std::string module = c.module;
    AfxSetResourceHandle(module == "test strings" ? strings_ : module == "other strings" ? otherStrings_ : nullptr);
    CTqFdUiField* field = nullptr;
    EXPECT_EQ(catalog().GetField(c.code, &field, nullptr, 0), c.fieldId != 0);
    EXPECT_EQ(field ? field->fieldId : 0u, c.fieldId);
    // The match's code is left resolved, as the walk leaves it.
    if (field) {
      EXPECT_EQ(field->fieldCode.GetText().CollateNoCase(c.code), 0);
    }
  }

  // Releasing the current module makes the host's own strings current again.
  AfxSetResourceHandle(otherStrings_);
  CTqFdUiField* field = nullptr;
  EXPECT_TRUE(catalog().GetField(L"\\TqText \"Anders\"", &field, nullptr, 0));
  ASSERT_TRUE(TqUtResource::freeDll(otherStrings_, 0));
  otherStrings_ = nullptr;
  EXPECT_FALSE(catalog().GetField(L"\\TqText \"Anders\"", &field, nullptr, 0));
  EXPECT_TRUE(catalog().GetField(L"\\TqFallback", &field, nullptr, 0));
  EXPECT_EQ(field->fieldId, 1u);
}

TEST_F(LookupIndexTest, TheLookupsFollowEveryChangeOfTheContent) {
  ASSERT_TRUE(
      load(catalogXml("<Fields><Field fieldId=\"1\" name=\"One\"><FieldCategories>A</FieldCategories></Field>"
                      "</Fields><Categories><Category catId=\"1\" name=\"A\"/></Categories>"
                      "<DataTypes><DataType dataType=\"Double\"/></DataTypes>"
                      "<Units><Unit name=\"ft\" unitType=\"Distance\"/></Units>")));
  CTqFdUiFieldCatalog& c = catalog();
  ASSERT_NE(c.GetField(1u), nullptr);
  ASSERT_NE(c.GetCategoryOfField(1u), nullptr);

  // Records read into the loaded catalog are found at once.
  ParsedXml more(
      catalogXml("<Fields><Field fieldId=\"1\" name=\"Other one\"/><Field fieldId=\"2\" name=\"Two\">"
                 "<FieldCategories>B</FieldCategories></Field></Fields>"
                 "<Categories><Category catId=\"2\" name=\"B\"/></Categories>"
                 "<Units><Unit name=\"FT\" unitType=\"Area\"/><Unit name=\"m\" unitType=\"Distance\"/></Units>"));
  ASSERT_TRUE(c.Load(more.element()));
  EXPECT_EQ(c.GetField(1u)->name, L"One");  // the first of the id still
  EXPECT_EQ(c.GetField(2u)->name, L"Two");
  CTqFdUiField* field = nullptr;
  EXPECT_TRUE(c.GetField(L"other ONE", &field, nullptr, 1));
  EXPECT_EQ(c.GetCategory(L"b"), c.GetCategoryAt(1));
  EXPECT_EQ(c.GetCategoryOfField(2u), c.GetCategoryAt(1));
  EXPECT_EQ(FindUnitType(L"ft"), 1);  // the first unit of the name
  EXPECT_EQ(FindUnitType(L"M"), 1);

  // Each list emptied: its lookups find nothing, the others still answer.
  c.DeleteFields();
  EXPECT_EQ(c.GetField(1u), nullptr);
  EXPECT_FALSE(c.GetField(L"One", &field, nullptr, 1));
  EXPECT_EQ(c.GetCategoryOfField(2u), nullptr);
  EXPECT_EQ(c.GetCategory(2u), c.GetCategoryAt(1));
  c.DeleteCategories();
  EXPECT_EQ(c.GetCategory(L"A"), nullptr);
  EXPECT_EQ(c.GetCategory(1u), nullptr);
  ASSERT_NE(c.GetDataType({2, 0}), nullptr);
  c.DeleteDataTypes();
  EXPECT_EQ(c.GetDataType({2, 0}), nullptr);
  c.DeleteUnits();
  EXPECT_EQ(FindUnitType(L"ft"), 0);
  EXPECT_EQ(c.GetUnit(L"m"), nullptr);

  // A reload replaces everything; a reset leaves nothing to find.
  ASSERT_TRUE(load(catalogXml("<Fields><Field fieldId=\"9\" name=\"Nine\"/></Fields>")));
  EXPECT_EQ(c.GetField(1u), nullptr);
  EXPECT_EQ(c.GetField(9u)->name, L"Nine");
  c.Reset();
  EXPECT_EQ(c.GetField(9u), nullptr);
  EXPECT_FALSE(c.GetField(L"Nine", &field, nullptr, 1));
}

TEST_F(LookupIndexTest, AQuestionWithoutTextFindsNothing) {
  ASSERT_TRUE(
      load(catalogXml("<Fields><Field fieldId=\"1\"/></Fields><Categories><Category/></Categories>"
                      "<Units><Unit/></Units>")));
  CTqFdUiFieldCatalog& c = catalog();
  CTqFdUiFieldCategory* category = reinterpret_cast<CTqFdUiFieldCategory*>(0x1);
  EXPECT_FALSE(c.GetCategory(static_cast<const wchar_t*>(nullptr), category));
  EXPECT_EQ(category, nullptr);
  EXPECT_EQ(c.GetUnit(nullptr), nullptr);
  EXPECT_EQ(FindUnitType(nullptr), 0);
  // An empty name is a name like any other for categories and units, not for fields.
  EXPECT_EQ(c.GetCategory(L""), c.GetCategoryAt(0));
  EXPECT_EQ(c.GetUnit(L""), c.GetUnitAt(0));
  EXPECT_EQ(FindUnitType(L"  "), 0);  // the unit without a name has no unit type
  CTqFdUiField* field = nullptr;
  EXPECT_FALSE(c.GetField(L"", &field, nullptr, 1));
}

// The table keeps the first record of each key and tells apart keys that
// share a hash, so a shared hash costs a probe and never a wrong answer.
TEST(FirstMatchTableTest, KeysThatShareAHashStayApart) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> hashes;  // of the records, in list order
    std::vector<int> keys;
    int asked;
    std::uint32_t expected;
  } cases[] = {
      {"the first of a repeated key", {7, 7, 7}, {1, 1, 1}, 1, 0},
      {"keys sharing every hash bit", {7, 7, 7}, {1, 2, 3}, 3, 2},
      {"a key not there under a shared hash", {7, 7}, {1, 2}, 4, TqCatalogIndex::FirstMatchTable::kNone},
      {"keys sharing the slot, not the tag", {1ull << 32, 2ull << 32, 3ull << 32}, {1, 2, 3}, 2, 1},
      {"an empty table", {}, {}, 1, TqCatalogIndex::FirstMatchTable::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TqCatalogIndex::FirstMatchTable table;
    table.reset(c.hashes.size());
    for (std::uint32_t place = 0; place < c.hashes.size(); ++place)
      table.add(c.hashes[place], place, [&](std::uint32_t other) { return c.keys[other] == c.keys[place]; });
    const std::size_t i = static_cast<std::size_t>(std::find(c.keys.begin(), c.keys.end(), c.asked) - c.keys.begin());
    const std::uint64_t hash = i < c.hashes.size() ? c.hashes[i] : 7;
    EXPECT_EQ(table.find(hash, [&](std::uint32_t place) { return c.keys[place] == c.asked; }), c.expected);
  }
  // A table that was never sized finds nothing.
  EXPECT_EQ(TqCatalogIndex::FirstMatchTable().find(0, [](std::uint32_t) { return true; }),
            TqCatalogIndex::FirstMatchTable::kNone);
}

TEST(FirstMatchTableTest, AFullListOfKeysIsFoundAtEveryPlace) {
  // Many records with a weak hash (a few values only): every key is found,
  // at its first place.
  TqCatalogIndex::FirstMatchTable table;
  const std::uint32_t count = 5000;
  table.reset(count);
  auto keyOf = [](std::uint32_t place) { return place % 1700; };
  auto hashOf = [](std::uint32_t key) { return static_cast<std::uint64_t>(key % 13) * 0x9E3779B97F4A7C15ull; };
  for (std::uint32_t place = 0; place < count; ++place)
    table.add(hashOf(keyOf(place)), place, [&](std::uint32_t other) { return keyOf(other) == keyOf(place); });
  for (std::uint32_t key = 0; key < 1800; ++key) {
    const std::uint32_t found = table.find(hashOf(key), [&](std::uint32_t place) { return keyOf(place) == key; });
    EXPECT_EQ(found, key < 1700 ? key : TqCatalogIndex::FirstMatchTable::kNone) << key;
  }
}

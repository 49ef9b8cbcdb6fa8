// The catalog schema against the rest of the library: the exported tag texts
// are its names, a new record's members are its fallbacks, and the records'
// readers keep or reset a member whose item is absent as it says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>

#include <tqfdui/catalog/CatalogTags.h>
#include "CatalogTestSupport.h"
#include "catalog/schema/CatalogSchema.h"

namespace {

using namespace TqCatalogSchema;

class CatalogSchemaTest : public CatalogTest {};

// A member's value as a number (0 for an empty text, 1 for any other).
double numberOf(const MemberRef& member) {
  struct Value {
    double operator()(std::uint32_t* v) const { return *v; }
    double operator()(std::int32_t* v) const { return *v; }
    double operator()(double* v) const { return *v; }
    double operator()(CStdStr* v) const { return v->IsEmpty() ? 0 : 1; }
    double operator()(TqUtResString* v) const { return v->GetText().IsEmpty() ? 0 : 1; }
    double operator()(TqString* v) const { return v->str().empty() ? 0 : 1; }
  };
  return std::visit(Value{}, member);
}

// Sets a member to a value that no fallback has.
void setOther(const MemberRef& member) {
  struct Value {
    void operator()(std::uint32_t* v) const { *v = 777; }
    void operator()(std::int32_t* v) const { *v = 777; }
    void operator()(double* v) const { *v = 777; }
    void operator()(CStdStr* v) const { *v = L"other"; }
    void operator()(TqUtResString* v) const { v->SetText(L"other"); }
    void operator()(TqString* v) const { *v = TqString(L"other"); }
  };
  std::visit(Value{}, member);
}

double fallbackOf(const Item& item) { return *item.fallback ? std::strtod(item.fallback, nullptr) : 0; }

// For each member of a new record whose item has a fallback: the member holds
// it; then, read again from an element without its items, it keeps its value
// or takes the fallback as the item's Absent says.
template <class Record>
void checkFallbacks(const char* emptyElement) {
  Record fresh;
  ParsedXml xml(emptyElement);
  for (const Member& member : kMembers) {
    if (member.record != kRecordTag<Record>) continue;
    const Item* item = find(member.record, member.item);
    ASSERT_NE(item, nullptr);
    if (!item->fallback) continue;
    const std::string what = std::string(emptyElement) + " " + member.key;
    EXPECT_EQ(numberOf(member.get(&fresh)), fallbackOf(*item)) << what;
    Record changed;
    setOther(member.get(&changed));
    ASSERT_TRUE(changed.Load(xml.element())) << what;
    if (item->absent == Absent::Resets)
      EXPECT_EQ(numberOf(member.get(&changed)), fallbackOf(*item)) << what << " resets";
    else
      EXPECT_EQ(numberOf(member.get(&changed)), 777) << what << " keeps";
  }
}

}  // namespace

TEST_F(CatalogSchemaTest, ExportedTagTextsAreTheSchemasNames) {
  const struct {
    const wchar_t* exported;
    Tag tag;
  } cases[] = {
      {XMLTAG_FIELDCATALOG, Tag::FieldCatalog},
      {XMLTAG_TORQUEL, Tag::Torquel},
      {XMLTAG_FIELD, Tag::Field},
      {XMLTAG_FORMATS, Tag::Formats},
      {XMLTAG_NAME, Tag::Name},
      {XMLTAG_FIELDID, Tag::FieldId},
      {XMLTAG_CATID, Tag::CatId},
      {XMLTAG_ATTRIB_CONVERSIONFACTOR, Tag::AttribConversionFactor},
      {XMLTAG_FACTOR, Tag::Factor},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.exported, text(c.tag));
  EXPECT_STREQ(text(Tag::ResId), kTqResStringIdAttribute);
  EXPECT_STREQ(text(Tag::Field), L"Field");
  EXPECT_STREQ(text(Tag::AttribUnitFormat), L"unitFormat");
}

TEST_F(CatalogSchemaTest, RecordsStartAtTheFallbacksAndReadAbsentItemsAsTheSchemaSays) {
  checkFallbacks<CTqFdUiField>("<Field/>");
  checkFallbacks<CTqFdUiFieldCategory>("<Category/>");
  checkFallbacks<CTqFdUiDataType>("<DataType/>");
  checkFallbacks<CTqFdUiUnit>("<Unit/>");
}

TEST_F(CatalogSchemaTest, EachNameIsOfElementsOrOfAttributesAlone) {
  for (const Item& item : kItems) {
    EXPECT_EQ(isElementName(item.name), item.kind == Kind::Element) << static_cast<int>(item.name);
    EXPECT_TRUE(isElementName(item.parent)) << static_cast<int>(item.parent);
  }
  EXPECT_TRUE(isElementName(Tag::FieldCatalog));
  EXPECT_FALSE(isElementName(Tag::ResId));
}

TEST_F(CatalogSchemaTest, EveryListHasOneKindOfRecordAndEveryMemberAKey) {
  for (const Item& item : kItems) {
    if (item.type != Type::List) continue;
    EXPECT_NE(recordOf(item.name), Tag::Count) << static_cast<int>(item.name);
    EXPECT_EQ(item.occurs, Occurs::First);
  }
  for (const Member& member : kMembers) {
    ASSERT_NE(member.key, nullptr);
    if (member.record == Tag::Field) {
      EXPECT_EQ(memberFor<CTqFdUiField>(member.item), &member) << member.key;
    }
  }
}

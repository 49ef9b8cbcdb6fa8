// The schema of the catalog file in one place: every name the file uses, where
// each element and attribute stands, its type, what an absent one leaves and
// how its text is converted, and which record member holds it. The exported
// tag constants, the record reader, the linter and dump of tqfields and the
// RELAX NG schema of the format all take what they need from here.
//
// Header-only and constant: it exports nothing and needs only public headers,
// so that the tool and the schema's generator include it (through the target
// TqCatalogSchema) without the library's other internals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include <tqfdui/catalog/DataType.h>
#include <tqfdui/catalog/Field.h>
#include <tqfdui/catalog/FieldCategory.h>
#include <tqfdui/catalog/FormatType.h>
#include <tqfdui/catalog/Unit.h>
#include <tqfdui/formats/WordMaps.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/TqString.h>
#include <tqhost/xml/ResourceString.h>

namespace TqCatalogSchema {

// Every name of the catalog file, with its text: one list makes both the
// enumeration and the texts, so that they cannot fall out of step.
#define TQ_CATALOG_NAMES(X)                                                    \
  X(FieldCatalog, L"FieldCatalog")                                             \
  X(Torquel, L"Torquel")                                                       \
  X(Fields, L"Fields")                                                         \
  X(Field, L"Field")                                                           \
  X(Categories, L"Categories")                                                 \
  X(Category, L"Category")                                                     \
  X(DataTypes, L"DataTypes")                                                   \
  X(DataType, L"DataType")                                                     \
  X(Units, L"Units")                                                           \
  X(Unit, L"Unit")                                                             \
  X(FormatTypes, L"FormatTypes")                                               \
  X(FormatType, L"FormatType")                                                 \
  X(Formats, L"Formats")                                                       \
  X(Format, L"Format")                                                         \
  X(Name, L"name")                                                             \
  X(DisplayName, L"DisplayName")                                               \
  X(HelpText, L"HelpText")                                                     \
  X(FormatString, L"FormatString")                                             \
  X(Version, L"version")                                                       \
  X(FieldId, L"fieldId")                                                       \
  X(FieldType, L"fieldType")                                                   \
  X(EvalId, L"evalId")                                                         \
  X(FieldFormatType, L"fieldFormatType")                                       \
  X(FieldFormat, L"fieldFormat")                                               \
  X(EvalOption, L"evalOption")                                                 \
  X(Visible, L"visible")                                                       \
  X(FieldCode, L"FieldCode")                                                   \
  X(FieldCategories, L"FieldCategories")                                       \
  X(OptionDialog, L"OptionDialog")                                             \
  X(Class, L"class")                                                           \
  X(CatId, L"catId")                                                           \
  X(AttribDataType, L"dataType")                                               \
  X(AttribUnitType, L"unitType")                                               \
  X(AttribFormatType, L"formatType")                                           \
  X(AttribFormat, L"format")                                                   \
  X(AttribPosition, L"position")                                               \
  X(AttribUnitFormat, L"unitFormat")                                           \
  X(AttribConversionFactor, L"conversionFactor")                               \
  X(ResId, kTqResStringIdAttribute) /* the host's resource string attribute */ \
  X(ConversionFactors, L"ConversionFactors")                                   \
  X(ConversionFactor, L"ConversionFactor")                                     \
  X(From, L"from")                                                             \
  X(To, L"to")                                                                 \
  X(Factor, L"factor")

#define TQ_CATALOG_NAME_ENUM(tag, text) tag,
enum class Tag : std::uint8_t { TQ_CATALOG_NAMES(TQ_CATALOG_NAME_ENUM) Count };
#undef TQ_CATALOG_NAME_ENUM

inline constexpr std::size_t kTagCount = static_cast<std::size_t>(Tag::Count);

#define TQ_CATALOG_NAME_TEXT(tag, text) text,
inline constexpr const wchar_t* kTagTexts[] = {TQ_CATALOG_NAMES(TQ_CATALOG_NAME_TEXT)};
#undef TQ_CATALOG_NAME_TEXT
#undef TQ_CATALOG_NAMES

// The name's text, as the file spells it.
constexpr const wchar_t* text(Tag tag) { return kTagTexts[static_cast<std::size_t>(tag)]; }

// The top-level element of a catalog file.
inline constexpr Tag kRoot = Tag::FieldCatalog;

enum class Kind : std::uint8_t { Attribute, Element };

// How the loader reads an item. Numbers are read as the host's ms_wtoi and
// ms_wtof read them, from their first characters on.
enum class Type : std::uint8_t {
  Identifier,  // an unsigned 32-bit id; an empty text reads as 0
  Integer,     // a signed 32-bit number; an empty text counts as absent
  Number,      // a floating-point number; an empty text counts as absent
  Text,        // the text as written
  Words,       // words of a word map (the item's Words) that name a number
  Resource,    // an element's text, or the host string its resId names
  ResourceId,  // the resId of a resource text: a decimal number from 1 to 65535
  FirstText,   // the first text node of an element, and nothing else of it
  Record,      // an element with items of its own
  List,        // an element whose children of one name (an Each item) are its records
};

// The word maps of Words items. The value type is one word; unit types and
// unit formats are lists of words, separated by commas, whose bits add up.
enum class Words : std::uint8_t { None, ValueType, UnitType, UnitFormat };

// The words of a word map, compared without regard to case.
constexpr std::span<const TqWordMapEntry> wordsOf(Words words) {
  switch (words) {
    case Words::ValueType: return kTqValueTypeWords;
    case Words::UnitType: return kTqUnitTypeWords;
    case Words::UnitFormat: return kTqUnitFormatWords;
    case Words::None: break;
  }
  return {};
}

// What an absent (or, for Integer and Number, empty) item does to its member.
enum class Absent : std::uint8_t {
  Keeps,   // the member keeps its value (a new record's is the fallback)
  Resets,  // the member becomes the fallback
};

// How many elements of the name the loader reads below its parent.
enum class Occurs : std::uint8_t {
  First,  // the first in document order; others are passed over
  Each,   // every one, in order: the records of a list
};

// One element or attribute of the file, below its parent element.
struct Item {
  Tag parent;
  Tag name;
  Kind kind;
  Type type;
  const char* fallback = nullptr;  // the value an absent item leaves, as a number is written
  Absent absent = Absent::Keeps;
  Words words = Words::None;
  Occurs occurs = Occurs::First;
  bool read = true;           // false: named for catalog authors and tools, passed over by the loader
  bool minusOneIsId = false;  // an Identifier whose "-1" stands for 4294967295 on purpose
};

// clang-format off
inline constexpr Item kItems[] = {
    // parent              name                         kind              type               fallback absent           words              occurs
    {Tag::FieldCatalog,    Tag::Torquel,                Kind::Element,    Type::Record},
    {Tag::Torquel,         Tag::Fields,                 Kind::Element,    Type::List},
    {Tag::Torquel,         Tag::Categories,             Kind::Element,    Type::List},
    {Tag::Torquel,         Tag::DataTypes,              Kind::Element,    Type::List},
    {Tag::Torquel,         Tag::Units,                  Kind::Element,    Type::List},
    {Tag::Torquel,         Tag::FormatTypes,            Kind::Element,    Type::List},
    {Tag::Torquel,         Tag::ConversionFactors,      Kind::Element,    Type::List,        nullptr, Absent::Keeps,   Words::None,       Occurs::First, false},
    {Tag::Fields,          Tag::Field,                  Kind::Element,    Type::Record,      nullptr, Absent::Keeps,   Words::None,       Occurs::Each},
    {Tag::Categories,      Tag::Category,               Kind::Element,    Type::Record,      nullptr, Absent::Keeps,   Words::None,       Occurs::Each},
    {Tag::DataTypes,       Tag::DataType,               Kind::Element,    Type::Record,      nullptr, Absent::Keeps,   Words::None,       Occurs::Each},
    {Tag::Units,           Tag::Unit,                   Kind::Element,    Type::Record,      nullptr, Absent::Keeps,   Words::None,       Occurs::Each},
    {Tag::FormatTypes,     Tag::FormatType,             Kind::Element,    Type::Record,      nullptr, Absent::Keeps,   Words::None,       Occurs::Each},
    {Tag::ConversionFactors, Tag::ConversionFactor,     Kind::Element,    Type::Record,      nullptr, Absent::Keeps,   Words::None,       Occurs::Each,  false},

    {Tag::Field,           Tag::FieldId,                Kind::Attribute,  Type::Identifier,  "0"},
    {Tag::Field,           Tag::Name,                   Kind::Attribute,  Type::Text},
    {Tag::Field,           Tag::FieldType,              Kind::Attribute,  Type::Integer,     "1",     Absent::Resets},
    {Tag::Field,           Tag::EvalId,                 Kind::Attribute,  Type::Text},
    {Tag::Field,           Tag::FieldFormatType,        Kind::Attribute,  Type::Text},
    {Tag::Field,           Tag::FieldFormat,            Kind::Attribute,  Type::Text},
    {Tag::Field,           Tag::EvalOption,             Kind::Attribute,  Type::Integer,     "63"},
    {Tag::Field,           Tag::Visible,                Kind::Attribute,  Type::Integer,     "-1",    Absent::Resets},
    {Tag::Field,           Tag::DisplayName,            Kind::Element,    Type::Resource},
    {Tag::Field,           Tag::FieldCode,              Kind::Element,    Type::Resource},
    {Tag::Field,           Tag::FieldCategories,        Kind::Element,    Type::FirstText},
    {Tag::Field,           Tag::OptionDialog,           Kind::Element,    Type::Record},
    {Tag::OptionDialog,    Tag::Class,                  Kind::Attribute,  Type::Text},

    {Tag::Category,        Tag::CatId,                  Kind::Attribute,  Type::Identifier,  "0",     Absent::Keeps,   Words::None,       Occurs::First, true, true},
    {Tag::Category,        Tag::Name,                   Kind::Attribute,  Type::Text},
    {Tag::Category,        Tag::Visible,                Kind::Attribute,  Type::Integer,     "-1",    Absent::Resets},
    {Tag::Category,        Tag::DisplayName,            Kind::Element,    Type::Resource},

    {Tag::DataType,        Tag::Name,                   Kind::Attribute,  Type::Text},
    {Tag::DataType,        Tag::AttribDataType,         Kind::Attribute,  Type::Words,       "0",     Absent::Keeps,   Words::ValueType},
    {Tag::DataType,        Tag::AttribUnitType,         Kind::Attribute,  Type::Words,       "0",     Absent::Keeps,   Words::UnitType},
    {Tag::DataType,        Tag::AttribFormatType,       Kind::Attribute,  Type::Text},
    {Tag::DataType,        Tag::AttribFormat,           Kind::Attribute,  Type::Text},
    {Tag::DataType,        Tag::DisplayName,            Kind::Element,    Type::Resource},

    {Tag::Unit,            Tag::Name,                   Kind::Attribute,  Type::Text,        "",      Absent::Resets},
    {Tag::Unit,            Tag::AttribPosition,         Kind::Attribute,  Type::Integer,     "3",     Absent::Resets},
    {Tag::Unit,            Tag::AttribUnitType,         Kind::Attribute,  Type::Words,       "0",     Absent::Resets,  Words::UnitType},
    {Tag::Unit,            Tag::AttribUnitFormat,       Kind::Attribute,  Type::Words,       "0",     Absent::Resets,  Words::UnitFormat},
    {Tag::Unit,            Tag::AttribConversionFactor, Kind::Attribute,  Type::Number,      "1"},
    {Tag::Unit,            Tag::DisplayName,            Kind::Element,    Type::Resource},

    {Tag::FormatType,      Tag::Name,                   Kind::Attribute,  Type::Text},
    {Tag::FormatType,      Tag::HelpText,               Kind::Element,    Type::Resource},
    {Tag::FormatType,      Tag::Formats,                Kind::Element,    Type::List},
    {Tag::Formats,         Tag::Format,                 Kind::Element,    Type::Record,      nullptr, Absent::Keeps,   Words::None,       Occurs::Each},
    {Tag::Format,          Tag::Version,                Kind::Attribute,  Type::Text},
    {Tag::Format,          Tag::DisplayName,            Kind::Element,    Type::Resource},
    {Tag::Format,          Tag::FormatString,           Kind::Element,    Type::Resource},

    // Every resource text, wherever it stands, may name a host string instead.
    {Tag::DisplayName,     Tag::ResId,                  Kind::Attribute,  Type::ResourceId},
    {Tag::HelpText,        Tag::ResId,                  Kind::Attribute,  Type::ResourceId},
    {Tag::FieldCode,       Tag::ResId,                  Kind::Attribute,  Type::ResourceId},
    {Tag::FormatString,    Tag::ResId,                  Kind::Attribute,  Type::ResourceId},

    // Conversions for tools, beside the units' own factors.
    {Tag::ConversionFactor, Tag::From,                  Kind::Attribute,  Type::Text,        nullptr, Absent::Keeps,   Words::None,       Occurs::First, false},
    {Tag::ConversionFactor, Tag::To,                    Kind::Attribute,  Type::Text,        nullptr, Absent::Keeps,   Words::None,       Occurs::First, false},
    {Tag::ConversionFactor, Tag::Factor,                Kind::Attribute,  Type::Text,        nullptr, Absent::Keeps,   Words::None,       Occurs::First, false},
};
// clang-format on

// The items below an element, in the table's order (the order the loader reads
// them in), filtered by kind; calls `visit` (const Item&) for each.
template <class Visit>
constexpr void forEachItem(Tag parent, Kind kind, Visit&& visit) {
  for (const Item& item : kItems)
    if (item.parent == parent && item.kind == kind) visit(item);
}

// The item `name` below `parent`, or null.
constexpr const Item* find(Tag parent, Tag name) {
  for (const Item& item : kItems)
    if (item.parent == parent && item.name == name) return &item;
  return nullptr;
}

// True for a name of elements (the root, or an Element item), false for a
// name of attributes.
constexpr bool isElementName(Tag tag) {
  if (tag == kRoot) return true;
  for (const Item& item : kItems)
    if (item.name == tag) return item.kind == Kind::Element;
  return false;
}

// The element of a list's records (its Each item), or Tag::Count for none.
constexpr Tag recordOf(Tag list) {
  for (const Item& item : kItems)
    if (item.parent == list && item.occurs == Occurs::Each) return item.name;
  return Tag::Count;
}

// Where a record keeps an item's value.
using MemberRef = std::variant<std::uint32_t*, std::int32_t*, double*, CStdStr*, TqUtResString*, TqString*>;

// One member of a record, filled by the item `item` of the record's element
// (for OptionDialog: its class attribute), or by an item below it.
struct Member {
  Tag record;
  Tag item;
  const char* key;                 // the member's name, as dump writes it
  MemberRef (*get)(void* record);  // the member of a record of the kind `record` names
};

template <class Record, auto Pointer>
MemberRef memberOf(void* record) {
  return &(static_cast<Record*>(record)->*Pointer);
}
inline MemberRef valueTypeOf(void* record) { return &static_cast<CTqFdUiDataType*>(record)->dataType.valueType; }
inline MemberRef unitTypeOf(void* record) { return &static_cast<CTqFdUiDataType*>(record)->dataType.unitType; }

// The record kind of each record element.
template <class Record>
constexpr Tag kRecordTag = Tag::Count;
template <>
inline constexpr Tag kRecordTag<CTqFdUiField> = Tag::Field;
template <>
inline constexpr Tag kRecordTag<CTqFdUiFieldCategory> = Tag::Category;
template <>
inline constexpr Tag kRecordTag<CTqFdUiDataType> = Tag::DataType;
template <>
inline constexpr Tag kRecordTag<CTqFdUiUnit> = Tag::Unit;
template <>
inline constexpr Tag kRecordTag<CTqFdUiFieldFormatType> = Tag::FormatType;
template <>
inline constexpr Tag kRecordTag<TQFDUI_FORMAT> = Tag::Format;

// The members that the items fill, each record's in the order the record
// declares them (the order dump writes them in). A category's members and a
// format type's formats are lists of the catalog, not items of the file.
// clang-format off
inline constexpr Member kMembers[] = {
    {Tag::Field,      Tag::FieldId,                "fieldId",           &memberOf<CTqFdUiField, &CTqFdUiField::fieldId>},
    {Tag::Field,      Tag::EvalId,                 "evalId",            &memberOf<CTqFdUiField, &CTqFdUiField::evalId>},
    {Tag::Field,      Tag::Name,                   "name",              &memberOf<CTqFdUiField, &CTqFdUiField::name>},
    {Tag::Field,      Tag::FieldType,              "fieldType",         &memberOf<CTqFdUiField, &CTqFdUiField::fieldType>},
    {Tag::Field,      Tag::DisplayName,            "displayName",       &memberOf<CTqFdUiField, &CTqFdUiField::displayName>},
    {Tag::Field,      Tag::FieldCode,              "fieldCode",         &memberOf<CTqFdUiField, &CTqFdUiField::fieldCode>},
    {Tag::Field,      Tag::FieldFormatType,        "fieldFormatType",   &memberOf<CTqFdUiField, &CTqFdUiField::fieldFormatType>},
    {Tag::Field,      Tag::FieldFormat,            "fieldFormat",       &memberOf<CTqFdUiField, &CTqFdUiField::fieldFormat>},
    {Tag::Field,      Tag::FieldCategories,        "fieldCategories",   &memberOf<CTqFdUiField, &CTqFdUiField::fieldCategories>},
    {Tag::Field,      Tag::OptionDialog,           "optionDialogClass", &memberOf<CTqFdUiField, &CTqFdUiField::optionDialogClass>},
    {Tag::Field,      Tag::EvalOption,             "evalOption",        &memberOf<CTqFdUiField, &CTqFdUiField::evalOption>},
    {Tag::Field,      Tag::Visible,                "visible",           &memberOf<CTqFdUiField, &CTqFdUiField::visible>},

    {Tag::Category,   Tag::CatId,                  "catId",             &memberOf<CTqFdUiFieldCategory, &CTqFdUiFieldCategory::catId>},
    {Tag::Category,   Tag::Name,                   "name",              &memberOf<CTqFdUiFieldCategory, &CTqFdUiFieldCategory::name>},
    {Tag::Category,   Tag::DisplayName,            "displayName",       &memberOf<CTqFdUiFieldCategory, &CTqFdUiFieldCategory::displayName>},
    {Tag::Category,   Tag::Visible,                "visible",           &memberOf<CTqFdUiFieldCategory, &CTqFdUiFieldCategory::visible>},

    {Tag::DataType,   Tag::Name,                   "name",              &memberOf<CTqFdUiDataType, &CTqFdUiDataType::name>},
    {Tag::DataType,   Tag::DisplayName,            "displayName",       &memberOf<CTqFdUiDataType, &CTqFdUiDataType::displayName>},
    {Tag::DataType,   Tag::AttribDataType,         "valueType",         &valueTypeOf},
    {Tag::DataType,   Tag::AttribUnitType,         "unitType",          &unitTypeOf},
    {Tag::DataType,   Tag::AttribFormatType,       "formatType",        &memberOf<CTqFdUiDataType, &CTqFdUiDataType::formatType>},
    {Tag::DataType,   Tag::AttribFormat,           "format",            &memberOf<CTqFdUiDataType, &CTqFdUiDataType::format>},

    {Tag::Unit,       Tag::Name,                   "name",              &memberOf<CTqFdUiUnit, &CTqFdUiUnit::name>},
    {Tag::Unit,       Tag::DisplayName,            "displayName",       &memberOf<CTqFdUiUnit, &CTqFdUiUnit::displayName>},
    {Tag::Unit,       Tag::AttribPosition,         "position",          &memberOf<CTqFdUiUnit, &CTqFdUiUnit::position>},
    {Tag::Unit,       Tag::AttribUnitType,         "unitType",          &memberOf<CTqFdUiUnit, &CTqFdUiUnit::unitType>},
    {Tag::Unit,       Tag::AttribUnitFormat,       "unitFormat",        &memberOf<CTqFdUiUnit, &CTqFdUiUnit::unitFormat>},
    {Tag::Unit,       Tag::AttribConversionFactor, "conversionFactor",  &memberOf<CTqFdUiUnit, &CTqFdUiUnit::conversionFactor>},

    {Tag::FormatType, Tag::Name,                   "name",              &memberOf<CTqFdUiFieldFormatType, &CTqFdUiFieldFormatType::name>},
    {Tag::FormatType, Tag::HelpText,               "helpText",          &memberOf<CTqFdUiFieldFormatType, &CTqFdUiFieldFormatType::helpText>},

    {Tag::Format,     Tag::DisplayName,            "displayName",       &memberOf<TQFDUI_FORMAT, &TQFDUI_FORMAT::displayName>},
    {Tag::Format,     Tag::FormatString,           "formatString",      &memberOf<TQFDUI_FORMAT, &TQFDUI_FORMAT::formatString>},
    {Tag::Format,     Tag::Version,                "version",           &memberOf<TQFDUI_FORMAT, &TQFDUI_FORMAT::version>},
};
// clang-format on

// The members of a kind of record, in their order; calls `visit` (const
// Member&, MemberRef) for each member of `record`.
template <class Record, class Visit>
void forEachMember(Record& record, Visit&& visit) {
  static_assert(kRecordTag<Record> != Tag::Count, "not a record of the catalog");
  for (const Member& member : kMembers)
    if (member.record == kRecordTag<Record>) visit(member, member.get(&record));
}

// The member of `record` that the item `item` fills, or null when none does.
template <class Record>
const Member* memberFor(Tag item) {
  for (const Member& member : kMembers)
    if (member.record == kRecordTag<Record> && member.item == item) return &member;
  return nullptr;
}

// The key of a list of records as dump writes it: the list's records in the
// plural ("fields", "formatTypes").
constexpr const char* listKey(Tag list) {
  switch (list) {
    case Tag::Fields: return "fields";
    case Tag::Categories: return "categories";
    case Tag::DataTypes: return "dataTypes";
    case Tag::Units: return "units";
    case Tag::FormatTypes: return "formatTypes";
    case Tag::Formats: return "formats";
    default: return nullptr;
  }
}

namespace Checks {
// Every item's parent is the root or an element that the table places.
constexpr bool everyParentPlaced() {
  for (const Item& item : kItems) {
    if (item.parent == kRoot) continue;
    bool placed = false;
    for (const Item& other : kItems) placed = placed || (other.kind == Kind::Element && other.name == item.parent);
    if (!placed) return false;
  }
  return true;
}
// Every member is filled by an item of its record's element.
constexpr bool everyMemberFilled() {
  for (const Member& member : kMembers) {
    bool filled = false;
    for (const Item& item : kItems) filled = filled || (item.parent == member.record && item.name == member.item);
    if (!filled) return false;
  }
  return true;
}
static_assert(everyParentPlaced(), "an item below an element that the schema does not place");
static_assert(everyMemberFilled(), "a member that no item of its record fills");
}  // namespace Checks

}  // namespace TqCatalogSchema

// The names of the catalog file's elements and attributes, as the schema spells them.
#include <tqfdui/catalog/CatalogTags.h>

#include "catalog/schema/CatalogSchema.h"

using TqCatalogSchema::Tag;
using TqCatalogSchema::text;

// Gives the catalog readers the element and attribute names as plain wide-string pointers, each
// taken from the schema's text() for one Tag, so that a spelling is changed in the schema and not
// here. constinit makes the compiler reject an initialiser that is not constant, so the pointers
// are set before any dynamic initialiser runs and static objects elsewhere can use them. They go
// to lookups by name such as GetChildTree; OpenCatalog, for one, finds the catalog's root element
// through XMLTAG_FIELDCATALOG.
constinit const wchar_t* const XMLTAG_FIELDCATALOG = text(Tag::FieldCatalog);
// The level between the root and the lists: CTqFdUiFieldCatalog looks for the lists below this
// element only, and loading from a node returns false without it.
constinit const wchar_t* const XMLTAG_TORQUEL = text(Tag::Torquel);
// Plural and singular work as a pair here: the loader finds the Fields list, then reads only those
// of its children that are named Field and skips the others.
constinit const wchar_t* const XMLTAG_FIELDS = text(Tag::Fields);
constinit const wchar_t* const XMLTAG_FIELD = text(Tag::Field);
constinit const wchar_t* const XMLTAG_CATEGORIES = text(Tag::Categories);
constinit const wchar_t* const XMLTAG_CATEGORY = text(Tag::Category);
constinit const wchar_t* const XMLTAG_DATATYPES = text(Tag::DataTypes);
constinit const wchar_t* const XMLTAG_DATATYPE = text(Tag::DataType);
constinit const wchar_t* const XMLTAG_UNITS = text(Tag::Units);
constinit const wchar_t* const XMLTAG_UNIT = text(Tag::Unit);
constinit const wchar_t* const XMLTAG_FORMATTYPES = text(Tag::FormatTypes);
constinit const wchar_t* const XMLTAG_FORMATTYPE = text(Tag::FormatType);
constinit const wchar_t* const XMLTAG_FORMATS = text(Tag::Formats);
constinit const wchar_t* const XMLTAG_FORMAT = text(Tag::Format);
constinit const wchar_t* const XMLTAG_NAME = text(Tag::Name);
constinit const wchar_t* const XMLTAG_DISPLAYNAME = text(Tag::DisplayName);
constinit const wchar_t* const XMLTAG_HELPTEXT = text(Tag::HelpText);
constinit const wchar_t* const XMLTAG_FORMATSTRING = text(Tag::FormatString);
constinit const wchar_t* const XMLTAG_VERSION = text(Tag::Version);
constinit const wchar_t* const XMLTAG_FIELDID = text(Tag::FieldId);
constinit const wchar_t* const XMLTAG_FIELDTYPE = text(Tag::FieldType);
constinit const wchar_t* const XMLTAG_EVALID = text(Tag::EvalId);
constinit const wchar_t* const XMLTAG_FIELDFORMATTYPE = text(Tag::FieldFormatType);
constinit const wchar_t* const XMLTAG_FIELDFORMAT = text(Tag::FieldFormat);
constinit const wchar_t* const XMLTAG_EVALOPTION = text(Tag::EvalOption);
constinit const wchar_t* const XMLTAG_VISIBLE = text(Tag::Visible);
constinit const wchar_t* const XMLTAG_FIELDCODE = text(Tag::FieldCode);
// The text under this name can hold several category names, parted by commas or semicolons: "A; B"
// puts a field in both A and B.
constinit const wchar_t* const XMLTAG_FIELDCATEGORIES = text(Tag::FieldCategories);
constinit const wchar_t* const XMLTAG_OPTIONDIALOG = text(Tag::OptionDialog);
constinit const wchar_t* const XMLTAG_CLASS = text(Tag::Class);
constinit const wchar_t* const XMLTAG_CATID = text(Tag::CatId);
constinit const wchar_t* const XMLTAG_ATTRIB_DATATYPE = text(Tag::AttribDataType);
constinit const wchar_t* const XMLTAG_ATTRIB_UNITTYPE = text(Tag::AttribUnitType);
constinit const wchar_t* const XMLTAG_ATTRIB_FORMATTYPE = text(Tag::AttribFormatType);
constinit const wchar_t* const XMLTAG_ATTRIB_FORMAT = text(Tag::AttribFormat);
constinit const wchar_t* const XMLTAG_ATTRIB_POSITION = text(Tag::AttribPosition);
constinit const wchar_t* const XMLTAG_ATTRIB_UNITFORMAT = text(Tag::AttribUnitFormat);
constinit const wchar_t* const XMLTAG_ATTRIB_CONVERSIONFACTOR = text(Tag::AttribConversionFactor);
constinit const wchar_t* const XMLTAG_CONVERSIONFACTORS = text(Tag::ConversionFactors);
constinit const wchar_t* const XMLTAG_CONVERSIONFACTOR = text(Tag::ConversionFactor);
constinit const wchar_t* const XMLTAG_FROM = text(Tag::From);
constinit const wchar_t* const XMLTAG_TO = text(Tag::To);
constinit const wchar_t* const XMLTAG_FACTOR = text(Tag::Factor);

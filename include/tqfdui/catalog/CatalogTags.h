// The names of the catalog file's elements and attributes, exported as constants.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>

// Each points to a constant, null-terminated wide text. The loader takes every
// name it reads from these; ConversionFactors and its parts are named for
// catalog authors and tools, and the loader passes them over.
TQFD_API extern const wchar_t* const XMLTAG_FIELDCATALOG;       // "FieldCatalog": the top-level element
TQFD_API extern const wchar_t* const XMLTAG_TORQUEL;            // "Torquel": the catalog element below the top level
TQFD_API extern const wchar_t* const XMLTAG_FIELDS;             // "Fields": list of fields
TQFD_API extern const wchar_t* const XMLTAG_FIELD;              // "Field": one field
TQFD_API extern const wchar_t* const XMLTAG_CATEGORIES;         // "Categories": list of categories
TQFD_API extern const wchar_t* const XMLTAG_CATEGORY;           // "Category": one category
TQFD_API extern const wchar_t* const XMLTAG_DATATYPES;          // "DataTypes": list of data types
TQFD_API extern const wchar_t* const XMLTAG_DATATYPE;           // "DataType": one data type
TQFD_API extern const wchar_t* const XMLTAG_UNITS;              // "Units": list of units
TQFD_API extern const wchar_t* const XMLTAG_UNIT;               // "Unit": one unit
TQFD_API extern const wchar_t* const XMLTAG_FORMATTYPES;        // "FormatTypes": list of format types
TQFD_API extern const wchar_t* const XMLTAG_FORMATTYPE;         // "FormatType": one format type
TQFD_API extern const wchar_t* const XMLTAG_FORMATS;            // "Formats": the formats of a format type
TQFD_API extern const wchar_t* const XMLTAG_FORMAT;             // "Format": one format
TQFD_API extern const wchar_t* const XMLTAG_NAME;               // "name": attribute of every record element
TQFD_API extern const wchar_t* const XMLTAG_DISPLAYNAME;        // "DisplayName": the name shown to the user
TQFD_API extern const wchar_t* const XMLTAG_HELPTEXT;           // "HelpText": help text of a format type
TQFD_API extern const wchar_t* const XMLTAG_FORMATSTRING;       // "FormatString": format string of a format
TQFD_API extern const wchar_t* const XMLTAG_VERSION;            // "version": attribute of a format
TQFD_API extern const wchar_t* const XMLTAG_FIELDID;            // "fieldId": field attribute
TQFD_API extern const wchar_t* const XMLTAG_FIELDTYPE;          // "fieldType": field attribute
TQFD_API extern const wchar_t* const XMLTAG_EVALID;             // "evalId": field attribute
TQFD_API extern const wchar_t* const XMLTAG_FIELDFORMATTYPE;    // "fieldFormatType": field attribute
TQFD_API extern const wchar_t* const XMLTAG_FIELDFORMAT;        // "fieldFormat": field attribute
TQFD_API extern const wchar_t* const XMLTAG_EVALOPTION;         // "evalOption": field attribute
TQFD_API extern const wchar_t* const XMLTAG_VISIBLE;            // "visible": field and category attribute
TQFD_API extern const wchar_t* const XMLTAG_FIELDCODE;          // "FieldCode": field code of a field
TQFD_API extern const wchar_t* const XMLTAG_FIELDCATEGORIES;    // "FieldCategories": category names of a field
TQFD_API extern const wchar_t* const XMLTAG_OPTIONDIALOG;       // "OptionDialog": option dialog of a field
TQFD_API extern const wchar_t* const XMLTAG_CLASS;              // "class": attribute of OptionDialog
TQFD_API extern const wchar_t* const XMLTAG_CATID;              // "catId": category attribute
TQFD_API extern const wchar_t* const XMLTAG_ATTRIB_DATATYPE;    // "dataType": data type attribute
TQFD_API extern const wchar_t* const XMLTAG_ATTRIB_UNITTYPE;    // "unitType": data type and unit attribute
TQFD_API extern const wchar_t* const XMLTAG_ATTRIB_FORMATTYPE;  // "formatType": data type attribute
TQFD_API extern const wchar_t* const XMLTAG_ATTRIB_FORMAT;      // "format": data type attribute
TQFD_API extern const wchar_t* const XMLTAG_ATTRIB_POSITION;    // "position": unit attribute
TQFD_API extern const wchar_t* const XMLTAG_ATTRIB_UNITFORMAT;  // "unitFormat": unit attribute
TQFD_API extern const wchar_t* const XMLTAG_ATTRIB_CONVERSIONFACTOR;  // "conversionFactor": unit attribute
TQFD_API extern const wchar_t* const XMLTAG_CONVERSIONFACTORS;        // "ConversionFactors": not read by the loader
TQFD_API extern const wchar_t* const XMLTAG_CONVERSIONFACTOR;         // "ConversionFactor": not read by the loader
TQFD_API extern const wchar_t* const XMLTAG_FROM;                     // "from": not read by the loader
TQFD_API extern const wchar_t* const XMLTAG_TO;                       // "to": not read by the loader
TQFD_API extern const wchar_t* const XMLTAG_FACTOR;                   // "factor": not read by the loader

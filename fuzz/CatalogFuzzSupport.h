// What the catalog fuzz targets share: fuzzed bytes as a catalog file, the
// bundled catalog, a catalog's content written out (to compare two catalogs or
// one catalog before and after), and the lookups of the catalog done the
// plain way, by a walk in file order, to compare the catalog's answers with.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/testing/HostTesting.h>
#include <tqhost/xml/XmlTree.h>
#include "FuzzSupport.h"

namespace TqFuzz {

// The bundled catalog of the source tree.
inline const std::wstring& bundledCatalog() {
  static const std::wstring path = TqUt::fromUtf8(TQ_SOURCE_ROOT "/data/Support/TqFields.fdc");
  return path;
}

// Writes the bytes as the one catalog file of the run, in a folder of its own
// that goes when the run ends; its path.
inline const std::wstring& catalogFile(std::string_view bytes) {
  static std::string folder;
  static std::wstring path;
  if (folder.empty()) {
    char name[] = "/tmp/tqfuzz-catalog-XXXXXX";
    require(::mkdtemp(name) != nullptr, "a folder for the catalog file");
    folder = name;
    path = TqUt::fromUtf8(folder + "/TqFields.fdc");
    std::atexit([] {
      ::unlink((folder + "/TqFields.fdc").c_str());
      ::rmdir(folder.c_str());
    });
  }
  std::FILE* out = std::fopen((folder + "/TqFields.fdc").c_str(), "wb");
  require(out != nullptr, "the catalog file opens");
  require(std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(), "the catalog file is written");
  std::fclose(out);
  return path;
}

// The document's first top-level element named FieldCatalog (case ignored), or null.
inline TqXmlNode* catalogElement(TqXmlNode* document) {
  const TqCFTempString name(L"FieldCatalog");
  for (int i = 0; i < TqXmlNodeGetChildCount(document); ++i) {
    TqXmlNode* child = TqXmlNodeGetChildAtIndex(document, i);
    if (TqXmlNodeIsElementNamed(child, name.ref())) return child;
  }
  return nullptr;
}

// Resource strings as records hold them, before and after they are resolved.
inline std::wstring resString(const TqUtResString& s) {
  return std::to_wstring(s.GetResourceId()) + L"/" + std::to_wstring(s.GetOrigin()) + L"/" + s.GetSource().str() +
         L"/" + s.GetText().str();
}

inline std::wstring number(double value) {
  if (std::isnan(value)) return L"nan";
  wchar_t text[64];
  std::swprintf(text, 64, L"%a", value);
  return text;
}

// Every record of the catalog with every member, and each category's members
// by their index in the field list; with `path`, the path too.
inline std::wstring contentOf(const CTqFdUiFieldCatalog& catalog, bool path) {
  std::wstring out;
  auto line = [&out](std::initializer_list<std::wstring> parts) {
    for (const std::wstring& part : parts) out += part + L"\x1F";
    out += L"\n";
  };
  if (path) line({L"path", catalog.GetPath().str()});
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    const CTqFdUiField* f = catalog.GetFieldAt(i);
    line({L"field", std::to_wstring(f->fieldId), f->evalId.str(), f->name.str(), std::to_wstring(f->fieldType),
          resString(f->displayName), resString(f->fieldCode), f->fieldFormatType.str(), f->fieldFormat.str(),
          f->fieldCategories.str(), f->optionDialogClass.str(), std::to_wstring(f->evalOption),
          std::to_wstring(f->visible)});
  }
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    const CTqFdUiFieldCategory* c = catalog.GetCategoryAt(i);
    std::wstring members;
    for (const CTqFdUiField* member : c->fields) {
      int index = 0;
      while (index < catalog.GetFieldCount() && catalog.GetFieldAt(index) != member) ++index;
      members += std::to_wstring(index) + L",";
    }
    line({L"category", std::to_wstring(c->catId), c->name.str(), resString(c->displayName), std::to_wstring(c->visible),
          members});
  }
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    const CTqFdUiDataType* d = catalog.GetDataTypeAt(i);
    line({L"datatype", d->name.str(), resString(d->displayName), std::to_wstring(d->dataType.valueType),
          std::to_wstring(d->dataType.unitType), d->formatType.str(), d->format.str()});
  }
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    const CTqFdUiUnit* u = catalog.GetUnitAt(i);
    line({L"unit", u->name.str(), u->displayName.str(), std::to_wstring(u->position), std::to_wstring(u->unitType),
          std::to_wstring(u->unitFormat), number(u->conversionFactor)});
  }
  for (int i = 0; i < catalog.GetFormatTypeCount(); ++i) {
    const CTqFdUiFieldFormatType* t = catalog.GetFormatTypeAt(i);
    line({L"formattype", t->name.str(), resString(t->helpText)});
    for (const auto& format : t->formats)
      line({L"format", resString(format->displayName), resString(format->formatString), format->version.str()});
  }
  for (const TqUnit* u : catalog.GetUnitList())
    line({L"unitlist", u->name.str(), u->displayName.str(), std::to_wstring(u->position), std::to_wstring(u->unitType),
          std::to_wstring(u->unitFormat), number(u->conversionFactor)});
  return out;
}

// Every record of the catalog, by address, in order.
inline std::vector<const void*> recordsOf(const CTqFdUiFieldCatalog& catalog) {
  std::vector<const void*> out;
  for (int i = 0; i < catalog.GetFieldCount(); ++i) out.push_back(catalog.GetFieldAt(i));
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) out.push_back(catalog.GetCategoryAt(i));
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) out.push_back(catalog.GetDataTypeAt(i));
  for (int i = 0; i < catalog.GetUnitCount(); ++i) out.push_back(catalog.GetUnitAt(i));
  for (int i = 0; i < catalog.GetFormatTypeCount(); ++i) {
    out.push_back(catalog.GetFormatTypeAt(i));
    for (const auto& format : catalog.GetFormatTypeAt(i)->formats) out.push_back(format.get());
  }
  for (const TqUnit* u : catalog.GetUnitList()) out.push_back(u);
  return out;
}

// The plain lookups: a walk over a list in file order, names matched by the
// case-insensitive collation of CStdStr.
namespace Plain {

inline bool sameName(const CStdStr& a, const wchar_t* b) { return a.CollateNoCase(b) == 0; }

inline CTqFdUiField* fieldById(const CTqFdUiFieldCatalog& c, unsigned id) {
  for (int i = 0; i < c.GetFieldCount(); ++i)
    if (c.GetFieldAt(i)->fieldId == id) return c.GetFieldAt(i);
  return nullptr;
}

inline CTqFdUiField* fieldByName(const CTqFdUiFieldCatalog& c, const wchar_t* name) {
  if (!name || !*name) return nullptr;
  for (int i = 0; i < c.GetFieldCount(); ++i)
    if (sameName(c.GetFieldAt(i)->name, name)) return c.GetFieldAt(i);
  return nullptr;
}

inline CTqFdUiFieldCategory* categoryById(const CTqFdUiFieldCatalog& c, unsigned id) {
  for (int i = 0; i < c.GetCategoryCount(); ++i)
    if (c.GetCategoryAt(i)->catId == id) return c.GetCategoryAt(i);
  return nullptr;
}

inline CTqFdUiFieldCategory* categoryByName(const CTqFdUiFieldCatalog& c, const wchar_t* name) {
  if (!name) return nullptr;
  for (int i = 0; i < c.GetCategoryCount(); ++i)
    if (sameName(c.GetCategoryAt(i)->name, name)) return c.GetCategoryAt(i);
  return nullptr;
}

// A field's categories: its names split as the host's splitter cuts them
// (",;", option 15), each looked up; names that find nothing are dropped.
inline std::vector<CTqFdUiFieldCategory*> categoriesOf(const CTqFdUiFieldCatalog& c, const CTqFdUiField* field) {
  CStdContainer<CStdStr> names;
  TqUt::ParseDelimitedString(field->fieldCategories, L",;", names, 15);
  std::vector<CTqFdUiFieldCategory*> out;
  for (const CStdStr& name : names)
    if (CTqFdUiFieldCategory* category = categoryByName(c, name)) out.push_back(category);
  return out;
}

inline CTqFdUiFieldFormatType* formatTypeByName(const CTqFdUiFieldCatalog& c, const wchar_t* name) {
  if (!name) return nullptr;
  for (int i = 0; i < c.GetFormatTypeCount(); ++i)
    if (sameName(c.GetFormatTypeAt(i)->name, name)) return c.GetFormatTypeAt(i);
  return nullptr;
}

// An exact pair, else the last data type of the value type with unit type 0.
inline CTqFdUiDataType* dataType(const CTqFdUiFieldCatalog& c, const TqDataType& type) {
  CTqFdUiDataType* generic = nullptr;
  for (int i = 0; i < c.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* d = c.GetDataTypeAt(i);
    if (d->dataType.valueType != type.valueType) continue;
    if (d->dataType.unitType == type.unitType) return d;
    if (d->dataType.unitType == 0) generic = d;
  }
  return generic;
}

}  // namespace Plain

}  // namespace TqFuzz

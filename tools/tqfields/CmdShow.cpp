// tqfields show: the bundled (or named) catalog as a host loads it, for a person to read.
#include <cstdio>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/manager/FieldManager.h>
#include "CatalogTool.h"
#include "Commands.h"
#include "HostSession.h"

namespace {

using TqTool::utf8;

std::string resolved(TqUtResString& text) {
  text.LoadFromResource(nullptr);
  return utf8(text.GetText());
}

std::string categoryId(std::uint32_t id) { return id == kTqNoCategoryId ? std::string("-1") : std::to_string(id); }

void printCategories(CTqFdUiFieldCatalog& catalog) {
  std::printf("\nCategories\n");
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* category = catalog.GetCategoryAt(i);
    std::printf("  %s  (name %s, id %s, %d field%s)\n", resolved(category->displayName).c_str(),
                utf8(category->name).c_str(), categoryId(category->catId).c_str(), category->fields.GetSize(),
                category->fields.GetSize() == 1 ? "" : "s");
    for (CTqFdUiField* field : category->fields)
      std::printf("    %6u  %-22s %-28s %s\n", field->fieldId, utf8(field->name).c_str(),
                  resolved(field->displayName).c_str(), utf8(field->evalId).c_str());
  }
  // Fields that no category lists would otherwise not be seen.
  bool header = false;
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* field = catalog.GetFieldAt(i);
    CTypedPtrArray<CTqFdUiFieldCategory*> categories;
    if (catalog.GetCategory(field, categories) > 0) continue;
    if (!header) std::printf("  (in no category)\n");
    header = true;
    std::printf("    %6u  %-22s %-28s %s\n", field->fieldId, utf8(field->name).c_str(),
                resolved(field->displayName).c_str(), utf8(field->evalId).c_str());
  }
}

void printDataTypes(CTqFdUiFieldCatalog& catalog) {
  std::printf("\nData types\n");
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* dataType = catalog.GetDataTypeAt(i);
    std::string pair = TqTool::valueTypeWord(dataType->dataType.valueType);
    if (dataType->dataType.unitType)
      pair.append("/").append(TqTool::bitWords(kTqUnitTypeWords, dataType->dataType.unitType, ""));
    std::printf("  %-18s %-20s", resolved(dataType->displayName).c_str(), pair.c_str());
    CTqFdUiFieldFormatType* formatType = catalog.GetFormatType(dataType->formatType);
    if (dataType->formatType.IsEmpty()) {
      std::printf("no format type\n");
      continue;
    }
    if (!formatType) {
      std::printf("format type %s (not in the catalog)\n", utf8(dataType->formatType).c_str());
      continue;
    }
    std::printf("format type %s\n", utf8(formatType->name).c_str());
    for (const auto& format : formatType->formats) {
      std::string shown = resolved(format->displayName);
      std::string code = resolved(format->formatString);
      if (shown == code)
        std::printf("      %s\n", shown.c_str());
      else
        std::printf("      %-34s %s\n", shown.c_str(), code.c_str());
    }
  }
}

void printUnits(CTqFdUiFieldCatalog& catalog) {
  std::printf("\nUnits\n");
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    CTqFdUiUnit* unit = catalog.GetUnitAt(i);
    std::printf("  %-9s %-15s %-11s factor %-18.15g %s\n", utf8(unit->name).c_str(), utf8(unit->displayName).c_str(),
                TqTool::bitWords(kTqUnitTypeWords, unit->unitType, "Unitless").c_str(), unit->conversionFactor,
                TqTool::bitWords(kTqUnitFormatWords, unit->unitFormat, "Formatless").c_str());
  }
}

}  // namespace

int runShow(const CommandLine& line) {
  if (!line.args.empty()) {
    std::fprintf(stderr, "tqfields show: takes no arguments (use --base DIR to name another catalog)\n");
    return 2;
  }
  HostSession session;
  if (!session.loaded()) {
    std::fprintf(stderr, "tqfields: the host could not load the field support library\n");
    return 1;
  }
  std::wstring base = TqTool::wide(line.baseFolder);
  if (!TqFdUiInititialize(base.c_str(), L"Software\\Veldmark")) {
    std::fprintf(stderr, "tqfields: %s: the base folder is too long for a catalog path\n", line.baseFolder.c_str());
    return 1;
  }
  CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  const CStdStr& path = manager->GetCatalogPath();
  if (catalog->GetPath() != path) return TqTool::explainLoadFailure(utf8(path));

  int memberships = 0;
  for (int i = 0; i < catalog->GetCategoryCount(); ++i) memberships += catalog->GetCategoryAt(i)->fields.GetSize();
  std::printf("Field catalog %s\n", utf8(path).c_str());
  std::printf("%d fields in %d categories (%d memberships), %d data types, %d units, %d format types\n",
              catalog->GetFieldCount(), catalog->GetCategoryCount(), memberships, catalog->GetDataTypeCount(),
              catalog->GetUnitCount(), catalog->GetFormatTypeCount());
  printCategories(*catalog);
  printDataTypes(*catalog);
  printUnits(*catalog);
  return 0;
}

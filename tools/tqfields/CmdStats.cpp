// tqfields stats FILE: how much a catalog file holds and how long it takes to load.
#include <chrono>
#include <cstdio>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/runtime/HostApplication.h>
#include "CatalogTool.h"
#include "Commands.h"

int runStats(const CommandLine& line) {
  if (line.args.size() != 1) {
    std::fprintf(stderr, "usage: tqfields stats FILE\n");
    return 2;
  }
  const std::string& file = line.args[0];
  TqHostApplication app;  // the library's messages appear on standard error
  CTqFdUiFieldCatalog catalog;
  std::wstring path = TqTool::wide(file);
  auto start = std::chrono::steady_clock::now();
  bool loaded = catalog.Load(path.c_str());
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (!loaded) return TqTool::explainLoadFailure(file);

  int memberships = 0;
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) memberships += catalog.GetCategoryAt(i)->fields.GetSize();
  int formats = 0;
  for (int i = 0; i < catalog.GetFormatTypeCount(); ++i)
    formats += static_cast<int>(catalog.GetFormatTypeAt(i)->formats.size());
  std::printf("fields: %d\n", catalog.GetFieldCount());
  std::printf("categories: %d\n", catalog.GetCategoryCount());
  std::printf("category memberships: %d\n", memberships);
  std::printf("data types: %d\n", catalog.GetDataTypeCount());
  std::printf("units: %d\n", catalog.GetUnitCount());
  std::printf("format types: %d\n", catalog.GetFormatTypeCount());
  std::printf("formats: %d\n", formats);
  std::printf("load time: %.3f ms\n", std::chrono::duration<double, std::milli>(elapsed).count());
  return 0;
}

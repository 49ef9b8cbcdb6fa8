// Helpers shared by the catalog commands of tqfields.
#include "CatalogTool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef TQ_DATA_FROM_PROGRAM
// The path is relative to the folder of the running program, so /opt/t/bin/tqfields leads to
// /opt/t/share/tqfields; a build may define another one.
#define TQ_DATA_FROM_PROGRAM "../share/tqfields"
#endif

namespace TqTool {

// Turns value types and failed loads into words for the catalog commands, and finds the data
// folder, where the options win over the installed data.
std::string valueTypeWord(int value) {
  for (const TqWordMapEntry& entry : kTqValueTypeWords)
    if (entry.value == value) return utf8(entry.word);
  return value == 0 ? "none" : std::to_string(value);
}

std::string installedDataFolder() {
  // The program's own file, links resolved; the data stands in a fixed place
  // relative to it, so that the program carries no absolute path.
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::filesystem::path data = (program.parent_path() / TQ_DATA_FROM_PROGRAM).lexically_normal();
  // The Support subfolder is the sign that the data is there; without it the caller gets an empty
  // string, not a path.
  if (!std::filesystem::is_directory(data / "Support", error)) return {};
  return data.string();
}

std::string baseFolder(const GlobalOptions& options) {
  return options.baseFolder.empty() ? installedDataFolder() : options.baseFolder;
}

std::string parseFailureText(const TqXmlParseResult& result) {
  const std::string words = utf8(result.description);
  switch (result.status) {
    case TqXmlStatus::CannotOpen: return std::string("cannot open the file: ").append(words);
    case TqXmlStatus::ReadFailed: return std::string("cannot read the file: ").append(words);
    case TqXmlStatus::NoPath: return "no file named";
    case TqXmlStatus::OutOfMemory: return "out of memory";
    default: return words.empty() ? "cannot be parsed" : words;
  }
}

int explainLoadFailure(const std::string& file, const CTqFdUiFieldCatalog& catalog) {
  const TQFDUI_LOADRESULT& outcome = catalog.GetLoadResult();
  switch (outcome.status) {
    case TqFdUiLoadStatus::OutOfMemory:
      std::fprintf(stderr, "tqfields: %s: out of memory\n", file.c_str());
      return kExitFailure;
    case TqFdUiLoadStatus::NoFieldCatalog:
      std::fprintf(stderr, "tqfields: %s: not a field catalog: no FieldCatalog element at the top level\n",
                   file.c_str());
      return kExitFailure;
    case TqFdUiLoadStatus::NotParsed: {
      const TqXmlParseResult& result = outcome.parse;
      std::string where = file;
      if (result.line > 0)
        where.append(":").append(std::to_string(result.line)).append(":").append(std::to_string(result.column));
      std::fprintf(stderr, "tqfields: %s: %s\n", where.c_str(), parseFailureText(result).c_str());
      return kExitFailure;
    }
    default: {
      // Nothing at the path (the library does not parse what is not there):
      // the system names the cause of the file's absence.
      std::FILE* probe = std::fopen(file.c_str(), "rb");
      const int error = errno;
      if (probe) std::fclose(probe);
      std::fprintf(stderr, "tqfields: %s: cannot open the file: %s\n", file.c_str(),
                   probe ? "not found" : std::strerror(error));
      return kExitFailure;
    }
  }
}

}  // namespace TqTool

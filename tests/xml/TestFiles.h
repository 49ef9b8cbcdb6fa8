// Temporary folders and files for the tests of this folder.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <tqhost/base/StringUtil.h>

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tq_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& path() const { return path_; }
  // Writes a file below the folder (creating folders on the way) and returns its path.
  std::string write(const std::string& name, std::string_view content) const {
    std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), out) != content.size()) std::abort();
    std::fclose(out);
    return file.string();
  }
  std::wstring wide(const std::string& path) const { return TqUt::fromUtf8(path); }

private:
  std::string path_;
};

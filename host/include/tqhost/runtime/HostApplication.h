// What a host program sets up before it loads plug-ins.
#pragma once

#include <string>
#include <vector>

#include <tqhost/base/HostExport.h>

// One per host program. While it lives, message boxes are also printed on
// standard error, and the host's module and resource folders can be extended.
class TQHOST_API TqHostApplication {
public:
  TqHostApplication();
  TqHostApplication(const TqHostApplication&) = delete;
  TqHostApplication& operator=(const TqHostApplication&) = delete;
  ~TqHostApplication();

  // Adds a folder in which modules and resource modules are looked for.
  void addModuleFolder(const std::string& folder);
  // The folder of the host library itself.
  static std::string hostLibraryFolder();
  // The private folder of modules below it (<libdir>/tqfields), where the host's
  // modules and the plug-in's resource module are installed and built.
  static std::string moduleFolder();
};

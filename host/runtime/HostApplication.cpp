// What a host program sets up before it loads plug-ins.
#include <tqhost/runtime/HostApplication.h>

#include "runtime/HostState.h"

TqHostApplication::TqHostApplication() { ++TqHost::state().echoMessages; }

TqHostApplication::~TqHostApplication() { --TqHost::state().echoMessages; }

void TqHostApplication::addModuleFolder(const std::string& folder) {
  if (!folder.empty()) TqHost::state().extraModuleFolders.push_back(folder);
}

std::string TqHostApplication::hostLibraryFolder() {
  return TqHost::folderOf(TqHost::modulePathOf(reinterpret_cast<const void*>(&TqHostApplication::hostLibraryFolder)));
}

std::string TqHostApplication::moduleFolder() { return TqHost::privateModuleFolderOf(hostLibraryFolder()); }

// The stand-in host's process-wide state. Private to the host library.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tqhost/base/HostTypes.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/runtime/Services.h>
#include <tqhost/testing/FieldDialogTesting.h>
#include <tqhost/testing/HostTesting.h>

class TqHostApplication;

// A loaded module: the host's own strings, a resource module, or a code module.
struct TqHostModule {
  enum class Kind { HostStrings, Resource, Code };
  Kind kind = Kind::Resource;
  std::string path;
  void* dl = nullptr;
  const TqResourceString* table = nullptr;
  unsigned count = 0;
  int loads = 0;
};

namespace TqHost {

struct LoadedModule {
  std::string path;
  std::wstring fileName;
  void* dl = nullptr;
  bool printIt = false;
  bool asCommand = false;
};

struct SysVar {
  short value = 0;
  bool refused = false;
};

struct SpecialModule {
  std::wstring category;
  bool isNull = false;
  std::wstring path;
  std::wstring description;
};

struct State {
  State();

  TqHostModule hostStrings;
  HINSTANCE currentResource = nullptr;  // null: the host's own strings
  std::vector<std::unique_ptr<TqHostModule>> resourceModules;
  std::map<std::string, std::unique_ptr<TqHostModule>> codeModules;

  std::vector<TqHostTesting::MessageRecord> messages;
  // Host applications alive, in the order they were made; the last one presents.
  std::vector<TqHostApplication*> applications;
  // Message boxes shown and not yet presented (no application lived), oldest first.
  std::deque<TqHostTesting::MessageRecord> waitingMessages;
  bool presenting = false;  // a message box is being presented now

  std::map<std::wstring, SysVar> sysVars;  // by lower-case name

  TqRxDictionary* registry = nullptr;
  std::vector<LoadedModule> loadedModules;
  std::vector<TqHostTesting::LoadAttempt> loadAttempts;
  std::vector<std::string> moduleFolders;  // set by tests; empty: the defaults
  std::vector<std::string> resourceFolders;
  std::vector<SpecialModule> specialModules;

  TqHostTesting::Counters counters;
  // Set by tests: the largest XML document parsed in one piece (0: the host's own limit).
  std::uint64_t xmlWholeDocumentLimit = 0;
  TqHostTesting::ResourceObserver resourceObserver = nullptr;

  // The field dialog module: what tests scripted it to do (none: its own
  // behaviour) and the calls it had.
  std::unique_ptr<TqHostTesting::FieldDialogScript> fieldDialogScript;
  std::vector<TqHostTesting::FieldDialogCall> fieldDialogCalls;
  std::vector<TqHostTesting::DataTypeDialogCall> dataTypeDialogCalls;
};

// Tells the resource observer, when there is one, what happens to a module.
void notifyResource(TqHostTesting::ResourceEvent event, const TqHostModule& module);

// The one state, made on first use and kept until the process ends (it is never
// destroyed, so modules may use the host from their own static destructors).
State& state();

// The path of the module file that holds a code address ("" when none does).
std::string modulePathOf(const void* address);
// The path of the running program.
std::string executablePath();
// The folder part of a path ("" for a bare name).
std::string folderOf(const std::string& path);
// The private folder of modules that goes with a folder of libraries: the
// plug-in's resource module and the host's modules live there, beside the
// libraries, in the build tree and installed ("" for "").
std::string privateModuleFolderOf(const std::string& libraryFolder);
// The host's defaults for system variables.
void setDefaultSysVars(State& s);
// Records a message box and has it presented by the host program's
// application, or keeps it waiting until one exists.
int showMessage(const wchar_t* text, unsigned style, unsigned helpId);
// Presents the waiting message boxes in order, when an application lives.
void presentWaitingMessages();
// Sets the last error with the system's own text for it.
void setLastErrorText(DWORD code, const std::wstring& text);

}  // namespace TqHost

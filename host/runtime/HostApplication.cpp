// What a host program sets up before it loads plug-ins.
#include <tqhost/runtime/HostApplication.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/MessageBoxes.h>
#include "runtime/HostState.h"

struct TqHostApplicationAccess {
  static void present(TqHostApplication& app, const TqHostTesting::MessageRecord& record) {
    try {
      if (app.presenter_)
        app.presenter_(record.text.c_str(), record.style);
      else
        TqHostApplication::printMessage(record.text.c_str(), record.style);
    } catch (...) {
      // A presenter that fails loses nothing else: the record stays on the host's log.
    }
  }
};

namespace TqHost {

// At the program's end, the boxes that no application presented reach standard
// error as an application without a presenter prints them: a program that
// never made one still learns what the host and its plug-ins told it.
void printMessagesNobodyPresented() {
  State& s = state();
  while (!s.waitingMessages.empty()) {
    TqHostTesting::MessageRecord record = std::move(s.waitingMessages.front());
    s.waitingMessages.pop_front();
    TqHostApplication::printMessage(record.text.c_str(), record.style);
  }
}

void presentWaitingMessages() {
  State& s = state();
  if (s.presenting) return;  // a box shown while one is presented waits for it
  s.presenting = true;
  while (!s.applications.empty() && !s.waitingMessages.empty()) {
    TqHostTesting::MessageRecord record = std::move(s.waitingMessages.front());
    s.waitingMessages.pop_front();
    TqHostApplicationAccess::present(*s.applications.back(), record);
  }
  s.presenting = false;
  static bool printAtExit = false;
  if (!s.waitingMessages.empty() && !printAtExit) printAtExit = std::atexit(&printMessagesNobodyPresented) == 0;
}

}  // namespace TqHost

TqHostApplication::TqHostApplication(MessagePresenter presenter) : presenter_(std::move(presenter)) {
  try {
    TqHost::state().applications.push_back(this);
  } catch (...) {
    return;  // out of memory: boxes keep waiting for an application that can present them
  }
  TqHost::presentWaitingMessages();
}

TqHostApplication::~TqHostApplication() {
  TqHost::State& s = TqHost::state();
  auto it = std::find(s.applications.begin(), s.applications.end(), this);
  if (it != s.applications.end()) s.applications.erase(it);
}

void TqHostApplication::addModuleFolder(const std::string& folder) {
  if (!folder.empty()) TqHost::state().extraModuleFolders.push_back(folder);
}

std::string TqHostApplication::hostLibraryFolder() {
  return TqHost::folderOf(TqHost::modulePathOf(reinterpret_cast<const void*>(&TqHostApplication::hostLibraryFolder)));
}

std::string TqHostApplication::moduleFolder() { return TqHost::privateModuleFolderOf(hostLibraryFolder()); }

void TqHostApplication::printMessage(const wchar_t* text, unsigned style) {
  const char* kind = (style & 0xF0) == MB_ICONERROR     ? "error"
                     : (style & 0xF0) == MB_ICONWARNING ? "warning"
                                                        : "message";
  try {
    std::fprintf(stderr, "[%s] %s\n", kind, TqUt::toUtf8(text ? text : L"").c_str());
  } catch (...) {
    std::fprintf(stderr, "[%s] (the message could not be converted)\n", kind);
  }
}

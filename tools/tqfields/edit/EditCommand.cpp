// tqfields edit: the editor set up as a host program sets it up, run, and its field's code printed.
#include "EditCommand.h"

#include <cstdio>
#include <exception>
#include <string>

#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/FieldDialogSettings.h>
#include "EditorInterface.h"
#include "HostSession.h"
#include "StatusLine.h"
#include "Terminal.h"
#include "TerminalEditor.h"

namespace TqEdit {
namespace {

// The program's terminal is interactive while it lives: the dialog module draws its dialogs there.
class InteractiveHost {
public:
  InteractiveHost() { tqHostSetInteractive(true); }
  InteractiveHost(const InteractiveHost&) = delete;
  InteractiveHost& operator=(const InteractiveHost&) = delete;
  ~InteractiveHost() { tqHostSetInteractive(false); }
};

int edit(const std::string& baseFolder, const std::wstring& code) {
  Terminal terminal;
  if (!terminal.ok()) {
    std::fprintf(stderr, "tqfields edit: %s\n", terminal.error().c_str());
    return 2;
  }
  StatusLine status;  // outlives the session, which shows its messages there
  status.screenOpened();
  HostSession session([&status](const wchar_t* text, unsigned style) { status.add(text, style); });
  if (!session.loaded()) {
    terminal.close();
    status.screenClosed();
    std::fprintf(stderr, "tqfields edit: the host could not load the field support library\n");
    return 1;
  }
  std::wstring base = TqUt::fromUtf8(baseFolder);
  if (!TqFdUiInititialize(base.c_str(), L"Software\\Veldmark"))
    status.add(L"The base folder is too long for a catalog path: the catalog is empty.", 48);

  std::wstring finalCode;
  bool quit = false;
  bool made = false;
  {
    EditorInterface interface(code);
    if (interface.ok()) {
      made = true;
      TerminalEditor editor(interface, status);
      InteractiveHost interactive;
      quit = editor.run();
      finalCode = interface.code();  // what was typed has been committed
    }
  }
  terminal.close();
  status.screenClosed();  // messages that no screen showed go to standard error
  if (!made) {
    std::fprintf(stderr, "tqfields edit: the field could not be made in the drawing\n");
    return 1;
  }
  std::printf("%s\n", TqUt::toUtf8(finalCode).c_str());
  std::fflush(stdout);
  return quit ? 0 : 1;
}

}  // namespace

int runEditor(const std::string& baseFolder, const std::vector<std::string>& args) {
  // The terminal's character set comes from the program's locale, set at its
  // start (with a UTF-8 fallback), so wide and combining characters draw.
  try {
    return edit(baseFolder, args.empty() ? std::wstring() : TqUt::fromUtf8(args[0]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tqfields edit: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tqfields edit: failed\n");
  }
  return 1;
}

}  // namespace TqEdit

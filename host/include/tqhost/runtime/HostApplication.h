// What a host program sets up before it loads plug-ins.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <functional>
#include <string>
#include <vector>

#include <tqhost/base/HostExport.h>

// One per host program. While it lives, the message boxes that the host shows
// reach the user through the application's presenter, and the host's module and
// resource folders can be extended.
//
// Message boxes shown while no application lives (a plug-in that the program
// links is attached before main runs, and shows its start-up messages then)
// wait; the next application made presents them, once each and in the order
// they were shown, before anything else. While applications live, each box is
// presented at once, by the one made last. Boxes still waiting when the program
// ends (exit, or a return from main) are printed then on standard error, as an
// application without a presenter prints them.
class TQHOST_API TqHostApplication {
public:
  // Presents one message box: its text and its Windows message-box style value.
  // It must not throw; an exception it throws is dropped.
  using MessagePresenter = std::function<void(const wchar_t* text, unsigned style)>;

  // Without a presenter, each box is printed on standard error as one line,
  // "[error] text", "[warning] text" or "[message] text".
  explicit TqHostApplication(MessagePresenter presenter = nullptr);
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

  // Prints a message box on standard error as an application without a
  // presenter does.
  static void printMessage(const wchar_t* text, unsigned style);

private:
  friend struct TqHostApplicationAccess;
  MessagePresenter presenter_;
};

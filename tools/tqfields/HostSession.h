// A host session of the command-line program: the library loaded as a host loads it.
#pragma once

#include <string>

#include <tqhost/runtime/HostApplication.h>

// While it lives, the field support library is loaded the way the host loads a
// plug-in (the library's start-up has run and message 1 has been sent); at the
// end message 2 is sent as the host unloads the module. The message boxes that
// the host shows, those of the library's start-up included, go to the presenter
// (standard error without one).
class HostSession {
public:
  explicit HostSession(TqHostApplication::MessagePresenter presenter = nullptr);
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;
  ~HostSession();

  bool loaded() const { return loaded_; }
  // The file of the field support library.
  const std::wstring& libraryPath() const { return libraryPath_; }

private:
  TqHostApplication app_;
  std::wstring libraryPath_;
  bool loaded_ = false;
};

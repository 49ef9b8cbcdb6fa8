// The editor's status line: the message boxes that the host shows, kept until
// the user has seen them, so that none is lost.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace TqEdit {

class StatusLine {
public:
  struct Message {
    std::wstring text;  // as shown: it may hold line breaks
    unsigned style = 0;
  };

  // A message box the host shows (the host application's presenter). While the
  // screen is closed it goes to standard error at once, as host programs show them.
  void add(const wchar_t* text, unsigned style);
  // The user pressed a key: what the line shows now has been seen, and the
  // next message starts a new line.
  void keyPressed();
  // The messages to show now, oldest first.
  const std::vector<Message>& shown() const { return shown_; }
  // The screen shows the line now.
  void drawn() { undrawn_ = 0; }

  // The screen opens or closes; closing it prints on standard error the
  // messages that no screen has shown.
  void screenOpened() { screenOpen_ = true; }
  void screenClosed();

private:
  std::vector<Message> shown_;
  std::size_t undrawn_ = 0;  // the last messages of shown_ that no screen has drawn
  bool fresh_ = false;       // the next message starts a new line
  bool screenOpen_ = false;
};

}  // namespace TqEdit

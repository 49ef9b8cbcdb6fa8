// The editor's status line.
#include "StatusLine.h"

#include <tqhost/runtime/HostApplication.h>

namespace TqEdit {

// Messages arriving while the screen is closed are printed at once; the others queue in shown_,
// where undrawn_ counts the tail that no frame has drawn.
void StatusLine::add(const wchar_t* text, unsigned style) {
  if (!screenOpen_) {
    TqHostApplication::printMessage(text, style);
    return;
  }
  if (fresh_) {
    shown_.clear();
    undrawn_ = 0;
    fresh_ = false;
  }
  Message message;
  message.text = text ? text : L"";
  message.style = style;
  shown_.push_back(std::move(message));
  ++undrawn_;
}

void StatusLine::keyPressed() {
  // An undrawn message holds back the new line, so a key pressed early cannot discard it.
  if (undrawn_ == 0) fresh_ = true;
}

void StatusLine::screenClosed() {
  screenOpen_ = false;
  for (std::size_t i = shown_.size() - undrawn_; i < shown_.size(); ++i)
    TqHostApplication::printMessage(shown_[i].text.c_str(), shown_[i].style);
  undrawn_ = 0;
}

}  // namespace TqEdit

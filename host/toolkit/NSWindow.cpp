// NSWindow: the content view and the first responder.
#include <tqhost/toolkit/NSWindow.h>

#include <tqhost/toolkit/NSUndoManager.h>
#include <tqhost/toolkit/NSView.h>

// Owns a content view and an undo manager and tracks which responder has the focus; a null
// firstResponder_ stands for the window itself. In makeFirstResponder the old responder may refuse
// to give way, while a leaving view or the window's end takes the focus regardless of the answer.
NSWindow::NSWindow()
    : contentView_(adopt(alloc<NSView>()->init())), undoManager_(adopt(alloc<NSUndoManager>()->init())) {
  contentView_->setWindowOfTree(this);
}

NSWindow::~NSWindow() {
  // The focused responder hears that it loses the focus, as when the window closes.
  if (Ref<NSResponder> focused = holdAlive(firstResponder_.get())) {
    firstResponder_ = nullptr;
    focused->resignFirstResponder();
  }
}

NSWindow* NSWindow::init() { return this; }

NSResponder* NSWindow::firstResponder() {
  NSResponder* responder = firstResponder_.get();
  return responder ? responder : this;
}

bool NSWindow::makeFirstResponder(NSResponder* responder) {
  if (responder == this) responder = nullptr;
  NSResponder* current = firstResponder_.get();
  if (responder == current) return true;
  // Held because resigning the old responder may run code that drops the last reference to the new
  // one.
  Ref<NSResponder> next = holdAlive(responder);
  if (responder) {
    auto* view = dynamic_cast<NSView*>(responder);
    // Checked before the old responder resigns, so an unsuitable candidate leaves the focus where
    // it was.
    if (!next || !view || view->window() != this || !responder->acceptsFirstResponder()) return false;
  }
  if (Ref<NSResponder> old = holdAlive(current)) {
    if (!old->resignFirstResponder()) return false;
  }
  // Cleared before the next one is asked: should it refuse, the focus rests with the window and
  // does not return to the old responder.
  firstResponder_ = nullptr;
  if (!next) return true;
  if (!next->becomeFirstResponder()) return false;
  firstResponder_ = next.get();
  return true;
}

void NSWindow::viewLeaves(NSView* view) {
  auto* focusedView = dynamic_cast<NSView*>(firstResponder_.get());
  if (!focusedView || !focusedView->isDescendantOf(view)) return;
  Ref<NSResponder> focused = holdAlive(firstResponder_.get());
  firstResponder_ = nullptr;
  if (focused) focused->resignFirstResponder();
}

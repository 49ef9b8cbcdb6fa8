// NSWindow: a window with its content view and its first responder, the
// responder that has the keyboard focus.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/NSResponder.h>
#include <tqhost/toolkit/Ref.h>

class NSUndoManager;
class NSView;

// The window holds its content view (retained) and, not retained, its first
// responder. Views are shown by adding them under the content view.
class TQHOST_API NSWindow : public NSResponder {
public:
  NSWindow();
  ~NSWindow() override;

  // Initialises an alloc'd window; returns it.
  NSWindow* init();

  // The content view, never nil.
  NSView* contentView() const noexcept { return contentView_.get(); }
  // The responder with the focus: a view of this window, or the window itself
  // when no view has it.
  NSResponder* firstResponder();

  // Gives the focus to `responder` (nil or the window itself: to the window).
  // The old first responder is asked to resign and the new one to become first
  // responder. False, and the focus left where it was, when the responder is
  // not a view of this window, does not accept the focus or the old one
  // refuses to resign; false with the focus at the window when the new one
  // refuses to become first responder.
  bool makeFirstResponder(NSResponder* responder);

  bool acceptsFirstResponder() override { return true; }
  // The window's own undo manager, made with it and never nil.
  NSUndoManager* undoManager() override { return undoManager_.get(); }

private:
  friend class NSView;
  // A view is leaving the window: if it or one under it has the focus, the
  // focus goes to the window (the responder is told to resign, and cannot refuse).
  void viewLeaves(NSView* view);

  Ref<NSView> contentView_;
  Ref<NSUndoManager> undoManager_;
  WeakRef<NSResponder> firstResponder_;
};

// NSView: a rectangle of a window's interface; views form a tree under the
// window's content view.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/NSResponder.h>
#include <tqhost/toolkit/Ref.h>

class NSArray;
class NSEvent;
class NSMenu;
class NSWindow;

// A view holds its subviews (retained); its superview and window are not
// retained and become nil when they go.
class TQHOST_API NSView : public NSResponder {
public:
  NSView();
  ~NSView() override;

  // Initialises an alloc'd view; returns it.
  NSView* init();

  // The window the view is shown in; nil when it is in none.
  NSWindow* window() const noexcept { return window_.get(); }
  NSView* superview() const noexcept { return superview_.get(); }
  // A new array of the subviews in order, not owned by the caller.
  NSArray* subviews() const;
  // True when this view is `view` or lies under it.
  bool isDescendantOf(const NSView* view) const;

  // Adds `view` as the last subview, taking it from its old superview. False
  // for nil, for this view itself, or for a view that this view lies under.
  bool addSubview(NSView* view);
  // Takes the view out of its superview and window; the window's first
  // responder, if the view or one under it held that role, stops being it.
  void removeFromSuperview();

  // The context menu for a mouse event; nil (no menu) by default.
  virtual NSMenu* menuForEvent(NSEvent* event);
  // The window's undo manager; nil when the view is in no window.
  NSUndoManager* undoManager() override;

private:
  friend class NSWindow;
  void setWindowOfTree(NSWindow* window);

  WeakRef<NSWindow> window_;
  WeakRef<NSView> superview_;
  std::vector<Ref<NSView>> subviews_;
};

// NSView: the view tree.
#include <tqhost/toolkit/NSView.h>

#include <algorithm>

#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSWindow.h>

// Keeps a tree of views in which a parent holds references to its children and each child points
// back through superview_. Adding and removing change both links and pass the window down the
// whole subtree. A window is told before a subtree leaves it, so that it can take the focus from a
// view inside.
NSView::NSView() = default;
NSView::~NSView() = default;

NSView* NSView::init() { return this; }

// The array is built afresh, so a caller may add or remove subviews while walking it.
NSArray* NSView::subviews() const {
  NSMutableArray* views = NSMutableArray::array();
  for (const Ref<NSView>& view : subviews_) views->addObject(view.get());
  return views;
}

bool NSView::isDescendantOf(const NSView* view) const {
  if (!view) return false;
  for (const NSView* v = this; v; v = v->superview()) {
    if (v == view) return true;
  }
  return false;
}

bool NSView::addSubview(NSView* view) {
  // A view counts as its own descendant, so this also refuses adding a view to itself; either case
  // would close a loop in the tree.
  if (!view || isDescendantOf(view)) return false;
  Ref<NSView> keep(view);  // removing it from its old superview may drop its last reference
  view->removeFromSuperview();
  subviews_.push_back(keep);
  view->superview_ = this;
  view->setWindowOfTree(window());
  return true;
}

void NSView::removeFromSuperview() {
  Ref<NSView> self = holdAlive(this);
  // Must come before the next step, which sets window() to null.
  if (NSWindow* w = window()) w->viewLeaves(this);
  setWindowOfTree(nullptr);
  NSView* parent = superview();
  superview_ = nullptr;
  if (!parent) return;
  auto found = std::find(parent->subviews_.begin(), parent->subviews_.end(), this);
  if (found == parent->subviews_.end()) return;
  Ref<NSView> removed = std::move(*found);
  parent->subviews_.erase(found);
}

NSMenu* NSView::menuForEvent(NSEvent*) { return nullptr; }

void NSView::setWindowOfTree(NSWindow* window) {
  window_ = window;
  for (const Ref<NSView>& view : subviews_) view->setWindowOfTree(window);
}

NSUndoManager* NSView::undoManager() {
  NSWindow* w = window();
  return w ? w->undoManager() : nullptr;
}

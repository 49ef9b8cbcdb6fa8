// NSResponder: an object that can take the keyboard focus of a window (be its
// first responder) and receive the user's events.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/NSObject.h>

class NSEvent;
class NSUndoManager;

class TQHOST_API NSResponder : public NSObject {
public:
  NSResponder();
  ~NSResponder() override;

  // Whether the responder can become first responder; false by default.
  virtual bool acceptsFirstResponder();
  // Told when it is about to become first responder; false refuses. True by default.
  virtual bool becomeFirstResponder();
  // Told when it is about to stop being first responder; false refuses. True by default.
  virtual bool resignFirstResponder();
  // A mouse click; the base version does nothing.
  virtual void mouseDown(NSEvent* event);
  // A key press; the base version does nothing.
  virtual void keyDown(NSEvent* event);
  // The undo manager of the user's edits here, not owned by the caller: a
  // view's is its window's; nil by default.
  virtual NSUndoManager* undoManager();
};

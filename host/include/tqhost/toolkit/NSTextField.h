// NSTextField: a control that shows text and has a delegate; the base of the
// token field.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/NSView.h>
#include <tqhost/toolkit/Ref.h>

class NSText;

// The delegate is not retained (it becomes nil when it goes). A plain text
// field is not editable in the stand-in: only token fields have an editor.
class TQHOST_API NSTextField : public NSView {
public:
  NSTextField();
  ~NSTextField() override;

  // Initialises an alloc'd field; returns it.
  NSTextField* init();

  // The delegate, nil when unset or gone.
  NSObject* delegate() const noexcept { return delegate_.get(); }
  void setDelegate(NSObject* delegate) { delegate_ = delegate; }

  // The field's active text editor while it is being edited (while it is the
  // first responder of its window); nil otherwise. Not owned by the caller.
  virtual NSText* currentEditor() const;

private:
  WeakRef<NSObject> delegate_;
};

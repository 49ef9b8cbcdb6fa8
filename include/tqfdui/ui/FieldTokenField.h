// TqOCFdUiTokenField: the field editor's token field, which keeps commas and
// blanks inside text pieces and lets its delegate extend the text context menu.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSTokenField.h>

class NSEvent;
class NSMenu;
class NSTextView;
class TqOCFdUiTokenField;

// The optional delegate method of the field editor's token field: the delegate
// changes, in place, the text context menu that the token field is about to show.
// Its result is not used.
class TQFD_API TqOCFdUiTokenFieldMenuForEventAtIndex {
public:
  virtual ~TqOCFdUiTokenFieldMenuForEventAtIndex();
  virtual NSMenu* tqOCFdUiTokenField_menu_forEvent_atIndex(TqOCFdUiTokenField* tokenField, NSMenu* menu, NSEvent* event,
                                                           NSUInteger charIndex) = 0;
};

// A token field with no state of its own; its delegate is the editor controller.
class TQFD_API TqOCFdUiTokenField : public NSTokenField {
public:
  TqOCFdUiTokenField();

  // Initialises an alloc'd field as NSTokenField::init does; returns it.
  TqOCFdUiTokenField* init();

  // Once loaded with its interface: the comma and the blank no longer end a
  // token; every other token-ending character keeps its role.
  void awakeFromNib() override;

  // Hands the proposed menu to the delegate's
  // tqOCFdUiTokenField_menu_forEvent_atIndex when it implements it, and returns
  // the proposed menu (nil stays nil).
  NSMenu* textView_menu_forEvent_atIndex(NSTextView* view, NSMenu* menu, NSEvent* event, NSUInteger charIndex) override;

protected:
  ~TqOCFdUiTokenField() override;
};

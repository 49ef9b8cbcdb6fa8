// The field editor's interface as a host program loads it from its interface
// file: a window showing the library's token field, and the library's editor
// controller connected to it. One loader for the terminal editor and the tests.
#pragma once

#include <tqfdui/ui/FieldEditorController.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqfdui/ui/FieldTokenField.h>
#include <tqhost/toolkit/NSWindow.h>
#include <tqhost/toolkit/Ref.h>

namespace TqHostPrograms {

struct FieldEditorInterface {
  Ref<NSWindow> window;
  Ref<TqOCFdUiTokenField> field;
  Ref<TqOCFdFieldEditorController> controller;
};

// Loads the interface in an event cycle of its own: the window shows the token
// field; the controller is its outlet ("fieldEditor"), its delegate and the
// source of its bound value ("fieldTokens"); both wake as loaded objects do;
// then `content` (nil: none) becomes the controller's content.
FieldEditorInterface loadFieldEditorInterface(TqOCField* content);

// Closes the window, in an event cycle of its own: the field leaves it (editing
// ends, as when a window closes, which commits what is typed), its binding is
// undone, and the interface's objects are released.
void closeFieldEditorInterface(FieldEditorInterface& interface);

}  // namespace TqHostPrograms

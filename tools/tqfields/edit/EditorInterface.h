// The field editor as a host program sets it up: a text object of the working
// drawing holding a field, and the editor's interface on that field (a window
// with the library's token field, and its editor controller connected to it).
#pragma once

#include <string>

#include <tqhost/database/ObjectId.h>
#include "FieldEditorInterface.h"

namespace TqEdit {

class EditorInterface {
public:
  // Adds a text object with a field of `code` to the working drawing and loads
  // the interface: the window shows the token field, the controller is its
  // outlet, its delegate and the source of its bound value, both wake as loaded
  // objects do, and the controller's content is the text's field. ok() is false
  // when the field could not be made.
  explicit EditorInterface(const std::wstring& code);
  EditorInterface(const EditorInterface&) = delete;
  EditorInterface& operator=(const EditorInterface&) = delete;
  // Closes the window (editing ends, as when a window closes) and releases the
  // interface, in an event cycle of its own.
  ~EditorInterface();

  bool ok() const { return ui_.controller != nullptr; }
  TqOCFdUiTokenField* tokenField() const { return ui_.field.get(); }
  TqOCFdFieldEditorController* controller() const { return ui_.controller.get(); }

  // What the drawing shows for the text object (the field evaluated).
  std::wstring shownText() const;
  // The field's code, its sub-fields between the markers.
  std::wstring code() const;
  // The file name of the drawing that holds the text.
  std::wstring drawingName() const;

private:
  TqDbObjectId textId_;
  TqDbObjectId fieldId_;
  TqHostPrograms::FieldEditorInterface ui_;
};

}  // namespace TqEdit

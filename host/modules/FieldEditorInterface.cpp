// The field editor's interface as a host program loads it.
#include "FieldEditorInterface.h"

#include <tqhost/toolkit/EventCycle.h>
#include <tqhost/toolkit/NSView.h>

namespace TqHostPrograms {

FieldEditorInterface loadFieldEditorInterface(TqOCField* content) {
  FieldEditorInterface ui;
  TqEventCycle::run([&] {
    ui.window = adopt(alloc<NSWindow>()->init());
    ui.field = adopt(alloc<TqOCFdUiTokenField>()->init());
    ui.window->contentView()->addSubview(ui.field.get());
    ui.controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    // The connections of the interface file: outlet, delegate, value binding.
    ui.controller->setValue_forKey(ui.field.get(), L"fieldEditor");
    ui.field->setDelegate(ui.controller.get());
    ui.field->bind_toObject_withKeyPath_options(NSValueBinding, ui.controller.get(), L"fieldTokens", nullptr);
    ui.field->awakeFromNib();
    ui.controller->awakeFromNib();
    if (content) ui.controller->setContent(content);
  });
  return ui;
}

void closeFieldEditorInterface(FieldEditorInterface& ui) {
  TqEventCycle::run([&] {
    if (ui.field) {
      ui.field->removeFromSuperview();  // editing ends, as when the window closes
      ui.field->unbind(NSValueBinding);
    }
    ui.field = nullptr;
    ui.controller = nullptr;
    ui.window = nullptr;
  });
}

}  // namespace TqHostPrograms

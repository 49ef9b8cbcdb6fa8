// TqUiUnloadDriver.bundle: a test-only module that links the field support
// library, so that a test program which does not link it can load the library
// with it, run an editor flow, and unload the library again by unloading this module.
#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/ui/FieldEditorController.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqfdui/ui/FieldTokenField.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>
#include <tqhost/testing/ToolkitTesting.h>
#include <tqhost/toolkit/Toolkit.h>

#define TQ_DRIVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A field in a text object of the working drawing; its id.
TqDbObjectId drawingField(const wchar_t* code) {
  TqDbDatabase* db = tqdbHostApplicationServices()->workingDatabase();
  auto* text = new TqDbText;
  TqDbObjectId textId;
  db->addObject(text, textId);
  auto* field = new TqDbField;
  field->setFieldCode(code, TqDbField::kTakeChildren, nullptr);
  TqDbObjectId fieldId;
  text->setField(L"TEXT", field, fieldId);
  field->close();
  text->close();
  return fieldId;
}

}  // namespace

// Opens an editor on a drawing field with `code`, selects the positions
// [location, location + length) and copies them as a user does, `times` times;
// then closes the editor. False when the editor could not be driven.
TQ_DRIVER_EXPORT bool tqUiDriverCopy(const wchar_t* code, unsigned long location, unsigned long length, int times) {
  Ref<NSWindow> window;
  Ref<TqOCFdUiTokenField> field;
  Ref<TqOCFdFieldEditorController> controller;
  TqEventCycle::run([&] {
    window = adopt(alloc<NSWindow>()->init());
    field = adopt(alloc<TqOCFdUiTokenField>()->init());
    window->contentView()->addSubview(field.get());
    controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    controller->setValue_forKey(field.get(), L"fieldEditor");
    field->setDelegate(controller.get());
    field->bind_toObject_withKeyPath_options(NSValueBinding, controller.get(), L"fieldTokens", nullptr);
    field->awakeFromNib();
    auto* wrapper = new TqField;
    wrapper->attach(drawingField(code));
    controller->setContent(adopt(alloc<TqOCField>()->initWithPointer(wrapper)).get());
  });
  bool copied = true;
  {
    TqToolkitTesting::TokenFieldUser user(field.get());
    for (int i = 0; i < times; ++i) copied = user.select(location, length) && user.copy() && copied;
    user.leave();
  }
  TqEventCycle::run([&] {
    field->unbind(NSValueBinding);
    field->removeFromSuperview();
    field = nullptr;
    controller = nullptr;
    window = nullptr;
  });
  return copied;
}

// The field editor as a host program sets it up.
#include "EditorInterface.h"

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/fieldcode/ObjectField.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>

namespace TqEdit {
namespace {

// Puts a text object with a field into the working drawing, then gives a wrapper attached to that
// field to the host's loader, whose result backs the window and controller. Past construction only
// two ids lead back to the drawing. The readers open an object by its id on each call and close it
// before returning, so they report its present state, or an empty string when it cannot be opened.
TqDbDatabase* drawing() { return tqdbHostApplicationServices()->workingDatabase(); }

}  // namespace

EditorInterface::EditorInterface(const std::wstring& code) {
  TqDbDatabase* database = drawing();
  if (!database) return;
  auto* text = new TqDbText;
  if (database->addObject(text, textId_) != TqDb::kOk) {
    // Until the database takes the text it belongs to this constructor; once taken it is closed,
    // not deleted.
    delete text;
    return;
  }
  TqDbField* field = nullptr;
  const bool made = createOrGetFieldForObject(text, code.c_str(), field);
  if (made && field) {
    fieldId_ = field->objectId();
    field->close();
  }
  text->close();
  if (!made || !fieldId_.isValid()) return;

  auto* wrapper = new TqField;
  wrapper->attach(fieldId_);
  Ref<TqOCField> content = adopt(alloc<TqOCField>()->initWithPointer(wrapper));
  ui_ = TqHostPrograms::loadFieldEditorInterface(content.get());
}

EditorInterface::~EditorInterface() { TqHostPrograms::closeFieldEditorInterface(ui_); }

std::wstring EditorInterface::shownText() const {
  TqDbText* text = nullptr;
  if (tqdbOpenObject(text, textId_, nullptr, TqDb::kForRead) != TqDb::kOk) return {};
  std::wstring shown = text->textString();
  text->close();
  return shown;
}

std::wstring EditorInterface::code() const {
  TqDbField* field = nullptr;
  if (tqdbOpenObject(field, fieldId_, nullptr, TqDb::kForRead) != TqDb::kOk) return {};
  std::wstring code = field->getFieldCode(0);
  field->close();
  return code;
}

std::wstring EditorInterface::drawingName() const {
  TqDbDatabase* database = drawing();
  std::wstring path = database ? database->fileName() : L"";
  std::size_t slash = path.rfind(L'/');
  // "/a/plan" gives "plan"; a path without a slash is returned whole.
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace TqEdit

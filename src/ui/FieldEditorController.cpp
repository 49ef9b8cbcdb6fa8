// TqOCFdFieldEditorController: the content and its tokens, the commit, the
// selection, the field commands and the token field's display callbacks.
#include <tqfdui/ui/FieldEditorController.h>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/manager/FieldDialogs.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/Documents.h>
#include <tqhost/toolkit/NSActionTable.h>
#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSMenuItem.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/NSTextView.h>
#include <tqhost/toolkit/NSWindow.h>
#include "ui/FieldFailureMessage.h"
#include "ui/FieldPasteboardManager.h"
#include "ui/TokenPositions.h"

namespace {

constexpr std::wstring_view kFieldTokensKey = L"fieldTokens";
constexpr std::wstring_view kFieldEditorKey = L"fieldEditor";
constexpr std::wstring_view kTargetKey = L"target";

// The field dialog's results that the editor tells apart.
constexpr int kDialogDone = 1;
constexpr int kDialogFailed = 3;
constexpr int kDialogError = -1;
// Deletes a field that the dialog left and that nobody has taken over.
void deleteIfUnowned(TqDbField* field) {
  if (field && !field->isOwned()) delete field;
}

// The document among those open now, or null when it has been closed.
TqApDocument* stillOpen(TqApDocManager* documents, const TqApDocument* document) {
  if (!documents) return nullptr;
  for (int i = 0; i < documents->documentCount(); ++i) {
    if (documents->documentAt(i) == document) return documents->documentAt(i);
  }
  return nullptr;
}

// True when the host evaluates the wrapper's field with the working database
// when its code is written: a field in memory, or one of the working drawing.
bool evaluatesWithWorkingDatabase(TqField* wrapper) {
  if (!wrapper) return false;
  TqDbField* field = nullptr;
  try {
    field = wrapper->openObject();
  } catch (...) {
    return false;  // out of memory: the caller evaluates once more, as it would anyway
  }
  if (!field) return false;
  TqDbDatabase* database = field->database();
  wrapper->closeObject(field);
  return !database || database == tqdbHostApplicationServices()->workingDatabase();
}

}  // namespace

TqOCFdFieldEditorController::TqOCFdFieldEditorController() = default;

TqOCFdFieldEditorController::~TqOCFdFieldEditorController() = default;

TqOCFdFieldEditorController* TqOCFdFieldEditorController::init() {
  NSObjectController::init();
  return this;
}

TqOCFdFieldEditorController* TqOCFdFieldEditorController::initWithContent(NSObject* content) {
  init();
  setContent(content);
  return this;
}

const NSActionTable& TqOCFdFieldEditorController::actions() const {
  static const NSActionTable table(
      &NSObjectController::actions(),
      {
          NSActionTable::action("insertField:", &TqOCFdFieldEditorController::insertField),
          NSActionTable::action("editField:", &TqOCFdFieldEditorController::editField),
          NSActionTable::action("updateField:", &TqOCFdFieldEditorController::updateField),
          NSActionTable::action("convertFieldToText:", &TqOCFdFieldEditorController::convertFieldToText),
      });
  return table;
}

// ---- content and tokens

void TqOCFdFieldEditorController::setContent(NSObject* content) {
  if (!content || !content->isKindOfClass<TqOCField>()) return;
  willChangeValueForKey(kFieldTokensKey);
  NSObjectController::setContent(content);
  didChangeValueForKey(kFieldTokensKey);
}

TqOCField* TqOCFdFieldEditorController::contentField() const { return dynamic_cast<TqOCField*>(content()); }

NSArray* TqOCFdFieldEditorController::fieldTokens() {
  TqOCField* content = contentField();
  return content ? content->fieldTokens() : nullptr;
}

void TqOCFdFieldEditorController::setFieldTokens(NSArray* tokens) {
  Ref<TqOCField> content = holdAlive(contentField());
  if (!content || !tokens) return;
  // Writing the code evaluates the whole field: it is evaluated again only
  // when that was not done, or not with the working database.
  if (!content->writeFieldTokens(tokens) || !evaluatesWithWorkingDatabase(content->getPointer()))
    content->updateField();
  Ref<NSObject> target = holdAlive(mTarget.get());
  if (target && mDidEditAction && target->respondsToSelector(mDidEditAction)) {
    target->performSelector_withObject(mDidEditAction, this);
  }
}

NSArray* TqOCFdFieldEditorController::shownTokens() {
  TqOCFdUiTokenField* field = fieldEditor();
  return field ? field->objectValue() : nullptr;
}

NSObject* TqOCFdFieldEditorController::valueForKey(std::wstring_view key) {
  if (key == kFieldTokensKey) return fieldTokens();
  if (key == kFieldEditorKey) return fieldEditor();
  if (key == kTargetKey) return target();
  return NSObjectController::valueForKey(key);
}

void TqOCFdFieldEditorController::setValue_forKey(NSObject* value, std::wstring_view key) {
  if (key == kFieldTokensKey) {
    // The bound token field hands back what the user left: commit it, and show
    // what the stored code reads back as.
    auto* tokens = dynamic_cast<NSArray*>(value);
    if (!tokens) return;
    Ref<TqOCFdFieldEditorController> self = holdAlive(this);
    std::shared_ptr<Saved> saved = saveContent();
    NSMutableArray* made = NSMutableArray::array();
    setFieldTokens(tokensAsReadBack(tokens, made));
    deleteUnownedCopies(made);
    recordChange(saved);
    reloadTokens();
    return;
  }
  if (key == kFieldEditorKey) {
    // The outlet is connected once, by the interface; the controller never replaces it.
    auto* field = dynamic_cast<TqOCFdUiTokenField*>(value);
    if (field && !mFieldEditor) mFieldEditor = field;
    return;
  }
  if (key == kTargetKey) {
    setTarget(value);
    return;
  }
  NSObjectController::setValue_forKey(value, key);
}

// ---- selection

void TqOCFdFieldEditorController::setSelectedRange(NSRange range) {
  TqOCFdUiTokenField* field = fieldEditor();
  NSText* editor = field ? field->currentEditor() : nullptr;
  if (editor) editor->setSelectedRange(range);
}

NSRange TqOCFdFieldEditorController::selectedRange() {
  Ref<TqOCFdUiTokenField> field = holdAlive(fieldEditor());
  if (!field) return NSRange{};
  NSText* editor = field->currentEditor();
  if (!editor) {
    if (NSWindow* window = field->window()) window->makeFirstResponder(field.get());
    editor = field->currentEditor();
    if (!editor) return NSRange{};
    editor->setSelectedRange(NSRange{0, 0});
  }
  return editor->selectedRange();
}

// ---- commands

TqOCField* TqOCFdFieldEditorController::tokenOfSender(NSObject* sender) {
  auto* item = dynamic_cast<NSMenuItem*>(sender);
  return item ? dynamic_cast<TqOCField*>(item->representedObject()) : nullptr;
}

void TqOCFdFieldEditorController::insertField(NSObject*) {
  Ref<TqOCFdFieldEditorController> self = holdAlive(this);
  TqDbField* made = nullptr;
  const int result = TqFdUiInvokeFieldDialogInt(made, false, tqdbHostApplicationServices()->workingDatabase(), nullptr);
  if (result == kDialogFailed || result == kDialogError) {
    showFieldFailure();
    deleteIfUnowned(made);
    return;
  }
  if (result != kDialogDone) {
    deleteIfUnowned(made);
    return;
  }
  if (!made) return;

  auto* wrapper = new TqField;
  wrapper->attach(made);
  const NSRange selected = selectedRange();
  std::shared_ptr<Saved> saved = saveContent();
  NSArray* shown = shownTokens();
  setFieldTokens(shown);
  // The commit writes no position for a token whose sub-field is gone (erased
  // by another command meanwhile): count the selection in what it wrote.
  const NSRange range = contentRangeOfShownRange(shown, selected);
  bool inserted = false;
  {
    // Both temporaries go at the end of this block, before the check below.
    Ref<TqOCField> token = adopt(alloc<TqOCField>()->initWithPointer(wrapper));
    Ref<NSMutableArray> tokens = adopt(alloc<NSMutableArray>());
    tokens->init();
    tokens->addObject(token.get());
    willChangeValueForKey(kFieldTokensKey);
    if (TqOCField* content = contentField()) inserted = content->insertField_atCharacterIndex(tokens.get(), range);
    didChangeValueForKey(kFieldTokensKey);
  }
  if (inserted) {
    recordChange(saved);
    setSelectedRange(NSRange{range.location + 1, 0});
  } else {
    // No content could take the new field (none, one that cannot be opened, or
    // one whose host refuses it, as a field nested too deep): say so.
    showFieldFailure();
  }
  // A field that was not inserted belongs to nobody: it goes.
  deleteIfUnowned(made);
}

void TqOCFdFieldEditorController::editField(NSObject* sender) {
  Ref<TqOCField> token = holdAlive(tokenOfSender(sender));
  if (!token || !token->getPointer()) return;
  Ref<TqOCFdFieldEditorController> self = holdAlive(this);
  const TqDbObjectId id = token->getPointer()->objectId();

  TqApDocManager* documents = tqDocManagerPtr();
  TqApDocument* document = documents ? documents->curDocument() : nullptr;
  if (!document) return;  // the command is reached only from an editor inside a document
  // The dialog changes the sub-field in place: what to put back is saved first.
  std::shared_ptr<Saved> saved = saveContent();
  TqDbTransactionManager* transactions = document->transactionManager();
  transactions->startTransaction();
  TqDbField* field = nullptr;
  if (transactions->getObject(field, id, TqDb::kForWrite) != TqDb::kOk) {
    transactions->endTransaction();
    return;
  }
  const int result = TqFdUiInvokeFieldDialogInt(field, true, tqdbHostApplicationServices()->workingDatabase(), nullptr);
  // End the transaction where it was started, if that document is still open
  // (closing a document ends its transactions).
  if (TqApDocument* started = stillOpen(tqDocManagerPtr(), document)) started->transactionManager()->endTransaction();

  if (result == kDialogFailed || result == kDialogError) {
    showFieldFailure();
    return;
  }
  if (result != kDialogDone) return;
  setFieldTokens(shownTokens());
  recordChange(saved);
  reloadTokens();
}

void TqOCFdFieldEditorController::updateField(NSObject* sender) {
  Ref<TqOCField> token = holdAlive(tokenOfSender(sender));
  if (!token) return;
  Ref<TqOCFdFieldEditorController> self = holdAlive(this);
  std::shared_ptr<Saved> saved = saveContent();
  token->updateField();
  setFieldTokens(shownTokens());
  recordChange(saved);
  reloadTokens();
}

void TqOCFdFieldEditorController::convertFieldToText(NSObject* sender) {
  Ref<TqOCField> token = holdAlive(tokenOfSender(sender));
  if (!token) return;
  Ref<TqOCFdFieldEditorController> self = holdAlive(this);
  NSMutableArray* tokens = NSMutableArray::arrayWithArray(shownTokens());
  const NSUInteger index = tokens->indexOfObjectIdenticalTo(token.get());
  if (index == NSNotFound) return;
  tokens->replaceObjectAtIndex_withObject(index, token->evaluatedText());
  std::shared_ptr<Saved> saved = saveContent();
  // The token field shows the converted text at once: left showing the token,
  // it would hand back a sub-field that has left the field at the next commit.
  willChangeValueForKey(kFieldTokensKey);
  setFieldTokens(tokens);
  recordChange(saved);
  didChangeValueForKey(kFieldTokensKey);
}

// ---- display callbacks

NSString* TqOCFdFieldEditorController::tokenField_displayStringForRepresentedObject(NSTokenField*, NSObject* object) {
  if (auto* string = dynamic_cast<NSString*>(object)) return string;
  if (auto* field = dynamic_cast<TqOCField*>(object)) return field->evaluatedText();
  return nullptr;
}

NSTokenStyle TqOCFdFieldEditorController::tokenField_styleForRepresentedObject(NSTokenField*, NSObject* object) {
  if (object && object->isKindOfClass<NSString>()) return NSTokenStyleNone;
  if (object && object->isKindOfClass<TqOCField>()) return NSTokenStyleRounded;
  return NSTokenStyleDefault;
}

NSString* TqOCFdFieldEditorController::tokenField_editingStringForRepresentedObject(NSTokenField*, NSObject* object) {
  if (object && object->isKindOfClass<TqOCField>()) return nullptr;
  return dynamic_cast<NSString*>(object);
}

NSObject* TqOCFdFieldEditorController::tokenField_representedObjectForEditingString(NSTokenField*,
                                                                                    NSString* editingString) {
  return editingString;
}

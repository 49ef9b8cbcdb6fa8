// TqOCFdFieldEditorController: the undo steps of the content's changes, and
// showing the content as it reads back.
#include <tqfdui/ui/FieldEditorController.h>

#include <string>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqfdui/ui/FieldPasteboard.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/FieldMarkers.h>
#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/NSUndoManager.h>
#include "ui/FieldPasteboardManager.h"

namespace {

constexpr std::wstring_view kFieldTokensKey = L"fieldTokens";

// True when the text holds a start marker with an end marker after it.
bool mayHoldFieldCode(std::wstring_view text) {
  const wchar_t* start = nullptr;
  const wchar_t* end = nullptr;
  tqdbGetFieldMarkers(start, end);
  const std::size_t at = text.find(start);
  return at != std::wstring_view::npos &&
         text.find(end, at + std::wstring_view(start).size()) != std::wstring_view::npos;
}

// Appends the tokens that `text` reads back as when it stands in a code: its
// text and, for each field code between the markers, a new in-memory sub-field
// (put in `made` too). False, and nothing appended, when it holds no field code.
bool appendReadBack(NSMutableArray* tokens, NSMutableArray* made, NSString* text) {
  auto* scratch = new TqDbField;
  scratch->setFieldCode(text->stdWString().c_str(), 0);  // no child list: the markers make sub-fields
  auto* wrapper = new TqField;
  wrapper->attach(scratch);
  Ref<TqOCField> read = adopt(alloc<TqOCField>()->initWithPointer(wrapper));
  NSMutableArray* pieces = read->fieldTokens();
  bool any = false;
  for (NSObject* piece : *pieces) any = any || piece->isKindOfClass<TqOCField>();
  if (any) {
    for (NSObject* piece : *pieces) {
      auto* sub = dynamic_cast<TqOCField*>(piece);
      if (!sub) {
        tokens->addObject(piece);
        continue;
      }
      Ref<NSObject> copy = adopt(sub->copy());
      if (copy) {
        tokens->addObject(copy.get());
        made->addObject(copy.get());
      }
      sub->getPointer()->detach();  // its field goes with the scratch field below
    }
  }
  wrapper->detach();
  delete scratch;
  return any;
}

// True when the content's code, as a parent's code holds it, is `code`; the
// code is compared where the host keeps it, not copied. A content that cannot
// be opened (or that runs out of memory on the way) has an empty code, as in
// fieldCodeText.
bool contentCodeIs(TqOCField* content, const CStdStr& code) {
  TqField* wrapper = content->getPointer();
  TqDbField* field = nullptr;
  try {
    field = wrapper ? wrapper->openObject() : nullptr;
  } catch (...) {
    field = nullptr;
  }
  if (!field) return code.IsEmpty();
  bool same = false;
  try {
    same = code.view() == std::wstring_view(field->getFieldCode(TqDbField::kCodeForParent));
  } catch (...) {
    same = code.IsEmpty();  // out of memory: as a field that cannot be opened
  }
  wrapper->closeObject(field);
  return same;
}

}  // namespace

// An in-memory copy of the content with its code; the copy's host field goes with it.
class TqOCFdFieldEditorController::Saved {
public:
  explicit Saved(TqOCField* content) : copies_(adopt(alloc<NSMutableArray>())) {
    copies_->init();
    Ref<NSObject> copy = adopt(content->copy());
    if (auto* field = dynamic_cast<TqOCField*>(copy.get())) {
      field_ = field;
      copies_->addObject(field);
    }
    if (TqField* wrapper = content->getPointer()) code_ = wrapper->fieldCodeText();
  }
  Saved(const Saved&) = delete;
  Saved& operator=(const Saved&) = delete;
  ~Saved() { deleteAllFields(copies_.get()); }

  TqOCField* field() const { return field_; }
  // The content's code when it was saved, until the change is recorded.
  const CStdStr& code() const { return code_; }
  // The code is needed only to tell whether anything changed: an undo step
  // keeps the copy alone.
  void forgetCode() { code_ = CStdStr(); }

private:
  Ref<NSMutableArray> copies_;
  TqOCField* field_ = nullptr;  // held by copies_
  CStdStr code_;
};

std::shared_ptr<TqOCFdFieldEditorController::Saved> TqOCFdFieldEditorController::saveContent() {
  TqOCField* content = contentField();
  TqOCFdUiTokenField* field = fieldEditor();
  NSUndoManager* undo = field ? field->undoManager() : nullptr;
  if (!content || !undo || !undo->isUndoRegistrationEnabled()) return nullptr;
  auto saved = std::make_shared<Saved>(content);
  if (!saved->field()) return nullptr;  // the content cannot be copied: nothing to put back
  return saved;
}

void TqOCFdFieldEditorController::recordChange(const std::shared_ptr<Saved>& saved) {
  TqOCFdUiTokenField* field = fieldEditor();
  NSUndoManager* undo = field ? field->undoManager() : nullptr;
  TqOCField* content = contentField();
  if (!saved || !undo || !content) return;
  // The token field's steps since the last change are in the content now.
  undo->removeAllActionsWithTarget(field);
  const bool unchanged = contentCodeIs(content, saved->code());
  saved->forgetCode();
  if (unchanged) return;
  undo->registerUndoWithTarget_handler(this, [saved](NSObject* target) {
    if (auto* controller = dynamic_cast<TqOCFdFieldEditorController*>(target)) controller->putBack(saved);
  });
}

void TqOCFdFieldEditorController::putBack(const std::shared_ptr<Saved>& saved) {
  Ref<TqOCFdFieldEditorController> self = holdAlive(this);
  if (!contentField() || !saved->field()) return;
  std::shared_ptr<Saved> now = saveContent();
  // The saved sub-fields go in as fresh copies, so that the step can be taken again.
  NSMutableArray* tokens = NSMutableArray::array();
  NSMutableArray* copies = NSMutableArray::array();
  for (NSObject* token : *saved->field()->fieldTokens()) {
    if (auto* sub = dynamic_cast<TqOCField*>(token)) {
      Ref<NSObject> copy = adopt(sub->copy());
      if (!copy) continue;
      tokens->addObject(copy.get());
      copies->addObject(copy.get());
    } else {
      tokens->addObject(token);
    }
  }
  setFieldTokens(tokens);
  deleteUnownedCopies(copies);
  recordChange(now);
  reloadTokens();
}

NSArray* TqOCFdFieldEditorController::tokensAsReadBack(NSArray* tokens, NSMutableArray* made) {
  NSMutableArray* out = NSMutableArray::array();
  for (NSObject* token : *tokens) {
    auto* text = dynamic_cast<NSString*>(token);
    if (text && mayHoldFieldCode(text->view()) && appendReadBack(out, made, text)) continue;
    out->addObject(token);
  }
  return out;
}

void TqOCFdFieldEditorController::reloadTokens() {
  if (!fieldEditor()) return;
  willChangeValueForKey(kFieldTokensKey);
  didChangeValueForKey(kFieldTokensKey);
}

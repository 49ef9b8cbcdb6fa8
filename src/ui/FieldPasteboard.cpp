// The field pasteboard, its manager, deleting the field copies it holds, and the
// editor controller's copy and paste of tokens.
#include <tqfdui/ui/FieldPasteboard.h>

#include <string>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/lifecycle/StartupOrder.h>
#include <tqfdui/ui/FieldEditorController.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqhost/database/DbField.h>
#include <tqhost/toolkit/NSPasteboard.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/Ref.h>
#include "ui/FieldFailureMessage.h"
#include "ui/FieldPasteboardManager.h"
#include "ui/TokenPositions.h"

namespace {

NSMutableArray* newFieldPasteboard() {
  NSMutableArray* array = alloc<NSMutableArray>();
  array->init();
  return array;
}

NSString* fieldsType() { return NSString::constantString(kTqFdFieldsPBoardType); }

// The in-memory host field of a fresh copy, when nothing has taken it over.
TqDbField* unownedFieldOf(TqOCField* token) {
  TqField* wrapper = token ? token->getPointer() : nullptr;
  if (!wrapper) return nullptr;
  TqDbField* field = wrapper->openObject();
  if (!field) return nullptr;
  const bool owned = field->isOwned();
  wrapper->closeObject(field);
  return owned ? nullptr : field;
}

}  // namespace

void deleteUnownedCopies(NSMutableArray* tokens) {
  for (NSUInteger i = tokens->count(); i-- > 0;) {
    auto* token = dynamic_cast<TqOCField*>(tokens->objectAtIndex(i));
    TqDbField* orphan = unownedFieldOf(token);
    if (!orphan) continue;
    token->getPointer()->detach();
    delete orphan;
    tokens->removeObjectAtIndex(i);
  }
}

TQ_STARTUP(TqStartup::kFieldPasteboard) Ref<NSMutableArray> g_fieldPasteboard(adopt(newFieldPasteboard()));
TQ_STARTUP(TqStartup::kFieldPasteboard) FieldPBoardManager fieldPBoardMgr;

FieldPBoardManager::~FieldPBoardManager() {
  if (!g_fieldPasteboard) return;
  deleteAllFields(g_fieldPasteboard.get());
  g_fieldPasteboard = nullptr;
}

void deleteAllFields(NSMutableArray* array) {
  if (!array) return;
  // The array may hold the only reference to the elements: keep it whole while walking.
  Ref<NSMutableArray> keep(array);
  for (NSObject* element : *array) {
    auto* token = dynamic_cast<TqOCField*>(element);
    TqField* wrapper = token ? token->getPointer() : nullptr;
    if (!wrapper) continue;
    TqDbField* field = wrapper->openObject();
    wrapper->detach();
    if (!field) continue;
    if (field->isOwned()) {
      // Not a copy of ours after all: end the open and leave it to its owner.
      wrapper->closeObject(field);
      continue;
    }
    delete field;
  }
  array->removeAllObjects();
}

bool TqOCFdFieldEditorController::tokenField_writeRepresentedObjects_toPasteboard(NSTokenField* tokenField,
                                                                                  NSArray* objects,
                                                                                  NSPasteboard* pasteboard) {
  // The previous copy's field copies go before anything else.
  if (g_fieldPasteboard) deleteAllFields(g_fieldPasteboard.get());
  std::wstring text;
  if (objects) {
    for (NSObject* token : *objects) {
      if (auto* field = dynamic_cast<TqOCField*>(token)) {
        text += field->evaluatedText()->view();
        // A field that cannot be opened has no copy; it adds its (empty) text only.
        Ref<NSObject> copy = adopt(field->copy());
        if (copy && g_fieldPasteboard) g_fieldPasteboard->addObject(copy.get());
      } else if (auto* string = dynamic_cast<NSString*>(token)) {
        text += string->view();
        if (g_fieldPasteboard) g_fieldPasteboard->addObject(string);
      }
    }
  }
  if (!pasteboard) return false;
  pasteboard->declareTypes_owner(NSArray::arrayWithObjects({fieldsType(), NSStringPboardType}), tokenField);
  return pasteboard->setString_forType(NSString::stringWithCharacters_length(text.data(), text.size()),
                                       NSStringPboardType);
}

NSArray* TqOCFdFieldEditorController::tokenField_readFromPasteboard(NSTokenField*, NSPasteboard* pasteboard) {
  if (!pasteboard) return nullptr;
  NSArray* types = pasteboard->types();
  if (types->containsObject(fieldsType())) {
    NSMutableArray* pasted = NSMutableArray::array();
    if (g_fieldPasteboard) {
      for (NSObject* element : *g_fieldPasteboard) {
        if (auto* field = dynamic_cast<TqOCField*>(element)) {
          Ref<NSObject> copy = adopt(field->copy());
          if (copy) pasted->addObject(copy.get());
        } else {
          pasted->addObject(element);
        }
      }
    }
    TqOCField* content = contentField();
    if (pasted->count() > 0 && content) {
      // The selection counts the positions the widget shows: give the content
      // what the widget shows first, then count the selection in what that
      // commit wrote (a token whose sub-field is gone, erased by another command
      // or another editor meanwhile, takes no position in the content).
      std::shared_ptr<Saved> saved = saveContent();
      NSArray* shown = shownTokens();
      setFieldTokens(shown);
      const NSRange range = contentRangeOfShownRange(shown, selectedRange());
      if (!content->insertField_atCharacterIndex(pasted, range) && fieldOpens(content)) {
        // The content's host refused the tokens (a sub-field would nest too
        // deep): nothing is pasted, and the user is told.
        deleteUnownedCopies(pasted);
        showFieldFailure();
        return nullptr;
      }
      // The token field records its own step for the tokens it shows, in the same group.
      recordChange(saved);
    }
    // A copy that the content did not take over (there is none, or its field
    // cannot be opened) would belong to nobody: it is deleted and not pasted.
    deleteUnownedCopies(pasted);
    return pasted;
  }
  if (types->containsObject(NSStringPboardType)) {
    return NSArray::arrayWithObject(pasteboard->stringForType(NSStringPboardType));
  }
  return nullptr;
}

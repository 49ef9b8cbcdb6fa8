// TqOCField: the field object, its tokens and its copies.
#include <tqfdui/ui/FieldObject.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <tqhost/database/DbField.h>
#include <tqhost/database/Documents.h>
#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/Ref.h>

// Wraps one host field wrapper as a toolkit object and translates between that field's content and
// a flat list of tokens, where strings stand for text and nested TqOCField objects for sub-fields.
// Reading splits the field into items and turns each usable one into a token; writing and
// inserting both build items through convertFieldTokens_toFieldItems before handing them to the
// wrapper. Without a wrapper, the reading methods give empty results and the writing ones report
// false.
TqOCField::TqOCField() = default;

TqOCField::~TqOCField() = default;

// Callers must use the returned pointer: with a null wrapper the object releases itself and gives
// nil.
TqOCField* TqOCField::initWithPointer(TqField* wrapper) {
  if (!wrapper) {
    release();
    return nullptr;
  }
  if (!NSObject::init()) return nullptr;
  mPtr.reset(wrapper);
  mIsModified = false;
  return this;
}

NSString* TqOCField::evaluatedText() {
  if (!mPtr) return NSString::string();
  // A text without line breaks, as nearly all are, is taken as the host holds
  // it; one with them goes the wrapper's way, which puts blanks in their place.
  TqDbField* field = nullptr;
  NSString* shown = nullptr;
  try {
    field = mPtr->openObject();
    if (field) {
      const std::wstring_view text = field->getFieldCode(TqDbField::kEvaluatedText, nullptr, 0);
      if (std::none_of(text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }))
        shown = NSString::stringWithCharacters_length(text.data(), text.size());
    }
  } catch (...) {
    shown = nullptr;
  }
  // Reached after a caught exception too, so the open is ended before the wrapper is asked for its
  // own version of the text.
  mPtr->closeObject(field);
  // Still null when the field did not open, its text had a line break, or reading threw; an empty
  // text passes the check and is returned here.
  if (shown) return shown;
  return wcharToNSString(mPtr->evaluatedText());
}

NSString* TqOCField::fieldCodeText() {
  if (!mPtr) return NSString::string();
  return wcharToNSString(mPtr->fieldCodeText());
}

void TqOCField::updateField() {
  if (!mPtr) return;
  mPtr->updateField(tqdbHostApplicationServices()->workingDatabase());
}

NSMutableArray* TqOCField::fieldTokens() {
  NSMutableArray* tokens = NSMutableArray::array();
  if (!mPtr) return tokens;
  TqFieldItemArray items;
  mPtr->getSubFields(items);
  for (const TqFieldItem* item : items) {
    if (!item) continue;
    if (item->type == TqFieldItem::kText) {
      tokens->addObject(wcharToNSString(item->text()));
    } else if (item->type == TqFieldItem::kField) {
      // The new object takes over the wrapper the splitter made for us.
      Ref<TqOCField> sub = adopt(alloc<TqOCField>()->initWithPointer(item->field()));
      if (sub) tokens->addObject(sub.get());
    }
  }
  return tokens;
}

// Keeps the order of the tokens and appends to what the array already holds; objects of other
// kinds are skipped.
void TqOCField::convertFieldTokens_toFieldItems(NSArray* tokens, TqFieldItemArray* items) {
  if (!tokens || !items) return;
  for (NSObject* token : *tokens) {
    if (auto* field = dynamic_cast<TqOCField*>(token)) {
      items->append(new TqFieldItem(field->getPointer()));
    } else if (auto* text = dynamic_cast<NSString*>(token)) {
      items->addItem(text->stdWString().c_str());
    }
  }
}

void TqOCField::setFieldTokens(NSArray* tokens) { static_cast<void>(writeFieldTokens(tokens)); }

bool TqOCField::writeFieldTokens(NSArray* tokens) {
  if (!tokens) return false;
  TqFieldItemArray items;
  convertFieldTokens_toFieldItems(tokens, &items);
  const bool written = mPtr && mPtr->setSubFields(items);
  // Marked even when the wrapper is missing or refuses the items; only a nil token list leaves the
  // mark alone.
  setIsModified(true);
  return written;
}

bool TqOCField::insertField_atCharacterIndex(NSArray* tokens, NSRange range) {
  if (!tokens || !mPtr) return false;
  TqFieldItemArray items;
  convertFieldTokens_toFieldItems(tokens, &items);
  const auto start = static_cast<std::int32_t>(static_cast<std::uint32_t>(range.location));
  const auto length = static_cast<std::int32_t>(static_cast<std::uint32_t>(range.length));
  return mPtr->insertField(items, start, length);
}

// The clone's host field has no owner until something takes it over, so the pasteboard code
// deletes the copies left unowned.
NSObject* TqOCField::copyWithZone(NSZone*) {
  if (!mPtr) return nullptr;
  TqField* clone = mPtr->clone();
  // A null clone makes initWithPointer give nil.
  return alloc<TqOCField>()->initWithPointer(clone);
}

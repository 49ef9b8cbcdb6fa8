// The field wrapper: attaching, opening and closing, texts, evaluation and copies.
#include <tqfdui/fieldcode/FieldWrapper.h>

#include "fieldcode/ItemMemory.h"

#include <memory>
#include <utility>

// Gives access to a database field held by object id or, while it has no valid id, by pointer.
// Attaching sets one of the two and clears the other, and openObject moves from pointer to id once
// the field has gained one. Reading texts, updating and cloning go through withOpened, which pairs
// openObject with closeObject and turns an exception into a plain failure.
TqField::~TqField() = default;

void* TqField::operator new(std::size_t size) { return TqItemMemory::allocate(TqItemMemory::Kind::kWrappers, size); }

void TqField::operator delete(void* block) noexcept { TqItemMemory::release(block); }

void TqField::attach(TqDbField* field) {
  if (!field) return;
  fieldPtr = nullptr;
  fieldObjectId = TqDbObjectId::kNull;
  TqDbObjectId id = field->objectId();
  if (id.isValid()) {
    fieldObjectId = id;
  } else {
    fieldPtr = field;
  }
}

void TqField::attach(TqDbObjectId id) {
  // An invalid id leaves the present attachment alone; detach is what clears it.
  if (!id.isValid()) return;
  fieldPtr = nullptr;
  fieldObjectId = id;
}

void TqField::detach() {
  fieldPtr = nullptr;
  fieldObjectId = TqDbObjectId::kNull;
}

TqDbObjectId TqField::objectId() const {
  if (fieldPtr) {
    // A field held by pointer may have gained an id since; being const, this only reports it and
    // leaves the switch to openObject.
    TqDbObjectId own = fieldPtr->objectId();
    if (own.isValid()) return own;
  }
  if (fieldObjectId.isValid()) return fieldObjectId;
  return TqDbObjectId::kNull;
}

TqDbField* TqField::openObject() {
  if (fieldPtr) {
    TqDbObjectId own = fieldPtr->objectId();
    if (own.isValid()) {
      // The field has joined a database since it was attached: hold it by id.
      fieldPtr = nullptr;
      fieldObjectId = own;
    }
  }
  if (fieldObjectId.isValid()) {
    TqDbField* field = nullptr;
    // The mode is write even for callers that just read a text, so they too get null when the
    // field cannot be opened for writing.
    if (tqdbOpenObject(field, fieldObjectId, TqDbField::desc(), TqDb::kForWrite, false) != TqDb::kOk) return nullptr;
    return field;
  }
  return fieldPtr;
}

void TqField::closeObject(TqDbField* field) const {
  // A field without a valid id came straight from the pointer and was not opened, so there is
  // nothing to close.
  if (field && field->objectId().isValid()) field->close();
}

namespace {

// Runs `use` on the opened field and closes it again, also when memory runs
// out on the way (caught here: false). False too when the field cannot be opened.
template <class Use>
bool withOpened(TqField& wrapper, Use&& use) {
  TqDbField* field = nullptr;
  try {
    field = wrapper.openObject();
    if (!field) return false;
    use(field);
  } catch (...) {
    // If openObject itself threw, field is still null here, which closeObject ignores.
    wrapper.closeObject(field);
    return false;
  }
  wrapper.closeObject(field);
  return true;
}

}  // namespace

CStdStr TqField::evaluatedText() {
  CStdStr text;
  if (!withOpened(*this, [&](TqDbField* field) {
        CStdStr evaluated = field->getFieldCode(TqDbField::kEvaluatedText, nullptr, 0);
        // The pair must go before the lone newline: "a\r\nb" becomes "a b", while the other order
        // would leave the \r behind.
        evaluated.Replace(L"\r\n", L" ");
        evaluated.Replace(L"\n", L" ");
        text = std::move(evaluated);
      }))
    return CStdStr();
  return text;
}

CStdStr TqField::fieldCodeText() {
  CStdStr text;
  if (!withOpened(*this, [&](TqDbField* field) { text = field->getFieldCode(TqDbField::kCodeForParent, nullptr, 0); }))
    return CStdStr();
  return text;
}

void TqField::updateField(TqDbDatabase* database) {
  withOpened(*this, [&](TqDbField* field) { static_cast<void>(field->evaluate(32, database, nullptr, nullptr)); });
}

TqField* TqField::clone() {
  std::unique_ptr<TqDbField> copy;
  std::unique_ptr<TqField> wrapper;
  if (!withOpened(*this, [&](TqDbField* source) {
        // Both objects are made before the copying, so if either allocation throws, the
        // unique_ptrs free what exists and the caller gets null.
        copy = std::make_unique<TqDbField>();
        wrapper = std::make_unique<TqField>();
        static_cast<void>(tqdbCopyField(source, copy.get()));
      }))
    return nullptr;
  wrapper->attach(copy.release());
  return wrapper.release();
}

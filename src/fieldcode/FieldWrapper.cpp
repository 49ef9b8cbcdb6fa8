// The field wrapper: attaching, opening and closing, texts, evaluation and copies.
#include <tqfdui/fieldcode/FieldWrapper.h>

TqField::~TqField() = default;

// Holds a field by id if it has a valid one and by pointer otherwise, so at most one of the two
// members is set at a time. A null field leaves the earlier attachment in place.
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
  if (!id.isValid()) return;
  fieldPtr = nullptr;
  fieldObjectId = id;
}

void TqField::detach() {
  fieldPtr = nullptr;
  fieldObjectId = TqDbObjectId::kNull;
}

TqDbObjectId TqField::objectId() const {
  // A field attached by pointer may have gained an id since, so it is asked first. Being const,
  // this method leaves the switch to holding by id to openObject.
  if (fieldPtr) {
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
  // Each call opens the object anew for writing, so a caller must pass the result to closeObject
  // when done. A field held by pointer comes back without being opened.
  if (fieldObjectId.isValid()) {
    TqDbField* field = nullptr;
    if (tqdbOpenObject(field, fieldObjectId, TqDbField::desc(), TqDb::kForWrite, false) != TqDb::kOk) return nullptr;
    return field;
  }
  return fieldPtr;
}

void TqField::closeObject(TqDbField* field) const {
  // A field without a valid id was handed out by pointer and never opened, so it is not closed.
  if (field && field->objectId().isValid()) field->close();
}

CStdStr TqField::evaluatedText() {
  CStdStr text;
  TqDbField* field = openObject();
  if (!field) return text;
  text = field->getFieldCode(TqDbField::kEvaluatedText, nullptr, 0);
  closeObject(field);
  // The pair must go first: "a\r\nb" then becomes "a b", while replacing the lone line feed first
  // would leave the carriage return behind.
  text.Replace(L"\r\n", L" ");
  text.Replace(L"\n", L" ");
  return text;
}

CStdStr TqField::fieldCodeText() {
  CStdStr text;
  TqDbField* field = openObject();
  if (!field) return text;
  text = field->getFieldCode(TqDbField::kCodeForParent, nullptr, 0);
  closeObject(field);
  return text;
}

void TqField::updateField(TqDbDatabase* database) {
  TqDbField* field = openObject();
  if (!field) return;
  static_cast<void>(field->evaluate(32, database, nullptr, nullptr));
  closeObject(field);
}

// Copies the field object itself, so the new wrapper does not share the source's field. The caller
// owns the returned wrapper, and gets null when the source cannot be opened.
TqField* TqField::clone() {
  TqDbField* source = openObject();
  if (!source) return nullptr;
  auto* copy = new TqDbField;
  static_cast<void>(tqdbCopyField(source, copy));
  closeObject(source);
  auto* wrapper = new TqField;
  wrapper->attach(copy);
  return wrapper;
}

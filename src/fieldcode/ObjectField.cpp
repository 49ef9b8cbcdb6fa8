// The text field of a host object.
#include <tqfdui/fieldcode/ObjectField.h>

#include <tqhost/database/FieldValue.h>

namespace {

constexpr const wchar_t* kTextFieldName = L"TEXT";
constexpr const wchar_t* kFieldTextKey = L"TQFD_FIELDTEXT_ATTDEF";

}  // namespace

bool createOrGetFieldForObject(TqDbObject* object, const wchar_t* code, TqDbField*& field) {
  field = nullptr;
  if (!object) return false;
  // A new field is made only when the object has no fields at all; otherwise the code argument is
  // not used.
  if (!object->hasFields()) {
    auto* created = new TqDbField;
    {
      TqFdFieldValue value(1);
      created->setData(kFieldTextKey, value);
    }
    created->setFieldCode(code, TqDbField::kTakeChildren, nullptr);
    TqDbObjectId id;
    if (object->setField(kTextFieldName, created, id) == TqDb::kOk) {
      // Once setField succeeds the object holds the field, so it is closed rather than deleted,
      // and the lookup below can open it again for the caller.
      created->close();
    } else {
      delete created;  // nobody took it over
    }
  }
  return object->getField(kTextFieldName, field, TqDb::kForWrite) == TqDb::kOk;
}

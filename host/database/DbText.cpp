// Text objects of the drawing.
#include <tqhost/database/DbText.h>

#include <tqhost/database/DbField.h>
#include "database/DatabaseState.h"

// Holds a text whose own string gives way to the evaluated text of the field named TEXT when one
// is attached.
TqDbText::TqDbText(const wchar_t* text) : text_(text ? text : L"") {}

const TqRxClass* TqDbText::desc() {
  static const TqRxClass c("TqDbText", TqDbObject::desc());
  return &c;
}

const TqRxClass* TqDbText::isA() const { return desc(); }

TqDbText* TqDbText::cast(TqDbObject* object) {
  return object && object->isKindOf(desc()) ? static_cast<TqDbText*>(object) : nullptr;
}

const wchar_t* TqDbText::textString() {
  noteAccess(false);
  const TqDbField* field = namedField(L"TEXT");
  // The result is kept in a member so that the returned pointer outlives the call; the next call
  // overwrites it.
  shown_ = field ? TqDbObjectAccess::evaluatedText(field) : text_;
  return shown_.c_str();
}

int TqDbText::setTextString(const wchar_t* text) {
  noteAccess(true);
  text_ = text ? text : L"";
  return TqDb::kOk;
}

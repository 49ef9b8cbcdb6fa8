// Field values.
#include <tqhost/database/FieldValue.h>

#include "database/DatabaseState.h"

// Holds one value of type long, double, string or unknown, and keeps a shared count of the live
// values. Each constructor adds one and the destructor takes one away, so a new constructor must
// count as well. The type tag decides which member is meaningful.
TqFdFieldValue::TqFdFieldValue() { ++TqHost::databaseState().liveFieldValues; }

TqFdFieldValue::TqFdFieldValue(int value) : type_(DataType::kLong), long_(value) {
  ++TqHost::databaseState().liveFieldValues;
}

TqFdFieldValue::TqFdFieldValue(double value) : type_(DataType::kDouble), double_(value) {
  ++TqHost::databaseState().liveFieldValues;
}

TqFdFieldValue::TqFdFieldValue(const wchar_t* text) : type_(DataType::kString), text_(text ? text : L"") {
  ++TqHost::databaseState().liveFieldValues;
}

TqFdFieldValue::TqFdFieldValue(const TqFdFieldValue& other)
    : type_(other.type_), long_(other.long_), double_(other.double_), text_(other.text_) {
  ++TqHost::databaseState().liveFieldValues;
}

TqFdFieldValue& TqFdFieldValue::operator=(const TqFdFieldValue& other) {
  // Both objects are already counted, so assignment leaves the count alone.
  type_ = other.type_;
  long_ = other.long_;
  double_ = other.double_;
  text_ = other.text_;
  return *this;
}

TqFdFieldValue::~TqFdFieldValue() { --TqHost::databaseState().liveFieldValues; }

bool TqFdFieldValue::get(int& out) const {
  if (type_ != DataType::kLong) return false;
  out = long_;
  return true;
}

bool TqFdFieldValue::get(double& out) const {
  // A long widens to double, so 5 reads as 5.0; the int overload does not convert a double.
  if (type_ == DataType::kLong) {
    out = long_;
    return true;
  }
  if (type_ != DataType::kDouble) return false;
  out = double_;
  return true;
}

bool TqFdFieldValue::get(std::wstring& out) const {
  if (type_ != DataType::kString) return false;
  out = text_;
  return true;
}

bool TqFdFieldValue::operator==(const TqFdFieldValue& other) const {
  // No widening here: long 2 and double 2.0 are unequal.
  if (type_ != other.type_) return false;
  switch (type_) {
    case DataType::kLong: return long_ == other.long_;
    case DataType::kDouble: return double_ == other.double_;
    case DataType::kString: return text_ == other.text_;
    // Two values of unknown type hold nothing to compare and are equal.
    case DataType::kUnknown: return true;
  }
  return false;
}

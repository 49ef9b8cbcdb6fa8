// Field values: the typed values that a field stores under a key.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string>

#include <tqhost/base/HostExport.h>

// A value of a field: nothing, a 32-bit integer, a real number or a text.
class TQHOST_API TqFdFieldValue {
public:
  enum class DataType { kUnknown, kLong, kDouble, kString };

  // No value (kUnknown).
  TqFdFieldValue();
  // The integer value; TqFdFieldValue(1) is the number 1.
  explicit TqFdFieldValue(int value);
  explicit TqFdFieldValue(double value);
  // A text; null gives an empty text.
  explicit TqFdFieldValue(const wchar_t* text);
  TqFdFieldValue(const TqFdFieldValue& other);
  TqFdFieldValue& operator=(const TqFdFieldValue& other);
  ~TqFdFieldValue();

  DataType dataType() const { return type_; }
  // The integer; false (and out unchanged) when the value is not an integer.
  bool get(int& out) const;
  // The number; an integer converts. False when the value is neither.
  bool get(double& out) const;
  // The text; false when the value is not a text.
  bool get(std::wstring& out) const;

  // Same type and same value.
  bool operator==(const TqFdFieldValue& other) const;

private:
  DataType type_ = DataType::kUnknown;
  int long_ = 0;
  double double_ = 0.0;
  std::wstring text_;
};

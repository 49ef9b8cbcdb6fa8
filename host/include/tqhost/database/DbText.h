// Text objects of the drawing: a line of text, shown from its "TEXT" field when it has one.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string>

#include <tqhost/base/HostExport.h>
#include <tqhost/database/DbObject.h>

class TQHOST_API TqDbText : public TqDbObject {
public:
  // A text object with the text (null gives an empty text) and no fields.
  explicit TqDbText(const wchar_t* text = nullptr);

  static const TqRxClass* desc();
  const TqRxClass* isA() const override;
  static TqDbText* cast(TqDbObject* object);

  // What the drawing shows: the evaluated text of the object's "TEXT" field when it
  // has one, otherwise its own text. Valid until the next call on this object.
  const wchar_t* textString();
  // Sets the object's own text (a null text empties it).
  int setTextString(const wchar_t* text);

private:
  std::wstring text_;
  std::wstring shown_;
};

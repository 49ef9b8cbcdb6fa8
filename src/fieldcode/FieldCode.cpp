// Splitting a field's code into items and writing items back as code.
#include <cwchar>
#include <string>
#include <vector>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqhost/base/TqString.h>
#include <tqhost/database/FieldMarkers.h>
#include "fieldcode/TextItem.h"

namespace {

// A marker boundary in a code: the offset of the first character of a start
// marker, or the offset just after the last character of an end marker.
struct TokenPlaceHolder {
  std::int32_t offset;
  bool isStart;
};

// Every occurrence of marker in code, overlapping ones included, in order.
std::vector<int> occurrences(const CStdStr& code, const wchar_t* marker) {
  std::vector<int> out;
  for (int p = code.Find(marker, 0); p >= 0; p = code.Find(marker, p + 1)) out.push_back(p);
  return out;
}

// The placeholder set in text order: by offset, and at equal offsets an end
// before a start. Both lists of occurrences are in order already, so a merge
// orders them without sorting.
std::vector<TokenPlaceHolder> placeholders(const CStdStr& code, const wchar_t* startMarker, const wchar_t* endMarker) {
  std::vector<int> starts = occurrences(code, startMarker);
  std::vector<int> ends = occurrences(code, endMarker);
  const auto endLength = static_cast<int>(std::wcslen(endMarker));
  std::vector<TokenPlaceHolder> out;
  out.reserve(starts.size() + ends.size());
  std::size_t s = 0;
  std::size_t e = 0;
  while (s < starts.size() || e < ends.size()) {
    bool takeEnd = e < ends.size() && (s >= starts.size() || ends[e] + endLength <= starts[s]);
    if (takeEnd) {
      out.push_back({ends[e++] + endLength, false});
    } else {
      out.push_back({starts[s++], true});
    }
  }
  return out;
}

void appendText(TqFieldItemArray& items, const CStdStr& code, int from, int to) {
  items.append(newTextItem(code.c_str() + from, static_cast<std::size_t>(to - from)));
}

}  // namespace

void TqField::getSubFields(TqFieldItemArray& items) {
  TqDbField* field = openObject();
  if (!field) return;
  items.clear();
  TqArray<TqDbField*> children(0, 8);
  TqString code(field->getFieldCode(TqDbField::kCodeWithReferences, &children, TqDb::kForWrite));
  closeObject(field);
  if (code.isEmpty()) return;
  tqdbConvertFieldReferences(code, 1);
  fieldItemsFromCode(items, CStdStr(code.str()), children);
}

void TqField::setSubFields(const TqFieldItemArray& items) {
  TqDbField* field = openObject();
  if (!field) return;
  CStdStr code;
  TqArray<TqDbField*> children(0, 8);
  fieldItemsToCode(items, code, children);
  field->setFieldCode(code, TqDbField::kTakeChildren, &children);
  closeObject(field);
}

void TqField::fieldItemsFromCode(TqFieldItemArray& items, const CStdStr& code, const TqArray<TqDbField*>& children) {
  if (code.IsEmpty()) return;
  const wchar_t* startMarker = nullptr;
  const wchar_t* endMarker = nullptr;
  tqdbGetFieldMarkers(startMarker, endMarker);
  if (!startMarker || !*startMarker || !endMarker || !*endMarker) {
    items.addItem(code.c_str());
    return;
  }
  std::vector<TokenPlaceHolder> set = placeholders(code, startMarker, endMarker);
  if (set.size() <= 1) {
    items.addItem(code.c_str());
    return;
  }
  int cursor = 0;
  int k = 0;
  std::wstring candidate;
  for (std::size_t i = 0; i + 1 < set.size(); ++i) {
    const TokenPlaceHolder& a = set[i];
    const TokenPlaceHolder& b = set[i + 1];
    if (!a.isStart || b.isStart) continue;
    if (a.offset > cursor) {
      appendText(items, code, cursor, a.offset);
      cursor = a.offset;
    }
    candidate.assign(code.c_str() + a.offset, static_cast<std::size_t>(b.offset - a.offset));
    int type = 0;
    if (!tqdbIsReferenceField(candidate.c_str(), type, nullptr) || type < 1 || type > 3) continue;
    // The k-th accepted reference takes the k-th child. A reference without a
    // child to take stays text rather than reading past the list.
    if (k >= children.length()) continue;
    TqDbField* child = children[k++];
    if (!child) continue;
    auto* wrapper = new TqField;
    wrapper->attach(child);
    // The host handed a database child out open; the wrapper holds its id and
    // opens it again on use.
    if (child->objectId().isValid()) child->close();
    items.append(new TqFieldItem(wrapper));
    cursor = b.offset;
  }
  if (cursor < code.GetLength()) appendText(items, code, cursor, code.GetLength());
}

void TqField::fieldItemsToCode(const TqFieldItemArray& items, CStdStr& code, TqArray<TqDbField*>& children) {
  for (const TqFieldItem* item : items) {
    if (!item) continue;
    if (item->type == TqFieldItem::kText) {
      code += item->text();
      continue;
    }
    TqField* wrapper = item->field();
    if (!wrapper) continue;
    code += wrapper->fieldCodeText();
    children.append(wrapper->openObject());
  }
}

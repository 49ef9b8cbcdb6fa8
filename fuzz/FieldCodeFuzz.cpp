// Fuzz target: field codes split and composed, in memory and in a drawing.
//  - A code as the host hands it out for splitting, with a child list, splits
//    as a model of markers and references says; the host's reference reader
//    agrees with a model of the reference syntax.
//  - Items written into a field, read back and written again: the code is the
//    items' code, the items come back as they were written, writing back what
//    was read changes nothing, children are taken over or copied as the host's
//    rules say, items whose sub-field would nest too deep are refused with the
//    field unchanged, and nothing is left open, closed twice or leaked.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FieldFuzzSupport.h"

namespace {

using namespace TqFuzz;

// A reference by its documented syntax: the start marker, the reference tag, a
// kind, one blank, decimal digits of a 32-bit number, the end marker, exactly.
std::optional<int> referenceType(std::wstring_view text) {
  const wchar_t* start = nullptr;
  const wchar_t* end = nullptr;
  tqdbGetFieldMarkers(start, end);
  if (text.size() < std::wcslen(start) + std::wcslen(end) || !text.starts_with(start) || !text.ends_with(end))
    return std::nullopt;
  text = text.substr(std::wcslen(start), text.size() - std::wcslen(start) - std::wcslen(end));
  if (text.empty() || text[0] != kTqDbReferenceTag) return std::nullopt;
  text.remove_prefix(1);
  constexpr std::wstring_view kinds[] = {L"\\_FldIdx ", L"\\_FldId ", L"\\_FldPtr ", L"\\_ObjRef "};
  for (int type = 1; type <= 4; ++type) {
    std::wstring_view kind = kinds[type - 1];
    if (!text.starts_with(kind)) continue;
    std::wstring_view number = text.substr(kind.size());
    if (number.empty()) return std::nullopt;
    unsigned long long value = 0;
    for (wchar_t c : number) {
      if (c < L'0' || c > L'9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - L'0');
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return type;
  }
  return std::nullopt;
}

// The items of a code split with `children` (null entries included), one string
// each: "t:<text>" or "f<k>" for the field item of children[k]. A candidate is a
// start marker whose next marker boundary (an end boundary just after an end
// marker, which at an equal offset comes before a start marker) ends an end
// marker; text is cut at every candidate, and an accepted reference takes the
// next child of the list.
std::vector<std::wstring> modelSplit(const std::wstring& code, const TqArray<TqDbField*>& children) {
  const wchar_t* startMarker = nullptr;
  const wchar_t* endMarker = nullptr;
  tqdbGetFieldMarkers(startMarker, endMarker);
  const std::wstring_view start(startMarker), end(endMarker);
  std::vector<std::size_t> starts, endBoundaries;
  for (std::size_t p = 0; p < code.size(); ++p) {
    if (std::wstring_view(code).substr(p).starts_with(start)) starts.push_back(p);
    if (std::wstring_view(code).substr(p).starts_with(end)) endBoundaries.push_back(p + end.size());
  }
  std::vector<std::wstring> out;
  if (starts.size() + endBoundaries.size() <= 1) {
    if (!code.empty()) out.push_back(L"t:" + code);
    return out;
  }
  std::size_t cursor = 0;
  int k = 0;
  for (std::size_t p : starts) {
    auto nextEnd = std::upper_bound(endBoundaries.begin(), endBoundaries.end(), p);
    auto nextStart = std::upper_bound(starts.begin(), starts.end(), p);
    if (nextEnd == endBoundaries.end() || (nextStart != starts.end() && *nextStart < *nextEnd)) continue;
    if (p > cursor) out.push_back(L"t:" + code.substr(cursor, p - cursor));
    cursor = std::max(cursor, p);
    std::optional<int> type = referenceType(std::wstring_view(code).substr(p, *nextEnd - p));
    if (!type || *type > 3 || k >= children.length()) continue;
    if (!children[k++]) continue;
    out.push_back(L"f" + std::to_wstring(k - 1));
    cursor = *nextEnd;
  }
  if (cursor < code.size()) out.push_back(L"t:" + code.substr(cursor));
  return out;
}

void checkSplit(FuzzedDataProvider& input) {
  const std::wstring code = fuzzedText(input, 200);
  const int childCount = input.ConsumeIntegralInRange(0, 6);
  const int nullAt = input.ConsumeIntegralInRange(-1, 5);
  std::vector<std::unique_ptr<TqDbField>> owned;
  TqArray<TqDbField*> children(0, 8);
  for (int k = 0; k < childCount; ++k) {
    owned.push_back(std::unique_ptr<TqDbField>(memoryField(L"\\TqText \"c" + std::to_wstring(k) + L"\"")));
    children.append(k == nullAt ? nullptr : owned.back().get());
  }

  // Every candidate piece of the code: the host's reader agrees with the syntax.
  for (std::size_t p = code.find(L'<'); p != std::wstring::npos; p = code.find(L'<', p + 1)) {
    for (std::size_t q = code.find(L'>', p); q != std::wstring::npos && q - p < 40; q = code.find(L'>', q + 1)) {
      const std::wstring piece = code.substr(p, q + 1 - p);
      int type = -1;
      bool isReference = tqdbIsReferenceField(piece.c_str(), type);
      std::optional<int> expected = referenceType(piece);
      require(isReference == expected.has_value() && type == expected.value_or(0),
              "the host reads a reference exactly as its syntax says");
    }
  }

  TqFieldItemArray items;
  items.addItem(L"before");
  TqField::fieldItemsFromCode(items, CStdStr(code.c_str()), children);
  require(items.length() >= 1 && items[0]->type == TqFieldItem::kText && std::wstring(items[0]->text()) == L"before",
          "splitting appends to the list");
  std::vector<std::wstring> actual;
  for (int i = 1; i < items.length(); ++i) {
    const TqFieldItem* item = items[i];
    if (item->type == TqFieldItem::kText) {
      require(*item->text() != L'\0', "no text item is empty");
      actual.push_back(L"t:" + std::wstring(item->text()));
      continue;
    }
    require(item->type == TqFieldItem::kField && item->field(), "an item is text or a sub-field");
    TqDbField* field = fieldOf(*item->field());
    int k = 0;
    while (k < children.length() && children[k] != field) ++k;
    require(k < children.length(), "a field item holds a child of the list");
    actual.push_back(L"f" + std::to_wstring(k));
  }
  require(actual == modelSplit(code, children), "the code splits as markers and references say");
  requireHostBalanced("splitting");
  deleteWrappers(items);
}

// The items, one string each: "t:<text>" or "f:<the sub-field's code>".
std::vector<std::wstring> describe(TqFieldItemArray& items) {
  std::vector<std::wstring> out;
  for (const TqFieldItem* item : items) {
    if (item->type == TqFieldItem::kText) {
      out.push_back(L"t:" + asInCode(item->text()));
    } else {
      out.push_back(L"f:" + TqHostTesting::fieldCode(fieldOf(*item->field())));
    }
  }
  return out;
}

// What a field's items are once written: texts in a row joined, empty ones gone.
std::vector<std::wstring> written(TqFieldItemArray& items) {
  std::vector<std::wstring> out;
  for (const std::wstring& item : describe(items)) {
    if (item == L"t:") continue;
    if (item.starts_with(L"t:") && !out.empty() && out.back().starts_with(L"t:")) {
      out.back() += item.substr(2);
      continue;
    }
    out.push_back(item);
  }
  return out;
}

void checkRoundTrip(FuzzedDataProvider& input) {
  const bool inDrawing = input.ConsumeBool();
  const std::wstring initial = fuzzedText(input, 40);
  const std::vector<Piece> pieces = fuzzedPieces(input, 8);

  TqField target;
  TqDbField* inMemory = nullptr;
  if (inDrawing) {
    target.attach(drawingField(initial));
  } else {
    inMemory = memoryField(initial);
    target.attach(inMemory);
  }
  TqDbField* field = fieldOf(target);
  require(field != nullptr, "the field opens");
  {
    PieceItems made(pieces);
    // The host's view of each sub-field before it is written: its code, and the
    // field itself where the host takes it over as it is (a field in memory
    // that nobody holds, listed once), none where it takes a copy.
    std::wstring expectedCode;
    std::vector<const TqDbField*> expectedFields;
    std::vector<std::pair<const TqDbField*, std::wstring>> originals;
    for (const TqFieldItem* item : made.items) {
      if (item->type == TqFieldItem::kText) {
        expectedCode += asInCode(item->text());
        continue;
      }
      TqDbField* sub = fieldOf(*item->field());
      expectedCode += codeForParent(sub);
      bool asItIs =
          !sub->isOwned() && std::find(expectedFields.begin(), expectedFields.end(), sub) == expectedFields.end();
      expectedFields.push_back(asItIs ? sub : nullptr);
      originals.emplace_back(sub, TqHostTesting::fieldCode(sub));
    }
    const std::vector<std::wstring> expectedItems = written(made.items);
    const std::wstring codeBefore = TqHostTesting::fieldCode(field);
    const std::vector<TqDbField*> subFieldsBefore = TqHostTesting::subFields(field);
    const bool tooDeep = tooDeepForATopField(made.items);

    require(target.setSubFields(made.items) == !tooDeep, "items are written unless a sub-field nests too deep");
    requireHostBalanced("writing items");
    for (const auto& [original, code] : originals)
      require(TqHostTesting::isLiveField(original) && TqHostTesting::fieldCode(original) == code,
              "a sub-field written elsewhere keeps its code");
    if (tooDeep) {
      requireEqual(TqHostTesting::fieldCode(field), codeBefore, "refused items leave the code as it was");
      require(TqHostTesting::subFields(field) == subFieldsBefore, "refused items leave the sub-fields as they were");
      for (const TqDbField* fresh : made.fresh) require(!fresh->isOwned(), "a refused sub-field is not taken over");
    } else {
      requireEqual(TqHostTesting::fieldCode(field), expectedCode, "the field's code is the items' code");
    }

    TqFieldItemArray read;
    target.getSubFields(read);
    requireHostBalanced("reading items");
    if (!tooDeep) {
      require(written(read) == expectedItems, "the items come back as they were written");
      std::vector<const TqDbField*> children;
      for (const TqFieldItem* item : read)
        if (item->type == TqFieldItem::kField) children.push_back(fieldOf(*item->field()));
      require(children.size() == expectedFields.size(), "one sub-field per field item");
      for (std::size_t k = 0; k < children.size(); ++k) {
        if (expectedFields[k]) require(children[k] == expectedFields[k], "a free field is taken over as it is");
        if (!expectedFields[k]) require(children[k] != originals[k].first, "a field held elsewhere is copied");
        require(std::count(children.begin(), children.end(), children[k]) == 1, "each sub-field once");
      }
    }

    // Writing back what was read changes nothing.
    const std::wstring code = TqHostTesting::fieldCode(field);
    const std::vector<TqDbField*> subFields = TqHostTesting::subFields(field);
    require(target.setSubFields(read), "what was read is written back");
    requireHostBalanced("writing back what was read");
    requireEqual(TqHostTesting::fieldCode(field), code, "writing back what was read keeps the code");
    require(TqHostTesting::subFields(field) == subFields, "writing back what was read keeps the sub-fields");

    // Composing in memory gives the same code and lists the sub-fields in order.
    CStdStr composed;
    TqArray<TqDbField*> listed(0, 8);
    TqField::fieldItemsToCode(read, composed, listed);
    std::vector<TqDbField*> listedFields;
    for (TqDbField* sub : listed) {
      listedFields.push_back(sub);
      if (sub && sub->objectId().isValid()) sub->close();  // handed out open for the host to take over
    }
    requireHostBalanced("composing");
    require(composed.str() == code, "composing in memory gives the field's code");
    require(listedFields == subFields, "composing lists the sub-fields in order");

    target.updateField(workingDatabase());
    requireHostBalanced("evaluating");
    require(target.evaluatedText().Find(L"\n") < 0, "the evaluated text is one line");

    std::unique_ptr<TqField> copy(target.clone());
    requireHostBalanced("cloning");
    require(copy && copy->objectId() == TqDbObjectId::kNull, "a clone is a copy in memory");
    TqDbField* copied = fieldOf(*copy);
    require(TqHostTesting::fieldCode(copied) == code, "a clone has the field's code");
    for (const TqDbField* sub : TqHostTesting::subFields(copied))
      require(std::find(subFields.begin(), subFields.end(), sub) == subFields.end(),
              "a clone has sub-fields of its own");
    delete copied;
    deleteWrappers(read);
  }
  delete inMemory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  startInput();
  checkSplit(input);
  checkRoundTrip(input);
  finishInput();
  return 0;
}

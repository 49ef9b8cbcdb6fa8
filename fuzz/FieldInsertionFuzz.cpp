// Fuzz target: insertField at any start and length, in memory and in a drawing,
// against a model of positions: a field's text is a row of positions (a
// character, or one sub-field); the positions before the range and from its end
// on stay, the new items' positions go in at the start of the range, or first
// when the start lies outside the text; an insertion whose new sub-field would
// nest too deep is refused and leaves the field as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FieldFuzzSupport.h"

namespace {

using namespace TqFuzz;

// One position of a field's text. A sub-field is known by its code, and by the
// field itself where the host keeps it as it is (null where it takes a copy).
struct Position {
  wchar_t character = 0;
  bool isField = false;
  const TqDbField* field = nullptr;
  std::wstring code;

  bool matches(const Position& expected) const {
    if (isField != expected.isField) return false;
    if (!isField) return character == expected.character;
    return code == expected.code && (!expected.field || field == expected.field);
  }
};

std::wstring show(const std::vector<Position>& positions) {
  std::wstring out;
  for (const Position& p : positions) out += p.isField ? L"{" + p.code + L"}" : std::wstring(1, p.character);
  return out;
}

// The positions of items; with `fieldsAsTheyAre` every sub-field is known as
// itself (those read from a field), otherwise only those that the host keeps as
// they are when the items are written (free fields listed once), the others
// being copied.
std::vector<Position> positionsOf(TqFieldItemArray& items, bool fieldsAsTheyAre) {
  std::vector<Position> out;
  std::vector<const TqDbField*> listed;
  for (const TqFieldItem* item : items) {
    if (item->type == TqFieldItem::kText) {
      for (wchar_t c : asInCode(item->text())) out.push_back({c, false, nullptr, {}});
      continue;
    }
    const TqDbField* field = fieldOf(*item->field());
    const bool asItIs =
        fieldsAsTheyAre || (!field->isOwned() && std::find(listed.begin(), listed.end(), field) == listed.end());
    listed.push_back(field);
    out.push_back({0, true, asItIs ? field : nullptr, TqHostTesting::fieldCode(field)});
  }
  return out;
}

std::vector<Position> positionsOf(TqField& wrapper) {
  TqFieldItemArray items;
  wrapper.getSubFields(items);
  std::vector<Position> out = positionsOf(items, true);
  deleteWrappers(items);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  startInput();
  const bool inDrawing = input.ConsumeBool();
  const std::vector<Piece> content = fuzzedPieces(input, 6);
  const std::vector<Piece> inserted = fuzzedPieces(input, 3);
  // Mostly ranges in and around the text, sometimes anything at all.
  const bool wild = input.ConsumeIntegralInRange(0, 7) == 0;
  const std::int32_t start = wild ? input.ConsumeIntegral<std::int32_t>() : input.ConsumeIntegralInRange(-2, 40);
  const std::int32_t length = wild ? input.ConsumeIntegral<std::int32_t>() : input.ConsumeIntegralInRange(-2, 40);
  inputTrace() += (inDrawing ? " in a drawing" : " in memory") + (" at " + std::to_string(start)) + " length " +
                  std::to_string(length);

  TqField target;
  TqDbField* inMemory = nullptr;
  if (inDrawing) {
    target.attach(drawingField(L""));
  } else {
    inMemory = new TqDbField;
    target.attach(inMemory);
  }
  {
    PieceItems existing(content);
    target.setSubFields(existing.items);
    PieceItems newItems(inserted);
    const std::vector<Position> before = positionsOf(target);
    const std::wstring codeBefore = TqHostTesting::fieldCode(fieldOf(target));
    const std::vector<Position> newPositions = positionsOf(newItems.items, false);
    std::vector<TqDbField*> newFields;
    for (const TqFieldItem* item : newItems.items)
      if (item->type == TqFieldItem::kField) newFields.push_back(fieldOf(*item->field()));

    std::vector<Position> expected;
    const long long width = static_cast<long long>(before.size());
    const long long end = static_cast<long long>(start) + length;
    for (long long x = 0; x < width; ++x)
      if (x < start || x >= end) expected.push_back(before[static_cast<std::size_t>(x)]);
    const long long at = start >= 0 && start <= width ? start : 0;
    expected.insert(expected.begin() + at, newPositions.begin(), newPositions.end());
    // A new sub-field that would nest too deep makes the host refuse the new code.
    const bool refused = newItems.items.isEmpty() || tooDeepForATopField(newItems.items);

    require(target.insertField(newItems.items, start, length) == !refused,
            "insertion writes the field unless there is nothing to insert or a new sub-field nests too deep");
    requireHostBalanced("inserting");
    const std::vector<Position> after = positionsOf(target);
    requireHostBalanced("reading the positions");
    if (refused) {
      requireEqual(TqHostTesting::fieldCode(fieldOf(target)), codeBefore,
                   "a refused insertion leaves the field untouched");
      for (const TqDbField* fresh : newItems.fresh) require(!fresh->isOwned(), "a refused sub-field is not taken over");
    } else {
      bool same = after.size() == expected.size();
      for (std::size_t k = 0; same && k < after.size(); ++k) same = after[k].matches(expected[k]);
      if (!same) requireEqual(show(after), show(expected), "insertion agrees with the model of positions");
    }
    // The caller's wrappers still hold their fields.
    std::size_t k = 0;
    for (const TqFieldItem* item : newItems.items)
      if (item->type == TqFieldItem::kField)
        require(fieldOf(*item->field()) == newFields[k++], "the new items' wrappers are left as they were");
  }
  delete inMemory;
  finishInput();
  return 0;
}

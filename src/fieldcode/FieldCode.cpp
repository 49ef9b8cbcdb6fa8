// Splitting a field's code into items and writing items back as code.
#include <bit>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Appends to `out` the offset of each position of `block` (bit j: position
// base + j) at which `marker` begins; the block's bits say that the marker's
// first two characters (its only one, for a one-character marker) stand there.
void addMatches(std::uint64_t block, std::size_t base, const wchar_t* code, std::size_t length,
                std::wstring_view marker, std::vector<int>& out) {
  while (block) {
    const std::size_t p = base + static_cast<std::size_t>(std::countr_zero(block));
    block &= block - 1;
    if (marker.size() > 2 &&
        (p + marker.size() > length || std::wmemcmp(code + p + 2, marker.data() + 2, marker.size() - 2) != 0))
      continue;
    out.push_back(static_cast<int>(p));
  }
}

// The bits of the 64 positions from `at` (fewer at the end of the text) at
// which `first` stands, followed by `second` unless `single` is set.
std::uint64_t blockBits(const wchar_t* at, std::size_t count, wchar_t first, wchar_t second, bool single) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  static_assert(sizeof(wchar_t) == 4, "four characters to a vector");
  if (count == 64) {
    // A whole block: its last look-ahead reads at most the terminating null.
    const __m128i wantFirst = _mm_set1_epi32(static_cast<int>(first));
    const __m128i wantSecond = _mm_set1_epi32(static_cast<int>(second));
    for (std::size_t g = 0; g < 16; ++g) {
      const auto* group = reinterpret_cast<const __m128i*>(at + 4 * g);
      __m128i hit = _mm_cmpeq_epi32(_mm_loadu_si128(group), wantFirst);
      if (!single)
        hit = _mm_and_si128(
            hit, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 4 * g + 1)), wantSecond));
      bits |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(hit))) << (4 * g);
    }
    return bits;
  }
#endif
  for (std::size_t j = 0; j < count; ++j)
    bits |= static_cast<std::uint64_t>((at[j] == first) & (single | (at[j + 1] == second))) << j;
  return bits;
}

// The offset of every occurrence of each marker in the code, overlapping ones
// included, in ascending order. One pass looks for both markers 64 positions
// at a time without a branch per character (marker characters are frequent in
// codes, which makes a search that stops at each of them slow); the positions
// whose first two characters match are then checked whole.
void findMarkers(const CStdStr& code, std::wstring_view start, std::wstring_view end, std::vector<int>& starts,
                 std::vector<int>& ends) {
  const wchar_t* text = code.c_str();  // followed by a null character, which no marker holds
  const std::size_t length = static_cast<std::size_t>(code.GetLength());
  const wchar_t s1 = start.size() > 1 ? start[1] : L'\0';
  const wchar_t e1 = end.size() > 1 ? end[1] : L'\0';
  for (std::size_t base = 0; base < length; base += 64) {
    const std::size_t count = length - base < 64 ? length - base : 64;
    addMatches(blockBits(text + base, count, start[0], s1, start.size() == 1), base, text, length, start, starts);
    addMatches(blockBits(text + base, count, end[0], e1, end.size() == 1), base, text, length, end, ends);
  }
}

// Walks the placeholder set of a code in text order (by offset; at equal
// offsets an end before a start) and calls pair(a, b) for each start a that is
// directly followed by an end b. Both lists are in order already, so a merge
// orders them without sorting.
template <class Pair>
void forEachCandidate(const std::vector<int>& starts, const std::vector<int>& ends, int endLength, Pair pair) {
  std::size_t s = 0;
  std::size_t e = 0;
  bool havePrevious = false;
  TokenPlaceHolder previous{0, false};
  while (s < starts.size() || e < ends.size()) {
    const bool takeEnd = e < ends.size() && (s >= starts.size() || ends[e] + endLength <= starts[s]);
    const TokenPlaceHolder current =
        takeEnd ? TokenPlaceHolder{ends[e++] + endLength, false} : TokenPlaceHolder{starts[s++], true};
    if (havePrevious && previous.isStart && !current.isStart) pair(previous, current);
    previous = current;
    havePrevious = true;
  }
}

void appendText(TqFieldItemArray& items, const CStdStr& code, int from, int to) {
  items.append(newTextItem(code.c_str() + from, static_cast<std::size_t>(to - from)));
}

// Composes the items' code onto `code` and lists the sub-fields in `children`,
// as fieldItemsToCode says; `childOffsets`, when not null, receives for each
// entry of `children` the offset in `code` at which that child's code begins.
// Each sub-field is opened once: its code is read from the opened field, which
// then goes into the list. The output is sized before it is written.
void composeItems(const TqFieldItemArray& items, CStdStr& code, TqArray<TqDbField*>& children,
                  TqArray<std::int32_t>* childOffsets) {
  // A piece of the output: a text item's characters, or (text null) a slice of
  // fieldCodes, where the sub-fields' codes are kept, since the text that the
  // host hands out for a field lasts only until that field is asked again.
  struct Piece {
    const wchar_t* text;
    std::size_t from;
    std::size_t length;
  };
  std::vector<Piece> pieces;
  pieces.reserve(static_cast<std::size_t>(items.length()));
  std::wstring fieldCodes;
  std::size_t total = 0;
  const auto base = static_cast<std::size_t>(code.GetLength());
  for (const TqFieldItem* item : items) {
    if (!item) continue;
    if (item->type == TqFieldItem::kText) {
      const wchar_t* text = item->text();
      const std::size_t length = std::wcslen(text);
      pieces.push_back({text, 0, length});
      total += length;
      continue;
    }
    TqField* wrapper = item->field();
    if (!wrapper) continue;
    // A database field stays open for the host to take over.
    TqDbField* field = wrapper->openObject();
    const std::size_t from = fieldCodes.size();
    if (field) fieldCodes += field->getFieldCode(TqDbField::kCodeForParent, nullptr, 0);
    pieces.push_back({nullptr, from, fieldCodes.size() - from});
    if (childOffsets) childOffsets->append(static_cast<std::int32_t>(base + total));
    total += fieldCodes.size() - from;
    children.append(field);
  }
  std::wstring out;
  out.reserve(total);
  for (const Piece& piece : pieces) out.append(piece.text ? piece.text : fieldCodes.data() + piece.from, piece.length);
  if (code.IsEmpty()) {
    code = CStdStr(std::move(out));
  } else {
    code.Append(out.data(), out.size());
  }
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
  fieldItemsFromCode(items, CStdStr(std::move(code.str())), children);
}

bool TqField::setSubFields(const TqFieldItemArray& items) {
  TqDbField* field = openObject();
  if (!field) return false;
  CStdStr code;
  TqArray<TqDbField*> children(0, 8);
  // Where each child's code stands, so that the host places each child exactly
  // there, whatever the text items around it hold.
  TqArray<std::int32_t> offsets(0, 8);
  composeItems(items, code, children, &offsets);
  const int status = field->setFieldCode(code, TqDbField::kTakeChildren, &children, &offsets);
  closeObject(field);
  return status == TqDb::kOk;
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
  std::vector<int> starts;
  std::vector<int> ends;
  findMarkers(code, startMarker, endMarker, starts, ends);
  int cursor = 0;
  int k = 0;
  std::wstring candidate;
  forEachCandidate(starts, ends, static_cast<int>(std::wcslen(endMarker)),
                   [&](const TokenPlaceHolder& a, const TokenPlaceHolder& b) {
                     if (a.offset > cursor) {
                       appendText(items, code, cursor, a.offset);
                       cursor = a.offset;
                     }
                     candidate.assign(code.c_str() + a.offset, static_cast<std::size_t>(b.offset - a.offset));
                     int type = 0;
                     if (!tqdbIsReferenceField(candidate.c_str(), type, nullptr) || type < 1 || type > 3) return;
                     // The k-th accepted reference takes the k-th child. A reference
                     // without a child to take stays text rather than reading past the list.
                     if (k >= children.length()) return;
                     TqDbField* child = children[k++];
                     if (!child) return;
                     auto* wrapper = new TqField;
                     wrapper->attach(child);
                     // The host handed a database child out open; the wrapper holds its
                     // id and opens it again on use.
                     if (child->objectId().isValid()) child->close();
                     items.append(new TqFieldItem(wrapper));
                     cursor = b.offset;
                   });
  if (cursor < code.GetLength()) appendText(items, code, cursor, code.GetLength());
}

void TqField::fieldItemsToCode(const TqFieldItemArray& items, CStdStr& code, TqArray<TqDbField*>& children) {
  composeItems(items, code, children, nullptr);
}

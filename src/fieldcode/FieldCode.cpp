// Splitting a field's code into items and writing items back as code.
#include <bit>
#include <cstdint>
#include <cwchar>
#include <memory>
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
  appendTextItem(items, code.c_str() + from, static_cast<std::size_t>(to - from));
}

// Closes the database fields of the list in [from, to), which the host
// handed out open or which were opened for it to take over.
void closeOpened(const TqArray<TqDbField*>& children, int from, int to) noexcept {
  for (int k = from; k < to; ++k) {
    TqDbField* field = children[k];
    if (field && field->objectId().isValid()) field->close();
  }
}

// Closes the database fields of the list from `from` on and drops them from the list.
void closeFrom(TqArray<TqDbField*>& children, int from) noexcept {
  closeOpened(children, from, children.length());
  children.setLogicalLength(from);
}

// The wrapper's field opened for use; null when it cannot be opened or memory runs out.
TqDbField* openOrNull(TqField& wrapper) noexcept {
  try {
    return wrapper.openObject();
  } catch (...) {
    return nullptr;
  }
}

// Deletes the wrappers of the list's field items from `from` on, and those items.
void dropFrom(TqFieldItemArray& items, int from) noexcept {
  for (int i = from; i < items.length(); ++i)
    if (items[i]) delete items[i]->field();
  items.removeFrom(from);
}

// Asks for the memory at p ahead of its use (a hint: nothing is read).
inline void readSoon(const void* p) noexcept {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  static_cast<void>(p);
#endif
}

// How many items ahead the composer and the splitter ask for the memory they
// will read: the items, the wrappers and the fields lie apart in the heap, and
// waiting for each in turn costs more than the work done on them.
constexpr int kAhead = 8;

// Composes the items' code onto `code` and lists the sub-fields in `children`,
// as fieldItemsToCode says; `childOffsets`, when not null, receives for each
// entry of `children` the offset in `code` at which that child's code begins.
// Each sub-field is opened once, and its code is read from the opened field,
// which goes into the list: first every sub-field is opened and listed, in the
// order of the items, then their codes are read, in the same order. The output
// is sized before it is written. Out of memory is thrown; the sub-fields opened
// by then are in `children`, and `code` is as it was.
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
  const int n = items.length();
  const int firstChild = children.length();
  // The sub-fields, opened; a database field stays open for the host to take
  // over, and its place in the list is made first, so that an opened field is
  // always listed. A text item's length is taken on the way.
  for (int i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n) readSoon(items[i + 2 * kAhead]);
    if (i + kAhead < n)
      if (const TqFieldItem* ahead = items[i + kAhead]) readSoon(ahead->data);
    if (i + kAhead / 2 < n)
      if (const TqField* ahead = items[i + kAhead / 2] ? items[i + kAhead / 2]->field() : nullptr)
        readSoon(ahead->heldPointer());
    const TqFieldItem* item = items[i];
    if (!item) continue;
    if (item->type == TqFieldItem::kText) {
      const wchar_t* text = item->text();
      const std::size_t length = std::wcslen(text);
      pieces.push_back({text, 0, length});
      continue;
    }
    TqField* wrapper = item->field();
    if (!wrapper) continue;
    const int slot = children.append(nullptr);
    children[slot] = wrapper->openObject();
    pieces.push_back({nullptr, 0, 0});
  }
  // The sub-fields' codes, in the order of the list.
  std::wstring fieldCodes;
  int k = firstChild;
  std::size_t offset = static_cast<std::size_t>(code.GetLength());
  for (Piece& piece : pieces) {
    if (piece.text) {
      offset += piece.length;
      continue;
    }
    if (k + kAhead < children.length()) readSoon(children[k + kAhead]);
    TqDbField* field = children[k++];
    piece.from = fieldCodes.size();
    if (field) fieldCodes += field->getFieldCode(TqDbField::kCodeForParent, nullptr, 0);
    piece.length = fieldCodes.size() - piece.from;
    if (childOffsets) childOffsets->append(static_cast<std::int32_t>(offset));
    offset += piece.length;
  }
  // Written in place after the code's own characters: once the buffer is
  // there, nothing fails.
  const int base = code.GetLength();
  if (offset == static_cast<std::size_t>(base)) return;
  wchar_t* out = code.GetBufferSetLength(static_cast<int>(offset)) + base;
  for (const Piece& piece : pieces) {
    if (piece.length == 0) continue;
    std::wmemcpy(out, piece.text ? piece.text : fieldCodes.data() + piece.from, piece.length);
    out += piece.length;
  }
  code.ReleaseBuffer(static_cast<int>(offset));
}

// Appends the items of a code whose k-th accepted reference stands for
// children[k], as fieldItemsFromCode says, but closes no child; returns how
// many children the references took. Out of memory is thrown, with what it
// appended still in the list.
int appendSplit(TqFieldItemArray& items, const CStdStr& code, const TqArray<TqDbField*>& children) {
  if (code.IsEmpty()) return 0;
  const wchar_t* startMarker = nullptr;
  const wchar_t* endMarker = nullptr;
  tqdbGetFieldMarkers(startMarker, endMarker);
  if (!startMarker || !*startMarker || !endMarker || !*endMarker) {
    appendTextItem(items, code.c_str(), static_cast<std::size_t>(code.GetLength()));
    return 0;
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
                     if (k + kAhead < children.length()) readSoon(children[k + kAhead]);
                     TqDbField* child = children[k++];
                     if (!child) return;
                     auto wrapper = std::make_unique<TqField>();
                     wrapper->attach(child);
                     appendItem(items, std::make_unique<TqFieldItem>(wrapper.get()));
                     static_cast<void>(wrapper.release());  // the list's caller's now
                     cursor = b.offset;
                   });
  if (cursor < code.GetLength()) appendText(items, code, cursor, code.GetLength());
  return k;
}

}  // namespace

void TqField::getSubFields(TqFieldItemArray& items) { static_cast<void>(readSubFields(items)); }

bool TqField::readSubFields(TqFieldItemArray& items) {
  TqDbField* field = openOrNull(*this);
  if (!field) return false;
  // The items are made in a list of their own, which takes the place of the
  // caller's only when it is whole: out of memory leaves the caller's list.
  TqArray<TqDbField*> children(0, 8);
  TqFieldItemArray fresh;
  bool split = false;
  try {
    TqString code(field->getFieldCode(TqDbField::kCodeWithReferences, &children, TqDb::kForWrite));
    if (!code.isEmpty()) {
      tqdbConvertFieldReferences(code, 1);
      appendSplit(fresh, CStdStr(std::move(code.str())), children);
    }
    split = true;
  } catch (...) {
    dropFrom(fresh, 0);
  }
  closeObject(field);
  // The host handed the database children out open; a wrapper holds its
  // child's id and opens it again on use.
  closeFrom(children, 0);
  if (split) items.swap(fresh);  // the old items go with `fresh`
  return split;
}

bool TqField::setSubFields(const TqFieldItemArray& items) {
  TqDbField* field = openOrNull(*this);
  if (!field) return false;
  CStdStr code;
  TqArray<TqDbField*> children(0, 8);
  // Where each child's code stands, so that the host places each child exactly
  // there, whatever the text items around it hold.
  TqArray<std::int32_t> offsets(0, 8);
  bool written = false;
  try {
    composeItems(items, code, children, &offsets);
    written = field->setFieldCode(code, TqDbField::kTakeChildren, &children, &offsets) == TqDb::kOk;
  } catch (...) {
    // Out of memory: the host changed nothing, and what was opened for it is
    // closed again.
    closeFrom(children, 0);
  }
  closeObject(field);
  return written;
}

void TqField::fieldItemsFromCode(TqFieldItemArray& items, const CStdStr& code, const TqArray<TqDbField*>& children) {
  const int before = items.length();
  int taken = 0;
  try {
    taken = appendSplit(items, code, children);
  } catch (...) {
    // Out of memory: nothing is appended, and no child is closed.
    dropFrom(items, before);
    return;
  }
  // The host handed the database children out open; each wrapper holds its
  // child's id and opens it again on use.
  closeOpened(children, 0, taken);
}

void TqField::fieldItemsToCode(const TqFieldItemArray& items, CStdStr& code, TqArray<TqDbField*>& children) {
  const int before = children.length();
  const CStdStr original = code;
  try {
    composeItems(items, code, children, nullptr);
  } catch (...) {
    // Out of memory: the code and the list are as they were, nothing left open.
    closeFrom(children, before);
    code = original;
  }
}

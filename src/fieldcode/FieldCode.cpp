// Splitting a field's code into items and writing items back as code.
#include <bit>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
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

// The offset of every occurrence of each marker that begins in the part
// [from, to) of the code, overlapping ones included, in ascending order,
// appended to the lists. One pass looks for both markers 64 positions at a
// time without a branch per character (marker characters are frequent in
// codes, which makes a search that stops at each of them slow); the positions
// whose first two characters match are then checked whole.
void findMarkers(const CStdStr& code, std::size_t from, std::size_t to, std::wstring_view start, std::wstring_view end,
                 std::vector<int>& starts, std::vector<int>& ends) {
  const wchar_t* text = code.c_str();  // followed by a null character, which no marker holds
  const std::size_t length = static_cast<std::size_t>(code.GetLength());
  const wchar_t s1 = start.size() > 1 ? start[1] : L'\0';
  const wchar_t e1 = end.size() > 1 ? end[1] : L'\0';
  for (std::size_t base = from; base < to; base += 64) {
    const std::size_t count = to - base < 64 ? to - base : 64;
    addMatches(blockBits(text + base, count, start[0], s1, start.size() == 1), base, text, length, start, starts);
    addMatches(blockBits(text + base, count, end[0], e1, end.size() == 1), base, text, length, end, ends);
  }
}

// Walks the placeholder set of a code in text order (by offset; at equal
// offsets an end before a start) and calls pair(a, b) for each start a that is
// directly followed by an end b, a part of the code at a time. Both lists are
// in order already, so a merge orders them without sorting.
class CandidateWalker {
public:
  // Walks the placeholders of the lists whose offsets lie below `limit` and
  // takes them out of the lists; those at or past it stay for the next walk,
  // when the markers of the code's next part have joined them. Every marker
  // that begins below `limit` must be in the lists.
  template <class Pair>
  void walk(std::vector<int>& starts, std::vector<int>& ends, int endLength, std::int64_t limit, Pair pair) {
    std::size_t s = 0;
    std::size_t e = 0;
    for (;;) {
      const bool haveStart = s < starts.size() && starts[s] < limit;
      const bool haveEnd = e < ends.size() && static_cast<std::int64_t>(ends[e]) + endLength < limit;
      if (!haveStart && !haveEnd) break;
      const bool takeEnd = haveEnd && (!haveStart || ends[e] + endLength <= starts[s]);
      const TokenPlaceHolder current =
          takeEnd ? TokenPlaceHolder{ends[e++] + endLength, false} : TokenPlaceHolder{starts[s++], true};
      if (havePrevious_ && previous_.isStart && !current.isStart) pair(previous_, current);
      previous_ = current;
      havePrevious_ = true;
    }
    starts.erase(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(s));
    ends.erase(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(e));
  }

private:
  bool havePrevious_ = false;
  TokenPlaceHolder previous_{0, false};
};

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

// Asks for the whole of a host field's memory ahead of its use: the host's
// answers about a field read parts of it that lie apart.
inline void readFieldSoon(const TqDbField* field) noexcept {
  if (!field) return;
  const char* p = reinterpret_cast<const char*>(field);
  for (std::size_t at = 0; at < sizeof(TqDbField); at += 64) readSoon(p + at);
}

// How many items ahead the composer and the splitter ask for the memory they
// will read: the items, the wrappers and the fields lie apart in the heap, and
// waiting for each in turn costs more than the work done on them.
constexpr int kAhead = 8;

// The output of the composer: characters appended to a string's own buffer,
// which grows ahead of what is written so that the characters already there
// are seldom copied again. finish() ends it; until then the string's length
// is its buffer's.
class CodeOutput {
public:
  explicit CodeOutput(CStdStr& code) : code_(code), written_(static_cast<std::size_t>(code.GetLength())) {}
  std::size_t written() const noexcept { return written_; }
  // Room for `more` characters after those written, for a whole of about
  // `expected` characters. Out of memory is thrown.
  wchar_t* room(std::size_t more, std::size_t expected) {
    if (more == 0) return buffer_ ? buffer_ + written_ : nullptr;
    if (written_ + more > capacity_) {
      std::size_t wanted = written_ + more;
      if (expected > wanted) wanted = expected;
      if (wanted < capacity_ + capacity_ / 2) wanted = capacity_ + capacity_ / 2;
      if (wanted > static_cast<std::size_t>(INT32_MAX)) throw std::bad_alloc();
      // Only the characters written so far are kept.
      if (buffer_) code_.ReleaseBuffer(static_cast<int>(written_));
      buffer_ = code_.GetBufferSetLength(static_cast<int>(wanted));
      capacity_ = wanted;
    }
    return buffer_ + written_;
  }
  void wrote(std::size_t count) noexcept { written_ += count; }
  void finish() noexcept {
    if (buffer_) code_.ReleaseBuffer(static_cast<int>(written_));
  }

private:
  CStdStr& code_;
  wchar_t* buffer_ = nullptr;
  std::size_t written_;
  std::size_t capacity_ = 0;
};

// The sub-fields of one batch of the composer whose codes were asked for:
// each field is asked once in a batch, since the text that the host hands out
// for a field lasts only until that field is asked again.
class AskedFields {
public:
  // Forgets the fields asked, for the next batch.
  void restart() noexcept {
    std::memset(slots_, 0xff, sizeof slots_);
    count_ = 0;
  }
  // The code of the field, asked for unless it was in this batch already.
  const wchar_t* codeOf(TqDbField* field) {
    std::size_t at = (reinterpret_cast<std::uintptr_t>(field) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - kBits);
    for (;; at = (at + 1) & (kSlots - 1)) {
      const std::int16_t k = slots_[at];
      if (k < 0) break;
      if (fields_[k] == field) return codes_[k];
    }
    const auto k = static_cast<std::int16_t>(count_++ & (kSlots - 1));
    slots_[at] = k;
    fields_[k] = field;
    codes_[k] = field->getFieldCode(TqDbField::kCodeForParent, nullptr, 0);
    readSoon(codes_[k]);
    return codes_[k];
  }
  static constexpr int kBits = 8;
  static constexpr std::size_t kSlots = std::size_t{1} << kBits;

private:
  std::int16_t slots_[kSlots];
  TqDbField* fields_[kSlots];
  const wchar_t* codes_[kSlots];
  std::size_t count_ = 0;
};

// Composes the items' code onto `code` and lists the sub-fields in `children`,
// as fieldItemsToCode says; `childOffsets`, when not null, receives for each
// entry of `children` the offset in `code` at which that child's code begins.
// Each sub-field is opened once and listed (its place in the list is made
// first, so that an opened field is always listed; a database field stays
// open for the host to take over), and its code is read from the opened field.
// The code is written a batch of items at a time: the batch's sub-fields are
// opened and their codes asked for (and asked of the memory ahead of their
// use), the texts and codes measured, then all of it is written while it is
// still in the processor's cache. Out of memory is thrown; the sub-fields
// opened by then are in `children`, and `code` holds what was written.
void composeItems(const TqFieldItemArray& items, CStdStr& code, TqArray<TqDbField*>& children,
                  TqArray<std::int32_t>* childOffsets) {
  constexpr int kBatch = 64;  // at most half the slots of AskedFields, so that its search ends
  static_assert(2 * kBatch <= static_cast<int>(AskedFields::kSlots));
  struct Piece {
    const wchar_t* text;
    std::size_t length;
    bool field;
  };
  Piece pieces[kBatch];
  AskedFields asked;
  CodeOutput out(code);
  const std::size_t start = out.written();
  const int n = items.length();
  const auto list = items.begin();  // read within [0, n) only
  for (int first = 0; first < n; first += kBatch) {
    const int last = n - first < kBatch ? n : first + kBatch;
    int count = 0;
    asked.restart();
    for (int i = first; i < last; ++i) {
      if (i + 2 * kAhead < n) readSoon(list[i + 2 * kAhead]);
      if (i + kAhead < n)
        if (const TqFieldItem* ahead = list[i + kAhead]) readSoon(ahead->data);
      if (i + kAhead / 2 < n)
        if (const TqField* ahead = list[i + kAhead / 2] ? list[i + kAhead / 2]->field() : nullptr)
          readFieldSoon(ahead->heldPointer());
      const TqFieldItem* item = list[i];
      if (!item) continue;
      if (item->type == TqFieldItem::kText) {
        pieces[count++] = {item->text(), 0, false};
      } else if (TqField* wrapper = item->field()) {
        const int slot = children.append(nullptr);
        TqDbField* field = children.asArrayPtr()[slot] = wrapper->openObject();
        pieces[count++] = {field ? asked.codeOf(field) : nullptr, 0, true};
      }
    }
    std::size_t batchLength = 0;
    for (int p = 0; p < count; ++p) {
      Piece& piece = pieces[p];
      piece.length = piece.text ? std::wcslen(piece.text) : 0;
      batchLength += piece.length;
    }
    // The whole is expected to be as long, item for item, as what is known of it.
    const std::size_t known = out.written() - start + batchLength;
    wchar_t* to =
        out.room(batchLength, start + known * static_cast<std::size_t>(n) / static_cast<std::size_t>(last) * 9 / 8);
    for (int p = 0; p < count; ++p) {
      const Piece& piece = pieces[p];
      if (piece.field && childOffsets) childOffsets->append(static_cast<std::int32_t>(out.written()));
      if (piece.length == 0) continue;
      std::wmemcpy(to, piece.text, piece.length);
      to += piece.length;
      out.wrote(piece.length);
    }
  }
  out.finish();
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
  int cursor = 0;
  int k = 0;
  std::wstring candidate;
  auto pair = [&](const TokenPlaceHolder& a, const TokenPlaceHolder& b) {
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
    if (k + kAhead < children.length()) readSoon(children.asArrayPtr()[k + kAhead]);
    TqDbField* child = children.asArrayPtr()[k++];
    if (!child) return;
    auto wrapper = std::make_unique<TqField>();
    wrapper->attach(child);
    appendItem(items, std::make_unique<TqFieldItem>(wrapper.get()));
    static_cast<void>(wrapper.release());  // the list's caller's now
    cursor = b.offset;
  };
  // The code is read a part at a time: its markers are found and its items
  // made while the part is still in the processor's cache.
  constexpr std::size_t kPart = 16 * 1024;
  const auto length = static_cast<std::size_t>(code.GetLength());
  const int endLength = static_cast<int>(std::wcslen(endMarker));
  CandidateWalker walker;
  for (std::size_t from = 0; from < length; from += kPart) {
    const std::size_t to = length - from < kPart ? length : from + kPart;
    findMarkers(code, from, to, startMarker, endMarker, starts, ends);
    walker.walk(starts, ends, endLength, static_cast<std::int64_t>(to), pair);
  }
  walker.walk(starts, ends, endLength, INT64_MAX, pair);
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

namespace {

// The buffer that written codes are composed in, kept from one write to the
// next: the C library maps a long code's buffer afresh each time one is
// allocated, and faulting in tens of megabytes costs more than composing them.
// A buffer longer than kLongestKept characters is not kept. A write made while
// another is under way (from a host callback) composes in a buffer of its own.
CStdStr keptCode;
bool keptCodeInUse = false;
constexpr int kLongestKept = 16 * 1024 * 1024;

}  // namespace

bool TqField::setSubFields(const TqFieldItemArray& items) {
  TqDbField* field = openOrNull(*this);
  if (!field) return false;
  const bool useKept = !keptCodeInUse;
  CStdStr ownCode;
  CStdStr& code = useKept ? keptCode : ownCode;
  keptCodeInUse = true;
  TqArray<TqDbField*> children(0, 8);
  // Where each child's code stands, so that the host places each child exactly
  // there, whatever the text items around it hold.
  TqArray<std::int32_t> offsets(0, 8);
  bool written = false;
  try {
    code.Empty();  // its room stays
    composeItems(items, code, children, &offsets);
    written = field->setFieldCode(code, TqDbField::kTakeChildren, &children, &offsets) == TqDb::kOk;
  } catch (...) {
    // Out of memory: the host changed nothing, and what was opened for it is
    // closed again.
    closeFrom(children, 0);
  }
  if (useKept) {
    if (code.GetLength() > kLongestKept) code = CStdStr();  // the buffer goes
    keptCodeInUse = false;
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

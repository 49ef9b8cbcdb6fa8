// Field objects of the drawing database.
#include <tqhost/database/DbField.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <functional>
#include <memory>
#include <utility>

#include <tqhost/database/Documents.h>
#include <tqhost/database/FieldMarkers.h>
#include "database/DatabaseState.h"
#include "database/FieldEvaluator.h"
#include "database/FieldReferences.h"
#include "database/ReadSoon.h"

namespace {

using TqHost::kFieldEndMarker;
using TqHost::kFieldStartMarker;

// The character that references are made with never enters a code.
void removeReferenceTags(std::wstring& code) { std::replace(code.begin(), code.end(), kTqDbReferenceTag, L'\xFFFD'); }

using TqHost::readSoon;
constexpr std::size_t kAhead = TqHost::kReadAhead;

// True when the text lies, in part or whole, in the string's buffer.
bool overlaps(std::wstring_view text, const std::wstring& buffer) {
  const std::less<const wchar_t*> before;
  const wchar_t* begin = buffer.data();
  const wchar_t* end = begin + buffer.capacity() + 1;  // the terminating null included
  return !text.empty() && before(text.data(), end) && before(begin, text.data() + text.size());
}

// Long buffers (in characters) that fields hand on to each other, and the
// most characters that the spare ones may hold together.
constexpr std::size_t kLongBuffer = std::size_t{1} << 18;
constexpr std::size_t kMostSpare = std::size_t{1} << 24;

// Keeps the buffer of a long string among the spare ones (the string is left
// empty), when there is room for it; otherwise it goes as it would.
void keepSpare(std::wstring& s) noexcept {
  if (s.capacity() < kLongBuffer) return;
  std::array<std::wstring, 3>& spares = TqHost::databaseState().spareBuffers;
  std::size_t kept = 0;
  std::wstring* slot = nullptr;
  for (std::wstring& spare : spares) {
    kept += spare.capacity() >= kLongBuffer ? spare.capacity() : 0;
    if (!slot || spare.capacity() < slot->capacity()) slot = &spare;
  }
  const std::size_t replaced = slot->capacity() >= kLongBuffer ? slot->capacity() : 0;
  if (s.capacity() <= replaced || kept - replaced + s.capacity() > kMostSpare) return;
  s.clear();
  *slot = std::move(s);  // the smallest spare, if any, goes
  s = std::wstring();
}

// Makes room for `capacity` characters in `s`, its text kept: a long one takes
// the smallest spare buffer that is large enough, when one is kept.
void roomFor(std::wstring& s, std::size_t capacity) {
  if (capacity <= s.capacity()) return;
  if (capacity >= kLongBuffer) {
    std::wstring* best = nullptr;
    for (std::wstring& spare : TqHost::databaseState().spareBuffers)
      if (spare.capacity() >= capacity && (!best || spare.capacity() < best->capacity())) best = &spare;
    if (best) {
      std::wstring taken = std::move(*best);
      *best = std::wstring();
      taken.assign(s);  // within its capacity: nothing is allocated
      s.swap(taken);
      keepSpare(taken);
      return;
    }
  }
  s.reserve(capacity);
}

// Makes room for one more element, growing the capacity geometrically (a
// reserve of one more each time would move every earlier element again), so
// that the push that follows cannot fail.
template <class T>
void roomForOneMore(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(8, 2 * v.capacity()));
}

}  // namespace

TqDbField::TqDbField() {
  TqHost::DatabaseState& s = TqHost::databaseState();
  older_ = s.newestField;
  if (older_) older_->newer_ = this;
  s.newestField = this;
  ++s.liveFields;
}

TqDbField::~TqDbField() {
  leaveHolder();  // the parent compares its sub-fields with this one while it is still a field
  keepSpare(buffer_);
  keepSpare(evaluated_);
  keepSpare(parentForm_);
  TqHost::DatabaseState& s = TqHost::databaseState();
  if (!newer_ && s.newestField != this) {
    ++s.badFieldDeletes;
    return;
  }
  if (newer_) {
    newer_->older_ = older_;
  } else {
    s.newestField = older_;
  }
  if (older_) older_->newer_ = newer_;
  older_ = newer_ = nullptr;
  --s.liveFields;
}

bool TqDbObjectAccess::isLiveField(const TqDbField* field) {
  for (const TqDbField* f = TqHost::databaseState().newestField; f; f = f->older_)
    if (f == field) return true;
  return false;
}

const TqRxClass* TqDbField::desc() {
  static const TqRxClass c("TqDbField", TqDbObject::desc());
  return &c;
}

const TqRxClass* TqDbField::isA() const { return desc(); }

TqDbField* TqDbField::cast(TqDbObject* object) {
  return object && object->isKindOf(desc()) ? static_cast<TqDbField*>(object) : nullptr;
}

const wchar_t* TqDbField::getFieldCode(int flags, TqArray<TqDbField*>* children, int openMode) {
  noteAccess(false);
  if (flags & kEvaluatedText) return evaluated_.c_str();
  if ((flags & kAddMarkers) && !(flags & kChildFieldList)) return codeForParent().c_str();
  buffer_.clear();
  bool withMarkers = (flags & kAddMarkers) != 0;
  if (withMarkers) buffer_ += kFieldStartMarker;
  if (flags & kChildFieldList) {
    appendReferenceCode(buffer_, children, openMode);
  } else {
    roomFor(buffer_, buffer_.size() + codeLength(false) + kFieldEndMarker.size());  // the room at once, not by doubling
    appendCode(buffer_, false);
  }
  if (withMarkers) buffer_ += kFieldEndMarker;
  return buffer_.c_str();
}

int TqDbField::setFieldCode(const wchar_t* code, int, const TqArray<TqDbField*>* children,
                            const TqArray<std::int32_t>* childOffsets) {
  noteAccess(true);
  const std::wstring_view given = code ? std::wstring_view(code) : std::wstring_view();
  // The new code and its evaluated text are made on the side; the field
  // changes only once nothing more can fail, so that out of memory (thrown)
  // leaves it as it was.
  NewCode next;
  if (children) {
    // Placing the children writes the parent form of each listed child whose
    // form is not known anew: a code that lies in such a form, or that holds
    // the reference character, is copied first. Otherwise it is read where it
    // lies (a long code is not copied again).
    bool copy = given.find(kTqDbReferenceTag) != std::wstring_view::npos;
    for (int k = 0; k < children->length() && !copy; ++k) {
      const TqDbField* child = (*children)[k];
      copy = child && !child->parentFormKnown_ && overlaps(given, child->parentForm_);
    }
    if (!copy) {
      if (!placeChildren(given, *children, childOffsets, next)) return TqDb::kTooDeep;
    } else {
      std::wstring text(given);
      removeReferenceTags(text);  // one character for another: the offsets stay true
      if (!placeChildren(text, *children, childOffsets, next)) return TqDb::kTooDeep;
    }
  } else if (given.find(kTqDbReferenceTag) != std::wstring_view::npos) {
    std::wstring text(given);
    removeReferenceTags(text);
    readInlineCode(text, kMaxNesting - nestingDepth(), next);
  } else {
    // Reading makes new fields and changes nothing else: the caller's code is
    // read where it lies.
    readInlineCode(given, kMaxNesting - nestingDepth(), next);
  }
  // The borrowed text pieces change places with the old code's, and change
  // back when what follows fails; once the new code is installed, the old one
  // goes with their places emptied.
  auto swapBorrowed = [this, &next]() noexcept {
    for (const auto& [to, from] : next.borrowed) segments_[from].text.swap(next.segments[to].text);
  };
  swapBorrowed();
  try {
    int found = 0;
    TqDbDatabase* database = this->database();
    const TqHost::EvaluationPass pass;  // a code repeated over the sub-fields is read once
    std::wstring evaluated =
        evaluatedText(next.segments, database ? database : tqdbHostApplicationServices()->workingDatabase(), found);
    installCode(next);
    keepSpare(evaluated_);
    evaluated_ = std::move(evaluated);
  } catch (...) {
    swapBorrowed();
    throw;
  }
  return TqDb::kOk;
}

int TqDbField::evaluate(int, TqDbDatabase* database, int* numFound, int* numEvaluated) {
  noteAccess(true);
  if (!database) database = this->database();
  if (!database) database = tqdbHostApplicationServices()->workingDatabase();
  int found = 0;
  const TqHost::EvaluationPass pass;
  evaluateTree(database, found);
  if (numFound) *numFound = found;
  if (numEvaluated) *numEvaluated = found;
  return TqDb::kOk;
}

int TqDbField::setData(const wchar_t* key, const TqFdFieldValue& value) {
  noteAccess(true);
  if (!key) return TqDb::kInvalidInput;
  data_.insert_or_assign(std::wstring(key), value);
  return TqDb::kOk;
}

int TqDbField::getData(const wchar_t* key, TqFdFieldValue& value) const {
  noteAccess(false);
  if (!key) return TqDb::kInvalidInput;
  auto it = data_.find(key);
  // The caller's value is left as it was when the key is not found.
  if (it == data_.end()) return TqDb::kKeyNotFound;
  value = it->second;
  return TqDb::kOk;
}

void TqDbField::forgetHeld(TqDbObject* held) {
  TqDbObject::forgetHeld(held);
  segments_.erase(std::remove_if(segments_.begin(), segments_.end(),
                                 [held](const Segment& s) { return s.child && s.child == held; }),
                  segments_.end());
  codeChanged();
}

const std::wstring& TqDbField::codeForParent() const {
  if (!parentFormKnown_) {
    parentForm_.clear();
    if (segments_.size() > kAhead) roomFor(parentForm_, codeLength(true));  // a long code: its room at once
    appendCode(parentForm_, true);
    parentFormKnown_ = true;
  }
  return parentForm_;
}

void TqDbField::codeChanged() noexcept {
  for (TqDbObject* o = this; o && o->isKindOf(desc()); o = TqDbObjectAccess::holder(o)) {
    auto* field = static_cast<TqDbField*>(o);
    field->parentFormKnown_ = false;
    field->height_ = -1;
  }
}

std::size_t TqDbField::codeLength(bool withMarkers) const {
  std::size_t length = withMarkers ? kFieldStartMarker.size() + kFieldEndMarker.size() : 0;
  for (const Segment& s : segments_) {
    if (!s.child) {
      length += s.text.size();
    } else {
      length += s.child->parentFormKnown_ ? s.child->parentForm_.size() : s.child->codeLength(true);
    }
  }
  return length;
}

void TqDbField::appendCode(std::wstring& out, bool withMarkers) const {
  if (withMarkers) out += kFieldStartMarker;
  const std::size_t n = segments_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && segments_[i + kAhead].child) readSoon(segments_[i + kAhead].child);
    const Segment& s = segments_[i];
    if (!s.child) {
      out += s.text;
    } else if (s.child->parentFormKnown_) {
      out += s.child->parentForm_;  // written already, for a parent's code
    } else {
      s.child->appendCode(out, true);
    }
  }
  if (withMarkers) out += kFieldEndMarker;
}

void TqDbField::appendReferenceCode(std::wstring& out, TqArray<TqDbField*>* children, int openMode) {
  const int before = children ? children->length() : 0;
  int done = before;  // the entries listed so far, each open where it should be
  // The room at once, not by doubling: the texts and the longest reference
  // for each sub-field.
  std::size_t room = out.size();
  for (const Segment& s : segments_) room += s.child ? TqHost::kLongestReference : s.text.size();
  roomFor(out, room);
  auto opens = [openMode](const TqDbField* child) { return child->database() && openMode == TqDb::kForWrite; };
  try {
    unsigned index = 0;
    const std::size_t n = segments_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n && segments_[i + kAhead].child) readSoon(segments_[i + kAhead].child);
      const Segment& s = segments_[i];
      if (!s.child) {
        out += s.text;
        continue;
      }
      TqDbField* child = s.child;
      // The sub-fields of a field live where the field lives.
      if (child->database()) {
        TqHost::appendReference(out, 2, child->objectId().handle());
      } else {
        TqHost::appendReference(out, 3, index);
      }
      ++index;
      if (!children) continue;
      children->append(child);
      if (opens(child)) child->open(true);
      done = children->length();
    }
  } catch (...) {
    // Out of memory: the list is as it was, and nothing stays open.
    if (children) {
      for (int k = before; k < done; ++k)
        if (opens((*children)[k])) (*children)[k]->close();
      children->setLogicalLength(before);
    }
    throw;
  }
}

std::vector<TqDbField::MarkerPair> TqDbField::pairMarkers(std::wstring_view code) {
  static_assert(kFieldStartMarker == L"<<" && kFieldEndMarker == L">>");
  std::vector<MarkerPair> starts;
  std::vector<std::size_t> open;  // indexes into `starts` of the starts still open
  const std::size_t n = code.size();
  for (std::size_t i = 0; i < n;) {
    if (code[i] == L'<') {
      std::size_t run = i;
      while (run < n && code[run] == L'<') ++run;
      const std::size_t length = run - i;
      // Left over at the run's start: one `<` of an odd run before a field's
      // backslash; else, as in any text, one at the run's end.
      const bool fromEnd = run < n && code[run] == L'\\';
      std::size_t at = fromEnd ? i + length % 2 : i;
      for (; at + kFieldStartMarker.size() <= run; at += kFieldStartMarker.size()) {
        open.push_back(starts.size());
        starts.push_back({at, std::wstring_view::npos});
      }
      i = run;
    } else if (!open.empty() && code.substr(i).starts_with(kFieldEndMarker)) {
      starts[open.back()].end = i + kFieldEndMarker.size();
      open.pop_back();
      i += kFieldEndMarker.size();
    } else {
      ++i;
    }
  }
  return starts;
}

void TqDbField::readInlineCode(std::wstring_view code, int levelsLeft, NewCode& out) {
  if (code.empty()) return;
  if (levelsLeft <= 0) {
    out.segments.push_back({std::wstring(code), nullptr});
    return;
  }
  // The markers are paired once for the whole code: the pairs inside a
  // sub-field are those its own code pairs, since pairs nest.
  const std::vector<MarkerPair> pairs = pairMarkers(code);
  std::size_t next = 0;
  readInlinePart(code, 0, code.size(), levelsLeft, pairs, next, out);
}

void TqDbField::readInlinePart(std::wstring_view code, std::size_t from, std::size_t to, int levelsLeft,
                               const std::vector<MarkerPair>& pairs, std::size_t& next, NewCode& out) {
  std::size_t pos = from;
  while (next < pairs.size() && pairs[next].start < to) {
    const MarkerPair pair = pairs[next++];
    if (pair.end == std::wstring_view::npos) continue;  // an unpaired start is text
    // The first pair from here on is a sub-field of this part; those it holds
    // are read with its own code.
    if (pair.start > pos) out.segments.push_back({std::wstring(code.substr(pos, pair.start - pos)), nullptr});
    const std::size_t innerStart = pair.start + kFieldStartMarker.size();
    const std::size_t innerEnd = pair.end - kFieldEndMarker.size();
    out.made.push_back(std::make_unique<TqDbField>());
    TqDbField* child = out.made.back().get();
    NewCode inner;
    if (levelsLeft > 1) {
      readInlinePart(code, innerStart, innerEnd, levelsLeft - 1, pairs, next, inner);
    } else {
      // Nested too deep: the sub-field's code is text, pairs and all.
      if (innerEnd > innerStart)
        inner.segments.push_back({std::wstring(code.substr(innerStart, innerEnd - innerStart)), nullptr});
      while (next < pairs.size() && pairs[next].start < innerEnd) ++next;
    }
    child->installCode(inner);
    out.segments.push_back({std::wstring(), child});
    pos = pair.end;
  }
  if (pos < to) out.segments.push_back({std::wstring(code.substr(pos, to - pos)), nullptr});
}

bool TqDbField::placeChildren(std::wstring_view code, const TqArray<TqDbField*>& children,
                              const TqArray<std::int32_t>* childOffsets, NewCode& out) {
  // Where each child stands, found before anything changes.
  struct Place {
    TqDbField* child;
    std::size_t at;  // npos: its code is not in the code
    std::size_t length;
  };
  std::vector<Place> places;
  places.reserve(static_cast<std::size_t>(children.length()));
  const int depth = nestingDepth();
  bool tooDeep = false;
  std::size_t pos = 0;
  for (int k = 0; k < children.length(); ++k) {
    if (k + static_cast<int>(kAhead) < children.length() && children[k + static_cast<int>(kAhead)])
      readSoon(children[k + static_cast<int>(kAhead)]);
    if (k + static_cast<int>(kAhead) / 2 < children.length())
      if (const TqDbField* ahead = children[k + static_cast<int>(kAhead) / 2]) readSoon(ahead->parentForm_.data());
    TqDbField* child = children[k];
    if (!child) continue;
    if (child->database() && TqDbObjectAccess::openCount(child) > 0) out.toClose.push_back(child);
    const std::wstring& childCode = child->codeForParent();
    std::size_t at = std::wstring::npos;
    if (childOffsets && k < childOffsets->length() && (*childOffsets)[k] >= 0) {
      const auto offset = static_cast<std::size_t>((*childOffsets)[k]);
      if (offset >= pos && offset <= code.size() && code.compare(offset, childCode.size(), childCode) == 0) at = offset;
    }
    if (at == std::wstring::npos) at = code.find(childCode, pos);
    places.push_back({child, at, childCode.size()});
    if (at == std::wstring::npos) continue;
    if (depth + 1 + child->treeHeight() > kMaxNesting) tooDeep = true;
    pos = at + childCode.size();
  }
  if (tooDeep) {
    for (TqDbField* child : out.toClose) child->close();
    out.toClose.clear();
    return false;
  }

  // Each field placed by this call, and each taken over without a place, is
  // marked with a number of this call's own: no table of them is made.
  TqHost::DatabaseState& state = TqHost::databaseState();
  const std::uint64_t placedMark = ++state.placings;
  const std::uint64_t unplacedMark = ++state.placings;
  std::vector<TqDbField*> withoutPlace;
  out.segments.reserve(2 * places.size() + 1);
  // A text piece that the old code holds at the same place (the pieces before
  // it being the same) is borrowed from it rather than copied: the new piece
  // stays empty, and setFieldCode swaps the texts (which cannot fail).
  std::size_t old = 0;
  auto addText = [&](std::wstring_view text) {
    if (old < segments_.size() && !segments_[old].child && segments_[old].text == text) {
      out.borrowed.push_back({out.segments.size(), old++});
      out.segments.push_back({std::wstring(), nullptr});
      return;
    }
    if (old < segments_.size() && !segments_[old].child) ++old;  // a changed text piece
    out.segments.push_back({std::wstring(text), nullptr});
  };
  pos = 0;
  for (const Place& place : places) {
    TqDbField* child = place.child;
    if (place.at == std::wstring::npos) {
      withoutPlace.push_back(child);
      continue;
    }
    bool mine = child->holder() == this || (child->isFree() && !isSelfOrHolder(child));
    TqDbField* use = child;
    if (!mine || child->placing_ == placedMark) {
      roomForOneMore(out.made);  // so that the copy is owned as soon as it is made
      out.made.emplace_back(child->deepCopy());
      use = out.made.back().get();
    }
    use->placing_ = placedMark;
    if (place.at > pos) addText(code.substr(pos, place.at - pos));
    // The old code follows along while it holds the same pieces.
    if (old < segments_.size() && !segments_[old].child && old + 1 < segments_.size() &&
        segments_[old + 1].child == use)
      ++old;  // a text piece that the new code no longer holds here
    old = old < segments_.size() && segments_[old].child == use ? old + 1 : segments_.size();
    out.segments.push_back({std::wstring(), use});
    pos = place.at + place.length;
  }
  if (pos < code.size()) addText(code.substr(pos));
  // Children without a place are taken over all the same, and leave at once.
  for (TqDbField* child : withoutPlace) {
    if (child->placing_ == placedMark || !child->isFree() || isSelfOrHolder(child)) continue;
    if (child->placing_ == unplacedMark) continue;
    child->placing_ = unplacedMark;
    out.unplaced.push_back(child);
  }
  return true;
}

void TqDbField::installCode(NewCode& code) {
  // What can fail: room to take over the sub-fields that are new to this field.
  std::vector<TqDbObject*> taking;
  const std::size_t n = code.segments.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && code.segments[i + kAhead].child) readSoon(code.segments[i + kAhead].child);
    const Segment& s = code.segments[i];
    if (s.child && s.child->holder() != this) taking.push_back(s.child);
  }
  taking.insert(taking.end(), code.unplaced.begin(), code.unplaced.end());
  roomToTakeOver(taking);
  // From here on nothing fails. Every sub-field of the old code leaves, and
  // those that the new code holds again come back.
  for (const Segment& s : segments_)
    if (s.child) setDropped(s.child, true);
  int height = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && code.segments[i + kAhead].child) readSoon(code.segments[i + kAhead].child);
    const Segment& s = code.segments[i];
    if (!s.child) continue;
    height = std::max(height, 1 + s.child->treeHeight());
    if (s.child->holder() == this) {
      setDropped(s.child, false);
    } else {
      takeOver(s.child);
    }
  }
  for (TqDbField* child : code.unplaced) {
    takeOver(child);
    setDropped(child, true);
  }
  segments_ = std::move(code.segments);
  codeChanged();
  height_ = height;
  for (auto& made : code.made) static_cast<void>(made.release());  // this field holds them now
  code.made.clear();
  for (TqDbField* child : code.toClose) child->close();
  code.toClose.clear();
}

TqDbField* TqDbField::deepCopy() const {
  auto copy = std::make_unique<TqDbField>();
  copy->evaluated_ = evaluated_;
  copy->data_ = data_;
  NewCode next;
  next.segments.reserve(segments_.size());
  // Room for every copy first, so that each copy is owned as soon as it is made.
  next.made.reserve(static_cast<std::size_t>(
      std::count_if(segments_.begin(), segments_.end(), [](const Segment& s) { return s.child != nullptr; })));
  for (const Segment& s : segments_) {
    if (s.child) {
      next.made.emplace_back(s.child->deepCopy());
      next.segments.push_back({std::wstring(), next.made.back().get()});
    } else {
      next.segments.push_back(s);
    }
  }
  copy->installCode(next);
  return copy.release();
}

void TqDbField::copyContentsFrom(const TqDbField& source) {
  std::unique_ptr<TqDbField> copy(source.deepCopy());
  // The copy's sub-fields pass to this field; the emptied copy goes. Until
  // this field holds them, `next` owns them.
  NewCode next;
  next.made.reserve(copy->segments_.size());
  next.segments = std::move(copy->segments_);
  copy->segments_.clear();
  // The copy holds nothing but its current sub-fields (it was made with them),
  // so it lets go of them all at once.
  copy->releaseHeld();
  for (const Segment& s : next.segments) {
    if (!s.child) continue;
    TqDbObjectAccess::setHolder(s.child, nullptr);
    next.made.emplace_back(s.child);
  }
  installCode(next);
  evaluated_ = std::move(copy->evaluated_);
  data_ = std::move(copy->data_);
}

void TqDbField::evaluateTree(TqDbDatabase* database, int& found) {
  std::wstring evaluated = evaluatedText(segments_, database, found);
  keepSpare(evaluated_);
  evaluated_ = std::move(evaluated);
}

std::wstring TqDbField::evaluatedText(const std::vector<Segment>& segments, TqDbDatabase* database, int& found) {
  // The sub-fields first; on the way, whether the code names an evaluator: the
  // evaluator reads a code as one only when its first character that is
  // neither a blank of its own nor empty is a backslash of its own (a
  // sub-field's character is never syntax). Any other code shows as it stands,
  // and is neither read again nor copied: a long text with many sub-fields is
  // such a code.
  std::size_t length = 0;
  enum { kUndecided, kEvaluator, kAsItStands } kind = kUndecided;
  const std::size_t n = segments.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && segments[i + kAhead].child) readSoon(segments[i + kAhead].child);
    if (i + kAhead / 2 < n)
      if (const TqDbField* ahead = segments[i + kAhead / 2].child) readSoon(ahead->segments_.data());
    if (i + 2 < n)
      if (const TqDbField* ahead = segments[i + 2].child)
        if (!ahead->segments_.empty()) readSoon(ahead->segments_.front().text.data());
    const Segment& s = segments[i];
    if (s.child) {
      s.child->evaluateTree(database, found);
      length += s.child->evaluated_.size();
      if (kind == kUndecided && !s.child->evaluated_.empty()) kind = kAsItStands;
      continue;
    }
    length += s.text.size();
    if (kind != kUndecided) continue;
    for (wchar_t c : s.text) {
      if (std::iswspace(static_cast<wint_t>(c))) continue;
      kind = c == L'\\' ? kEvaluator : kAsItStands;
      break;
    }
  }
  ++found;
  std::wstring code;
  roomFor(code, length);
  if (kind != kEvaluator) {
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n && segments[i + kAhead].child) readSoon(segments[i + kAhead].child);
      if (i + kAhead / 2 < n)
        if (const TqDbField* ahead = segments[i + kAhead / 2].child) readSoon(ahead->evaluated_.data());
      const Segment& s = segments[i];
      code += s.child ? s.child->evaluated_ : s.text;
    }
    return code;
  }
  std::vector<bool> fromChild;
  fromChild.reserve(length);
  for (const Segment& s : segments) {
    const std::wstring& piece = s.child ? s.child->evaluated_ : s.text;
    code += piece;
    fromChild.insert(fromChild.end(), piece.size(), s.child != nullptr);
  }
  return TqHost::evaluateCode(code, fromChild, database);
}

int TqDbField::nestingDepth() const {
  int depth = 0;
  // Climbs only while the holder is itself a field, so a field held by another kind of object has
  // depth 0.
  for (const TqDbObject* o = holder(); o && o->isKindOf(desc()); o = TqDbObjectAccess::holder(o)) ++depth;
  return depth;
}

int TqDbField::treeHeight() const {
  if (height_ >= 0) return height_;
  int height = 0;
  for (const Segment& s : segments_)
    if (s.child) height = std::max(height, 1 + s.child->treeHeight());
  height_ = height;
  return height;
}

int tqdbCopyField(const TqDbField* source, TqDbField* target) {
  if (!source || !target) return TqDb::kInvalidInput;
  // Copying a field onto itself succeeds at once and notes no access.
  if (source == target) return TqDb::kOk;
  source->noteAccess(false);
  target->noteAccess(true);
  target->copyContentsFrom(*source);
  return TqDb::kOk;
}

// Field objects of the drawing database.
#include <tqhost/database/DbField.h>

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

#include <tqhost/database/Documents.h>
#include <tqhost/database/FieldMarkers.h>
#include "database/DatabaseState.h"
#include "database/FieldEvaluator.h"
#include "database/FieldReferences.h"

namespace {

using TqHost::kFieldEndMarker;
using TqHost::kFieldStartMarker;

// The character that references are made with never enters a code.
void removeReferenceTags(std::wstring& code) { std::replace(code.begin(), code.end(), kTqDbReferenceTag, L'\xFFFD'); }

}  // namespace

TqDbField::TqDbField() { TqHost::databaseState().liveFields.insert(this); }

TqDbField::~TqDbField() {
  leaveHolder();  // the parent compares its sub-fields with this one while it is still a field
  if (TqHost::databaseState().liveFields.erase(this) == 0) ++TqHost::databaseState().badFieldDeletes;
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
    appendCode(buffer_, false);
  }
  if (withMarkers) buffer_ += kFieldEndMarker;
  return buffer_.c_str();
}

int TqDbField::setFieldCode(const wchar_t* code, int, const TqArray<TqDbField*>* children,
                            const TqArray<std::int32_t>* childOffsets) {
  noteAccess(true);
  std::wstring text(code ? code : L"");
  removeReferenceTags(text);  // one character for another: the offsets stay true
  // The new code and its evaluated text are made on the side; the field
  // changes only once nothing more can fail, so that out of memory (thrown)
  // leaves it as it was.
  NewCode next;
  if (children) {
    if (!placeChildren(text, *children, childOffsets, next)) return TqDb::kTooDeep;
  } else {
    readInlineCode(text, kMaxNesting - nestingDepth(), next);
  }
  int found = 0;
  TqDbDatabase* database = this->database();
  const TqHost::EvaluationPass pass;  // a code repeated over the sub-fields is read once
  std::wstring evaluated =
      evaluatedText(next.segments, database ? database : tqdbHostApplicationServices()->workingDatabase(), found);
  installCode(next);
  evaluated_ = std::move(evaluated);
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
    appendCode(parentForm_, true);
    parentFormKnown_ = true;
  }
  return parentForm_;
}

void TqDbField::codeChanged() noexcept {
  for (TqDbObject* o = this; o && o->isKindOf(desc()); o = TqDbObjectAccess::holder(o))
    static_cast<TqDbField*>(o)->parentFormKnown_ = false;
}

void TqDbField::appendCode(std::wstring& out, bool withMarkers) const {
  if (withMarkers) out += kFieldStartMarker;
  for (const Segment& s : segments_) {
    if (s.child) {
      s.child->appendCode(out, true);
    } else {
      out += s.text;
    }
  }
  if (withMarkers) out += kFieldEndMarker;
}

void TqDbField::appendReferenceCode(std::wstring& out, TqArray<TqDbField*>* children, int openMode) {
  const int before = children ? children->length() : 0;
  int done = before;  // the entries listed so far, each open where it should be
  auto opens = [openMode](const TqDbField* child) { return child->database() && openMode == TqDb::kForWrite; };
  try {
    unsigned index = 0;
    for (const Segment& s : segments_) {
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

bool TqDbField::placeChildren(const std::wstring& code, const TqArray<TqDbField*>& children,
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

  std::unordered_set<const TqDbField*> placed;
  placed.reserve(places.size());
  std::vector<TqDbField*> withoutPlace;
  pos = 0;
  for (const Place& place : places) {
    TqDbField* child = place.child;
    if (place.at == std::wstring::npos) {
      withoutPlace.push_back(child);
      continue;
    }
    bool mine = child->holder() == this || (child->isFree() && !isSelfOrHolder(child));
    TqDbField* use = child;
    if (!mine || placed.count(child)) {
      out.made.reserve(out.made.size() + 1);
      out.made.emplace_back(child->deepCopy());
      use = out.made.back().get();
    }
    placed.insert(use);
    if (place.at > pos) out.segments.push_back({code.substr(pos, place.at - pos), nullptr});
    out.segments.push_back({std::wstring(), use});
    pos = place.at + place.length;
  }
  if (pos < code.size()) out.segments.push_back({code.substr(pos), nullptr});
  // Children without a place are taken over all the same, and leave at once.
  std::unordered_set<const TqDbField*> unplaced;
  for (TqDbField* child : withoutPlace) {
    if (placed.count(child) || !child->isFree() || isSelfOrHolder(child)) continue;
    if (!unplaced.insert(child).second) continue;
    out.unplaced.push_back(child);
  }
  return true;
}

void TqDbField::installCode(NewCode& code) {
  // What can fail: room to take over the sub-fields that are new to this field.
  std::vector<TqDbObject*> taking;
  for (const Segment& s : code.segments)
    if (s.child && s.child->holder() != this) taking.push_back(s.child);
  taking.insert(taking.end(), code.unplaced.begin(), code.unplaced.end());
  roomToTakeOver(taking);
  // From here on nothing fails. Every sub-field of the old code leaves, and
  // those that the new code holds again come back.
  for (const Segment& s : segments_)
    if (s.child) setDropped(s.child, true);
  for (const Segment& s : code.segments) {
    if (!s.child) continue;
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
  for (const Segment& s : segments_) {
    if (s.child) {
      next.made.reserve(next.made.size() + 1);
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
  evaluated_ = evaluatedText(segments_, database, found);
}

std::wstring TqDbField::evaluatedText(const std::vector<Segment>& segments, TqDbDatabase* database, int& found) {
  std::wstring code;
  std::vector<bool> fromChild;
  for (const Segment& s : segments) {
    if (s.child) {
      s.child->evaluateTree(database, found);
      code += s.child->evaluated_;
      fromChild.insert(fromChild.end(), s.child->evaluated_.size(), true);
    } else {
      code += s.text;
      fromChild.insert(fromChild.end(), s.text.size(), false);
    }
  }
  ++found;
  return TqHost::evaluateCode(code, fromChild, database);
}

int TqDbField::nestingDepth() const {
  int depth = 0;
  for (const TqDbObject* o = holder(); o && o->isKindOf(desc()); o = TqDbObjectAccess::holder(o)) ++depth;
  return depth;
}

int TqDbField::treeHeight() const {
  int height = 0;
  for (const Segment& s : segments_)
    if (s.child) height = std::max(height, 1 + s.child->treeHeight());
  return height;
}

int tqdbCopyField(const TqDbField* source, TqDbField* target) {
  if (!source || !target) return TqDb::kInvalidInput;
  if (source == target) return TqDb::kOk;
  source->noteAccess(false);
  target->noteAccess(true);
  target->copyContentsFrom(*source);
  return TqDb::kOk;
}

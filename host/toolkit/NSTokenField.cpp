// NSTokenField: the represented objects, their positions, and editing as a
// user does it.
#include <tqhost/toolkit/NSTokenField.h>

#include <algorithm>
#include <optional>

#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSCharacterSet.h>
#include <tqhost/toolkit/NSEvent.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSPasteboard.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/NSWindow.h>

namespace {

// Its address marks the field's observation of its bound object.
int gValueBindingContext = 0;

// Stands for one token in editorText. A token takes one position however long its display string
// is, so offsets in that text agree with the positions from layout.
constexpr wchar_t kObjectReplacementCharacter = 0xFFFC;

NSString* stringOf(const std::wstring& text) { return NSString::stringWithCharacters_length(text.data(), text.size()); }

}  // namespace

NSTokenField::NSTokenField() : tokenizingSet_(defaultTokenizingCharacterSet()) {}

NSTokenField::~NSTokenField() = default;

NSTokenField* NSTokenField::init() { return this; }

NSCharacterSet* NSTokenField::defaultTokenizingCharacterSet() {
  return NSCharacterSet::characterSetWithCharactersInString(L",");
}

// Keeps a copy, so later changes to the caller's set have no effect. Null brings back the default
// comma set, because editorType and editorPaste use tokenizingSet_ without a null check.
void NSTokenField::setTokenizingCharacterSet(NSCharacterSet* set) {
  Ref<NSObject> copy = set ? adopt(set->copy()) : Ref<NSObject>();
  auto* copied = dynamic_cast<NSCharacterSet*>(copy.get());
  tokenizingSet_.reset(copied ? copied : defaultTokenizingCharacterSet());
}

// ---- the delegate's answers

NSTokenStyle NSTokenField::styleOf(NSObject* object) {
  auto* d = delegateAs<NSTokenFieldStyleForRepresentedObject>();
  if (!d) return tokenStyle_;
  // The pointer d does not own the delegate, which could be replaced while it answers. The other
  // delegate calls in this class hold it in the same way.
  Ref<NSObject> keep = holdAlive(delegate());
  return d->tokenField_styleForRepresentedObject(this, object);
}

Ref<NSString> NSTokenField::displayStringOf(NSObject* object) {
  if (auto* d = delegateAs<NSTokenFieldDisplayStringForRepresentedObject>()) {
    Ref<NSObject> keep = holdAlive(delegate());
    // A null answer is not final: the string itself or the description is used instead.
    if (NSString* shown = d->tokenField_displayStringForRepresentedObject(this, object)) return Ref<NSString>(shown);
  }
  if (auto* s = dynamic_cast<NSString*>(object)) return Ref<NSString>(s);
  // Arrays never hold nil; were one shown, it would show as nothing.
  return Ref<NSString>(object ? object->description() : NSString::string());
}

Ref<NSString> NSTokenField::editingStringOf(NSObject* object) {
  if (auto* d = delegateAs<NSTokenFieldEditingStringForRepresentedObject>()) {
    Ref<NSObject> keep = holdAlive(delegate());
    // Here the delegate's answer is final. Null means that the piece cannot be edited or cut as
    // text, and callers must test for it.
    return Ref<NSString>(d->tokenField_editingStringForRepresentedObject(this, object));
  }
  return Ref<NSString>(dynamic_cast<NSString*>(object));
}

Ref<NSObject> NSTokenField::objectForEditingString(const std::wstring& text) {
  Ref<NSString> editing(stringOf(text));
  if (auto* d = delegateAs<NSTokenFieldRepresentedObjectForEditingString>()) {
    Ref<NSObject> keep = holdAlive(delegate());
    // The delegate may turn the text into any object; on null the text itself becomes the object,
    // so typed text is not lost.
    if (NSObject* object = d->tokenField_representedObjectForEditingString(this, editing.get())) {
      return Ref<NSObject>(object);
    }
  }
  return editing;
}

bool NSTokenField::isTextPiece(NSObject* object) {
  // Everything that is not a string with style none is a token. The object must not be null, and
  // the class is tested first so that the style is asked only for strings.
  return object->isKindOfClass<NSString>() && styleOf(object) == NSTokenStyleNone;
}

NSUInteger NSTokenField::widthOf(NSObject* object) {
  // Must agree with the widths in layout, since selections are computed from both.
  return isTextPiece(object) ? displayStringOf(object)->length() : 1;
}

// ---- layout and selection

std::vector<NSTokenField::Run> NSTokenField::layout() {
  // Work on a copy: the delegate is asked about each object and might change the value.
  const std::vector<Ref<NSObject>> objects = objects_;
  const bool typing = typing_;
  // Clamped because the value may have become shorter since typing began.
  const std::size_t typingIndex = std::min(typingIndex_, objects.size());
  std::vector<Run> runs;
  NSUInteger position = 0;
  // The typed text gets a run without an object, and that missing object is how other methods
  // recognise it. Its index equals that of the object after it, so an index alone does not
  // identify a run.
  auto addTyped = [&](std::size_t index) {
    Run run;
    run.index = index;
    run.start = position;
    run.width = typingText_.size();
    run.isText = true;
    position += run.width;
    runs.push_back(std::move(run));
  };
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // With two tokens and ab typed at index 1, the runs are a token at 0, the typed text at 1 with
    // width 2, and a token at 3.
    if (typing && i == typingIndex) addTyped(i);
    Run run;
    run.object = objects[i];
    run.index = i;
    run.start = position;
    run.isText = isTextPiece(run.object.get());
    run.width = run.isText ? displayStringOf(run.object.get())->length() : 1;
    position += run.width;
    runs.push_back(std::move(run));
  }
  // Text typed after the last object is not reached by the loop.
  if (typing && typingIndex == objects.size()) addTyped(objects.size());
  return runs;
}

NSUInteger NSTokenField::textLength() {
  std::vector<Run> runs = layout();
  // Runs follow each other without gaps, so the end of the last one is the total.
  return runs.empty() ? 0 : runs.back().start + runs.back().width;
}

std::vector<NSTokenField::ShownPiece> NSTokenField::shownPieces() {
  std::vector<ShownPiece> pieces;
  for (const Run& run : layout()) {
    ShownPiece piece;
    piece.start = run.start;
    piece.width = run.width;
    piece.isText = run.isText;
    if (run.object) {
      piece.text = displayStringOf(run.object.get())->stdWString();
      // The value read now would hold the typed text before this object.
      piece.index = typing_ && run.index >= typingIndex_ ? run.index + 1 : run.index;
      piece.style = styleOf(run.object.get());
      piece.object = run.object.get();
    } else {
      piece.text = typingText_;
      // The typed text is not an object yet and has no place in the value.
      piece.index = NSNotFound;
      piece.style = NSTokenStyleNone;
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

NSRange NSTokenField::rangeOfRepresentedObjectAtIndex(NSUInteger index) {
  for (const Run& run : layout()) {
    // The index counts finished objects only, so the typed run, which shares an index with its
    // neighbour, must be passed over.
    if (run.object && run.index == index) return NSRange{run.start, run.width};
  }
  return NSRange{NSNotFound, 0};
}

NSRange NSTokenField::selection() const { return editor_ ? editor_->selection_ : NSRange{}; }

void NSTokenField::setSelection(NSRange range) {
  if (!editor_) return;
  Ref<NSTextView> editor = editor_;
  NSUInteger length = textLength();
  if (editor_ != editor) return;  // the delegate, asked for the length, ended editing
  // Clamps instead of adding, so NSNotFound works as a length: in a text of 5, {2, NSNotFound}
  // becomes {2, 3}.
  NSUInteger location = std::min(range.location, length);
  NSUInteger rest = length - location;
  editor_->selection_ = NSRange{location, std::min(range.length, rest)};
}

std::wstring NSTokenField::editorText() {
  std::wstring text;
  for (const Run& run : layout()) {
    if (!run.object)
      text += typingText_;
    else if (run.isText)
      text += displayStringOf(run.object.get())->view();
    else
      text += kObjectReplacementCharacter;
  }
  return text;
}

// ---- editing

void NSTokenField::endTyping() {
  // Turns typed text into an object in the value. Methods that read or change objects_ call this
  // first, because the text being typed is kept outside it.
  if (!typing_) return;
  NSUInteger start = 0;
  // The start must be read while typing_ is still set; afterwards layout no longer includes the
  // typed run.
  for (const Run& run : layout()) {
    if (!run.object) start = run.start;
  }
  const NSUInteger oldWidth = typingText_.size();
  std::wstring text = std::move(typingText_);
  typingText_.clear();
  // Cleared before the delegate is asked for an object, so that a call back into the field finds
  // nothing left to finish and does not insert the text twice.
  typing_ = false;
  if (text.empty()) return;
  Ref<NSObject> object = objectForEditingString(text);
  // Clamped only now because the delegate's answer may have come with a change to the value.
  const std::size_t index = std::min(typingIndex_, objects_.size());
  objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(index), object);
  if (!editor_) return;
  // The typed text may have become an object of another width: move the
  // selection with it.
  const NSUInteger newWidth = widthOf(object.get());
  if (newWidth == oldWidth) return;  // the same positions: the selection stays where it is
  // Typed abc at 2 that becomes a token has start 2, old width 3 and new width 1. Position 2
  // stays, 3 to 5 become 3, and 6 becomes 4.
  auto moved = [&](NSUInteger p) {
    if (p <= start) return p;
    if (p <= start + oldWidth) return start + newWidth;
    return p - oldWidth + newWidth;
  };
  NSRange old = selection();
  // Each end is mapped by itself, since the selection may reach beyond the typed text. The mapping
  // keeps their order, so the subtraction below cannot wrap.
  NSUInteger from = moved(old.location);
  NSUInteger to = moved(NSMaxRange(old));
  setSelection(NSRange{from, to - from});
}

// Rebuilds the value without the range and with the inserted objects in its place. Returns where
// the caret belongs, which is the start of the range or the end of the insertion; callers pass
// that to setSelection.
NSUInteger NSTokenField::replaceRange(NSRange range, const std::vector<Ref<NSObject>>& inserted) {
  endTyping();
  const std::vector<Run> runs = layout();
  const NSUInteger total = runs.empty() ? 0 : runs.back().start + runs.back().width;
  const NSUInteger s = std::min(range.location, total);
  const NSUInteger e = s + std::min(range.length, total - s);
  if (s == e && inserted.empty()) return s;

  std::vector<Ref<NSObject>> out;
  // Where in out the inserted objects go. The first mark wins, so they land before everything that
  // follows the range.
  std::optional<std::size_t> insertAt;
  auto markInsertion = [&] {
    if (!insertAt) insertAt = out.size();
  };
  for (const Run& run : runs) {
    const NSUInteger p = run.start;
    const NSUInteger q = run.start + run.width;
    if (run.width == 0) {  // an empty text piece: goes only when strictly inside the range
      if (s < p && p < e) continue;
      // An empty piece at the start of the range stays before the insertion; one at or after the
      // end goes behind it.
      if (p > s) markInsertion();
      out.push_back(run.object);
      continue;
    }
    if (q <= s) {
      out.push_back(run.object);
      continue;
    }
    if (p >= e) {
      markInsertion();
      out.push_back(run.object);
      continue;
    }
    // A token is one position wide and so is settled by this point. Only a text piece can reach
    // beyond a boundary.
    if (s <= p && q <= e) continue;  // wholly inside the range
    // A text piece that the range cuts (or the caret splits).
    Ref<NSString> editing = run.isText ? editingStringOf(run.object.get()) : Ref<NSString>();
    if (!editing) {  // cannot be cut: stays whole
      // The insertion cannot split this piece, so it goes in front if the piece starts at or after
      // the range, and behind it otherwise.
      if (p >= s) markInsertion();
      out.push_back(run.object);
      if (p < s) markInsertion();
      continue;
    }
    const std::wstring text = editing->stdWString();
    // Positions come from the displayed text but cut the editing string, so they are capped at its
    // length. For hello at 2 and the range {4, 2}, the head is he and the tail is o. Without an
    // insertion they join as heo; with one, it goes between them.
    const std::size_t headLength = p < s ? std::min<std::size_t>(s - p, text.size()) : 0;
    const std::size_t tailFrom = q > e ? std::min<std::size_t>(e - p, text.size()) : text.size();
    const std::wstring head = text.substr(0, headLength);
    const std::wstring tail = text.substr(std::max(tailFrom, headLength));
    if (!head.empty() && !tail.empty() && inserted.empty()) {
      out.push_back(objectForEditingString(head + tail));  // a cut inside one piece keeps it one piece
      continue;
    }
    if (!head.empty()) out.push_back(objectForEditingString(head));
    markInsertion();
    if (!tail.empty()) out.push_back(objectForEditingString(tail));
  }
  // If nothing followed the range, the insertion goes at the end.
  markInsertion();
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(*insertAt), inserted.begin(), inserted.end());
  objects_ = out;
  typing_ = false;
  if (inserted.empty()) return s;
  NSUInteger caret = 0;
  // Measured on the new objects, because a cut piece may have come back from the delegate with
  // another width.
  for (std::size_t i = 0; i < *insertAt + inserted.size(); ++i) caret += widthOf(out[i].get());
  return caret;
}

void NSTokenField::editorSelect(NSRange range) {
  if (!editor_) return;
  endTyping();
  // endedPiece_ says that a token-ending character was just typed at the caret. It stops holding
  // once the caret is placed anew.
  endedPiece_ = false;
  setSelection(range);
}

void NSTokenField::editorMove(CaretMove move, bool extend) {
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  endedPiece_ = false;
  // Finishing the text asks the delegate, which may have ended editing.
  if (!editor_) return;
  const NSRange selected = selection();
  const NSUInteger length = textLength();
  auto moved = [&](NSUInteger p) -> NSUInteger {
    switch (move) {
      case CaretMove::Left: return p > 0 ? p - 1 : 0;
      case CaretMove::Right: return p < length ? p + 1 : length;
      case CaretMove::Start: return 0;
      case CaretMove::End: return length;
    }
    return p;
  };
  if (!extend) {
    // Left and Right on a selection only collapse it to that edge: {2, 3} gives 2 or 5, not 1 or
    // 6.
    NSUInteger caret;
    if (selected.length > 0 && move == CaretMove::Left)
      caret = selected.location;
    else if (selected.length > 0 && move == CaretMove::Right)
      caret = NSMaxRange(selected);
    else
      caret = moved(selected.location);
    setSelection(NSRange{caret, 0});
    return;
  }
  // The anchor stays; the other end moves.
  const bool forward = move == CaretMove::Right || move == CaretMove::End;
  NSUInteger anchor = forward ? selected.location : NSMaxRange(selected);
  // The remembered anchor counts only while the selection is still the one the last extension
  // left. From a caret at 3, two steps right give {3, 2}; a step left must then shrink it to {3,
  // 1}, where a fresh anchor at 5 would give {2, 3}.
  if (selected == extendedSelection_ && (anchor_ == selected.location || anchor_ == NSMaxRange(selected)))
    anchor = anchor_;
  const NSUInteger movingEnd = moved(anchor == selected.location ? NSMaxRange(selected) : selected.location);
  const NSUInteger from = std::min(anchor, movingEnd);
  setSelection(NSRange{from, std::max(anchor, movingEnd) - from});
  anchor_ = anchor;
  // Read back because setSelection may have clamped it, and the next extension compares against
  // the actual selection.
  extendedSelection_ = selection();
}

// Tries its cases in order: remove the selection, end the piece on a token-ending character, add
// to the typed text at the caret, reopen a neighbouring text piece, or start a new one.
void NSTokenField::editorType(wchar_t character) {
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  NSRange selected = selection();
  if (selected.length > 0) {
    // Comes before the test for token-ending characters, so a comma typed over a selection deletes
    // it and adds nothing.
    setSelection(NSRange{replaceRange(selected, {}), 0});
    userEdited_ = true;
    endedPiece_ = false;
  }
  if (tokenizingSet_->characterIsMember(character)) {
    endTyping();
    // The character is not stored. The mark keeps the next one from joining the piece just ended,
    // so typing a,b gives two pieces.
    endedPiece_ = true;
    return;
  }
  userEdited_ = true;
  NSUInteger p = selection().location;
  if (typing_) {
    for (const Run& run : layout()) {
      // Both edges of the typed text count as touching it, so typing at its end goes on with the
      // same piece.
      if (run.object || p < run.start || p > run.start + run.width) continue;
      std::size_t offset = std::min<std::size_t>(p - run.start, typingText_.size());
      typingText_.insert(offset, 1, character);
      // Set after the insertion, because setSelection clamps to the text length, which has just
      // grown.
      setSelection(NSRange{run.start + offset + 1, 0});
      endedPiece_ = false;
      return;
    }
    endTyping();
    // Turning the typed text into an object may have changed its width and moved the caret.
    p = selection().location;
  }

  // Join the text piece at the caret: the one the caret is inside, else the
  // one ending at it (unless a token-ending character was just typed there),
  // else the one starting at it.
  const std::vector<Run> runs = layout();
  const Run* inside = nullptr;
  const Run* before = nullptr;
  const Run* after = nullptr;
  for (const Run& run : runs) {
    if (!run.object || !run.isText) continue;
    const NSUInteger end = run.start + run.width;
    if (run.start < p && p < end)
      inside = &run;
    else if (end == p)
      before = &run;
    else if (run.start == p && !after)
      after = &run;
  }
  const Run* candidates[] = {inside, endedPiece_ ? nullptr : before, after};
  endedPiece_ = false;
  for (const Run* run : candidates) {
    if (!run) continue;
    Ref<NSString> editing = editingStringOf(run->object.get());
    if (!editing) continue;
    // The delegate was just asked, so the index may now name another object. A new piece is
    // started instead of erasing the wrong one.
    if (run->index >= objects_.size() || objects_[run->index] != run->object) break;  // changed meanwhile
    std::wstring text = editing->stdWString();
    std::size_t offset = std::min<std::size_t>(p - run->start, text.size());
    text.insert(offset, 1, character);
    // The object leaves the value and its text becomes the typed text at the same index, until
    // endTyping puts an object back. Typing c at 1 in ab gives acb with the caret at 2.
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(run->index));
    typing_ = true;
    typingIndex_ = run->index;
    typingText_ = std::move(text);
    setSelection(NSRange{run->start + offset + 1, 0});
    return;
  }

  // A new piece at the caret, after every object that ends at or before it.
  std::size_t index = 0;
  NSUInteger start = 0;
  for (const Run& run : runs) {
    // Runs are in order, so the last one that passes decides. With two tokens and the caret at 1,
    // index and start both become 1.
    if (!run.object || run.start + run.width > p) continue;
    index = run.index + 1;
    start = run.start + run.width;
  }
  typing_ = true;
  typingIndex_ = std::min(index, objects_.size());
  typingText_.assign(1, character);
  setSelection(NSRange{start + 1, 0});
}

void NSTokenField::editorDeleteBackward() { editorDelete(false); }

void NSTokenField::editorDeleteForward() { editorDelete(true); }

void NSTokenField::editorDelete(bool forward) {
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  NSRange range = selection();
  if (range.length == 0) {
    // Nothing lies in that direction, so the field does not count as edited.
    if (forward ? range.location >= textLength() : range.location == 0) return;
    // A bare caret removes one position, which is a character or a whole token. From 3, forward
    // takes {3, 1} and backward {2, 1}.
    range = NSRange{forward ? range.location : range.location - 1, 1};
  }
  setSelection(NSRange{replaceRange(range, {}), 0});
  endedPiece_ = false;
  userEdited_ = true;
}

void NSTokenField::editorEndEditing() {
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  // Finishing the text and writing the value back are left to resignFirstResponder. Without a
  // window nothing happens.
  if (NSWindow* w = window()) w->makeFirstResponder(nullptr);
}

bool NSTokenField::editorCopy() {
  if (!editor_) return false;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  const NSRange range = selection();
  // An empty selection leaves the pasteboard as it was, and the false result stops editorCut from
  // deleting.
  if (range.length == 0) return false;
  const NSUInteger s = range.location;
  const NSUInteger e = NSMaxRange(range);
  NSMutableArray* chosen = NSMutableArray::array();
  for (const Run& run : layout()) {
    const NSUInteger p = run.start;
    const NSUInteger q = run.start + run.width;
    if (run.width == 0) {
      // The same rule for empty pieces as in replaceRange, so a cut removes the ones that were
      // copied.
      if (s < p && p < e) chosen->addObject(run.object.get());
      continue;
    }
    if (q <= s || p >= e) continue;
    Ref<NSString> editing = run.isText && (p < s || q > e) ? editingStringOf(run.object.get()) : Ref<NSString>();
    if (!editing) {  // wholly selected, or a piece that cannot be cut
      chosen->addObject(run.object.get());
      continue;
    }
    const std::wstring text = editing->stdWString();
    // Limits the selection to this piece. For hello at 2 and the selection {4, 10}, from is 2 and
    // to is 5, which copies llo.
    const std::size_t from = std::min<std::size_t>(std::max(s, p) - p, text.size());
    const std::size_t to = std::min<std::size_t>(std::min(e, q) - p, text.size());
    chosen->addObject(objectForEditingString(text.substr(from, to > from ? to - from : 0)).get());
  }

  NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
  bool written = false;
  // The delegate may write the objects in its own form. If it returns false, plain text is written
  // instead.
  if (auto* writer = delegateAs<NSTokenFieldWriteRepresentedObjectsToPasteboard>()) {
    Ref<NSObject> keep = holdAlive(delegate());
    written = writer->tokenField_writeRepresentedObjects_toPasteboard(this, chosen, pasteboard);
  }
  if (written) return true;
  std::wstring text;
  // Joined without a separator, so the pieces a and b are copied as ab.
  for (NSObject* object : *chosen) text += displayStringOf(object)->view();
  // Must come before setString_forType, which refuses undeclared types. It also clears whatever is
  // on the board.
  pasteboard->declareTypes_owner(NSArray::arrayWithObject(NSStringPboardType), this);
  return pasteboard->setString_forType(stringOf(text), NSStringPboardType);
}

void NSTokenField::editorCut() {
  Ref<NSTokenField> self = holdAlive(this);
  // Deletes only what was really copied. The editor is tested again because the delegate may have
  // ended editing during the copy.
  if (!editorCopy() || !editor_) return;
  setSelection(NSRange{replaceRange(selection(), {}), 0});
  endedPiece_ = false;
  userEdited_ = true;
}

void NSTokenField::editorPaste() {
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
  std::vector<Ref<NSObject>> items;
  if (auto* reader = delegateAs<NSTokenFieldReadFromPasteboard>()) {
    Ref<NSObject> keep = holdAlive(delegate());
    NSArray* objects = reader->tokenField_readFromPasteboard(this, pasteboard);
    // A delegate that reads the pasteboard is the only source: null cancels the paste and does not
    // fall back to text.
    if (!objects) return;
    for (NSObject* object : *objects) items.emplace_back(object);
  } else {
    // Plain text pastes as if typed: token-ending characters separate pieces.
    NSString* text = pasteboard->stringForType(NSStringPboardType);
    if (!text) return;
    std::wstring piece;
    for (wchar_t c : text->view()) {
      if (!tokenizingSet_->characterIsMember(c)) {
        piece += c;
        continue;
      }
      // Empty stretches are dropped, so a,,b pastes two pieces.
      if (!piece.empty()) items.push_back(objectForEditingString(piece));
      piece.clear();
    }
    if (!piece.empty()) items.push_back(objectForEditingString(piece));
  }
  // With nothing to paste the selection is kept, not deleted. The editor may be gone after the
  // calls to the delegate.
  if (items.empty() || !editor_) return;
  setSelection(NSRange{replaceRange(selection(), items), 0});
  endedPiece_ = false;
  userEdited_ = true;
}

void NSTokenField::editorWillShowMenu() { endTyping(); }

// ---- value

NSArray* NSTokenField::objectValue() {
  // Text still being typed counts as part of the value, so reading it can ask the delegate and
  // move the selection.
  endTyping();
  NSMutableArray* objects = NSMutableArray::array();
  for (const Ref<NSObject>& object : objects_) objects->addObject(object.get());
  // A separate array, which later editing does not change.
  return NSArray::arrayWithArray(objects);
}

// An array gives its elements, another object becomes the only element, and null empties the
// field. Unfinished typing is discarded, and with the edited mark cleared, resigning does not
// write this value back.
void NSTokenField::setObjectValue(NSObject* value) {
  std::vector<Ref<NSObject>> objects;
  if (auto* array = dynamic_cast<NSArray*>(value)) {
    for (NSObject* object : *array) objects.emplace_back(object);
  } else if (value) {
    objects.emplace_back(value);
  }
  objects_ = std::move(objects);
  typing_ = false;
  typingText_.clear();
  endedPiece_ = false;
  userEdited_ = false;
  // Fits the old selection to the new length.
  if (editor_) setSelection(selection());
}

// ---- focus and events

NSText* NSTokenField::currentEditor() const { return editor_.get(); }

bool NSTokenField::becomeFirstResponder() {
  // Already editing: the editor and its selection are kept.
  if (editor_) return true;
  editor_ = adopt(alloc<NSTextView>()->init());
  // resignFirstResponder clears this link, after which the editor's commands do nothing.
  editor_->field_ = this;
  editor_->setDelegate(this);
  typing_ = false;
  endedPiece_ = false;
  userEdited_ = false;
  // Selects everything, so the first character typed replaces the whole value.
  setSelection(NSRange{0, NSNotFound});
  return true;
}

bool NSTokenField::resignFirstResponder() {
  if (!editor_) return true;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  // Saved because the mark is cleared before the value is handed back.
  const bool handBack = userEdited_;
  Ref<NSTextView> editor = std::move(editor_);
  editor_ = nullptr;
  // Detached before the value is written, so code that reacts to the write finds editing over.
  editor->field_ = nullptr;
  autoreleased(retained(editor.get()));  // pointers to it taken during this cycle stay valid
  userEdited_ = false;
  endedPiece_ = false;
  Ref<NSObject> bound = holdAlive(boundObject_.get());
  // Writes only after an edit by the user. An object that announces the change, as
  // NSObjectController does, leads back to observeValueForKeyPath and a reload of the field.
  if (handBack && bound) bound->setValue_forKey(objectValue(), boundKeyPath_);
  return true;
}

void NSTokenField::mouseDown(NSEvent* event) {
  Ref<NSTokenField> self = holdAlive(this);
  NSWindow* w = window();
  if (!w) return;
  // Gaining focus selects everything, so the caret is placed afterwards. While the field is being
  // edited, focus is not requested again.
  if (!editor_ && !w->makeFirstResponder(this)) return;
  // Without an event the position is clamped to the end of the text.
  editorSelect(NSRange{event ? event->characterIndex() : NSNotFound, 0});
}

NSMenu* NSTokenField::menuForRepresentedObjectAtIndex(NSUInteger index) {
  Ref<NSTokenField> self = holdAlive(this);
  // Done before the index is used, because finishing the text can add an object and shift those
  // after it.
  endTyping();
  if (index >= objects_.size()) return nullptr;
  // Held because the delegate may change the value while it is asked.
  Ref<NSObject> object = objects_[static_cast<std::size_t>(index)];
  Ref<NSObject> keep = holdAlive(delegate());
  auto* has = delegateAs<NSTokenFieldHasMenuForRepresentedObject>();
  // The menu is requested only after the delegate has said that this object has one.
  if (!has || !has->tokenField_hasMenuForRepresentedObject(this, object.get())) return nullptr;
  auto* menus = delegateAs<NSTokenFieldMenuForRepresentedObject>();
  return menus ? menus->tokenField_menuForRepresentedObject(this, object.get()) : nullptr;
}

NSMenu* NSTokenField::textView_menu_forEvent_atIndex(NSTextView*, NSMenu* menu, NSEvent*, NSUInteger) { return menu; }

// ---- binding

bool NSTokenField::bind_toObject_withKeyPath_options(std::wstring_view binding, NSObject* observable,
                                                     std::wstring_view keyPath, NSObject*) {
  // A refused request leaves an existing binding in place.
  if (binding != NSValueBinding || !observable || keyPath.empty()) return false;
  // There is one binding at a time. The old observer must be removed before the object and path
  // that identify it are overwritten.
  unbind(NSValueBinding);
  boundObject_ = observable;
  boundKeyPath_.assign(keyPath);
  observable->addObserver_forKeyPath_options_context(this, keyPath, 0, &gValueBindingContext);
  // No options were passed to the registration, so the current value is fetched here.
  reloadFromBinding();
  return true;
}

void NSTokenField::unbind(std::wstring_view binding) {
  if (binding != NSValueBinding) return;
  if (NSObject* bound = boundObject_.get())
    bound->removeObserver_forKeyPath_context(this, boundKeyPath_, &gValueBindingContext);
  // Cleared last, since removing the observer needs both the object and the path.
  boundObject_ = nullptr;
  boundKeyPath_.clear();
}

void NSTokenField::observeValueForKeyPath_ofObject_change_context(std::wstring_view keyPath, NSObject* object,
                                                                  const KeyValueChange& change, void* context) {
  // Another context means that the observation is not this class's own, so the base class handles
  // it.
  if (context != &gValueBindingContext) {
    NSTextField::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
    return;
  }
  // A prior notice comes before the change and would load the old value. Notices from an object or
  // path no longer bound are ignored too.
  if (change.isPrior || object != boundObject_.get() || keyPath != boundKeyPath_) return;
  reloadFromBinding();
}

void NSTokenField::reloadFromBinding() {
  Ref<NSObject> bound = holdAlive(boundObject_.get());
  if (!bound) return;
  Ref<NSObject> value = holdAlive(bound->valueForKey(boundKeyPath_));
  // Replaces the whole value, so a change in the bound object during editing discards unfinished
  // typing.
  setObjectValue(value.get());
}

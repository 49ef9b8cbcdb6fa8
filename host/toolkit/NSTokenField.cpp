// NSTokenField: the represented objects, their positions, and editing as a
// user does it.
#include <tqhost/toolkit/NSTokenField.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSCharacterSet.h>
#include <tqhost/toolkit/NSEvent.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSPasteboard.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/NSUndoManager.h>
#include <tqhost/toolkit/NSWindow.h>

namespace {

// Its address marks the field's observation of its bound object.
int gValueBindingContext = 0;

// Stands for one whole token in editorText(), so that index i of that string is position i of the
// field. A text piece adds its display string there, whose length is its width, and a token adds
// this single character for its width of 1.
constexpr wchar_t kObjectReplacementCharacter = 0xFFFC;

NSString* stringOf(const std::wstring& text) { return NSString::stringWithCharacters_length(text.data(), text.size()); }

}  // namespace

NSTokenField* NSTokenField::init() { return this; }

NSCharacterSet* NSTokenField::defaultTokenizingCharacterSet() {
  return NSCharacterSet::characterSetWithCharactersInString(L",");
}

// Keeps a copy, so later changes to the caller's set do not reach the field. A null set, or a copy
// of another class, gives the default set; editorType() and editorPaste() use tokenizingSet_
// without a null check and rely on this.
void NSTokenField::setTokenizingCharacterSet(NSCharacterSet* set) {
  Ref<NSObject> copy = set ? adopt(set->copy()) : Ref<NSObject>();
  auto* copied = dynamic_cast<NSCharacterSet*>(copy.get());
  tokenizingSet_.reset(copied ? copied : defaultTokenizingCharacterSet());
}

// ---- the delegate's answers

NSTokenField::PieceAnswers NSTokenField::pieceAnswers() const {
  // Looks up the delegate's methods once for a whole run of objects. The style and display
  // pointers point into the delegate, so they may be used only while this answers object, which
  // holds the delegate alive, exists.
  PieceAnswers answers;
  answers.delegate = holdAlive(delegate());
  answers.style = delegateAs<NSTokenFieldStyleForRepresentedObject>();
  answers.display = delegateAs<NSTokenFieldDisplayStringForRepresentedObject>();
  return answers;
}

NSTokenStyle NSTokenField::styleOf(NSObject* object) { return styleOf(object, pieceAnswers()); }

NSTokenStyle NSTokenField::styleOf(NSObject* object, const PieceAnswers& answers) {
  if (!answers.style) return tokenStyle_;
  return answers.style->tokenField_styleForRepresentedObject(this, object);
}

Ref<NSString> NSTokenField::displayStringOf(NSObject* object) { return displayStringOf(object, pieceAnswers()); }

Ref<NSString> NSTokenField::displayStringOf(NSObject* object, const PieceAnswers& answers) {
  if (answers.display) {
    // A null answer is no error: the object then shows as itself if it is a string, and by its
    // description otherwise.
    if (NSString* shown = answers.display->tokenField_displayStringForRepresentedObject(this, object))
      return Ref<NSString>(shown);
  }
  if (auto* s = dynamic_cast<NSString*>(object)) return Ref<NSString>(s);
  // Arrays never hold nil; were one shown, it would show as nothing.
  return Ref<NSString>(object ? object->description() : NSString::string());
}

// Null means the object cannot be edited as text, and callers then keep it whole or try another
// piece. A delegate that implements the method has the last word: its null is passed on even when
// the object is a string.
Ref<NSString> NSTokenField::editingStringOf(NSObject* object) {
  if (auto* d = delegateAs<NSTokenFieldEditingStringForRepresentedObject>()) {
    Ref<NSObject> keep = holdAlive(delegate());
    return Ref<NSString>(d->tokenField_editingStringForRepresentedObject(this, object));
  }
  return Ref<NSString>(dynamic_cast<NSString*>(object));
}

// Turns edited text back into an object. When the delegate declines with null the string itself
// becomes the object, so callers can store the result without a null check.
Ref<NSObject> NSTokenField::objectForEditingString(const std::wstring& text) {
  Ref<NSString> editing(stringOf(text));
  if (auto* d = delegateAs<NSTokenFieldRepresentedObjectForEditingString>()) {
    Ref<NSObject> keep = holdAlive(delegate());
    if (NSObject* object = d->tokenField_representedObjectForEditingString(this, editing.get())) {
      return Ref<NSObject>(object);
    }
  }
  return editing;
}

// ---- the pieces

// One piece: a represented object, or (object null) the text being typed.
struct NSTokenField::Piece {
  Ref<NSObject> object;
  Ref<NSString> display;  // the display string the delegate gave; null for the typed text
  // Number of positions the piece takes. It is the display length for text, which may be 0, and 1
  // for a token. Once the piece is in Pieces, change it through setWidth(), as the block and total
  // sums include it.
  NSUInteger width = 0;
  NSTokenStyle style = NSTokenStyleDefault;
  bool isText = false;
};

// The pieces in order, kept in blocks of at most kMost, each block knowing its
// number of positions: finding a position or an index walks the blocks, and
// an edit moves the pieces of one block only.
class NSTokenField::Pieces {
public:
  std::size_t size() const noexcept { return count_; }
  NSUInteger width() const noexcept { return width_; }

  // Needs i < size(); nothing here checks it. The reference lasts until pieces are next inserted
  // or erased.
  Piece& at(std::size_t i) {
    const auto [c, o] = locate(i);
    return chunks_[c].pieces[o];
  }

  // Adds the widths of whole blocks first, then of the pieces before i in its own block. With i
  // equal to size() the result is the total width.
  NSUInteger startOf(std::size_t i) const {
    NSUInteger start = 0;
    std::size_t c = 0;
    for (; c < chunks_.size() && i >= chunks_[c].pieces.size(); ++c) {
      i -= chunks_[c].pieces.size();
      start += chunks_[c].width;
    }
    if (c == chunks_.size()) return start;
    for (std::size_t k = 0; k < i; ++k) start += chunks_[c].pieces[k].width;
    return start;
  }

  // The first piece that ends after position p (its start in `start`); size()
  // (and the total width) when none does.
  std::size_t firstEndingAfter(NSUInteger p, NSUInteger& start) const {
    // The comparison is strict, so a piece that ends exactly at p is passed over, and so is an
    // empty piece at p. With widths 1, 3, 1, position 1 gives index 1 with start 1, and position 4
    // gives index 2 with start 4. Callers that also want the pieces touching p pass p - 1.
    NSUInteger at = 0;
    std::size_t index = 0;
    for (const Chunk& chunk : chunks_) {
      if (at + chunk.width <= p) {
        at += chunk.width;
        index += chunk.pieces.size();
        continue;
      }
      for (const Piece& piece : chunk.pieces) {
        if (at + piece.width > p) {
          start = at;
          return index;
        }
        at += piece.width;
        ++index;
      }
    }
    start = at;
    return count_;
  }

  // Calls f(piece, index, start) for the pieces from `from` on, while it gives true.
  template <class F>
  void walk(std::size_t from, F&& f) {
    // f must not insert or erase pieces, since the loop holds a place in the blocks. As delegate
    // calls can lead back to such changes, callers collect what they need during the walk and ask
    // the delegate after it.
    if (from >= count_) return;
    NSUInteger start = startOf(from);
    auto [c, o] = locate(from);
    std::size_t index = from;
    for (; c < chunks_.size(); ++c, o = 0) {
      for (; o < chunks_[c].pieces.size(); ++o) {
        Piece& piece = chunks_[c].pieces[o];
        if (!f(piece, index, start)) return;
        start += piece.width;
        ++index;
      }
    }
  }

  void assign(std::vector<Piece> pieces) {
    chunks_.clear();
    count_ = 0;
    width_ = 0;
    insert(0, std::move(pieces));
  }

  void insert(std::size_t i, std::vector<Piece> pieces) {
    if (pieces.empty()) return;
    if (chunks_.empty()) chunks_.emplace_back();
    std::size_t c = 0;
    std::size_t o = 0;
    // An index at or past the end appends to the last block; any other index puts the new pieces
    // in front of piece i, inside that piece's block. However many there are, they first go into
    // this one block.
    if (i >= count_) {
      c = chunks_.size() - 1;
      o = chunks_[c].pieces.size();
    } else {
      std::tie(c, o) = locate(i);
    }
    Chunk& chunk = chunks_[c];
    for (const Piece& piece : pieces) {
      chunk.width += piece.width;
      width_ += piece.width;
    }
    count_ += pieces.size();
    chunk.pieces.insert(chunk.pieces.begin() + static_cast<std::ptrdiff_t>(o), std::make_move_iterator(pieces.begin()),
                        std::make_move_iterator(pieces.end()));
    // This has to come last: split() replaces blocks in chunks_, after which the chunk reference
    // is no longer valid.
    if (chunk.pieces.size() > kMost) split(c);
  }

  void erase(std::size_t from, std::size_t to) {
    to = std::min(to, count_);
    // Each round removes what lies in one block. The later pieces move down, so `to` shrinks while
    // `from` stays. With two blocks of 64, erase(60, 70) takes 4 pieces from the first and lowers
    // `to` to 66, then takes 6 from the start of the second.
    while (from < to) {
      const auto [c, o] = locate(from);
      Chunk& chunk = chunks_[c];
      const std::size_t n = std::min(to - from, chunk.pieces.size() - o);
      const auto first = chunk.pieces.begin() + static_cast<std::ptrdiff_t>(o);
      for (auto it = first; it != first + static_cast<std::ptrdiff_t>(n); ++it) {
        chunk.width -= it->width;
        width_ -= it->width;
      }
      chunk.pieces.erase(first, first + static_cast<std::ptrdiff_t>(n));
      count_ -= n;
      to -= n;
      if (chunk.pieces.empty()) chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
    }
  }

  void setWidth(std::size_t i, NSUInteger width) {
    // Changes the piece, its block's sum and the total together. The piece's old width is taken
    // off both sums, so it must still be in piece.width when this is called.
    const auto [c, o] = locate(i);
    Piece& piece = chunks_[c].pieces[o];
    chunks_[c].width = chunks_[c].width - piece.width + width;
    width_ = width_ - piece.width + width;
    piece.width = width;
  }

private:
  static constexpr std::size_t kMost = 128;

  struct Chunk {
    std::vector<Piece> pieces;
    NSUInteger width = 0;
  };

  // The block of piece i and its place there.
  std::pair<std::size_t, std::size_t> locate(std::size_t i) const {
    // Stops at the last block even when i lies past its end, so the place returned is that of a
    // real piece only for i < size().
    std::size_t c = 0;
    while (c + 1 < chunks_.size() && i >= chunks_[c].pieces.size()) {
      i -= chunks_[c].pieces.size();
      ++c;
    }
    return {c, i};
  }

  // Cuts an overfull block into blocks of half the most.
  void split(std::size_t c) {
    // Half-full blocks leave room for 64 more pieces before the next cut, so steady typing does
    // not split over and over. For example, 300 pieces become four blocks of 64 and one of 44. The
    // new blocks go where the old one stood, which keeps the order.
    std::vector<Piece> all = std::move(chunks_[c].pieces);
    std::vector<Chunk> made;
    for (std::size_t k = 0; k < all.size(); k += kMost / 2) {
      Chunk chunk;
      const std::size_t end = std::min(all.size(), k + kMost / 2);
      for (std::size_t m = k; m < end; ++m) {
        chunk.width += all[m].width;
        chunk.pieces.push_back(std::move(all[m]));
      }
      made.push_back(std::move(chunk));
    }
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c), std::make_move_iterator(made.begin()),
                   std::make_move_iterator(made.end()));
  }

  std::vector<Chunk> chunks_;
  std::size_t count_ = 0;
  NSUInteger width_ = 0;
};

NSTokenField::NSTokenField() : pieces_(std::make_unique<Pieces>()), tokenizingSet_(defaultTokenizingCharacterSet()) {}

// Defined here, after Pieces, because destroying the object that pieces_ owns needs the complete
// type.
NSTokenField::~NSTokenField() = default;

// An undo step: `removed` goes back in place of the positions [start, start + width).
struct NSTokenField::TextStep {
  // start and width describe what stands in the field after the edit, and removed what stood there
  // before it. Typing two characters at position 3 gives start 3, width 2 and nothing removed, so
  // undoing it replaces [3, 5) with nothing.
  NSUInteger start = 0;
  NSUInteger width = 0;
  std::vector<Ref<NSObject>> removed;
  NSRange selectionBefore{0, 0};
};

NSTokenField::Piece NSTokenField::pieceOf(NSObject* object) { return pieceOf(object, pieceAnswers()); }

NSTokenField::Piece NSTokenField::pieceOf(NSObject* object, const PieceAnswers& answers) {
  Piece piece;
  piece.object.reset(object);
  piece.style = styleOf(object, answers);
  // Both conditions are needed: an object that is not a string stays a token of one position even
  // when its style is NSTokenStyleNone.
  piece.isText = piece.style == NSTokenStyleNone && object && object->isKindOfClass<NSString>();
  // A text piece's display string gives its width; a token takes one position
  // whatever it shows, and is asked for its display string when it is first shown.
  if (piece.isText) piece.display = displayStringOf(object, answers);
  piece.width = piece.isText ? piece.display->length() : 1;
  return piece;
}

bool NSTokenField::askDisplays(std::size_t first, NSUInteger end) {
  // Works in three steps: collect the objects that have no display string, ask the delegate with
  // no walk open, then store the answers. The collected references keep the objects alive should
  // the delegate replace the value.
  std::vector<Ref<NSObject>> unasked;
  pieces_->walk(first, [&](const Piece& piece, std::size_t, NSUInteger at) {
    if (at > end) return false;
    if (piece.object && !piece.display) unasked.push_back(piece.object);
    return true;
  });
  if (unasked.empty()) return true;
  // The delegate may set a new value while it is being asked. A changed version then makes this
  // return false, and the answers, which belong to the old pieces, are thrown away.
  const std::uint64_t version = contentVersion_;
  std::vector<Ref<NSString>> displays;
  displays.reserve(unasked.size());
  {
    Ref<NSTokenField> self = holdAlive(this);
    const PieceAnswers answers = pieceAnswers();
    for (const Ref<NSObject>& object : unasked) displays.push_back(displayStringOf(object.get(), answers));
  }
  if (contentVersion_ != version) return false;  // the delegate changed the value meanwhile
  std::size_t k = 0;
  pieces_->walk(first, [&](Piece& piece, std::size_t, NSUInteger at) {
    if (at > end || k == unasked.size()) return false;
    // The second walk meets the pieces in the same order as the first, so the answers are handed
    // out in turn; comparing the object guards that pairing.
    if (piece.object && !piece.display && piece.object == unasked[k]) piece.display = std::move(displays[k++]);
    return true;
  });
  return true;
}

std::size_t NSTokenField::objectIndex(std::size_t pieceIndex) const {
  return typing_ && pieceIndex > typingIndex_ ? pieceIndex - 1 : pieceIndex;
}

// Leaves `start` for the caller to fill in. The text of a token that has not been asked for its
// display string is left empty, which is why shownPiecesInRange() calls askDisplays() first.
NSTokenField::ShownPiece NSTokenField::shown(const Piece& piece, std::size_t index) const {
  ShownPiece out;
  out.width = piece.width;
  out.isText = piece.object ? piece.isText : true;
  if (piece.object) {
    if (piece.display) out.text = piece.display->stdWString();
    // The value read now holds the typed text as an object of its own.
    out.index = index;
    out.style = piece.style;
    out.object = piece.object.get();
  } else {
    out.text = typingText_;
    out.index = NSNotFound;
    out.style = NSTokenStyleNone;
  }
  return out;
}

NSTokenField::Pieces& NSTokenField::asked() {
  NSObject* now = delegate();
  // Comparing addresses alone would miss a delegate that went away and was followed by another at
  // the same address. The emptied askedDelegate_ reveals that case.
  if (now != askedAddress_ || (askedAddress_ && !askedDelegate_.get())) askAgain();
  return *pieces_;
}

void NSTokenField::askAgain() {
  // Recorded before any question is put to the delegate, so that a call to asked() from within its
  // answers finds the same delegate and does not start over.
  askedAddress_ = delegate();
  askedDelegate_ = delegate();
  Ref<NSTokenField> self = holdAlive(this);
  std::vector<Piece> pieces;
  pieces.reserve(pieces_->size());
  pieces_->walk(0, [&](const Piece& piece, std::size_t, NSUInteger) {
    pieces.push_back(piece);
    return true;
  });
  const PieceAnswers answers = pieceAnswers();
  for (Piece& piece : pieces) {
    // The typed text has no object to ask about and is kept as it is. The number and order of the
    // pieces stay the same, so typingIndex_ still points at it.
    if (piece.object) piece = pieceOf(piece.object.get(), answers);
  }
  pieces_->assign(std::move(pieces));
  noteEverythingChanged();
  // Widths may differ now, as when a token becomes text, and the undo steps count positions by the
  // old widths. The selection is set to itself below so that it is clipped to the new length.
  if (NSUndoManager* undo = undoManager()) undo->removeAllActionsWithTarget(this);
  if (editor_) setSelection(selection());
}

void NSTokenField::setTokenStyle(NSTokenStyle style) {
  tokenStyle_ = style;
  // The style decides whether a string is one token or as many positions as its display string
  // has, so the pieces must be built again and not just redrawn.
  askAgain();
}

// ---- changes

void NSTokenField::noteChange(NSUInteger from, NSUInteger oldEnd, NSUInteger newEnd) {
  // Records that the positions [from, oldEnd) of the old text became [from, newEnd) of the new.
  // Call it after the pieces have changed. The 64 latest changes are kept, and changeSince()
  // reports everything changed to a reader further behind.
  ++contentVersion_;
  constexpr std::size_t kKept = 64;
  if (changes_.size() == kKept) changes_.erase(changes_.begin());
  changes_.push_back(Change{contentVersion_, from, oldEnd, newEnd});
}

void NSTokenField::noteEverythingChanged() {
  ++contentVersion_;
  changes_.clear();
  everythingAt_ = contentVersion_;
}

NSTokenField::ShownChange NSTokenField::changeSince(std::uint64_t version) const {
  ShownChange total;
  if (version >= contentVersion_) return total;
  // The changes after `version` must all still be held. From version 5, a list that begins with
  // change 6 is enough; one that begins with 7 has lost a step, so the whole text counts as
  // changed.
  if (version < everythingAt_ || changes_.empty() || changes_.front().version > version + 1) {
    total.everything = true;
    return total;
  }
  bool any = false;
  for (const Change& change : changes_) {
    if (change.version <= version) continue;
    if (!any) {
      total.from = change.from;
      total.oldEnd = change.oldEnd;
      total.newEnd = change.newEnd;
      any = true;
      continue;
    }
    // Compose: the span so far [from, newEnd) in the positions before this
    // change, then this change's span.
    auto forward = [&](NSUInteger p) {  // a position before this change, after it
      if (p <= change.from) return p;
      if (p >= change.oldEnd) return p - change.oldEnd + change.newEnd;
      return change.newEnd;
    };
    auto back = [&](NSUInteger p) {  // a position between the changes, in the positions before the first
      if (p <= total.from) return p;
      if (p >= total.newEnd) return p - total.newEnd + total.oldEnd;
      return total.oldEnd;
    };
    // Example: three characters inserted at 2 are the change (2, 2, 5), and deleting [4, 7)
    // afterwards is (4, 7, 4). back(7) is 7 - 5 + 2 = 4 and forward(5) falls inside the deletion,
    // giving 4. The sum is (2, 4, 4): the old [2, 4) was replaced by the new [2, 4).
    const NSUInteger from = std::min(total.from, change.from);
    const NSUInteger oldEnd = std::max(total.oldEnd, back(change.oldEnd));
    const NSUInteger newEnd = std::max(forward(total.newEnd), change.newEnd);
    // Stored only now, because back() reads total by reference and must see the earlier span while
    // the three values are worked out.
    total.from = from;
    total.oldEnd = oldEnd;
    total.newEnd = newEnd;
  }
  return total;
}

// ---- layout and selection

NSUInteger NSTokenField::textLength() { return asked().width(); }

std::vector<NSTokenField::ShownPiece> NSTokenField::shownPieces() { return shownPiecesInRange(NSRange{0, NSNotFound}); }

std::vector<NSTokenField::ShownPiece> NSTokenField::shownPiecesInRange(NSRange range) {
  // The tokens not shown before are asked for their display strings first;
  // should the delegate change the value meanwhile, the range is found again.
  constexpr int kAttempts = 4;
  // The number of attempts is bounded so that a delegate which changes the value whenever it is
  // asked cannot keep this looping. The last attempt returns what there is.
  for (int attempt = 1;; ++attempt) {
    asked();
    std::vector<ShownPiece> out;
    const NSUInteger s = std::min(range.location, pieces_->width());
    // Clips the length against what is left after s instead of adding first, as s + NSNotFound
    // could wrap around. shownPieces() relies on this to ask for the whole text.
    const NSUInteger e = s + std::min(range.length, pieces_->width() - s);
    // From the first piece that ends at s or after it, to the last that starts at e or before it.
    NSUInteger start = 0;
    const std::size_t first = s > 0 ? pieces_->firstEndingAfter(s - 1, start) : 0;
    if (!askDisplays(first, e) && attempt < kAttempts) continue;
    pieces_->walk(first, [&](const Piece& piece, std::size_t index, NSUInteger at) {
      if (at > e) return false;
      out.push_back(shown(piece, index));
      out.back().start = at;
      return true;
    });
    return out;
  }
}

NSRange NSTokenField::rangeOfRepresentedObjectAtIndex(NSUInteger index) {
  asked();
  std::size_t i = static_cast<std::size_t>(index);
  // Skips the typed text, which is not yet a represented object: while typing at piece 1, index 1
  // means piece 2. The index itself is tested below as well, since the largest index would wrap to
  // 0 in ++i and look valid.
  if (typing_ && i >= typingIndex_) ++i;
  if (index >= pieces_->size() || i >= pieces_->size()) return NSRange{NSNotFound, 0};
  return NSRange{pieces_->startOf(i), pieces_->at(i).width};
}

NSRange NSTokenField::selection() const { return editor_ ? editor_->selection_ : NSRange{}; }

void NSTokenField::setSelection(NSRange range) {
  if (!editor_) return;
  NSUInteger length = textLength();
  // Clips both ends to the text, so {0, NSNotFound} selects everything and a location past the end
  // puts the caret at the end. Passing selection() back in clips an old selection after the text
  // has become shorter.
  NSUInteger location = std::min(range.location, length);
  NSUInteger rest = length - location;
  editor_->selection_ = NSRange{location, std::min(range.length, rest)};
}

std::wstring NSTokenField::editorText() {
  asked();
  std::wstring text;
  text.reserve(pieces_->width());
  pieces_->walk(0, [&](const Piece& piece, std::size_t, NSUInteger) {
    if (!piece.object)
      text += typingText_;
    else if (piece.isText)
      text += piece.display->view();
    else
      text += kObjectReplacementCharacter;
    return true;
  });
  return text;
}

// ---- editing

void NSTokenField::endTyping() {
  if (!typing_) return;
  const NSUInteger start = pieces_->startOf(typingIndex_);
  const NSUInteger oldWidth = typingText_.size();
  // The typing state is cleared before the delegate is asked for an object, so a nested call to
  // endTyping() returns at once instead of converting the same text twice.
  std::wstring text = std::move(typingText_);
  typingText_.clear();
  typing_ = false;
  const std::size_t index = typingIndex_;
  // An empty piece takes no positions, so it can go without a noted change or a moved selection.
  if (text.empty()) {
    pieces_->erase(index, index + 1);
    return;
  }
  Ref<NSObject> object = objectForEditingString(text);
  // Tested after each call that may reach the delegate: a null object at this index means the
  // typed piece is still there to be replaced. Otherwise the new object is dropped and the value
  // left alone.
  if (index >= pieces_->size() || pieces_->at(index).object) return;  // the delegate changed the value meanwhile
  Piece piece = pieceOf(object.get());
  if (index >= pieces_->size() || pieces_->at(index).object) return;
  const NSUInteger newWidth = piece.width;
  pieces_->erase(index, index + 1);
  std::vector<Piece> one;
  one.push_back(std::move(piece));
  pieces_->insert(index, std::move(one));
  if (newWidth == oldWidth) return;  // the same positions: the selection stays where it is
  noteChange(start, start + oldWidth, start + newWidth);
  if (!editor_) return;
  // The typed text became an object of another width: move the selection with it.
  auto moved = [&](NSUInteger p) {
    // Example: "bob" typed at 4 becomes a token, so oldWidth is 3 and newWidth 1. A caret at 7
    // goes to 5, one inside the text at 5 also ends behind the token at 5, and a position 9
    // becomes 7.
    if (p <= start) return p;
    if (p <= start + oldWidth) return start + newWidth;
    return p - oldWidth + newWidth;
  };
  NSRange old = selection();
  NSUInteger from = moved(old.location);
  NSUInteger to = moved(NSMaxRange(old));
  setSelection(NSRange{from, to - from});
}

// Gives the objects that a range covers without changing the value. A text piece that is partly
// covered yields a new object for the covered part. Edits call this before replaceRange(), when
// what they are about to remove can still be read.
std::vector<Ref<NSObject>> NSTokenField::objectsInRange(NSRange range) {
  std::vector<Ref<NSObject>> chosen;
  const NSUInteger s = std::min(range.location, pieces_->width());
  const NSUInteger e = s + std::min(range.length, pieces_->width() - s);
  if (s == e) return chosen;
  // The pieces that take these positions, and the empty ones strictly inside.
  struct Part {
    Ref<NSObject> object;
    NSUInteger p, q;
    bool isText;
  };
  // Copied out with references held, because the loop below asks the delegate for editing strings
  // and objects, and the pieces may change under it.
  std::vector<Part> parts;
  NSUInteger start = 0;
  pieces_->walk(pieces_->firstEndingAfter(s, start), [&](const Piece& piece, std::size_t, NSUInteger p) {
    if (p >= e) return false;
    parts.push_back(Part{piece.object, p, p + piece.width, piece.isText});
    return true;
  });
  for (const Part& part : parts) {
    if (part.q == part.p) {
      if (s < part.p && part.p < e) chosen.push_back(part.object);
      continue;
    }
    Ref<NSString> editing =
        part.isText && (part.p < s || part.q > e) ? editingStringOf(part.object.get()) : Ref<NSString>();
    if (!editing) {  // wholly covered, or a piece that cannot be cut
      chosen.push_back(part.object);
      continue;
    }
    const std::wstring text = editing->stdWString();
    // Example: for "hello" at [2, 7) and the range [4, 9), from is 2 and to is 5, giving "llo".
    // Both are clipped to the text because positions count the display string, and the editing
    // string may be shorter.
    const std::size_t from = std::min<std::size_t>(std::max(s, part.p) - part.p, text.size());
    const std::size_t to = std::min<std::size_t>(std::min(e, part.q) - part.p, text.size());
    chosen.push_back(objectForEditingString(text.substr(from, to > from ? to - from : 0)));
  }
  return chosen;
}

NSUInteger NSTokenField::replaceRange(NSRange range, const std::vector<Ref<NSObject>>& inserted) {
  // Typed text must become an object first, since the affected pieces are rebuilt below from their
  // objects.
  endTyping();
  const NSUInteger total = pieces_->width();
  const NSUInteger s = std::min(range.location, total);
  const NSUInteger e = s + std::min(range.length, total - s);
  if (s == e && inserted.empty()) return s;

  // The pieces from the first that ends after s up to the first that starts
  // at or after e: those before stay before, those after stay after.
  NSUInteger regionStart = 0;
  const std::size_t a = pieces_->firstEndingAfter(s, regionStart);
  struct Part {
    Ref<NSObject> object;
    NSUInteger p, q;
    bool isText;
  };
  std::vector<Part> parts;
  pieces_->walk(a, [&](const Piece& piece, std::size_t, NSUInteger p) {
    if (p >= e) return false;
    parts.push_back(Part{piece.object, p, p + piece.width, piece.isText});
    return true;
  });
  // Pieces [a, b) are replaced as a whole: `out` gathers what remains of them, and the inserted
  // objects go in at insertAt. For a caret between pieces the region is empty, and for one inside
  // a piece it is that piece alone.
  const std::size_t b = a + parts.size();
  const std::uint64_t version = contentVersion_;

  std::vector<Ref<NSObject>> out;
  std::optional<std::size_t> insertAt;
  auto markInsertion = [&] {
    // The first mark wins, so the inserted objects land where the range begins and not behind a
    // later remainder.
    if (!insertAt) insertAt = out.size();
  };
  for (const Part& part : parts) {
    const NSUInteger p = part.p;
    const NSUInteger q = part.q;
    if (q == p) continue;            // an empty text piece strictly inside the range goes
    if (s <= p && q <= e) continue;  // wholly inside the range
    // A text piece that the range cuts (or the caret splits).
    Ref<NSString> editing = part.isText ? editingStringOf(part.object.get()) : Ref<NSString>();
    if (!editing) {  // cannot be cut: stays whole
      // A piece that starts before s keeps its place before the insertion, and one that starts at
      // s or later follows it, so the order of the objects is kept.
      if (p >= s) markInsertion();
      out.push_back(part.object);
      if (p < s) markInsertion();
      continue;
    }
    const std::wstring text = editing->stdWString();
    // Example: cutting [3, 5) from "hello" at [2, 7) leaves the head "h" and the tail "lo". With
    // nothing inserted they join as "hlo"; otherwise the inserted objects go between them. The
    // clipping matters when the editing string is shorter than the display string, as substr()
    // throws for a start past the end.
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
  markInsertion();
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(*insertAt), inserted.begin(), inserted.end());
  std::vector<Piece> made;
  made.reserve(out.size());
  // The new pieces are built completely before pieces_ is touched. Asking about them may let the
  // delegate change the value, and in that case the edit is given up with the value as the
  // delegate left it.
  const PieceAnswers answers = pieceAnswers();
  for (const Ref<NSObject>& object : out) made.push_back(pieceOf(object.get(), answers));
  if (contentVersion_ != version || typing_) return s;  // the delegate changed the value meanwhile
  NSUInteger oldWidth = 0;
  for (const Part& part : parts) oldWidth += part.q - part.p;
  NSUInteger newWidth = 0;
  NSUInteger caret = regionStart;
  // The caret goes behind the last inserted object. If the region starts at 2 and becomes "h", a
  // token and "lo", with the token inserted, insertAt is 1 and the caret is 2 + 1 + 1 = 4.
  for (std::size_t i = 0; i < made.size(); ++i) {
    newWidth += made[i].width;
    if (i < *insertAt + inserted.size()) caret += made[i].width;
  }
  pieces_->erase(a, b);
  pieces_->insert(a, std::move(made));
  noteChange(regionStart, regionStart + oldWidth, regionStart + newWidth);
  return inserted.empty() ? s : caret;
}

std::shared_ptr<NSTokenField::TextStep> NSTokenField::recordEdit(NSUInteger start, NSUInteger width,
                                                                 std::vector<Ref<NSObject>> removed,
                                                                 NSRange selectionBefore) {
  NSUndoManager* undo = undoManager();
  // Without an undo manager, or with registration switched off, the edit stands but has no step;
  // callers must accept null.
  if (!undo || !undo->isUndoRegistrationEnabled()) return nullptr;
  auto step = std::make_shared<TextStep>();
  step->start = start;
  step->width = width;
  step->removed = std::move(removed);
  step->selectionBefore = selectionBefore;
  // The handler shares the step with typingStep_, so the width that later keys add in editorType()
  // is what undo sees. The field comes in as the target and is not captured.
  undo->registerUndoWithTarget_handler(this, [step](NSObject* target) {
    if (auto* field = dynamic_cast<NSTokenField*>(target)) field->applyStep(*step);
  });
  return step;
}

void NSTokenField::applyStep(const TextStep& step) {
  asked();
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  typingStep_.reset();
  const NSRange now = selection();
  const NSRange range{step.start, step.width};
  // Read before the replacement, as these objects become the step that reverses this one.
  // Registered while undoing, that step becomes the redo.
  std::vector<Ref<NSObject>> current = objectsInRange(range);
  const NSUInteger before = pieces_->width();
  replaceRange(range, step.removed);
  // Works out how many positions the restored objects take. With 10 positions before, a step width
  // of 2 and 13 positions after, it is 13 + 2 - 10 = 5. Adding first keeps the unsigned value from
  // dropping below zero.
  const NSUInteger restored = pieces_->width() + step.width - before;
  recordEdit(step.start, restored, std::move(current), now);
  setSelection(step.selectionBefore);
  endedPiece_ = false;
  userEdited_ = true;
}

void NSTokenField::editorSelect(NSRange range) {
  asked();
  if (!editor_) return;
  endTyping();
  typingStep_.reset();
  // Once the caret has been placed anew, the next character may join a text piece that ends there,
  // even if a token-ending character was typed before.
  endedPiece_ = false;
  setSelection(range);
}

void NSTokenField::editorMove(CaretMove move, bool extend) {
  asked();
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  typingStep_.reset();
  endedPiece_ = false;
  // endTyping() may ask the delegate, which can end the editing, so the editor is tested again.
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
    NSUInteger caret;
    // Without extending, Left and Right only collapse a selection to that edge; they do not go one
    // position further.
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
  // left. From a caret at 5, extending Right twice gives {5, 2} with anchor 5. Extending Left then
  // moves the end from 7 to 6 and gives {5, 1}; without the memory the anchor would be taken as 7.
  if (selected == extendedSelection_ && (anchor_ == selected.location || anchor_ == NSMaxRange(selected)))
    anchor = anchor_;
  const NSUInteger movingEnd = moved(anchor == selected.location ? NSMaxRange(selected) : selected.location);
  const NSUInteger from = std::min(anchor, movingEnd);
  setSelection(NSRange{from, std::max(anchor, movingEnd) - from});
  anchor_ = anchor;
  extendedSelection_ = selection();
}

void NSTokenField::editorType(wchar_t character) {
  asked();
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  const NSRange before = selection();
  NSUndoManager* undo = undoManager();
  // The run of typing goes on while nothing else was registered since its last key.
  std::shared_ptr<TextStep> step =
      typingStep_ && undo && undo->changeCount() == typingStepCount_ ? typingStep_ : nullptr;
  // Replacing a selection and typing share one undo step. With [4, 7) selected, the step starts as
  // position 4 with width 0; the new character stands at 4, so grow() widens that step to 1
  // instead of adding another.
  if (before.length > 0) {
    std::vector<Ref<NSObject>> removed = objectsInRange(before);
    setSelection(NSRange{replaceRange(before, {}), 0});
    step = recordEdit(before.location, 0, std::move(removed), before);
    userEdited_ = true;
    endedPiece_ = false;
  }
  auto grow = [&] {
    // The character now stands before the caret.
    const NSUInteger at = selection().location - 1;
    // A character directly behind the step's span extends it: with start 3 and width 2, one at
    // position 5 makes the width 3. A character anywhere else begins a new step.
    if (step && at == step->start + step->width) {
      ++step->width;
    } else {
      step = recordEdit(at, 1, {}, before);
    }
    typingStep_ = step;
    // Read after the field's own registration, so that only something registered later breaks the
    // run.
    if (undo) typingStepCount_ = undo->changeCount();
  };
  // The token-ending character is not stored. It closes the typed text and sets endedPiece_, which
  // keeps the next character from joining the piece just ended.
  if (tokenizingSet_->characterIsMember(character)) {
    endTyping();
    endedPiece_ = true;
    typingStep_ = step;
    if (undo) typingStepCount_ = undo->changeCount();
    return;
  }
  userEdited_ = true;
  NSUInteger p = selection().location;
  if (typing_) {
    const NSUInteger start = pieces_->startOf(typingIndex_);
    // While the caret is in the typed text or at either edge, the character goes straight into
    // typingText_ and no object is made. With "bb" at 4 and the caret at 5, an "o" gives "bob",
    // the change (5, 5, 6) and the caret at 6.
    if (p >= start && p <= start + typingText_.size()) {
      const std::size_t offset = std::min<std::size_t>(p - start, typingText_.size());
      typingText_.insert(offset, 1, character);
      pieces_->setWidth(typingIndex_, typingText_.size());
      noteChange(start + offset, start + offset, start + offset + 1);
      setSelection(NSRange{start + offset + 1, 0});
      endedPiece_ = false;
      grow();
      return;
    }
    endTyping();
    // Read again, because ending the typed text can change its width and move the selection.
    p = selection().location;
  }

  // Join the text piece at the caret: the one the caret is inside, else the
  // one ending at it (unless a token-ending character was just typed there),
  // else the one starting at it.
  struct Near {
    std::size_t index;
    NSUInteger start;
    NSUInteger width;
    Ref<NSObject> object;
  };
  std::optional<Near> inside;
  std::optional<Near> ending;
  std::optional<Near> starting;
  NSUInteger from = 0;
  const std::size_t first = p > 0 ? pieces_->firstEndingAfter(p - 1, from) : 0;  // the first that ends at p or after
  pieces_->walk(first, [&](const Piece& piece, std::size_t index, NSUInteger start) {
    if (start > p) return false;
    // Tokens are passed over, as typing does not edit them. Several text pieces can touch p when
    // some are empty: the last one ending there and the first one starting there are kept.
    if (!piece.object || !piece.isText) return true;
    const NSUInteger end = start + piece.width;
    Near near{index, start, piece.width, piece.object};
    if (start < p && p < end)
      inside = near;
    else if (end == p)
      ending = near;
    else if (start == p && !starting)
      starting = near;
    return true;
  });
  const std::optional<Near>* candidates[] = {&inside, endedPiece_ ? nullptr : &ending, &starting};
  endedPiece_ = false;
  for (const std::optional<Near>* candidate : candidates) {
    if (!candidate || !*candidate) continue;
    const Near& near = **candidate;
    Ref<NSString> editing = editingStringOf(near.object.get());
    if (!editing) continue;
    // The delegate has just been asked and may have replaced the pieces. The search then stops,
    // and the character gets a piece of its own.
    if (near.index >= pieces_->size() || pieces_->at(near.index).object != near.object) break;  // changed meanwhile
    std::wstring text = editing->stdWString();
    const std::size_t offset = std::min<std::size_t>(p - near.start, text.size());
    text.insert(offset, 1, character);
    Piece& piece = pieces_->at(near.index);
    piece.object = nullptr;
    piece.display = nullptr;
    piece.isText = true;
    piece.style = NSTokenStyleNone;
    typing_ = true;
    typingIndex_ = near.index;
    typingText_ = std::move(text);
    // Up to here the piece still carries its old width, which setWidth() needs to correct the
    // sums. The whole piece is noted as changed, since the editing string can differ from the
    // display string it replaces.
    pieces_->setWidth(near.index, typingText_.size());
    noteChange(near.start, near.start + near.width, near.start + typingText_.size());
    setSelection(NSRange{near.start + offset + 1, 0});
    grow();
    return;
  }

  // A new piece at the caret, after every object that ends at or before it.
  NSUInteger start = 0;
  // If the caret is inside a piece that has no editing string, start lies before p. The new piece
  // then goes in front of that one, which is why the change and the caret are taken from start.
  const std::size_t index = pieces_->firstEndingAfter(p, start);
  Piece piece;
  piece.isText = true;
  piece.style = NSTokenStyleNone;
  piece.width = 1;
  std::vector<Piece> one;
  one.push_back(std::move(piece));
  pieces_->insert(index, std::move(one));
  typing_ = true;
  typingIndex_ = index;
  typingText_.assign(1, character);
  noteChange(start, start, start + 1);
  setSelection(NSRange{start + 1, 0});
  grow();
}

void NSTokenField::editorDeleteBackward() { editorDelete(false); }

void NSTokenField::editorDeleteForward() { editorDelete(true); }

void NSTokenField::editorDelete(bool forward) {
  asked();
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  typingStep_.reset();
  const NSRange before = selection();
  NSRange range = before;
  // With only a caret, one position is deleted: one character of a text piece, or a whole token.
  // At the edge of the text there is nothing to delete, and no undo step is made.
  if (range.length == 0) {
    if (forward ? range.location >= textLength() : range.location == 0) return;
    range = NSRange{forward ? range.location : range.location - 1, 1};
  }
  std::vector<Ref<NSObject>> removed = objectsInRange(range);
  const NSUInteger caret = replaceRange(range, {});
  setSelection(NSRange{caret, 0});
  recordEdit(caret, 0, std::move(removed), before);
  endedPiece_ = false;
  userEdited_ = true;
}

void NSTokenField::editorEndEditing() {
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  typingStep_.reset();
  if (NSWindow* w = window()) w->makeFirstResponder(nullptr);
}

bool NSTokenField::editorCopy() {
  asked();
  if (!editor_) return false;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  typingStep_.reset();
  const NSRange range = selection();
  // Nothing selected leaves the pasteboard as it was. The false result also stops editorCut() from
  // deleting anything.
  if (range.length == 0) return false;
  NSMutableArray* chosen = NSMutableArray::array();
  for (const Ref<NSObject>& object : objectsInRange(range)) chosen->addObject(object.get());

  NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
  bool written = false;
  if (auto* writer = delegateAs<NSTokenFieldWriteRepresentedObjectsToPasteboard>()) {
    Ref<NSObject> keep = holdAlive(delegate());
    written = writer->tokenField_writeRepresentedObjects_toPasteboard(this, chosen, pasteboard);
  }
  if (written) return true;
  std::wstring text;
  // The fallback joins the display strings with nothing between them, so the tokens "Ann" and
  // "Bob" are copied as "AnnBob".
  for (NSObject* object : *chosen) text += displayStringOf(object)->view();
  pasteboard->declareTypes_owner(NSArray::arrayWithObject(NSStringPboardType), this);
  return pasteboard->setString_forType(stringOf(text), NSStringPboardType);
}

void NSTokenField::editorCut() {
  Ref<NSTokenField> self = holdAlive(this);
  // The selection is removed only if it reached the pasteboard. The editor is tested again because
  // the delegate may have ended the editing during the copy.
  if (!editorCopy() || !editor_) return;
  const NSRange before = selection();
  std::vector<Ref<NSObject>> removed = objectsInRange(before);
  const NSUInteger caret = replaceRange(before, {});
  setSelection(NSRange{caret, 0});
  recordEdit(caret, 0, std::move(removed), before);
  endedPiece_ = false;
  userEdited_ = true;
}

void NSTokenField::editorPaste() {
  asked();
  if (!editor_) return;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  typingStep_.reset();
  NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
  std::vector<Ref<NSObject>> items;
  if (auto* reader = delegateAs<NSTokenFieldReadFromPasteboard>()) {
    Ref<NSObject> keep = holdAlive(delegate());
    NSArray* objects = reader->tokenField_readFromPasteboard(this, pasteboard);
    // A null array ends the paste; there is no second try with plain text when the delegate reads
    // the pasteboard itself.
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
      // Empty runs give no object, so with the comma as separator "ann,,bob" pastes as "ann" and
      // "bob". The last run has no separator behind it and is added after the loop.
      if (!piece.empty()) items.push_back(objectForEditingString(piece));
      piece.clear();
    }
    if (!piece.empty()) items.push_back(objectForEditingString(piece));
  }
  if (items.empty() || !editor_) return;
  const NSRange before = selection();
  std::vector<Ref<NSObject>> removed = objectsInRange(before);
  const NSUInteger caret = replaceRange(before, items);
  setSelection(NSRange{caret, 0});
  // The caret stands behind the pasted objects, so its distance from the old location is the width
  // undo must take out. The comparison keeps the unsigned difference from wrapping if the caret
  // came back lower.
  recordEdit(before.location, caret > before.location ? caret - before.location : 0, std::move(removed), before);
  endedPiece_ = false;
  userEdited_ = true;
}

void NSTokenField::editorWillShowMenu() {
  endTyping();
  typingStep_.reset();
}

// ---- value

NSArray* NSTokenField::objectValue() {
  asked();
  // Reading the value ends the typing, so text not yet closed by a token-ending character is
  // included as an object. This may call the delegate.
  endTyping();
  NSMutableArray* objects = NSMutableArray::array();
  pieces_->walk(0, [&](const Piece& piece, std::size_t, NSUInteger) {
    objects->addObject(piece.object.get());
    return true;
  });
  return NSArray::arrayWithArray(objects);
}

void NSTokenField::setObjectValue(NSObject* value) {
  Ref<NSTokenField> self = holdAlive(this);
  std::vector<Ref<NSObject>> objects;
  // An array gives one piece for each element, another object becomes a single piece, and null
  // empties the field.
  if (auto* array = dynamic_cast<NSArray*>(value)) {
    objects.reserve(array->count());
    for (NSObject* object : *array) objects.emplace_back(object);
  } else if (value) {
    objects.emplace_back(value);
  }
  std::vector<Piece> pieces;
  pieces.reserve(objects.size());
  // Noted before the delegate is asked, so that asked() does not build the same pieces again.
  askedAddress_ = delegate();
  askedDelegate_ = delegate();
  const PieceAnswers answers = pieceAnswers();
  for (const Ref<NSObject>& object : objects) pieces.push_back(pieceOf(object.get(), answers));
  pieces_->assign(std::move(pieces));
  // Text still being typed is discarded along with the old value; it is not turned into an object.
  typing_ = false;
  typingText_.clear();
  typingStep_.reset();
  endedPiece_ = false;
  userEdited_ = false;
  noteEverythingChanged();
  // The field's undo steps count positions of the old value.
  if (NSUndoManager* undo = undoManager()) undo->removeAllActionsWithTarget(this);
  if (editor_) setSelection(selection());
}

// ---- focus and events

NSText* NSTokenField::currentEditor() const { return editor_.get(); }

bool NSTokenField::becomeFirstResponder() {
  if (editor_) return true;
  editor_ = adopt(alloc<NSTextView>()->init());
  editor_->field_ = this;
  editor_->setDelegate(this);
  endTyping();
  endedPiece_ = false;
  userEdited_ = false;
  // Clipped to the text by setSelection(), so editing begins with everything selected.
  setSelection(NSRange{0, NSNotFound});
  return true;
}

bool NSTokenField::resignFirstResponder() {
  if (!editor_) return true;
  Ref<NSTokenField> self = holdAlive(this);
  endTyping();
  // Taken now because the flag is reset below. A value the user did not touch is not written back
  // to the bound object.
  const bool handBack = userEdited_;
  Ref<NSTextView> editor = std::move(editor_);
  // The editor is detached before the bound object is told. Its change notification may come
  // straight back through reloadFromBinding(), which then finds a field that is no longer being
  // edited.
  editor_ = nullptr;
  editor->field_ = nullptr;
  autoreleased(retained(editor.get()));  // pointers to it taken during this cycle stay valid
  userEdited_ = false;
  endedPiece_ = false;
  Ref<NSObject> bound = holdAlive(boundObject_.get());
  if (handBack && bound) bound->setValue_forKey(objectValue(), boundKeyPath_);
  return true;
}

void NSTokenField::mouseDown(NSEvent* event) {
  Ref<NSTokenField> self = holdAlive(this);
  NSWindow* w = window();
  if (!w) return;
  if (!editor_ && !w->makeFirstResponder(this)) return;
  // Without an event the location is NSNotFound, which is clipped to the end of the text.
  editorSelect(NSRange{event ? event->characterIndex() : NSNotFound, 0});
}

NSMenu* NSTokenField::menuForRepresentedObjectAtIndex(NSUInteger index) {
  asked();
  Ref<NSTokenField> self = holdAlive(this);
  // Makes the typed text an object first, so that index counts it like the others and the delegate
  // is not asked about null.
  endTyping();
  if (index >= pieces_->size()) return nullptr;
  Ref<NSObject> object = pieces_->at(static_cast<std::size_t>(index)).object;
  Ref<NSObject> keep = holdAlive(delegate());
  auto* has = delegateAs<NSTokenFieldHasMenuForRepresentedObject>();
  // Two questions are put to the delegate: it is asked for the menu only after saying that the
  // object has one, and leaving either method out means no menu.
  if (!has || !has->tokenField_hasMenuForRepresentedObject(this, object.get())) return nullptr;
  auto* menus = delegateAs<NSTokenFieldMenuForRepresentedObject>();
  return menus ? menus->tokenField_menuForRepresentedObject(this, object.get()) : nullptr;
}

NSMenu* NSTokenField::textView_menu_forEvent_atIndex(NSTextView*, NSMenu* menu, NSEvent*, NSUInteger) { return menu; }

// ---- binding

bool NSTokenField::bind_toObject_withKeyPath_options(std::wstring_view binding, NSObject* observable,
                                                     std::wstring_view keyPath, NSObject*) {
  if (binding != NSValueBinding || !observable || keyPath.empty()) return false;
  // One binding at a time: the old observation must be removed while boundObject_ and
  // boundKeyPath_ still name it.
  unbind(NSValueBinding);
  boundObject_ = observable;
  boundKeyPath_.assign(keyPath);
  observable->addObserver_forKeyPath_options_context(this, keyPath, 0, &gValueBindingContext);
  // Options of 0 bring no notification at registration and no values in later ones, so the value
  // is fetched here and again at each change.
  reloadFromBinding();
  return true;
}

void NSTokenField::unbind(std::wstring_view binding) {
  if (binding != NSValueBinding) return;
  if (NSObject* bound = boundObject_.get())
    bound->removeObserver_forKeyPath_context(this, boundKeyPath_, &gValueBindingContext);
  boundObject_ = nullptr;
  boundKeyPath_.clear();
}

void NSTokenField::observeValueForKeyPath_ofObject_change_context(std::wstring_view keyPath, NSObject* object,
                                                                  const KeyValueChange& change, void* context) {
  // The address of gValueBindingContext separates this binding's notifications from others sent to
  // the same object, which belong to the superclass.
  if (context != &gValueBindingContext) {
    NSTextField::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
    return;
  }
  // A prior notification arrives before the value changes, so reloading then would read the old
  // value.
  if (change.isPrior || object != boundObject_.get() || keyPath != boundKeyPath_) return;
  reloadFromBinding();
}

void NSTokenField::reloadFromBinding() {
  Ref<NSObject> bound = holdAlive(boundObject_.get());
  if (!bound) return;
  // Both the object and the value are held, since setObjectValue() calls the delegate, which could
  // release either. That call also drops typed text, the edited flag and the undo steps, so a
  // change in the bound object wins over an edit in progress.
  Ref<NSObject> value = holdAlive(bound->valueForKey(boundKeyPath_));
  setObjectValue(value.get());
}

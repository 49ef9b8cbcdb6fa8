// Where the token field's pieces stand on the terminal: the pieces wrapped into
// rows of cells, the caret's place and the position a click points at.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSTokenField.h>

namespace TqEdit {

// One position of the field on the screen: a character of a text piece, or a
// whole token (framed, its display text cut to the row when too long).
struct Cell {
  NSUInteger position = 0;
  int row = 0;
  int column = 0;
  int width = 0;  // 0 for a combining character, drawn with the character before it
  bool token = false;
  bool placeholder = false;  // a token whose value is empty, shown by its name
  std::wstring text;         // what the cell draws
};

// The layout keeps where each row starts and lays a row's cells out when they
// are asked for, so that following an edit re-flows the rows from the change
// until they meet the old ones again, and drawing lays out the rows on screen.
//
// Text wraps at blanks: a row ends before the word that does not fit, and a
// word longer than the row breaks where the row ends, but never inside a
// marker ("<<", ">>"). A token never breaks across rows and stands apart from
// the text around it. A token whose display text is empty shows the
// placeholder text it is given (its field's name), so that it can be seen.
class FieldLayout {
public:
  using Piece = NSTokenField::ShownPiece;
  // The pieces that take the positions of a range, in order (as
  // NSTokenField::shownPiecesInRange gives them).
  using Fetch = std::function<std::vector<Piece>(NSRange)>;
  // The text shown for a token whose display text is empty.
  using Placeholder = std::function<std::wstring(const Piece&)>;

  // Lays the pieces out in rows of `width` columns (at least 4).
  FieldLayout(const std::vector<Piece>& pieces, int width, Placeholder placeholder = {});
  // Lays out `length` positions that `fetch` gives, in rows of `width` columns.
  FieldLayout(Fetch fetch, NSUInteger length, int width, Placeholder placeholder = {});

  // Follows a change of the field (NSTokenField::changeSince): the rows are
  // laid out again from the change until they meet the old rows.
  void update(const NSTokenField::ShownChange& change, NSUInteger length);

  int rows() const { return static_cast<int>(rowStarts_.size()); }
  // The first position of a row (the length beyond the last).
  NSUInteger rowStart(int row) const;
  int width() const { return width_; }
  NSUInteger length() const { return length_; }
  // The cells of one row; of every row (laid out now: for tests and small fields).
  std::vector<Cell> rowCells(int row) const;
  std::vector<Cell> cells() const;

  // The row and column of the caret before position p (after the last cell for
  // the end of the text).
  std::pair<int, int> caretAt(NSUInteger p) const;
  // The position a click at (row, column) puts the caret at: before the cell
  // clicked in its left half, after it in its right half, the end of the row
  // beyond its last cell, the start or end of the text above or below it.
  NSUInteger positionAt(int row, int column) const;
  // The position of the cell under (row, column); NSNotFound when there is none.
  NSUInteger cellAt(int row, int column) const;

  // The frame around a token's text: "⟨" and "⟩", or "[" and "]" on a
  // terminal whose character set cannot show them.
  static std::wstring openingFrame();
  static std::wstring closingFrame();

private:
  // The pieces fetched ahead while rows are laid out one after the other:
  // every position from the first piece's start up to fetchedTo.
  struct Window {
    std::vector<Piece> pieces;
    NSUInteger fetchedTo = 0;
  };
  // The positions a window fetches at once.
  static constexpr NSUInteger kWindowPositions = 4096;
  // Lays out the row that starts at `start`: its cells (row 0) and where the
  // next row starts. With a window, takes its pieces from there and leaves
  // what it fetched for the next row.
  NSUInteger layRow(NSUInteger start, std::vector<Cell>* cells, Window* window = nullptr) const;
  // Lays rows out from row `from` on; stops when a row starts at a position of
  // `meet` (the old rows from there on, moved) and appends those.
  void flow(std::size_t from, const std::vector<NSUInteger>& meet);
  // The row that holds position p.
  int rowOf(NSUInteger p) const;

  Fetch fetch_;
  Placeholder placeholder_;
  std::vector<NSUInteger> rowStarts_{0};
  int width_ = 4;
  NSUInteger length_ = 0;
};

}  // namespace TqEdit

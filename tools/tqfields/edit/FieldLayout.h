// Where the token field's pieces stand on the terminal: the pieces wrapped into
// rows of cells, the caret's place and the position a click points at.
#pragma once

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
  std::wstring text;  // what the cell draws
};

class FieldLayout {
public:
  // Lays the pieces out in rows of `width` columns (at least 4). A token never
  // breaks across rows; text breaks at any character.
  FieldLayout(const std::vector<NSTokenField::ShownPiece>& pieces, int width);

  const std::vector<Cell>& cells() const { return cells_; }
  int rows() const { return rows_; }
  NSUInteger length() const { return length_; }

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
  std::vector<Cell> cells_;
  int rows_ = 1;
  int width_ = 4;
  NSUInteger length_ = 0;
};

}  // namespace TqEdit

// Where the token field's pieces stand on the terminal.
#include "FieldLayout.h"

#include <algorithm>
#include <cstdlib>

#include "terminal/TerminalText.h"

namespace TqEdit {

std::wstring FieldLayout::openingFrame() { return MB_CUR_MAX > 1 ? L"\u27E8" : L"["; }
std::wstring FieldLayout::closingFrame() { return MB_CUR_MAX > 1 ? L"\u27E9" : L"]"; }

FieldLayout::FieldLayout(const std::vector<NSTokenField::ShownPiece>& pieces, int width) : width_(std::max(4, width)) {
  int row = 0;
  int column = 0;
  auto place = [&](Cell cell) {
    if (cell.width > 0 && column > 0 && column + cell.width > width_) {
      ++row;
      column = 0;
    }
    cell.row = row;
    cell.column = column;
    column += cell.width;
    cells_.push_back(std::move(cell));
  };
  for (const NSTokenField::ShownPiece& piece : pieces) {
    if (!piece.isText) {
      const int frames = TqTerminal::columnsOf(openingFrame() + closingFrame());
      Cell cell;
      cell.position = piece.start;
      cell.token = true;
      cell.text = openingFrame() + TqTerminal::fitted(piece.text, width_ - frames) + closingFrame();
      cell.width = TqTerminal::columnsOf(cell.text);
      place(std::move(cell));
      continue;
    }
    for (std::size_t i = 0; i < piece.text.size() && i < piece.width; ++i) {
      Cell cell;
      cell.position = piece.start + i;
      cell.text.assign(1, piece.text[i]);
      cell.width = TqTerminal::columnsOf(piece.text[i]);
      // A combining character joins the character before it; with none before it on its row it shows on a blank.
      const bool joins = !cells_.empty() && !cells_.back().token && cells_.back().row == row && column > 0;
      if (cell.width == 0 && !joins) cell.width = 1;
      place(std::move(cell));
    }
  }
  rows_ = row + 1;
  if (!cells_.empty()) {
    const Cell& last = cells_.back();
    length_ = last.position + 1;
  }
}

std::pair<int, int> FieldLayout::caretAt(NSUInteger p) const {
  for (const Cell& cell : cells_) {
    if (cell.position >= p) return {cell.row, cell.column};
  }
  if (cells_.empty()) return {0, 0};
  const Cell& last = cells_.back();
  const int end = last.column + last.width;
  if (end >= width_) return {last.row + 1, 0};
  return {last.row, end};
}

NSUInteger FieldLayout::positionAt(int row, int column) const {
  if (row < 0) return 0;
  // The first position after cell i that a caret can stand before (combining
  // characters stay with the character they follow).
  auto after = [&](std::size_t i) {
    for (std::size_t k = i + 1; k < cells_.size(); ++k) {
      if (cells_[k].width > 0) return cells_[k].position;
    }
    return length_;
  };
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const Cell& cell = cells_[i];
    if (cell.row < row || cell.width == 0) continue;
    if (cell.row > row) return cell.position;  // beyond the end of the row: the start of the next
    if (column < cell.column + cell.width) {
      // The left half of a cell puts the caret before it, the right half after it.
      return 2 * (column - cell.column) < cell.width ? cell.position : after(i);
    }
  }
  return length_;
}

NSUInteger FieldLayout::cellAt(int row, int column) const {
  for (const Cell& cell : cells_) {
    if (cell.row == row && cell.width > 0 && column >= cell.column && column < cell.column + cell.width)
      return cell.position;
  }
  return NSNotFound;
}

}  // namespace TqEdit

// Where the token field's pieces stand on the terminal.
#include "FieldLayout.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "terminal/TerminalText.h"

namespace TqEdit {
namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool isMarkerCharacter(wchar_t c) { return c == L'<' || c == L'>'; }

}  // namespace

std::wstring FieldLayout::openingFrame() { return MB_CUR_MAX > 1 ? L"\u27E8" : L"["; }
std::wstring FieldLayout::closingFrame() { return MB_CUR_MAX > 1 ? L"\u27E9" : L"]"; }

FieldLayout::FieldLayout(const std::vector<Piece>& pieces, int width, Placeholder placeholder)
    : placeholder_(std::move(placeholder)), width_(std::max(4, width)) {
  auto all = std::make_shared<std::vector<Piece>>(pieces);
  fetch_ = [all](NSRange range) {
    std::vector<Piece> out;
    const NSUInteger end = range.location + range.length;
    auto first = std::lower_bound(all->begin(), all->end(), range.location,
                                  [](const Piece& piece, NSUInteger p) { return piece.start + piece.width < p; });
    for (auto it = first; it != all->end() && it->start <= end; ++it) out.push_back(*it);
    return out;
  };
  if (!pieces.empty()) length_ = pieces.back().start + pieces.back().width;
  flow(0, {});
}

FieldLayout::FieldLayout(Fetch fetch, NSUInteger length, int width, Placeholder placeholder)
    : fetch_(std::move(fetch)), placeholder_(std::move(placeholder)), width_(std::max(4, width)), length_(length) {
  flow(0, {});
}

NSUInteger FieldLayout::layRow(NSUInteger start, std::vector<Cell>* cells, Window* window) const {
  if (start >= length_) return length_;
  // Without a window of the rows before, enough positions for a row (every
  // cell takes a column but combining characters); more are fetched when the
  // row goes on. A window fetches many rows' positions at once and keeps them
  // for the rows that follow.
  Window own;
  Window& w = window ? *window : own;
  const NSUInteger n = window ? kWindowPositions : static_cast<NSUInteger>(width_) * 2 + 16;
  // What lies wholly before the row is done with (a piece of no width at its start is not).
  auto before = [start](const Piece& piece) {
    return piece.start + piece.width <= start && !(piece.width == 0 && piece.start == start);
  };
  if (w.pieces.empty() || w.pieces.front().start > start || w.fetchedTo < start) {
    w.pieces.clear();
    w.fetchedTo = start;
  }
  std::size_t k =
      static_cast<std::size_t>(std::partition_point(w.pieces.begin(), w.pieces.end(), before) - w.pieces.begin());
  std::vector<Piece>& pieces = w.pieces;
  NSUInteger& fetchedTo = w.fetchedTo;
  auto more = [&] {
    if (fetchedTo >= length_) return false;
    // The pieces before the row go first, so that a window holds only what a row may still need.
    const auto done = std::partition_point(pieces.begin(), pieces.end(), before);
    k -= static_cast<std::size_t>(done - pieces.begin());
    pieces.erase(pieces.begin(), done);
    std::vector<Piece> next = fetch_(NSRange{fetchedTo, n});
    for (Piece& piece : next) {
      if (piece.start + piece.width <= fetchedTo && piece.width > 0) continue;
      if (!pieces.empty() && piece.start < pieces.back().start + pieces.back().width) continue;
      pieces.push_back(std::move(piece));
    }
    fetchedTo = std::min(length_, fetchedTo + n);
    return true;
  };
  if (pieces.empty()) more();
  const std::wstring opening = openingFrame();
  const std::wstring closing = closingFrame();
  const int frameColumns = TqTerminal::columnsOf(opening) + TqTerminal::columnsOf(closing);
  // Row k's cells take the positions start, start + 1, ... one each: finding
  // where the row ends needs only their number and widths, and the cells
  // themselves are made only for a row that is drawn.
  int column = 0;
  NSUInteger p = start;
  NSUInteger lastBreak = start;  // the last place the row may end, after `start`
  std::size_t count = 0;         // the cells laid so far
  std::size_t cellsAtBreak = 0;
  std::vector<Cell> made;
  if (cells) made.reserve(static_cast<std::size_t>(width_) + 8);  // a row's cells, but for many combining characters
  wchar_t previous = 0;
  bool previousToken = false;
  std::wstring placeholder;
  while (p < length_) {
    while (k < pieces.size() && pieces[k].start + pieces[k].width <= p &&
           !(pieces[k].width == 0 && pieces[k].start == p))
      ++k;
    if (k >= pieces.size()) {
      if (!more()) break;
      continue;
    }
    const Piece& piece = pieces[k];
    if (piece.width == 0) {
      ++k;
      continue;
    }
    const bool token = !piece.isText;
    int width = 0;
    wchar_t character = 0;
    std::wstring_view shown;
    bool isPlaceholder = false;
    if (token) {
      shown = piece.text;
      if (shown.empty() && placeholder_) {
        placeholder = placeholder_(piece);
        shown = placeholder;
        isPlaceholder = !shown.empty();
      }
      width = frameColumns + TqTerminal::fittedColumns(shown, width_ - frameColumns);
    } else {
      const std::size_t offset = static_cast<std::size_t>(p - piece.start);
      character = offset < piece.text.size() ? piece.text[offset] : L' ';
      width = TqTerminal::columnsOf(character);
      // A combining character joins the character before it; with none before it on its row it shows on a blank.
      if (width == 0 && (count == 0 || previousToken)) width = 1;
    }
    // A token, and the place after a blank, are where a row may end.
    const bool breakBefore = p > start && (token || previousToken || (isBlank(previous) && !isBlank(character)));
    if (breakBefore) {
      lastBreak = p;
      cellsAtBreak = count;
    }
    if (width > 0 && column > 0 && column + width > width_) {
      NSUInteger end = p;
      std::size_t keep = count;
      if (lastBreak > start) {
        end = lastBreak;
        keep = cellsAtBreak;
      } else if (isMarkerCharacter(character) && character == previous && keep > 1) {
        // Not between the two characters of a marker: the marker goes to the next row whole.
        --keep;
        end = start + keep;
      }
      if (cells) {
        made.resize(keep);
        *cells = std::move(made);
      }
      return end;
    }
    if (cells) {
      Cell cell;
      cell.position = p;
      cell.width = width;
      cell.token = token;
      cell.placeholder = isPlaceholder;
      if (token)
        cell.text = opening + TqTerminal::fitted(shown, width_ - frameColumns) + closing;
      else
        cell.text.assign(1, character);
      made.push_back(std::move(cell));
    }
    ++count;
    column += width;
    previous = character;
    previousToken = token;
    ++p;
  }
  if (cells) *cells = std::move(made);
  return length_;
}

void FieldLayout::flow(std::size_t from, const std::vector<NSUInteger>& meet) {
  rowStarts_.resize(std::max<std::size_t>(from, 1));
  if (from == 0) rowStarts_[0] = 0;
  NSUInteger start = rowStarts_.back();
  std::size_t m = 0;
  Window window;
  for (;;) {
    const NSUInteger next = layRow(start, nullptr, &window);
    if (next >= length_ || next <= start) break;
    // The old rows take over where a row starts as one of them did.
    while (m < meet.size() && meet[m] < next) ++m;
    if (m < meet.size() && meet[m] == next) {
      rowStarts_.insert(rowStarts_.end(), meet.begin() + static_cast<std::ptrdiff_t>(m), meet.end());
      return;
    }
    rowStarts_.push_back(next);
    start = next;
  }
}

void FieldLayout::update(const NSTokenField::ShownChange& change, NSUInteger length) {
  if (change.none() && length == length_) return;
  if (change.everything) {
    length_ = length;
    flow(0, {});
    return;
  }
  // The old rows after the change, moved by what it added or removed.
  std::vector<NSUInteger> meet;
  const long long moved = static_cast<long long>(change.newEnd) - static_cast<long long>(change.oldEnd);
  for (NSUInteger s : rowStarts_) {
    if (s >= change.oldEnd && s > change.from)
      meet.push_back(static_cast<NSUInteger>(static_cast<long long>(s) + moved));
  }
  length_ = length;
  // From the row before the change's: a word there may fit on it now.
  const int row = rowOf(std::min(change.from, rowStarts_.back()));
  flow(static_cast<std::size_t>(std::max(0, row - 1)) + 1, meet);
}

NSUInteger FieldLayout::rowStart(int row) const {
  if (row <= 0) return 0;
  return row < rows() ? rowStarts_[static_cast<std::size_t>(row)] : length_;
}

int FieldLayout::rowOf(NSUInteger p) const {
  auto it = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), p);
  return static_cast<int>(it - rowStarts_.begin()) - 1;
}

std::vector<Cell> FieldLayout::rowCells(int row) const {
  std::vector<Cell> cells;
  if (row < 0 || row >= rows()) return cells;
  layRow(rowStarts_[static_cast<std::size_t>(row)], &cells);
  for (Cell& cell : cells) cell.row = row;
  int column = 0;
  for (Cell& cell : cells) {
    cell.column = column;
    column += cell.width;
  }
  return cells;
}

std::vector<Cell> FieldLayout::cells() const {
  std::vector<Cell> all;
  for (int r = 0; r < rows(); ++r) {
    std::vector<Cell> row = rowCells(r);
    all.insert(all.end(), std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
  }
  return all;
}

std::pair<int, int> FieldLayout::caretAt(NSUInteger p) const {
  const int row = rowOf(std::min(p, length_));
  const std::vector<Cell> cells = rowCells(row);
  for (const Cell& cell : cells) {
    if (cell.position >= p) return {row, cell.column};
  }
  if (cells.empty()) return {row, 0};
  const Cell& last = cells.back();
  const int end = last.column + last.width;
  if (end >= width_ && row == rows() - 1) return {row + 1, 0};
  return {row, end};
}

NSUInteger FieldLayout::positionAt(int row, int column) const {
  if (row < 0) return 0;
  if (row >= rows()) return length_;
  const std::vector<Cell> cells = rowCells(row);
  const NSUInteger rowEnd = row + 1 < rows() ? rowStarts_[static_cast<std::size_t>(row) + 1] : length_;
  // The first position after cell i that a caret can stand before (combining
  // characters stay with the character they follow).
  auto after = [&](std::size_t i) {
    for (std::size_t k = i + 1; k < cells.size(); ++k) {
      if (cells[k].width > 0) return cells[k].position;
    }
    return rowEnd;
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell& cell = cells[i];
    if (cell.width == 0) continue;
    if (column < cell.column + cell.width) {
      // The left half of a cell puts the caret before it, the right half after it.
      return 2 * (column - cell.column) < cell.width ? cell.position : after(i);
    }
  }
  // Beyond the end of the row: before the next row's first cell, at the end of the text on the last.
  return rowEnd;
}

NSUInteger FieldLayout::cellAt(int row, int column) const {
  for (const Cell& cell : rowCells(row)) {
    if (cell.width > 0 && column >= cell.column && column < cell.column + cell.width) return cell.position;
  }
  return NSNotFound;
}

}  // namespace TqEdit

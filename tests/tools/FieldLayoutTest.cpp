// Where the terminal editor draws the token field's pieces: rows and columns of
// text, tokens, wide and combining characters; the caret; what a click points at.
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FieldLayout.h"

namespace {

using TqEdit::Cell;
using TqEdit::FieldLayout;
using Piece = NSTokenField::ShownPiece;

// Pieces from texts: "[x]" is a token showing x, anything else a text piece.
std::vector<Piece> piecesOf(const std::vector<std::wstring>& texts) {
  std::vector<Piece> pieces;
  NSUInteger position = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Piece piece;
    const std::wstring& t = texts[i];
    piece.isText = !(t.size() >= 2 && t.front() == L'[' && t.back() == L']');
    piece.text = piece.isText ? t : t.substr(1, t.size() - 2);
    piece.start = position;
    piece.width = piece.isText ? t.size() : 1;
    piece.index = i;
    position += piece.width;
    pieces.push_back(piece);
  }
  return pieces;
}

// The pieces that take the positions of a range, as the token field gives them.
std::vector<Piece> sliceOf(const std::vector<Piece>& pieces, NSRange range) {
  std::vector<Piece> out;
  for (const Piece& piece : pieces) {
    if (piece.start + piece.width >= range.location && piece.start <= range.location + range.length)
      out.push_back(piece);
  }
  return out;
}

// Each row as it is drawn, a token framed.
std::vector<std::wstring> rowsOf(const FieldLayout& layout) {
  std::vector<std::wstring> rows(static_cast<std::size_t>(layout.rows()));
  for (const Cell& cell : layout.cells()) rows[static_cast<std::size_t>(cell.row)] += cell.text;
  return rows;
}

class FieldLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A terminal whose character set shows every character, as the editor runs.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "the C.UTF-8 locale is missing";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(FieldLayoutTest, TextWrapsAtBlanksNeverInsideAMarkerAndATokenNeverBreaks) {
  struct Case {
    std::vector<std::wstring> pieces;
    int width;
    std::vector<std::wstring> rows;
  };
  const Case cases[] = {
      {{L"ab", L"[x]", L"cd"}, 20, {L"ab\u27E8x\u27E9cd"}},
      {{L"abcdef"}, 4, {L"abcd", L"ef"}},                   // a word longer than the row breaks where the row ends
      {{L"abc", L"[xy]"}, 6, {L"abc", L"\u27E8xy\u27E9"}},  // the token goes to the next row whole
      {{L"[abcdefghij]"}, 6, {L"\u27E8abc\u2026\u27E9"}},   // a token longer than a row is cut
      {{L"abc\u4E2D"}, 4, {L"abc", L"\u4E2D"}},             // a wide character takes two columns
      {{L"e\u0301x"}, 2, {L"e\u0301x"}},                    // a combining character takes none
      {{}, 10, {L""}},
      {{L"ab cd ef"}, 5, {L"ab ", L"cd ef"}},             // the word that does not fit goes down
      {{L"abcdefgh ij"}, 4, {L"abcd", L"efgh", L" ij"}},  // a word longer than the row breaks
      {{L"abc<<d"}, 4, {L"abc", L"<<d"}},                 // not between the two "<"
      {{L"x >>y"}, 4, {L"x ", L">>y"}},
      {{L"ab", L"[x]", L"cd"}, 4, {L"ab", L"\u27E8x\u27E9", L"cd"}},  // a token stands apart
      {{L"one two ", L"[x]", L" three"}, 9, {L"one two ", L"\u27E8x\u27E9 three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    FieldLayout layout(piecesOf(c.pieces), c.width);
    EXPECT_EQ(rowsOf(layout), c.rows);
  }
}

TEST_F(FieldLayoutTest, TheCaretStandsBeforeItsPositionAndAfterTheLastCellAtTheEnd) {
  FieldLayout layout(piecesOf({L"ab", L"[x]", L"\u4E2Dd"}), 20);
  // a b ⟨x⟩ 中 d: columns 0, 1, 2-4, 5-6, 7.
  struct Case {
    NSUInteger position;
    int column;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 5}, {4, 7}, {5, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(layout.caretAt(c.position), std::make_pair(0, c.column));
  }
  FieldLayout full(piecesOf({L"abcd"}), 4);
  EXPECT_EQ(full.caretAt(4), std::make_pair(1, 0)) << "after a full row the caret starts the next";
  EXPECT_EQ(FieldLayout(piecesOf({}), 10).caretAt(0), std::make_pair(0, 0));
}

TEST_F(FieldLayoutTest, AClickPutsTheCaretByTheHalfOfTheCellItHits) {
  // Row 0: a b ⟨x⟩ (columns 0, 1, 2-4); row 1: c d e\u0301.
  FieldLayout layout(piecesOf({L"ab", L"[x]", L"cde\u0301"}), 5);
  ASSERT_EQ(rowsOf(layout), (std::vector<std::wstring>{L"ab\u27E8x\u27E9", L"cde\u0301"}));
  struct Case {
    int row;
    int column;
    NSUInteger position;
  };
  const Case cases[] = {
      {0, 0, 0}, {0, 1, 1},  {0, 2, 2}, {0, 3, 2},  // the token's left half (to its middle) before it,
      {0, 4, 3}, {1, 0, 3},  {1, 2, 5},             // its right half after; the e, with its accent after it
      {1, 3, 7}, {1, 9, 7},                         // beyond the end of the text
      {5, 0, 7}, {-1, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row * 100 + c.column);
    EXPECT_EQ(layout.positionAt(c.row, c.column), c.position);
  }
  EXPECT_EQ(layout.cellAt(0, 3), 2u) << "the token under the pointer";
  EXPECT_EQ(layout.cellAt(1, 2), 5u);
  EXPECT_EQ(layout.cellAt(1, 4), NSNotFound);
}

TEST_F(FieldLayoutTest, ATokenWithoutTextShowsItsPlaceholder) {
  const std::vector<Piece> pieces = piecesOf({L"a", L"[]", L"[v]"});
  FieldLayout named(pieces, 20, [](const Piece&) { return std::wstring(L"Name"); });
  const std::vector<Cell> cells = named.cells();
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[1].text, L"\u27E8Name\u27E9");
  EXPECT_TRUE(cells[1].placeholder);
  EXPECT_EQ(cells[2].text, L"\u27E8v\u27E9") << "a token with text shows its text";
  EXPECT_FALSE(cells[2].placeholder);
  EXPECT_EQ(named.caretAt(2), std::make_pair(0, 7)) << "the caret stands after the placeholder";
  FieldLayout unnamed(pieces, 20);
  EXPECT_EQ(unnamed.cells()[1].text, L"\u27E8\u27E9");
  EXPECT_FALSE(unnamed.cells()[1].placeholder);
}

// Edits followed by the layout give the rows a fresh layout gives, on random
// texts of words, markers and tokens ('#') at several widths.
TEST_F(FieldLayoutTest, FollowingEditsGivesTheRowsOfAFreshLayout) {
  std::mt19937 random(5);
  const std::wstring alphabet = L"abc de  f<>#";
  auto randomText = [&](std::size_t n) {
    std::wstring t;
    for (std::size_t i = 0; i < n; ++i) t += alphabet[random() % alphabet.size()];
    return t;
  };
  auto piecesOfText = [](const std::wstring& text) {
    std::vector<std::wstring> words;
    std::wstring run;
    for (wchar_t c : text) {
      if (c != L'#') {
        run += c;
        continue;
      }
      if (!run.empty()) words.push_back(run);
      run.clear();
      words.push_back(L"[t]");
    }
    if (!run.empty()) words.push_back(run);
    return piecesOf(words);
  };
  for (int width : {4, 7, 16}) {
    std::wstring text = randomText(300);
    auto current = std::make_shared<std::vector<Piece>>(piecesOfText(text));
    FieldLayout followed([current](NSRange range) { return sliceOf(*current, range); }, text.size(), width);
    for (int edit = 0; edit < 200; ++edit) {
      const std::size_t from = random() % (text.size() + 1);
      const std::size_t to = std::min(text.size(), from + random() % 6);
      const std::wstring inserted = randomText(random() % 6);
      text.replace(from, to - from, inserted);
      *current = piecesOfText(text);
      NSTokenField::ShownChange change;
      change.from = from;
      change.oldEnd = to;
      change.newEnd = from + inserted.size();
      followed.update(change, text.size());
      FieldLayout fresh(*current, width);
      ASSERT_EQ(followed.rows(), fresh.rows()) << "width " << width << ", edit " << edit;
      for (int r = 0; r < fresh.rows(); ++r) ASSERT_EQ(followed.rowStart(r), fresh.rowStart(r)) << "row " << r;
    }
  }
}

// A long field is laid out many rows' pieces at a time; each row then lays
// out alone (as drawing does) to end just where the next row starts.
TEST_F(FieldLayoutTest, ALongFieldsRowsAreTheRowsLaidOutOneByOne) {
  std::mt19937 random(9);
  const std::vector<std::wstring> words = {L"a",
                                           L"bb ",
                                           L"ccc dd",
                                           L"  ",
                                           L"<<",
                                           L">> x",
                                           L"e\u0301f",
                                           L"\u4E2D\u6587 ",
                                           L"long-word-without-blanks",
                                           L"[t]",
                                           L"[token text]",
                                           L"[]"};
  std::vector<std::wstring> texts;
  std::size_t length = 0;
  while (length < 20000) {
    texts.push_back(words[random() % words.size()]);
    length += texts.back().front() == L'[' ? 1 : texts.back().size();
  }
  const std::vector<Piece> pieces = piecesOf(texts);
  const NSUInteger total = pieces.back().start + pieces.back().width;
  for (int width : {4, 9, 76}) {
    SCOPED_TRACE(width);
    auto fetched = std::make_shared<int>(0);
    FieldLayout layout(
        [&pieces, fetched](NSRange range) {
          ++*fetched;
          return sliceOf(pieces, range);
        },
        total, width, [](const Piece&) { return std::wstring(L"name"); });
    EXPECT_LT(*fetched, layout.rows() / 4) << "pieces are fetched for many rows at once";
    ASSERT_GT(layout.rows(), 1);
    for (int r = 0; r < layout.rows(); ++r) {
      const std::vector<Cell> cells = layout.rowCells(r);
      ASSERT_FALSE(cells.empty()) << "row " << r;
      EXPECT_EQ(cells.front().position, layout.rowStart(r)) << "row " << r;
      EXPECT_EQ(cells.back().position + 1, layout.rowStart(r + 1)) << "row " << r;
      int columns = 0;
      for (const Cell& cell : cells) columns += cell.width;
      EXPECT_LE(columns, width) << "row " << r;
    }
    EXPECT_EQ(layout.rowStart(layout.rows()), total);
  }
}

}  // namespace

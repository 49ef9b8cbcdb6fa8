// Properties checked over many generated codes and item lists (seeded, so that a
// failure names the seed that reproduces it): splitting and composing code,
// writing back what was read, and insertion against a model of positions.
#include "FieldTestSupport.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <variant>

namespace {

using CodeProperties = FieldModelTest;

class Generator {
public:
  explicit Generator(unsigned seed) : random_(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int percent) { return below(100) < percent; }

  std::wstring text(const wchar_t* alphabet, int maxLength) {
    std::wstring out;
    std::wstring_view letters(alphabet);
    int length = below(maxLength + 1);
    for (int i = 0; i < length; ++i) out += letters[static_cast<std::size_t>(below(static_cast<int>(letters.size())))];
    return out;
  }

private:
  std::mt19937 random_;
};

// A generated code as the host hands it out for splitting: pieces of text with
// markers in every arrangement, and references.
struct GeneratedCode {
  std::wstring code;
  std::vector<std::wstring> childReferences;  // references of types 1 to 3, in code order
};

GeneratedCode generateCode(Generator& g) {
  GeneratedCode out;
  int pieces = g.below(9);
  for (int i = 0; i < pieces; ++i) {
    switch (g.below(9)) {
      case 0: out.code += g.text(L"ab <>\\\"", 6); break;
      case 1: out.code += L"<<"; break;
      case 2: out.code += L">>"; break;
      case 3: out.code += g.chance(50) ? L"<<<" : L">>>>"; break;
      case 4: out.code += L"<<x<<y>>z>>"; break;
      case 5: out.code += L"<<" + g.text(L"ab ", 3) + L">>"; break;  // a candidate that is no reference
      case 6: out.code += TqHostTesting::referenceText(4, static_cast<unsigned>(g.below(50))); break;
      default: {
        std::wstring reference = TqHostTesting::referenceText(1 + g.below(3), static_cast<unsigned>(g.below(50)));
        out.code += reference;
        out.childReferences.push_back(reference);
      }
    }
  }
  return out;
}

TEST_F(CodeProperties, SplittingKeepsEveryCharacterAndMatchesReferencesToChildrenInOrder) {
  for (unsigned seed = 1; seed <= 600; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Generator g(seed);
    GeneratedCode generated = generateCode(g);
    int childCount = g.below(static_cast<int>(generated.childReferences.size()) + 2);
    std::vector<std::unique_ptr<TqDbField>> owned;
    TqArray<TqDbField*> children(0, 8);
    for (int i = 0; i < childCount; ++i) {
      owned.push_back(std::unique_ptr<TqDbField>(memoryField((L"\\TqText \"c" + std::to_wstring(i) + L"\"").c_str())));
      children.append(owned.back().get());
    }

    TqFieldItemArray items;
    TqField::fieldItemsFromCode(items, CStdStr(generated.code), children);

    // Put back the reference each field item came from: the code comes back.
    std::wstring rebuilt;
    int fields = 0;
    for (const TqFieldItem* item : items) {
      if (item->type == TqFieldItem::kText) {
        EXPECT_NE(*item->text(), L'\0') << "no empty text item";
        rebuilt += item->text();
        continue;
      }
      ASSERT_LT(fields, childCount);
      EXPECT_EQ(fieldOf(*item->field()), children[fields]) << "the k-th reference takes the k-th child";
      rebuilt += generated.childReferences[static_cast<std::size_t>(fields)];
      ++fields;
    }
    EXPECT_EQ(rebuilt, generated.code);
    EXPECT_EQ(fields, std::min(childCount, static_cast<int>(generated.childReferences.size())));

    // Composing writes each child's code where its reference stood and lists
    // the children in the same order.
    CStdStr composed;
    TqArray<TqDbField*> listed(0, 8);
    TqField::fieldItemsToCode(items, composed, listed);
    std::wstring expected = generated.code;
    std::size_t from = 0;
    for (int k = 0; k < fields; ++k) {
      const std::wstring& reference = generated.childReferences[static_cast<std::size_t>(k)];
      std::size_t at = expected.find(reference, from);
      std::wstring childCode = L"<<\\TqText \"c" + std::to_wstring(k) + L"\">>";
      expected.replace(at, reference.size(), childCode);
      from = at + childCode.size();
    }
    EXPECT_EQ(composed.str(), expected);
    ASSERT_EQ(listed.length(), fields);
    for (int k = 0; k < fields; ++k) EXPECT_EQ(listed[k], children[k]);
    deleteWrappers(items);
  }
}

// The items of a code as the splitting rules give them, worked out the slow
// way with one search per marker occurrence: "t:<text>" for a text item,
// "f<k>" for a field item that takes child k.
std::vector<std::wstring> splitByTheRules(const std::wstring& code, int childCount) {
  const wchar_t* startMarker = nullptr;
  const wchar_t* endMarker = nullptr;
  tqdbGetFieldMarkers(startMarker, endMarker);
  const std::wstring start(startMarker);
  const std::wstring end(endMarker);
  std::vector<std::pair<std::size_t, bool>> boundaries;  // offset, and whether it is a start
  for (std::size_t p = code.find(start); p != std::wstring::npos; p = code.find(start, p + 1))
    boundaries.emplace_back(p, true);
  for (std::size_t p = code.find(end); p != std::wstring::npos; p = code.find(end, p + 1))
    boundaries.emplace_back(p + end.size(), false);
  std::sort(boundaries.begin(), boundaries.end(), [](const auto& a, const auto& b) {
    return a.first < b.first || (a.first == b.first && !a.second && b.second);
  });
  std::vector<std::wstring> out;
  std::size_t cursor = 0;
  int k = 0;
  for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
    const auto [from, isStart] = boundaries[i];
    const auto [to, nextIsStart] = boundaries[i + 1];
    if (!isStart || nextIsStart) continue;
    if (from > cursor) out.push_back(L"t:" + code.substr(cursor, from - cursor));
    cursor = std::max(cursor, from);
    int type = 0;
    if (!tqdbIsReferenceField(code.substr(from, to - from).c_str(), type, nullptr) || type < 1 || type > 3) continue;
    if (k >= childCount) continue;
    out.push_back(L"f" + std::to_wstring(k++));
    cursor = to;
  }
  if (cursor < code.size()) out.push_back(L"t:" + code.substr(cursor));
  return out;
}

TEST_F(CodeProperties, SplittingLongCodesAgreesWithTheRulesWhereverTheMarkersFall) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Generator g(seed);
    // Pieces of every kind with runs of text between them, so that markers and
    // references fall at every offset of the splitter's blocks of 64 positions.
    std::wstring code;
    int references = 0;
    for (int piece = g.below(12); piece >= 0; --piece) {
      code += g.text(g.chance(30) ? L"<>ab" : L"abcdefgh", 80);
      GeneratedCode generated = generateCode(g);
      code += generated.code;
      references += static_cast<int>(generated.childReferences.size());
    }
    const int childCount = g.below(references + 2);
    std::vector<std::unique_ptr<TqDbField>> owned;
    TqArray<TqDbField*> children(0, 8);
    for (int i = 0; i < childCount; ++i) {
      owned.push_back(std::make_unique<TqDbField>());
      children.append(owned.back().get());
    }
    TqFieldItemArray items;
    TqField::fieldItemsFromCode(items, CStdStr(code), children);
    std::vector<std::wstring> split;
    for (const TqFieldItem* item : items) {
      if (item->type == TqFieldItem::kText) {
        split.push_back(L"t:" + std::wstring(item->text()));
        continue;
      }
      const TqDbField* child = fieldOf(*item->field());
      int k = 0;
      while (k < children.length() && children[k] != child) ++k;
      split.push_back(L"f" + std::to_wstring(k));
    }
    EXPECT_EQ(split, splitByTheRules(code, childCount)) << TqUt::toUtf8(code);
    deleteWrappers(items);
  }
}

// A generated item list for a field: text with markers, and sub-fields with
// codes of their own (some with sub-fields and markers inside).
struct Piece {
  std::wstring text;
  std::wstring subFieldCode;  // empty for a text piece
};

std::vector<Piece> generatePieces(Generator& g, int maxPieces, int maxText, int& counter) {
  std::vector<Piece> out;
  int count = g.below(maxPieces + 1);
  for (int i = 0; i < count; ++i) {
    if (g.chance(50)) {
      out.push_back({g.text(L"ab <>", maxText), {}});
      continue;
    }
    std::wstring tag = std::to_wstring(counter++);
    switch (g.below(4)) {
      case 0: out.push_back({{}, L"\\TqText \"f" + tag + L"\""}); break;
      case 1: out.push_back({{}, L"x<<\\TqText \"g" + tag + L"\">>y"}); break;
      case 2: out.push_back({{}, L"<< \\TqText \"h" + tag + L"\""}); break;  // an unpaired marker inside
      default: out.push_back({{}, L"\\TqDate \\f \"'d" + tag + L"'\""});
    }
  }
  return out;
}

// Writes the pieces into the wrapper's field, each sub-field a new field in memory.
void writePieces(TqField& wrapper, const std::vector<Piece>& pieces) {
  std::vector<std::unique_ptr<TqField>> wrappers;
  TqFieldItemArray items;
  for (const Piece& piece : pieces) {
    if (piece.subFieldCode.empty()) {
      items.addItem(piece.text.c_str());
      continue;
    }
    wrappers.push_back(std::make_unique<TqField>());
    wrappers.back()->attach(FieldModelTest::memoryField(piece.subFieldCode.c_str()));
    items.append(new TqFieldItem(wrappers.back().get()));
  }
  wrapper.setSubFields(items);
}

TEST_F(CodeProperties, WritingBackWhatWasReadChangesNothing) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Generator g(seed);
    bool inDatabase = g.chance(50);
    int counter = 0;
    std::vector<Piece> pieces = generatePieces(g, 8, 5, counter);
    TqField wrapper;
    TqDbField* memory = nullptr;
    if (inDatabase) {
      wrapper.attach(databaseField(L""));
    } else {
      memory = new TqDbField;
      wrapper.attach(memory);
    }
    writePieces(wrapper, pieces);
    TqDbField* field = fieldOf(wrapper);
    const std::wstring code = TqHostTesting::fieldCode(field);
    const std::vector<TqDbField*> children = TqHostTesting::subFields(field);
    const std::wstring shown = wrapper.evaluatedText().str();
    int expectedChildren = 0;
    std::wstring expectedCode;
    for (const Piece& piece : pieces) {
      expectedCode += piece.subFieldCode.empty() ? piece.text : L"<<" + piece.subFieldCode + L">>";
      if (!piece.subFieldCode.empty()) ++expectedChildren;
    }
    ASSERT_EQ(code, expectedCode);
    ASSERT_EQ(static_cast<int>(children.size()), expectedChildren);

    TqFieldItemArray items;
    wrapper.getSubFields(items);
    std::vector<std::wstring> firstRead = describe(items);
    wrapper.setSubFields(items);
    EXPECT_EQ(TqHostTesting::fieldCode(field), code);
    EXPECT_EQ(TqHostTesting::subFields(field), children) << "the same children, in the same order";
    wrapper.updateField(db());
    EXPECT_EQ(wrapper.evaluatedText().str(), shown);
    TqFieldItemArray again;
    wrapper.getSubFields(again);
    EXPECT_EQ(describe(again), firstRead);
    deleteWrappers(items);
    deleteWrappers(again);
    delete memory;
  }
}

// A field's text as runs: text (adjacent text items joined, empty ones left
// out, since reading cuts text at every candidate) and sub-fields.
using TextRun = std::variant<std::wstring, const TqDbField*>;

void addRun(std::vector<TextRun>& runs, const TextRun& run) {
  if (const auto* text = std::get_if<std::wstring>(&run)) {
    if (text->empty()) return;
    if (!runs.empty())
      if (auto* last = std::get_if<std::wstring>(&runs.back())) {
        *last += *text;
        return;
      }
  }
  runs.push_back(run);
}

std::vector<TextRun> runsOf(TqField& wrapper) {
  std::vector<TextRun> out;
  TqFieldItemArray items;
  wrapper.getSubFields(items);
  for (const TqFieldItem* item : items) {
    if (item->type == TqFieldItem::kText)
      addRun(out, std::wstring(item->text()));
    else
      addRun(out, static_cast<const TqDbField*>(FieldModelTest::fieldOf(*item->field())));
  }
  FieldModelTest::deleteWrappers(items);
  return out;
}

std::string describeRuns(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) {
    if (const auto* text = std::get_if<std::wstring>(&run))
      out += " t:\"" + TqUt::toUtf8(*text) + "\"";
    else
      out += " f:\"" + TqUt::toUtf8(TqHostTesting::fieldCode(std::get<const TqDbField*>(run))) + "\"";
  }
  return out;
}

TEST_F(CodeProperties, WrittenItemsComeBackWithTheirKindsTextsAndChildrenInOrder) {
  // Sub-field codes, some alike, some with sub-fields or markers of their own;
  // texts are built from markers, from these codes (with and without markers)
  // and from text that looks like references.
  const std::wstring codes[] = {L"\\TqText \"A\"",     L"\\TqText \"A\"", L"x<<\\TqText \"B\">>y",
                                L"<<\\TqText \"A\">>", L"\\TqDate",       L"<< a"};
  // The host's own references among them: their tag never enters a code (it
  // becomes U+FFFD), so they stay text.
  const std::wstring lookAlikes[] = {L"<<\\_FldIdx 0>>",
                                     L"<<\\_FldPtr 1>>",
                                     L"<<\\_FldId 2>>",
                                     L"<<\\_ObjRef 3>>",
                                     L"<<_FldIdx 0>>",
                                     TqHostTesting::referenceText(1, 0),
                                     TqHostTesting::referenceText(3, 1)};
  for (unsigned seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Generator g(seed);
    const bool inDatabase = seed % 2 == 0;
    std::vector<std::unique_ptr<TqField>> wrappers;
    std::vector<TextRun> written;
    std::wstring expectedCode;
    TqFieldItemArray items;
    const int count = g.below(9);
    for (int i = 0; i < count; ++i) {
      const std::wstring& code = codes[g.below(static_cast<int>(std::size(codes)))];
      if (g.chance(40)) {
        TqDbField* child = memoryField(code.c_str());
        wrappers.push_back(std::make_unique<TqField>());
        wrappers.back()->attach(child);
        items.append(new TqFieldItem(wrappers.back().get()));
        addRun(written, static_cast<const TqDbField*>(child));
        expectedCode += L"<<" + code + L">>";
        continue;
      }
      std::wstring text;
      for (int piece = g.below(4); piece >= 0; --piece) {
        switch (g.below(6)) {
          case 0: text += g.chance(50) ? L"<<" : L">>"; break;
          case 1: text += L"<<" + code + L">>"; break;
          case 2: text += code; break;
          case 3: text += lookAlikes[g.below(static_cast<int>(std::size(lookAlikes)))]; break;
          case 4: text += g.text(L"<> ab", 3); break;
          default: text += L"<<" + g.text(L"ab", 2);
        }
      }
      items.addItem(text.c_str());
      std::replace(text.begin(), text.end(), kTqDbReferenceTag, L'\xFFFD');
      addRun(written, text);
      expectedCode += text;
    }

    TqField target;
    TqDbField* memory = attachNewField(target, L"old <<\\TqText \"old\">>", inDatabase);
    EXPECT_TRUE(target.setSubFields(items));
    TqDbField* field = fieldOf(target);
    // Other readers see the plain code with markers.
    EXPECT_EQ(TqHostTesting::fieldCode(field), expectedCode);
    EXPECT_EQ(target.fieldCodeText().str(), L"<<" + expectedCode + L">>");
    std::vector<TextRun> read = runsOf(target);
    EXPECT_EQ(read, written) << "read" << describeRuns(read) << "\nwritten" << describeRuns(written);
    // Read, written back and read again, nothing moves.
    TqFieldItemArray again;
    target.getSubFields(again);
    EXPECT_TRUE(target.setSubFields(again));
    deleteWrappers(again);
    EXPECT_EQ(TqHostTesting::fieldCode(fieldOf(target)), expectedCode);
    EXPECT_EQ(runsOf(target), written);
    delete memory;
  }
}

// A position of a field's text in the model: a character, or a sub-field.
using Position = std::variant<wchar_t, const TqDbField*>;

std::vector<Position> positionsOf(TqField& wrapper) {
  std::vector<Position> out;
  TqFieldItemArray items;
  wrapper.getSubFields(items);
  for (const TqFieldItem* item : items) {
    if (item->type == TqFieldItem::kText) {
      for (const wchar_t* c = item->text(); *c; ++c) out.emplace_back(*c);
    } else {
      out.emplace_back(static_cast<const TqDbField*>(FieldModelTest::fieldOf(*item->field())));
    }
  }
  FieldModelTest::deleteWrappers(items);
  return out;
}

TEST_F(CodeProperties, InsertionAgreesWithAModelOfPositions) {
  int checked = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    Generator g(seed);
    int counter = 0;
    std::vector<Piece> pieces = generatePieces(g, 6, 3, counter);
    std::vector<Piece> inserted = generatePieces(g, 2, 2, counter);
    if (inserted.empty()) inserted.push_back({L"+", {}});
    int width = 0;
    for (const Piece& piece : pieces) width += piece.subFieldCode.empty() ? static_cast<int>(piece.text.size()) : 1;

    std::vector<std::pair<int, int>> ranges;
    for (int start = 0; start <= width; ++start)
      for (int length = 0; start + length <= width; ++length) ranges.emplace_back(start, length);
    ranges.emplace_back(-1, 1);
    ranges.emplace_back(width + 1, 0);

    for (auto [start, length] : ranges) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", start " << start << ", length " << length);
      TqField content;
      content.attach(databaseField(L""));
      writePieces(content, pieces);
      std::vector<Position> before = positionsOf(content);
      ASSERT_EQ(static_cast<int>(before.size()), width);

      std::vector<std::unique_ptr<TqField>> newWrappers;
      std::vector<Position> newPositions;
      TqFieldItemArray newItems;
      for (const Piece& piece : inserted) {
        if (piece.subFieldCode.empty()) {
          newItems.addItem(piece.text.c_str());
          for (wchar_t c : piece.text) newPositions.emplace_back(c);
          continue;
        }
        TqDbField* field = memoryField(piece.subFieldCode.c_str());
        newWrappers.push_back(std::make_unique<TqField>());
        newWrappers.back()->attach(field);
        newItems.append(new TqFieldItem(newWrappers.back().get()));
        newPositions.emplace_back(static_cast<const TqDbField*>(field));
      }

      content.insertField(newItems, start, length);

      // The model: the positions before the range and from its end on stay; the
      // new ones go in at the start, or first when no position ends there.
      std::vector<Position> expected;
      const long long end = static_cast<long long>(start) + length;
      for (int x = 0; x < width; ++x)
        if (x < start || x >= end) expected.push_back(before[static_cast<std::size_t>(x)]);
      std::size_t at = start >= 0 && start <= width ? static_cast<std::size_t>(start) : 0;
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), newPositions.begin(), newPositions.end());
      EXPECT_EQ(positionsOf(content), expected);
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

}  // namespace

// Field items and the item list: what they copy and what they own.
#include "FieldTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using FieldItems = FieldModelTest;
using FieldItemArrays = FieldModelTest;

TEST_F(FieldItems, ATextItemKeepsItsOwnCopy) {
  auto* source = new wchar_t[4];
  std::wcscpy(source, L"abc");
  TqFieldItem item(source);
  // The source is changed and then freed before the item is read. An item that had kept the
  // pointer would now read freed memory.
  source[0] = L'X';
  delete[] source;
  EXPECT_STREQ(item.text(), L"abc");
  EXPECT_EQ(item.type, TqFieldItem::kText);
  EXPECT_EQ(item.field(), nullptr);
  EXPECT_NE(item.data, nullptr);
}

TEST_F(FieldItems, EmptyAndMissingTextsAreEmptyTextItems) {
  TqFieldItem empty(L"");
  EXPECT_STREQ(empty.text(), L"");
  // A null text counts as an empty one. The cast picks the text constructor over the one that
  // takes a wrapper.
  TqFieldItem null(static_cast<const wchar_t*>(nullptr));
  EXPECT_STREQ(null.text(), L"");
  TqFieldItem bare;
  EXPECT_STREQ(bare.text(), L"");
}

TEST_F(FieldItems, CloneCopiesTextAndSharesTheWrapper) {
  TqField wrapper;
  TqFieldItem text(L"t");
  TqFieldItem field(&wrapper);
  std::unique_ptr<TqFieldItem> textCopy(text.clone());
  std::unique_ptr<TqFieldItem> fieldCopy(field.clone());
  ASSERT_TRUE(textCopy && fieldCopy);
  EXPECT_STREQ(textCopy->text(), L"t");
  EXPECT_NE(textCopy->data, text.data) << "the copy has a text of its own";
  EXPECT_EQ(fieldCopy->field(), &wrapper);
  EXPECT_EQ(field.text(), nullptr);
  TqFieldItem other;
  // The type alone decides what the accessors give: the item was made with an empty text, yet with
  // a type that is neither text nor field, text(), field() and clone() return null.
  other.type = 7;
  EXPECT_EQ(other.clone(), nullptr);
  EXPECT_EQ(other.text(), nullptr);
  EXPECT_EQ(other.field(), nullptr);
}

TEST_F(FieldItemArrays, AddItemCopiesTextAndFieldItemsAndSkipsTheRest) {
  TqField wrapper;
  TqFieldItem text(L"abc");
  TqFieldItem field(&wrapper);
  TqFieldItem other;
  other.type = 2;
  TqFieldItemArray items;
  EXPECT_EQ(items.growLength(), 8);
  items.addItem(L"first");
  items.addItem(static_cast<const wchar_t*>(nullptr));
  items.addItem(&text);
  items.addItem(&field);
  // Null has two meanings here: a null text, as above, adds an empty text item, while a null item
  // adds nothing. With the item of type 2 skipped as well, six calls leave four items.
  items.addItem(static_cast<const TqFieldItem*>(nullptr));
  items.addItem(&other);
  ASSERT_EQ(items.length(), 4);
  EXPECT_STREQ(items[0]->text(), L"first");
  EXPECT_STREQ(items[1]->text(), L"");
  EXPECT_STREQ(items[2]->text(), L"abc");
  EXPECT_NE(items[2], &text) << "the argument stays the caller's";
  EXPECT_EQ(items[3]->field(), &wrapper);
}

TEST_F(FieldItemArrays, InsertAtAcceptsIndexesFromZeroToTheLength) {
  struct Case {
    int index;
    std::vector<std::wstring> after;
  };
  // With two items in the list the valid indexes are 0, 1 and 2, where 2 appends; -1 and 3 leave
  // the list as it was.
  const Case cases[] = {
      {-1, {L"t:a", L"t:b"}},          {0, {L"t:new", L"t:a", L"t:b"}}, {1, {L"t:a", L"t:new", L"t:b"}},
      {2, {L"t:a", L"t:b", L"t:new"}}, {3, {L"t:a", L"t:b"}},
  };
  TqFieldItem item(L"new");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    TqFieldItemArray items;
    items.addItem(L"a");
    items.addItem(L"b");
    // The item lives on the stack and serves every case. This works because insertAt stores a
    // copy; the list would otherwise delete the original.
    items.insertAt(c.index, &item);
    EXPECT_EQ(describe(items), c.after);
  }
  TqFieldItemArray items;
  items.insertAt(0, nullptr);
  TqFieldItem other;
  other.type = -1;
  items.insertAt(0, &other);
  EXPECT_EQ(items.length(), 0);
}

TEST_F(FieldItemArrays, AFieldItemAddedTwiceSharesItsWrapperWhichOutlivesTheList) {
  TqDbField* host = memoryField(L"\\TqText \"x\"");
  auto wrapper = std::make_unique<TqField>();
  wrapper->attach(host);
  {
    TqFieldItem item(wrapper.get());
    TqFieldItemArray items;
    items.addItem(&item);
    items.addItem(&item);
    // Three items now name one wrapper, and all three are deleted when the block ends. If an item
    // deleted its wrapper too, the same one would be freed three times.
    items.insertAt(1, &item);
    ASSERT_EQ(items.length(), 3);
    EXPECT_NE(items[0], items[1]);
    for (const TqFieldItem* copy : items) EXPECT_EQ(copy->field(), wrapper.get());
  }
  EXPECT_EQ(wrapper->evaluatedText().str(), L"x") << "destroying the list left the wrapper and its field alone";
  delete host;
}

TEST_F(FieldItemArrays, ClearDeletesTheItemsSkipsNullSlotsAndTheListCanBeRefilled) {
  TqFieldItemArray items;
  items.clear();
  EXPECT_EQ(items.length(), 0);
  items.addItem(L"a");
  // addItem skips a null item, so append is used to get a null slot. append also hands the pointer
  // itself to the list, and clear then deletes it.
  items.append(nullptr);
  items.append(new TqFieldItem(L"b"));
  int capacity = items.physicalLength();
  items.clear();
  EXPECT_EQ(items.length(), 0);
  EXPECT_EQ(items.physicalLength(), capacity) << "the storage stays";
  items.addItem(L"c");
  EXPECT_EQ(describe(items), std::vector<std::wstring>{L"t:c"});
}

// Items, their texts and wrappers come from the library's own store of
// blocks. Lists are made and freed in a shuffled order, with texts from empty
// to longer than a region and wrappers that outlive their items; every list
// still alive must hold exactly what was put in it.
TEST_F(FieldItemArrays, ItemsKeepTheirTextsAndWrappersWhileOthersComeAndGo) {
  struct Made {
    std::unique_ptr<TqFieldItemArray> items = std::make_unique<TqFieldItemArray>();
    std::vector<std::wstring> texts;  // "" for a field item
    std::vector<std::unique_ptr<TqField>> wrappers;
  };
  // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
  std::mt19937 random(11);
  // Declared before alive, so the fields outlive the wrappers that point to them.
  std::vector<TqDbField> fields(8);
  std::vector<Made> alive;
  auto check = [&alive, &fields] {
    for (const Made& made : alive) {
      ASSERT_EQ(made.items->length(), static_cast<int>(made.texts.size()));
      // Counts field items only, since wrappers has no entry for a text. For text, field, text,
      // field it is 0 at index 1 and 1 at index 3.
      std::size_t w = 0;
      for (int i = 0; i < made.items->length(); ++i) {
        const TqFieldItem* item = (*made.items)[i];
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(item) % alignof(std::max_align_t), 0u);  // as operator new promises
        if (item->type == TqFieldItem::kField) {
          ASSERT_EQ(item->field(), made.wrappers[w].get());
          ASSERT_EQ(reinterpret_cast<std::uintptr_t>(item->field()) % alignof(std::max_align_t), 0u);
          ASSERT_EQ(item->field()->heldPointer(), &fields[w % fields.size()]);
          ++w;
          continue;
        }
        ASSERT_EQ(item->text(), made.texts[static_cast<std::size_t>(i)]);
      }
    }
  };
  for (int round = 0; round < 300; ++round) {
    if (!alive.empty() && random() % 3 == 0) {
      alive.erase(alive.begin() + static_cast<long>(random() % alive.size()));  // frees items, then wrappers
    } else {
      Made made;
      const int count = 1 + static_cast<int>(random() % 200);
      for (int i = 0; i < count; ++i) {
        if (random() % 2) {
          auto wrapper = std::make_unique<TqField>();
          // The size is read before push_back, so it is the new wrapper's index: the tenth has
          // index 9 and holds fields[1], which check works out again from w.
          wrapper->attach(&fields[made.wrappers.size() % fields.size()]);
          TqFieldItem item(wrapper.get());
          made.items->addItem(&item);
          made.texts.emplace_back();
          made.wrappers.push_back(std::move(wrapper));
          continue;
        }
        // Lengths run from 0 to 299, except that about one in fifty is between 20,000 and 89,999.
        const std::size_t length = random() % 50 == 0 ? 20000 + random() % 70000 : random() % 300;
        std::wstring text(length, L'a' + static_cast<wchar_t>(random() % 26));
        // The mark at a random place tells texts of the same letter and length apart. The check
        // for an empty text also keeps the remainder from dividing by zero.
        if (!text.empty()) text[random() % length] = L'#';
        const TqFieldItem source(text.c_str());
        made.items->addItem(&source);  // a copy, its text in the copy's block
        made.texts.push_back(text);
      }
      alive.push_back(std::move(made));
    }
    check();
    // An ASSERT inside the lambda returns from the lambda only, so the loop has to look for the
    // failure itself.
    if (HasFatalFailure()) return;
  }
}

// A caller may give a text item a text of its own in place of the copy made
// with it: the item frees that one and not the one in its block.
TEST_F(FieldItems, ATextGivenInPlaceOfTheCopyIsFreedWithTheItem) {
  const TqFieldItem source(L"abc");
  std::unique_ptr<TqFieldItem> copy(source.clone());
  ASSERT_TRUE(copy);
  auto* own = new wchar_t[3]{L'x', L'y', L'\0'};
  // From here on the item owns this array, which came from new[], so the test must not delete it.
  copy->data = own;
  EXPECT_STREQ(copy->text(), L"xy");
  copy.reset();  // a leak or a wrong free shows under the sanitizers
}

}  // namespace

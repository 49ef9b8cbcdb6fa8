// Splitting and composing a code with sub-fields, in memory and in a drawing,
// with each allocation failing in turn: no exception leaves the library, an
// operation that fails leaves the field's code and sub-fields, the caller's
// list and code exactly as they were, and nothing is left open or alive that
// should not be (the fixture checks the host's counters at the end, the
// sanitizer build any memory lost on the way).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <tqhost/testing/AllocationTesting.h>
#include "FieldTestSupport.h"

namespace {

// A code with a nested sub-field, text around and between them.
const wchar_t* const kCode = L"Sheet <<\\TqText \"A1\">> of <<\\TqText \"<<\\TqText \"9\">>\">>, printed";

// Runs `work` with the n-th allocation failing; false when an exception came
// out of it. `failed` tells whether an allocation failed. Nothing but the work
// runs while the failure is armed.
template <class Work>
bool runFailing(long n, Work&& work, bool& failed) {
  bool threw = false;
  {
    TqHostTesting::FailingAllocation failing(n);
    try {
      work();
    } catch (...) {
      threw = true;
    }
    failed = TqHostTesting::allocationsFailed() > 0;
  }
  return !threw;
}

class FieldCodeOutOfMemoryTest : public FieldModelTest, public ::testing::WithParamInterface<bool> {
protected:
  bool inDrawing() const { return GetParam(); }

  // A target field with kCode: its wrapper is `target`; the field in memory
  // (the test's to delete) or null.
  TqDbField* makeTarget(TqField& target) const { return attachNewField(target, kCode, inDrawing()); }
  // The same, with the target's items read into `items`.
  TqDbField* makeTarget(TqField& target, TqFieldItemArray& items) const {
    TqDbField* owned = makeTarget(target);
    target.getSubFields(items);
    return owned;
  }

  // The field's code and its sub-fields, to tell whether it changed.
  struct State {
    std::wstring code;
    std::vector<TqDbField*> subFields;
    bool operator==(const State&) const = default;
  };
  static State stateOf(TqField& wrapper) {
    TqDbField* field = fieldOf(wrapper);
    return {TqHostTesting::fieldCode(field), TqHostTesting::subFields(field)};
  }
  static int liveFields() { return TqHostTesting::counters().liveFields; }
  static int openObjects() { return TqHostTesting::counters().openObjects; }
};

const std::vector<std::wstring> kSplit = {
    L"t:kept", L"t:Sheet ", L"f:\\TqText \"A1\"", L"t: of ", L"f:\\TqText \"<<\\TqText \"9\">>\"", L"t:, printed"};

TEST_P(FieldCodeOutOfMemoryTest, SplittingKeepsTheListWhenItFails) {
  TqField target;
  std::unique_ptr<TqDbField> owned(makeTarget(target));
  const State before = stateOf(target);
  const int live = liveFields();
  long n = 0;
  for (n = 1;; ++n) {
    TqFieldItemArray items;
    items.addItem(L"kept");
    bool failed = false;
    ASSERT_TRUE(runFailing(
        n, [&] { target.getSubFields(items); }, failed))
        << "allocation " << n;
    EXPECT_EQ(openObjects(), 0) << "allocation " << n;
    const std::vector<std::wstring> got = describe(items);
    // A read replaces the list whole; one that fails leaves it as it was.
    std::vector<std::wstring> whole(kSplit.begin() + 1, kSplit.end());
    EXPECT_TRUE(got == whole || (failed && got == std::vector<std::wstring>{L"t:kept"}))
        << "allocation " << n << ": " << show(got);
    EXPECT_TRUE(stateOf(target) == before) << "allocation " << n << ": splitting changed the field";
    deleteWrappers(items);
    EXPECT_EQ(liveFields(), live) << "allocation " << n;
    if (!failed) break;
  }
  // The split of a given code with its child list appends to the list, whole or not at all.
  std::unique_ptr<TqDbField> child(memoryField(L"\\TqText \"c\""));
  TqArray<TqDbField*> children(0, 8);
  children.append(child.get());
  const CStdStr code(std::wstring(L"a") + TqHostTesting::referenceText(3, 0) + L"b");
  EXPECT_GT(n, 10) << "the read made its allocations";
  for (n = 1;; ++n) {
    TqFieldItemArray items;
    items.addItem(L"kept");
    bool failed = false;
    ASSERT_TRUE(runFailing(
        n, [&] { TqField::fieldItemsFromCode(items, code, children); }, failed));
    const std::vector<std::wstring> got = describe(items);
    EXPECT_TRUE(got == (std::vector<std::wstring>{L"t:kept", L"t:a", L"f:\\TqText \"c\"", L"t:b"}) ||
                (failed && got == std::vector<std::wstring>{L"t:kept"}))
        << "allocation " << n << ": " << show(got);
    deleteWrappers(items);
    if (!failed) break;
  }
  EXPECT_GT(n, 3) << "the split made its allocations";
}

// Each run writes the field's own items, with a new sub-field before them and
// new text after them, into a fresh target.
TEST_P(FieldCodeOutOfMemoryTest, WritingItemsChangesNothingWhenItFails) {
  const std::wstring written =
      L"<<\\TqText \"new\">>Sheet <<\\TqText \"A1\">> of <<\\TqText \"<<\\TqText \"9\">>\">>, printed and more";
  long n = 0;
  for (n = 1;; ++n) {
    TqField target;
    TqFieldItemArray items;
    std::unique_ptr<TqDbField> owned(makeTarget(target, items));
    ASSERT_EQ(items.length(), 5);
    std::unique_ptr<TqDbField> fresh(memoryField(L"\\TqText \"new\""));
    auto* freshWrapper = new TqField;  // deleted with the list's wrappers
    freshWrapper->attach(fresh.get());
    TqFieldItem freshItem(freshWrapper);
    items.insertAt(0, &freshItem);
    items.addItem(L" and more");
    const State before = stateOf(target);
    const int live = liveFields();
    bool ok = false;
    bool failed = false;
    ASSERT_TRUE(runFailing(
        n, [&] { ok = target.setSubFields(items); }, failed))
        << "allocation " << n;
    EXPECT_EQ(openObjects(), 0) << "allocation " << n;
    if (ok) {
      EXPECT_EQ(stateOf(target).code, written) << "allocation " << n;
      EXPECT_TRUE(fresh->isOwned()) << "allocation " << n;
      static_cast<void>(fresh.release());  // the target's now
    } else {
      EXPECT_TRUE(failed) << "allocation " << n << ": refused without a failure";
      EXPECT_TRUE(stateOf(target) == before) << "allocation " << n << ": a failed write changed the field";
      EXPECT_FALSE(fresh->isOwned()) << "allocation " << n << ": a failed write took the new sub-field over";
      EXPECT_EQ(liveFields(), live) << "allocation " << n << ": what a failed write made stayed alive";
    }
    deleteWrappers(items);
    if (!failed) {
      EXPECT_TRUE(ok);
      break;
    }
  }
  EXPECT_GT(n, 10) << "the write made its allocations";
}

TEST_P(FieldCodeOutOfMemoryTest, ComposingInsertingAndCopyingChangeNothingWhenTheyFail) {
  const std::wstring composed = L"pre:Sheet <<\\TqText \"A1\">> of <<\\TqText \"<<\\TqText \"9\">>\">>, printed";
  const std::wstring inserted = L"Page <<\\TqText \"A1\">> of <<\\TqText \"<<\\TqText \"9\">>\">>, printed";
  long n = 0;
  for (n = 1;; ++n) {
    TqField target;
    TqFieldItemArray items;
    std::unique_ptr<TqDbField> owned(makeTarget(target, items));
    ASSERT_EQ(items.length(), 5);
    const State before = stateOf(target);
    const int live = liveFields();
    bool failed = false;
    bool done = true;  // every step ran with all its allocations made
    // Composing in memory onto a code and a list that hold something already.
    CStdStr code(L"pre:");
    TqArray<TqDbField*> children(0, 8);
    children.append(nullptr);
    ASSERT_TRUE(runFailing(
        n, [&] { TqField::fieldItemsToCode(items, code, children); }, failed));
    done = done && !failed;
    EXPECT_TRUE(code.str() == composed || (failed && code.str() == L"pre:")) << "allocation " << n;
    EXPECT_EQ(children.length(), code.str() == composed ? 3 : 1) << "allocation " << n;
    for (TqDbField* child : children)
      if (child && child->objectId().isValid()) child->close();  // handed out open, for the host
    EXPECT_EQ(openObjects(), 0) << "allocation " << n;
    EXPECT_TRUE(stateOf(target) == before) << "allocation " << n;
    // Inserting "Page" over "Sheet": written whole or not at all.
    TqFieldItemArray newItems;
    newItems.addItem(L"Page");
    bool ok = false;
    ASSERT_TRUE(runFailing(
        n, [&] { ok = target.insertField(newItems, 0, 5); }, failed));
    done = done && !failed;
    EXPECT_EQ(openObjects(), 0) << "allocation " << n;
    EXPECT_TRUE(ok || failed) << "allocation " << n;
    EXPECT_EQ(stateOf(target).code, ok ? inserted : before.code) << "allocation " << n;
    if (!ok) {
      EXPECT_TRUE(stateOf(target) == before) << "allocation " << n;
    }
    // A copy: whole, or none.
    std::unique_ptr<TqField> copy;
    ASSERT_TRUE(runFailing(
        n, [&] { copy.reset(target.clone()); }, failed));
    done = done && !failed;
    EXPECT_TRUE(copy || failed) << "allocation " << n;
    if (copy) {
      std::unique_ptr<TqDbField> copied(fieldOf(*copy));
      EXPECT_EQ(TqHostTesting::fieldCode(copied.get()), stateOf(target).code) << "allocation " << n;
    }
    EXPECT_EQ(liveFields(), live) << "allocation " << n;
    deleteWrappers(items);
    if (done) break;
  }
  EXPECT_GT(n, 10) << "the steps made their allocations";
}

TEST_P(FieldCodeOutOfMemoryTest, TheHostReadingAnInlineCodeChangesNothingWhenItFails) {
  // What the editor's start-up and `tqfields code` hand the host: sub-fields
  // written inline, nested, beside marker characters that stay text.
  const std::wstring code = L"A<<<\\TqFileName>>> <<\\TqText \"x <<<\\TqDate>> <<\\TqText \"9\">>\">> <<<< b";
  long n = 0;
  for (n = 1;; ++n) {
    TqField target;
    std::unique_ptr<TqDbField> owned(makeTarget(target));
    const State before = stateOf(target);
    const std::wstring shown = target.evaluatedText().str();
    const int live = liveFields();
    TqDbField* field = target.openObject();
    bool failed = false;
    const bool returned = runFailing(
        n, [&] { field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, nullptr); }, failed);
    target.closeObject(field);
    EXPECT_EQ(openObjects(), 0) << "allocation " << n;
    if (returned) {
      EXPECT_EQ(stateOf(target).code, code) << "allocation " << n;
      EXPECT_EQ(TqHostTesting::subFields(fieldOf(target)).size(), 2u) << "allocation " << n;
    } else {
      EXPECT_TRUE(failed) << "allocation " << n;
      EXPECT_TRUE(stateOf(target) == before) << "allocation " << n << ": a failed read changed the field";
      EXPECT_EQ(target.evaluatedText().str(), shown) << "allocation " << n;
      EXPECT_EQ(liveFields(), live) << "allocation " << n << ": what a failed read made stayed alive";
    }
    if (!failed) break;
  }
  EXPECT_GT(n, 10) << "the read made its allocations";
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndInADrawing, FieldCodeOutOfMemoryTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "InADrawing" : "InMemory";
                         });

}  // namespace

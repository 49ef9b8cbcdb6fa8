// The host writing a code with a child list, with each allocation failing in
// turn: a write that fails leaves the field's code, sub-fields and shown text
// exactly as they were, including the text pieces that a write which keeps
// them takes over from the code it replaces.
#include <memory>
#include <string>
#include <vector>

#include <tqhost/testing/AllocationTesting.h>
#include "DatabaseTestSupport.h"

namespace {

class FieldWriteOutOfMemory : public DatabaseTest {};

// The field's code, sub-fields and shown text, to tell whether it changed.
struct State {
  std::wstring code;
  std::vector<TqDbField*> subFields;
  std::wstring shown;
  bool operator==(const State&) const = default;
};

State stateOf(TqDbField* field) {
  return {TqHostTesting::fieldCode(field), TqHostTesting::subFields(field), TqHostTesting::heldEvaluatedText(field)};
}

// Each case writes the field's own sub-fields back with the text pieces
// around them as `edit` leaves them: kept all, changed at the end, changed in
// the middle, one piece gone, one new.
TEST_F(FieldWriteOutOfMemory, AWriteThatKeepsTextPiecesChangesNothingWhenItFails) {
  const wchar_t* const kCode =
      L"Sheet <<\\TqText \"A1\">> of <<\\TqText \"<<\\TqText \"9\">>\">>, printed <<\\TqDate>>";
  struct Case {
    const char* what;
    std::vector<const wchar_t*> texts;  // before each of the three sub-fields, and after the last
  };
  const Case cases[] = {
      {"every piece kept", {L"Sheet ", L" of ", L", printed ", L""}},
      {"the last piece changed", {L"Sheet ", L" of ", L", printed ", L" x"}},
      {"a middle piece changed", {L"Sheet ", L" out of ", L", printed ", L""}},
      {"the first piece gone", {L"", L" of ", L", printed ", L""}},
      {"a piece where there was none", {L"Sheet ", L" of ", L", printed ", L"."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    long n = 0;
    for (n = 1;; ++n) {
      std::unique_ptr<TqDbField> field(memoryField(kCode));
      const std::vector<TqDbField*> subs = TqHostTesting::subFields(field.get());
      ASSERT_EQ(subs.size(), 3u);
      std::wstring code;
      TqArray<TqDbField*> children(0, 8);
      for (std::size_t k = 0; k < subs.size(); ++k) {
        code += c.texts[k];
        code += subs[k]->getFieldCode(TqDbField::kCodeForParent);
        children.append(subs[k]);
      }
      code += c.texts[3];
      const State before = stateOf(field.get());
      const int live = TqHostTesting::counters().liveFields;
      int status = -1;
      bool threw = false;
      long failures = 0;
      {
        TqHostTesting::FailingAllocation failing(n);
        try {
          status = field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, &children);
        } catch (...) {
          threw = true;
        }
        failures = TqHostTesting::allocationsFailed();
      }
      if (!threw) {
        EXPECT_EQ(status, TqDb::kOk) << "allocation " << n;
        EXPECT_EQ(TqHostTesting::fieldCode(field.get()), code) << "allocation " << n;
        EXPECT_EQ(TqHostTesting::subFields(field.get()), subs) << "allocation " << n << ": the same sub-fields";
        std::unique_ptr<TqDbField> fresh(memoryField(code.c_str()));
        EXPECT_EQ(TqHostTesting::heldEvaluatedText(field.get()), TqHostTesting::heldEvaluatedText(fresh.get()))
            << "allocation " << n << ": shows what the code shows";
      } else {
        EXPECT_GT(failures, 0) << "allocation " << n;
        EXPECT_TRUE(stateOf(field.get()) == before) << "allocation " << n << ": a failed write changed the field";
        EXPECT_EQ(TqHostTesting::counters().liveFields, live) << "allocation " << n;
      }
      if (failures == 0) break;
    }
    EXPECT_GT(n, 3) << "the write made its allocations";
  }
}

}  // namespace

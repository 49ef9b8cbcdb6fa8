// Tests of opening the field and data type dialogs of the host's dialog module.
#include <tqfdui/manager/FieldDialogs.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/database/DbField.h>
#include <tqhost/runtime/FieldDialogSettings.h>
#include <tqhost/runtime/Services.h>
#include <tqhost/testing/FieldDialogTesting.h>
#include <tqhost/testing/HostTesting.h>

namespace {

// Opaque stand-ins: the library passes these pointers through without looking at them.
TqDbField* fakeField(int n) { return reinterpret_cast<TqDbField*>(0x1000 + 16 * n); }
// The fixed addresses differ from one another and from null, so a test can tell which argument
// arrived where. They must not be dereferenced.
TqDbDatabase* fakeDatabase() { return reinterpret_cast<TqDbDatabase*>(0x2000); }
CWnd* fakeWindow() { return reinterpret_cast<CWnd*>(0x3000); }
CTqFdUiFieldDialogContext* fakeContext() { return reinterpret_cast<CTqFdUiFieldDialogContext*>(0x4000); }

// What the fake dialogs below were called with. It lives at file scope because the fakes are plain
// functions and have no object to keep it in; reset() clears it between tests.
struct Seen {
  int calls = 0;
  // Overwritten by the next call, so a test has to look at it before it opens another dialog.
  TqHostTesting::FieldDialogCall last;
  std::intptr_t dataTypeArgs[9] = {};
};
Seen seen;

// Returns 7, which differs from the 0 of a missing module and the 1 of a finished dialog, so a
// test that gets 7 knows that the result came from here unchanged. For an insert it replaces the
// caller's field through the reference.
int fakeFieldDialog(TqDbField*& field, bool editing, TqDbDatabase* db, CWnd* parent, CTqFdUiFieldDialogContext* ctx) {
  ++seen.calls;
  seen.last = {field, editing, db, parent, ctx};
  if (!editing) field = fakeField(9);
  return 7;
}

// The fourth argument and the result have 32 bits while the others are as wide as a pointer, so a
// call through here shows how the library converts both.
std::int32_t fakeDataTypeDialog(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::int32_t a4, std::intptr_t a5,
                                std::intptr_t a6, std::intptr_t a7, std::intptr_t a8, std::intptr_t a9) {
  std::intptr_t args[9] = {a1, a2, a3, a4, a5, a6, a7, a8, a9};
  for (int i = 0; i < 9; ++i) seen.dataTypeArgs[i] = args[i];
  return -1;
}

class FieldDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    reset();
    // The process id keeps test programs that run at the same time from sharing the folder and
    // removing it under each other.
    emptyFolder_ = std::filesystem::temp_directory_path() / ("tq_no_modules_" + std::to_string(::getpid()));
    std::filesystem::create_directories(emptyFolder_);
  }
  void TearDown() override {
    reset();
    std::filesystem::remove_all(emptyFolder_);
  }
  // Brings back a state in which the service is not registered. Both the module and the fake have
  // to go, since either would let the next test find the service without a load.
  static void reset() {
    tqrxUnloadModule(L"TqField.bundle");
    TqHostTesting::unregisterService(L"TorqField");
    TqHostTesting::clearFieldDialogScript();
    TqHostTesting::clearDialogCalls();
    TqHostTesting::reset();
    seen = Seen{};
  }
  // Offers the fakes under the names that the library looks up. The addresses go through void*, so
  // the compiler does not compare the signatures: a change to the library's function types has to
  // be made in the fakes by hand.
  void registerFakeModule() {
    TqHostTesting::registerService(L"TorqField",
                                   {{"InvokeFieldDialog", reinterpret_cast<void*>(&fakeFieldDialog)},
                                    {"TqFdUiInvokeDataTypeDialog", reinterpret_cast<void*>(&fakeDataTypeDialog)}});
  }
  std::filesystem::path emptyFolder_;
};

TEST_F(FieldDialogs, RegisteredServiceIsUsedWithoutLoadingAnything) {
  registerFakeModule();
  TqHostTesting::setModuleFolders({emptyFolder_.string()});  // the module file is gone
  TqDbField* slot = nullptr;
  EXPECT_EQ(TqFdUiInvokeFieldDialog(slot, 5, fakeDatabase(), fakeWindow()), 7);
  EXPECT_TRUE(seen.last.editing);  // 5 is passed on as true
  EXPECT_EQ(seen.last.database, fakeDatabase());
  EXPECT_EQ(seen.last.parent, fakeWindow());
  EXPECT_EQ(seen.last.context, nullptr);  // never a context from this entry
  EXPECT_TRUE(TqHostTesting::loadAttempts().empty());
  // The graphics are flushed once for a field dialog that was found.
  EXPECT_EQ(TqHostTesting::counters().graphicsFlushes, 1);
}

TEST_F(FieldDialogs, IntEntryPassesItsContextAndNoWindow) {
  registerFakeModule();
  TqDbField* slot = nullptr;
  EXPECT_EQ(TqFdUiInvokeFieldDialogInt(slot, false, fakeDatabase(), fakeContext()), 7);
  EXPECT_FALSE(seen.last.editing);
  // This entry takes no window, so the dialog gets null for its parent.
  EXPECT_EQ(seen.last.parent, nullptr);
  EXPECT_EQ(seen.last.context, fakeContext());
  EXPECT_EQ(slot, fakeField(9));  // the new field left in the slot reaches the caller
  TqDbField* editing = fakeField(3);
  // The field passed in does not decide the mode: with 0 the dialog is told to insert although the
  // slot is filled.
  TqFdUiInvokeFieldDialog(editing, 0, nullptr, nullptr);
  EXPECT_FALSE(seen.last.editing);
  EXPECT_EQ(seen.calls, 2);
}

TEST_F(FieldDialogs, DataTypeDialogPassesNineArgumentsAndWidensWithSign) {
  registerFakeModule();
  // The negative value sits in the 32-bit fourth place, so it shows that the sign survives there
  // and on the way back.
  std::intptr_t result = TqFdUiInvokeDataTypeDialog(11, 12, 13, -14, 15, 16, 17, 18, 19);
  EXPECT_EQ(result, -1);  // not 4294967295
  const std::intptr_t expected[9] = {11, 12, 13, -14, 15, 16, 17, 18, 19};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(seen.dataTypeArgs[i], expected[i]) << i;
  EXPECT_EQ(TqHostTesting::counters().graphicsFlushes, 0);  // no flush before this dialog
}

TEST_F(FieldDialogs, ModuleIsLoadedOnDemand) {
  // With the service registered, the call below would not load the module and would prove nothing.
  ASSERT_FALSE(tqrxServiceIsRegistered(L"TorqField"));
  TqHostTesting::FieldDialogScript script;
  script.result = 1;
  script.newField = [] { return fakeField(4); };
  script.dataTypeResult = -1;
  // The script stands in for the user: its result becomes the dialog's result, and newField
  // supplies what is put in the slot.
  TqHostTesting::scriptFieldDialog(script);
  TqDbField* slot = nullptr;
  EXPECT_EQ(TqFdUiInvokeFieldDialogInt(slot, false, fakeDatabase(), nullptr), 1);
  EXPECT_EQ(slot, fakeField(4));
  ASSERT_EQ(TqHostTesting::loadAttempts().size(), 1u);
  const auto& attempt = TqHostTesting::loadAttempts()[0];
  EXPECT_EQ(attempt.name, L"TqField.bundle");
  EXPECT_FALSE(attempt.printIt);
  EXPECT_TRUE(attempt.asCommand);
  EXPECT_TRUE(attempt.loaded);
  EXPECT_TRUE(tqrxServiceIsRegistered(L"TorqField"));
  ASSERT_EQ(TqHostTesting::fieldDialogCalls().size(), 1u);
  EXPECT_EQ(TqHostTesting::fieldDialogCalls()[0].database, fakeDatabase());

  EXPECT_EQ(TqFdUiInvokeDataTypeDialog(1, 2, 3, 4, 5, 6, 7, 8, 9), -1);
  EXPECT_EQ(TqHostTesting::loadAttempts().size(), 1u);  // loaded once
  ASSERT_EQ(TqHostTesting::dataTypeDialogCalls().size(), 1u);
  EXPECT_EQ(TqHostTesting::dataTypeDialogCalls()[0].args[3], 4);
}

TEST_F(FieldDialogs, MissingModuleGivesZeroAndTwo) {
  TqHostTesting::setModuleFolders({emptyFolder_.string()});
  // Filled beforehand, so that the check after the calls can show that a failure leaves the
  // caller's field alone.
  TqDbField* slot = fakeField(1);
  EXPECT_EQ(TqFdUiInvokeFieldDialog(slot, 1, nullptr, nullptr), 0);
  EXPECT_EQ(TqFdUiInvokeFieldDialogInt(slot, true, nullptr, nullptr), 0);
  // The two kinds of dialog report a missing module differently: 0 for the field dialogs, 2 for
  // this one.
  EXPECT_EQ(TqFdUiInvokeDataTypeDialog(0, 0, 0, 0, 0, 0, 0, 0, 0), 2);
  EXPECT_EQ(slot, fakeField(1));
  // A failed load is not remembered: the three calls tried three times.
  EXPECT_EQ(TqHostTesting::loadAttempts().size(), 3u);
  // The flush belongs to a dialog that can be opened, so none happens here.
  EXPECT_EQ(TqHostTesting::counters().graphicsFlushes, 0);
}

TEST_F(FieldDialogs, ModuleWithoutTheFunctionsGivesZeroAndTwo) {
  // The service is found, so nothing is loaded, but the lookup of its functions fails. Callers get
  // the same results as for a missing module.
  TqHostTesting::registerService(L"TorqField", {});
  TqDbField* slot = nullptr;
  EXPECT_EQ(TqFdUiInvokeFieldDialog(slot, 0, nullptr, nullptr), 0);
  EXPECT_EQ(TqFdUiInvokeDataTypeDialog(0, 0, 0, 0, 0, 0, 0, 0, 0), 2);
  EXPECT_TRUE(TqHostTesting::loadAttempts().empty());
}

TEST_F(FieldDialogs, UnscriptedInsertDialogMakesTheProposedCatalogField) {
  // The catalog has to be loaded first, because the proposed name is looked up in it.
  ASSERT_TRUE(TqFdUiInititialize(TqUt::fromUtf8(TQ_SOURCE_ROOT "/data").c_str(), L"Software\\Veldmark"));
  // Later counts are compared with this one, so fields that already exist do not matter.
  int before = TqHostTesting::counters().liveFields;
  tqHostSetProposedField(L"date");  // catalog names match in any case
  TqDbField* slot = nullptr;
  ASSERT_EQ(TqFdUiInvokeFieldDialogInt(slot, false, nullptr, nullptr), 1);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(TqHostTesting::counters().liveFields, before + 1);
  EXPECT_NE(TqHostTesting::fieldCode(slot).find(L"\\TqDate \\f \"M/d/yyyy\""), std::wstring::npos)
      << TqUt::toUtf8(TqHostTesting::fieldCode(slot));

  // The edit dialog leaves a field as it is.
  std::wstring code = TqHostTesting::fieldCode(slot);
  EXPECT_EQ(TqFdUiInvokeFieldDialogInt(slot, true, nullptr, nullptr), 1);
  EXPECT_EQ(TqHostTesting::fieldCode(slot), code);
  // The new field belongs to the caller, and deleting it brings the count back.
  delete slot;
  EXPECT_EQ(TqHostTesting::counters().liveFields, before);

  // Nothing proposed, or a name the catalog does not know: the dialog is cancelled.
  for (const wchar_t* name : {static_cast<const wchar_t*>(nullptr), L"NoSuchField"}) {
    tqHostSetProposedField(name);
    TqDbField* none = nullptr;
    // A cancelled dialog gives 0, the same as a missing module, and leaves the slot null.
    EXPECT_EQ(TqFdUiInvokeFieldDialogInt(none, false, nullptr, nullptr), 0);
    EXPECT_EQ(none, nullptr);
  }
  // Without a script this dialog gives 1, which still differs from the 2 of a missing module.
  EXPECT_EQ(TqFdUiInvokeDataTypeDialog(0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
}

}  // namespace

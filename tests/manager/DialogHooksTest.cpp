// The field dialog hooks that other modules register, and the demand-load pass
// over the modules registered under "FIELDDIALOGHOOKS".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/Services.h>
#include <tqhost/testing/HostTesting.h>
#include "../xml/TestFiles.h"

// The hooks are the providing modules' own class; this test is such a module.
class CTqFdUiFieldDialogHook {
public:
  // Lets a test mark a hook and see later that the manager left the object itself alone.
  int id = 0;
};

namespace {

// Joined from literals at compile time, so the tests need the module to have been built into that
// folder. The host functions take wide strings, hence the conversion.
const std::wstring kHookModule = TqUt::fromUtf8(TQ_BUILD_LIB_DIR "/TqTestHooks.so");

// Starts from an empty array, because GetRegisteredDialogHooks appends. The result is therefore
// the manager's own list, in the order of registration.
std::vector<CTqFdUiFieldDialogHook*> listed(CTqFdUiImpFieldManager& manager) {
  CTypedPtrArray<CTqFdUiFieldDialogHook*> hooks;
  manager.GetRegisteredDialogHooks(hooks);
  return std::vector<CTqFdUiFieldDialogHook*>(hooks.begin(), hooks.end());
}

// The manager and the hooks are new for each test, but the host's state belongs to the process, so
// it is reset both before and after a test.
class DialogHooksTest : public ::testing::Test {
protected:
  void SetUp() override { TqHostTesting::reset(); }
  void TearDown() override {
    // A module left loaded would change later tests: the demand-load pass skips a module whose
    // file name is loaded already. Tests that loaded nothing come through here too, so the result
    // is not looked at.
    tqrxUnloadModule(kHookModule.c_str());
    TqHostTesting::reset();
  }
  // The names of the modules that the host was asked to load since the last clear.
  static std::vector<std::wstring> loadsAsked() {
    std::vector<std::wstring> names;
    // Attempts that failed are copied as well, in the order they were made, so one comparison
    // covers which modules were asked for, how often and in what order.
    for (const auto& attempt : TqHostTesting::loadAttempts()) names.push_back(attempt.name);
    return names;
  }

  CTqFdUiImpFieldManager manager_{nullptr};
  CTqFdUiFieldDialogHook first_, second_, third_;
};

}  // namespace

TEST_F(DialogHooksTest, AHookIsRegisteredOnce) {
  EXPECT_TRUE(manager_.RegisterFieldDialogHook(&first_));
  // Registering the same pointer again succeeds but adds no second entry, so the count below stays
  // 1.
  EXPECT_TRUE(manager_.RegisterFieldDialogHook(&first_));
  CTypedPtrArray<CTqFdUiFieldDialogHook*> hooks;
  EXPECT_EQ(manager_.GetRegisteredDialogHooks(hooks), 1);
  EXPECT_EQ(hooks.GetSize(), 1);
  EXPECT_EQ(hooks[0], &first_);
  EXPECT_FALSE(manager_.RegisterFieldDialogHook(nullptr));
  EXPECT_EQ(manager_.GetHookIndex(nullptr), -1);
  EXPECT_EQ(manager_.GetHookIndex(&second_), -1);
}

TEST_F(DialogHooksTest, UnregisteringKeepsTheOrderOfTheOthers) {
  for (auto* hook : {&first_, &second_, &third_}) ASSERT_TRUE(manager_.RegisterFieldDialogHook(hook));
  EXPECT_EQ(manager_.GetHookIndex(&third_), 2);
  EXPECT_TRUE(manager_.UnregisterFieldDialogHook(&second_));
  EXPECT_EQ(listed(manager_), (std::vector<CTqFdUiFieldDialogHook*>{&first_, &third_}));
  // The gap closes: the third hook moves from index 2 to 1. An index is therefore good only until
  // an earlier hook is removed.
  EXPECT_EQ(manager_.GetHookIndex(&third_), 1);
  // A hook that is no longer in the list gives false and leaves the others where they are.
  EXPECT_FALSE(manager_.UnregisterFieldDialogHook(&second_));
  EXPECT_FALSE(manager_.UnregisterFieldDialogHook(nullptr));
  EXPECT_EQ(listed(manager_), (std::vector<CTqFdUiFieldDialogHook*>{&first_, &third_}));
}

TEST_F(DialogHooksTest, ListingAppendsToTheCallersArrayAndCountsOnlyTheHooks) {
  ASSERT_TRUE(manager_.RegisterFieldDialogHook(&third_));
  CTypedPtrArray<CTqFdUiFieldDialogHook*> hooks;
  hooks.Add(&first_);
  hooks.Add(&second_);
  // The result is the number of hooks added, 1, and not the array's new size, 3. The two entries
  // that the caller had stay in front.
  EXPECT_EQ(manager_.GetRegisteredDialogHooks(hooks), 1);
  ASSERT_EQ(hooks.GetSize(), 3);
  EXPECT_EQ(hooks[2], &third_);
}

TEST_F(DialogHooksTest, DeletingAllHooksLeavesTheHooksAndTheFlag) {
  // The pass has to come before the registration: with a hook in the list it would return early
  // and the flag would not be set.
  ASSERT_TRUE(manager_.loadDialogHookModules());
  ASSERT_TRUE(manager_.RegisterFieldDialogHook(&first_));
  first_.id = 7;
  EXPECT_TRUE(manager_.DeleteAllHooks());
  EXPECT_TRUE(listed(manager_).empty());
  EXPECT_EQ(first_.id, 7);  // the hook itself is untouched
  EXPECT_TRUE(manager_.HookModulesLoaded());
}

TEST_F(DialogHooksTest, ThePublicManagerPassesEveryCallOn) {
  CTqFdUiFieldManager manager;
  ASSERT_NE(manager.implementation(), nullptr);
  EXPECT_TRUE(manager.RegisterFieldDialogHook(&first_));
  EXPECT_TRUE(manager.RegisterFieldDialogHook(&second_));
  EXPECT_TRUE(manager.UnregisterFieldDialogHook(&first_));
  EXPECT_FALSE(manager.UnregisterFieldDialogHook(&first_));
  CTypedPtrArray<CTqFdUiFieldDialogHook*> hooks;
  EXPECT_EQ(manager.GetRegisteredDialogHooks(hooks), 1);
  EXPECT_EQ(hooks[0], &second_);
  // Asked of the implementation to show that both work on one list: with the first hook gone, the
  // second is at index 0.
  EXPECT_EQ(manager.implementation()->GetHookIndex(&second_), 0);
}

// The demand-load pass -----------------------------------------------------------

TEST_F(DialogHooksTest, DemandLoadingOffLoadsNothingAndLeavesTheFlagClear) {
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", kHookModule.c_str());
  TqHostTesting::setSysVar(L"DEMANDLOAD", 0);
  // With 0 the pass gives up before it asks for a module. The flag stays clear, and the call after
  // the variable changes does the work.
  EXPECT_FALSE(manager_.loadDialogHookModules());
  EXPECT_FALSE(manager_.HookModulesLoaded());
  EXPECT_TRUE(loadsAsked().empty());
  TqHostTesting::setSysVar(L"DEMANDLOAD", 2);
  EXPECT_TRUE(manager_.loadDialogHookModules());
  EXPECT_TRUE(manager_.HookModulesLoaded());
  EXPECT_EQ(loadsAsked(), std::vector<std::wstring>{kHookModule});
  // Stops the test here if there is no attempt, since the lines below index the first one.
  ASSERT_EQ(TqHostTesting::loadAttempts().size(), 1u);
  EXPECT_TRUE(TqHostTesting::loadAttempts()[0].printIt);
  EXPECT_TRUE(TqHostTesting::loadAttempts()[0].asCommand);
  EXPECT_TRUE(TqHostTesting::loadAttempts()[0].loaded);
}

TEST_F(DialogHooksTest, AVariableThatCannotBeReadCountsAsDemandLoadingOn) {
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", kHookModule.c_str());
  // A refused read is not taken for 0, so the module is still asked for.
  TqHostTesting::refuseSysVar(L"DEMANDLOAD");
  EXPECT_TRUE(manager_.loadDialogHookModules());
  EXPECT_EQ(loadsAsked(), std::vector<std::wstring>{kHookModule});
}

TEST_F(DialogHooksTest, WithoutHooksEveryCallAsksTheHostAgain) {
  EXPECT_TRUE(manager_.loadDialogHookModules());  // nothing registered under the category
  // The flag tells that a pass has run, not that it loaded a module.
  EXPECT_TRUE(manager_.HookModulesLoaded());
  EXPECT_TRUE(loadsAsked().empty());
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", kHookModule.c_str());
  // The flag alone does not hold back a second pass. No hook is registered yet, so the
  // registration made since is found.
  EXPECT_TRUE(manager_.loadDialogHookModules());
  EXPECT_EQ(loadsAsked(), std::vector<std::wstring>{kHookModule});
  // Once a hook is registered, a later call does nothing at all.
  ASSERT_TRUE(manager_.RegisterFieldDialogHook(&first_));
  TqHostTesting::clearLoadAttempts();
  // A module not loaded so far: if the pass ran, this name would show up among the attempts.
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", L"/elsewhere/Other.so");
  EXPECT_TRUE(manager_.loadDialogHookModules());
  EXPECT_TRUE(loadsAsked().empty());
  // After DeleteAllHooks the registrations are read again.
  manager_.DeleteAllHooks();
  EXPECT_TRUE(manager_.loadDialogHookModules());
  // The registration of kHookModule was not removed, but that module was loaded above and is
  // passed over, which leaves the new one.
  EXPECT_EQ(loadsAsked(), std::vector<std::wstring>{L"/elsewhere/Other.so"});
}

TEST_F(DialogHooksTest, AModuleLoadedAlreadyByItsFileNameIsNotLoadedAgain) {
  ASSERT_TRUE(tqrxLoadModule(kHookModule.c_str(), false, false));
  TqHostTesting::clearLoadAttempts();
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", L"/some/other/folder/TqTestHooks.so");
  // Loaded modules are matched by file name alone, without the folder and in any case, so both
  // registrations count as the module loaded above.
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", L"/some/other/folder/TQTESTHOOKS.SO");
  EXPECT_TRUE(manager_.loadDialogHookModules());
  EXPECT_TRUE(loadsAsked().empty());
}

TEST_F(DialogHooksTest, NullRecordsAndFailedLoadsDoNotStopThePass) {
  TempFolder folder;
  // This file exists but is no shared library, so it fails in another way than the missing path
  // below.
  std::string notAModule = folder.write("NotAModule.so", "just text");
  // A record without a name is skipped before the host is asked, and so leaves no attempt.
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", nullptr);
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", L"/no/such/Missing.so");
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", TqUt::fromUtf8(notAModule).c_str());
  // The category matches in any case. Standing behind two modules that fail, this one also shows
  // that the pass goes on after them.
  TqHostTesting::registerSpecialModule(L"fielddialoghooks", kHookModule.c_str());
  TqHostTesting::registerSpecialModule(L"OTHERCATEGORY", L"/no/such/Unrelated.so");
  std::wstring tooLong = L"/" + std::wstring(2000, L'x') + L".so";  // longer than a file name may be
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", tooLong.c_str());
  EXPECT_TRUE(manager_.loadDialogHookModules());
  EXPECT_TRUE(manager_.HookModulesLoaded());
  // The order is that of registration. The null record and the module of the other category are
  // absent.
  EXPECT_EQ(loadsAsked(),
            (std::vector<std::wstring>{L"/no/such/Missing.so", TqUt::fromUtf8(notAModule), kHookModule, tooLong}));
  // The last attempt is the overlong name: it was passed on whole, and the load failed.
  EXPECT_FALSE(TqHostTesting::loadAttempts().back().loaded);
  EXPECT_TRUE(tqrxAppIsLoaded(L"TqTestHooks.so"));
}

TEST_F(DialogHooksTest, AModuleWhosePathIsLongerThanTheHostsPathBufferIsLoadedByItsFullPath) {
  TempFolder folder;
  // Linux allows 255 characters in one file name, so the length has to come from nested folders:
  // each level adds a separator and 200 characters until the path has at least 1100.
  std::filesystem::path deep = folder.path();
  while (deep.string().size() < 1100) deep /= std::string(200, 'd');
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file(TqUt::toUtf8(kHookModule), deep / "TqTestHooks.so");
  const std::wstring longPath = TqUt::fromUtf8((deep / "TqTestHooks.so").string());
  ASSERT_GE(longPath.size(), 1024u);
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", longPath.c_str());
  EXPECT_TRUE(manager_.loadDialogHookModules());
  ASSERT_EQ(loadsAsked(), std::vector<std::wstring>{longPath});
  EXPECT_TRUE(TqHostTesting::loadAttempts()[0].loaded);
  EXPECT_TRUE(tqrxAppIsLoaded(L"TqTestHooks.so"));
  // Loaded by its file name now, it is not loaded again from the usual place.
  TqHostTesting::clearLoadAttempts();
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", kHookModule.c_str());
  EXPECT_TRUE(manager_.loadDialogHookModules());
  EXPECT_TRUE(loadsAsked().empty());
  // Unloaded by the path it was loaded with, while the temporary folder is still in scope.
  EXPECT_TRUE(tqrxUnloadModule(longPath.c_str()));
}

// Tests of the library's entry point, service registration and resource strings,
// in a program that links the library (its start-up ran before main).
#include <gtest/gtest.h>

#include <tqfdui/lifecycle/ModuleEntry.h>
#include <tqfdui/lifecycle/ModuleManager.h>
#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/runtime/Services.h>
#include <tqhost/testing/HostTesting.h>

namespace {

// Start-up runs before main and tests share one process, so the fixture brings both the host's
// records and the service registration back to a known state before each test.
class EntryPoint : public ::testing::Test {
protected:
  void SetUp() override {
    TqHostTesting::reset();
    // Unregisters the service in case start-up or an earlier test left it registered. Without
    // this, the checks that it is absent after other messages could fail for reasons unrelated to
    // them.
    tqrxEntryPoint(TqRx::kUnloadAppMsg, tqrxApplicationHandle());
  }
  void TearDown() override { TqHostTesting::reset(); }
};

TEST_F(EntryPoint, InitialisationRegistersOnceAndRepeatsTheHandOvers) {
  void* app = tqrxApplicationHandle();
  EXPECT_EQ(tqrxEntryPoint(TqRx::kInitAppMsg, app), 0);
  EXPECT_TRUE(tqrxServiceIsRegistered(kTqFieldUiService));
  TqRxService* first = tqrxRegisterService(kTqFieldUiService);
  EXPECT_EQ(tqrxEntryPoint(TqRx::kInitAppMsg, app), 0);
  EXPECT_EQ(tqrxRegisterService(kTqFieldUiService), first);  // still the one registration
  auto* services = TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey));
  // Counted while the service is registered, so the unload below must leave exactly one entry
  // fewer.
  int withService = services->numEntries();
  // Two init messages give two hand-overs and two MDI registrations, although the service itself
  // was registered once.
  EXPECT_EQ(TqHostTesting::counters().linkerHandOvers, 2);
  EXPECT_EQ(TqHostTesting::counters().mdiAwareRegistrations, 2);
  EXPECT_EQ(tqrxEntryPoint(TqRx::kUnloadAppMsg, app), 0);
  EXPECT_FALSE(tqrxServiceIsRegistered(kTqFieldUiService));
  EXPECT_EQ(services->numEntries(), withService - 1);
}

TEST_F(EntryPoint, OtherMessagesChangeNothing) {
  // The init and unload codes are left out on purpose. The null pointer shows that the other
  // messages return 0 without an application handle.
  for (int message : {0, 3, 7, -1, 1000}) {
    EXPECT_EQ(tqrxEntryPoint(message, nullptr), 0) << message;
    EXPECT_FALSE(tqrxServiceIsRegistered(kTqFieldUiService)) << message;
  }
  EXPECT_EQ(TqHostTesting::counters().linkerHandOvers, 0);
  EXPECT_EQ(TqHostTesting::counters().mdiAwareRegistrations, 0);
  EXPECT_EQ(tqrxEntryPoint(TqRx::kUnloadAppMsg, nullptr), 0);  // unregistered: still 0
}

TEST_F(EntryPoint, InitAndUnloadTqrx) {
  // SetUp has already unregistered the service, so this first call covers unloading with nothing
  // to remove. It still returns 1.
  EXPECT_EQ(UnloadTqrx(), 1);
  EXPECT_EQ(InitTqrx(), 1);
  EXPECT_EQ(InitTqrx(), 1);
  EXPECT_TRUE(tqrxServiceIsRegistered(kTqFieldUiService));
  EXPECT_EQ(UnloadTqrx(), 1);
  EXPECT_EQ(UnloadTqrx(), 1);
  EXPECT_FALSE(tqrxServiceIsRegistered(kTqFieldUiService));
}

TEST(ResourceStrings, ComeFromTheLocalOrTheGlobalModule) {
  ASSERT_NE(GetLocalResource(), nullptr) << "the attach step loads the resource module";
  EXPECT_EQ(GetLocalResource(), ghLocalResource);
  // The second argument picks the module: 1 for the local one, 0 for the global one. The text is
  // kept to compare with the global lookup further down.
  CStdStr missingCatalog = LoadResourceString(1001, 1);
  EXPECT_NE(missingCatalog.Find(L"%s"), -1);  // a format that takes the path
  EXPECT_NE(LoadResourceString(1002, 1).Find(L"%s"), -1);
  for (unsigned id = 1032; id <= 1035; ++id) EXPECT_FALSE(LoadResourceString(id, 1).IsEmpty()) << id;
  // An id without a string gives an empty string, not an error.
  EXPECT_TRUE(LoadResourceString(1099, 1).IsEmpty());

  // The global module is null: the host's current resource module answers.
  ASSERT_EQ(ghGlobalResource, nullptr);
  EXPECT_EQ(LoadResourceString(1040, 0), loadStringFromWin32ResourceDLL(AfxGetResourceHandle(), 1040));
  EXPECT_FALSE(LoadResourceString(1040, 0).IsEmpty());
  // Id 1001 exists in the local module but not in the host's, and 1040 is found in the host's, so
  // the pair shows which module answered.
  EXPECT_TRUE(LoadResourceString(1001, 0).IsEmpty());
  ghGlobalResource = ghLocalResource;
  EXPECT_EQ(LoadResourceString(1001, 0), missingCatalog);
  // Both handles are process-wide, so each is put back for the tests that follow.
  ghGlobalResource = nullptr;

  // Without the local module, local strings also come from the host's current module.
  HINSTANCE saved = ghLocalResource;
  ghLocalResource = nullptr;
  EXPECT_TRUE(LoadResourceString(1001, 1).IsEmpty());
  EXPECT_FALSE(LoadResourceString(1040, 1).IsEmpty());
  ghLocalResource = saved;
}

TEST(DllMainReasons, UnknownReasonsDoNothing) {
  HINSTANCE before = ghLocalResource;
  // Reasons 0 and 1 are absent because they detach and attach, which would change the handle
  // compared below.
  for (std::uint32_t reason : {2u, 3u, 99u}) EXPECT_EQ(DllMain(nullptr, reason), 1) << reason;
  EXPECT_EQ(ghLocalResource, before);
}

}  // namespace

// The field manager: the catalog path composed from a base folder, the missing
// catalog message, the root key, and the catalog's life through Initialize and
// Uninitialize.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/testing/HostTesting.h>
#include "../xml/TestFiles.h"

namespace {

// Follows a catalog path from a base folder, or from SetFieldCatalogFile, into the manager's
// stored path and on to the catalog, and reads the host's recorded messages to see what was
// reported. Some tests use the library's shared manager, whose path and catalog outlast a test, so
// they first set a known state or compare with values read beforehand. Others build a manager of
// their own and start empty. The catalog text here has two fields, so a count of 2 means loaded
// and 0 means emptied or not loaded yet.
constexpr const char* kCatalog =
    "<FieldCatalog><Torquel><Fields><Field fieldId=\"1\" name=\"Date\"/><Field fieldId=\"2\"/></Fields>"
    "</Torquel></FieldCatalog>";

class FieldManagerTest : public ::testing::Test {
protected:
  void SetUp() override { TqHostTesting::reset(); }
  void TearDown() override {
    // The root key is static and would outlast the test, so it is put back to the value that other
    // tests pass in.
    CTqFdUiImpFieldManager::SetRootKey(L"Software\\Veldmark");
    TqHostTesting::reset();
  }
  static const std::vector<TqHostTesting::MessageRecord>& messages() { return TqHostTesting::messages(); }

  // The folder in which a test writes its catalog files.
  TempFolder folder_;
};

}  // namespace

TEST_F(FieldManagerTest, TheCatalogPathIsComposedFromTheBaseFolder) {
  CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
  ASSERT_NE(manager, nullptr);
  // A separator is added only where the base is not empty and does not end in one. With and
  // without the final slash "/opt/host" gives the same path, an empty base gives a relative path,
  // and "/" is not doubled.
  struct Case {
    std::wstring base;
    std::wstring path;
  } cases[] = {
      {L"/opt/host", L"/opt/host/Support/TqFields.fdc"},
      {L"/opt/host/", L"/opt/host/Support/TqFields.fdc"},
      {L"relative/base", L"relative/base/Support/TqFields.fdc"},
      {L"", L"Support/TqFields.fdc"},
      {L"/", L"/Support/TqFields.fdc"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the one message counted below is this case's own.
    TqHostTesting::clearMessages();
    // A missing catalog file is reported by a message but does not make the call fail.
    EXPECT_TRUE(TqFdUiInititialize(c.base.c_str(), L"Software\\Other"));
    EXPECT_EQ(manager->GetCatalogPath(), c.path.c_str());
    // The file is missing: message 1002 once, with the composed path, an OK button.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].text.find(c.path + L"\" was not found"), std::wstring::npos)
        << TqUt::toUtf8(messages()[0].text.c_str());
    EXPECT_EQ(messages()[0].style, 0u);
    EXPECT_EQ(CTqFdUiImpFieldManager::GetRootKey(), L"Software\\Other");  // set all the same
  }
}

TEST_F(FieldManagerTest, ABaseFolderTooLongForThePathIsRefusedWithNothingChanged) {
  CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
  // Gives the shared manager a path and a key to compare with after the refusals. No catalog is
  // there, so the message this causes is cleared next.
  ASSERT_TRUE(TqFdUiInititialize(L"/before", L"Software\\Before"));
  TqHostTesting::clearMessages();
  // <base>/Support/TqFields.fdc takes 21 characters more, and the path ends with a null.
  std::wstring fits = L"/" + std::wstring(1001, L'f');
  // 1 + 1002 + 21 is 1024 characters, which leaves no room for the null in a path of 1024. The
  // base above comes to 1023 and just fits.
  std::wstring tooLong = L"/" + std::wstring(1002, L'f');
  // Far past the limit, to show that the refusal is not confined to lengths next to it.
  std::wstring huge(100000, L'h');
  for (const std::wstring* base : {&tooLong, &huge}) {
    // The length is checked before anything is stored, so the path and the key both stay, and no
    // message is shown.
    EXPECT_FALSE(TqFdUiInititialize(base->c_str(), L"Software\\After"));
    EXPECT_EQ(manager->GetCatalogPath(), L"/before/Support/TqFields.fdc");
    EXPECT_EQ(CTqFdUiImpFieldManager::GetRootKey(), L"Software\\Before");
    EXPECT_TRUE(messages().empty());
  }
  EXPECT_TRUE(TqFdUiInititialize(fits.c_str(), L"Software\\After"));
  EXPECT_EQ(manager->GetCatalogPath().GetLength(), 1023);
}

TEST_F(FieldManagerTest, NullArgumentsChangeNothing) {
  CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
  std::string base = folder_.path();
  // With a catalog in place that can be loaded, the refusal below comes from the null key and not
  // from a missing file.
  folder_.write("Support/TqFields.fdc", kCatalog);
  ASSERT_TRUE(TqFdUiInititialize(L"/before", L"Software\\Before"));
  TqHostTesting::clearMessages();
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  // The shared catalog may hold fields from an earlier test, so the count is compared with this
  // value and not with 0.
  int fields = catalog->GetFieldCount();
  // Both arguments are checked before either is used: a good base with a null key does not change
  // the path, and a good key with a null base does not change the key.
  EXPECT_FALSE(TqFdUiInititialize(TqUt::fromUtf8(base).c_str(), nullptr));
  EXPECT_FALSE(TqFdUiInititialize(nullptr, L"Software\\After"));
  EXPECT_EQ(manager->GetCatalogPath(), L"/before/Support/TqFields.fdc");
  EXPECT_EQ(catalog->GetFieldCount(), fields);  // not loaded
  EXPECT_EQ(CTqFdUiImpFieldManager::GetRootKey(), L"Software\\Before");
  EXPECT_FALSE(SetFieldCatalogFile(nullptr));
  EXPECT_FALSE(manager->LoadFieldCatalog(nullptr));
  EXPECT_EQ(manager->GetCatalogPath(), L"/before/Support/TqFields.fdc");
  EXPECT_TRUE(messages().empty());
}

TEST_F(FieldManagerTest, AnInstalledCatalogLoadsThroughTheBaseFolder) {
  folder_.write("Support/TqFields.fdc", kCatalog);
  EXPECT_TRUE(TqFdUiInititialize(TqUt::fromUtf8(folder_.path()).c_str(), L"Software\\Veldmark"));
  EXPECT_TRUE(messages().empty());
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  EXPECT_EQ(catalog, TqFdUiGetImpFieldManager()->GetCatalog());
  EXPECT_EQ(catalog->GetFieldCount(), 2);
  EXPECT_EQ(catalog->GetPath(), TqUt::fromUtf8(folder_.path() + "/Support/TqFields.fdc").c_str());
  EXPECT_EQ(TqFdUiGetFieldCatalog(), catalog);  // the same catalog for the library's whole life
  EXPECT_EQ(TqFdUiGetFieldManager()->implementation(), TqFdUiGetImpFieldManager());
}

TEST_F(FieldManagerTest, AStoredPathStaysWhenItsFileDoesNotLoad) {
  CTqFdUiImpFieldManager manager(nullptr);
  std::wstring good = TqUt::fromUtf8(folder_.write("good.fdc", kCatalog));
  // The root element is not closed, so the file is found but cannot be parsed. That is the
  // catalog's message, while a file that does not exist gets the manager's.
  std::wstring broken = TqUt::fromUtf8(folder_.write("broken.fdc", "<FieldCatalog>"));
  std::wstring missing = TqUt::fromUtf8(folder_.path() + "/missing.fdc");
  ASSERT_TRUE(manager.SetFieldCatalogFile(good.c_str()));
  EXPECT_EQ(manager.GetCatalog()->GetFieldCount(), 2);

  // The new path is stored even though the load fails, so the result tells about the load and not
  // about the path.
  EXPECT_FALSE(manager.SetFieldCatalogFile(broken.c_str()));
  EXPECT_EQ(manager.GetCatalogPath(), broken.c_str());
  ASSERT_EQ(messages().size(), 1u);  // 1001, from the catalog
  EXPECT_NE(messages()[0].text.find(L"could not be read"), std::wstring::npos);
  EXPECT_EQ(manager.GetCatalog()->GetFieldCount(), 2);  // kept

  TqHostTesting::clearMessages();
  EXPECT_FALSE(manager.SetFieldCatalogFile(missing.c_str()));
  EXPECT_EQ(manager.GetCatalogPath(), missing.c_str());
  ASSERT_EQ(messages().size(), 1u);  // 1002, from the manager
  EXPECT_NE(messages()[0].text.find(missing + L"\" was not found"), std::wstring::npos);
  // A failed load does not empty the catalog: the two fields from the good file are still there,
  // although the stored path now names another file.
  EXPECT_EQ(manager.GetCatalog()->GetFieldCount(), 2);

  // Loading without storing.
  TqHostTesting::clearMessages();
  // LoadFieldCatalog reads a file without making it the stored path, so Initialize would still go
  // by the path set before.
  EXPECT_TRUE(manager.LoadFieldCatalog(good.c_str()));
  EXPECT_EQ(manager.GetCatalogPath(), missing.c_str());
  EXPECT_FALSE(manager.LoadFieldCatalog(missing.c_str()));
  // The one message is from the missing file; the load that succeeded adds none.
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(FieldManagerTest, InitializeLoadsTheStoredPathAndUninitializeEmptiesTheCatalog) {
  CTqFdUiImpFieldManager manager(nullptr);
  EXPECT_TRUE(manager.Initialize());  // no path yet: nothing happens
  EXPECT_EQ(manager.GetCatalog()->GetFieldCount(), 0);
  EXPECT_TRUE(messages().empty());

  std::string path = folder_.write("catalog.fdc", kCatalog);
  // Stores the path that Initialize uses further down, besides loading the file.
  ASSERT_TRUE(manager.SetFieldCatalogFile(TqUt::fromUtf8(path).c_str()));
  EXPECT_TRUE(manager.Uninitialize());
  EXPECT_EQ(manager.GetCatalog()->GetFieldCount(), 0);
  EXPECT_EQ(manager.GetCatalogPath(), TqUt::fromUtf8(path).c_str());  // the path stays
  EXPECT_TRUE(manager.Initialize());
  EXPECT_EQ(manager.GetCatalog()->GetFieldCount(), 2);  // the same file again

  // A file that has gone since leaves the catalog as it was, and says nothing.
  std::filesystem::remove(path);
  // The catalog is emptied first, so the count of 0 below proves that Initialize read nothing.
  EXPECT_TRUE(manager.Uninitialize());
  // A missing file counts as success here and gives no message, unlike in SetFieldCatalogFile.
  EXPECT_TRUE(manager.Initialize());
  EXPECT_EQ(manager.GetCatalog()->GetFieldCount(), 0);
  EXPECT_TRUE(messages().empty());
}

TEST_F(FieldManagerTest, TheRootKeyIsKeptForOtherModules) {
  EXPECT_TRUE(CTqFdUiImpFieldManager::SetRootKey(L"Software\\Else"));
  EXPECT_EQ(CTqFdUiImpFieldManager::GetRootKey(), L"Software\\Else");
  // The static member can also be read directly, and it holds what SetRootKey stored.
  EXPECT_EQ(CTqFdUiImpFieldManager::msRootKey, L"Software\\Else");
  // Null clears the key here, whereas TqFdUiInititialize refuses a null key and keeps the old one.
  EXPECT_TRUE(CTqFdUiImpFieldManager::SetRootKey(nullptr));
  EXPECT_TRUE(CTqFdUiImpFieldManager::GetRootKey().IsEmpty());
  CStdStr copy = CTqFdUiImpFieldManager::GetRootKey();
  copy += L"changed";
  EXPECT_TRUE(CTqFdUiImpFieldManager::GetRootKey().IsEmpty());  // a copy
}

TEST_F(FieldManagerTest, ResetRemovesTheHooksAndKeepsTheCatalog) {
  CTqFdUiImpFieldManager manager(nullptr);
  ASSERT_TRUE(manager.SetFieldCatalogFile(TqUt::fromUtf8(folder_.write("catalog.fdc", kCatalog)).c_str()));
  // The test needs no more than an address to register and look up, so an int takes the place of a
  // hook.
  int hook = 0;
  ASSERT_TRUE(manager.RegisterFieldDialogHook(reinterpret_cast<CTqFdUiFieldDialogHook*>(&hook)));
  // Reset and Uninitialize cover different things: this one drops the hooks and keeps the loaded
  // fields, while Uninitialize empties the catalog.
  EXPECT_TRUE(manager.Reset());
  EXPECT_EQ(manager.GetHookIndex(reinterpret_cast<CTqFdUiFieldDialogHook*>(&hook)), -1);
  EXPECT_EQ(manager.GetCatalog()->GetFieldCount(), 2);
}

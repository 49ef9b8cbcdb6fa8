// Start-up and shut-down of the library, observed from outside: copies of the
// built library are loaded and unloaded with the platform's loader by this
// program, which does not link the library itself, so that every copy comes
// with static objects of its own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <tqhost/base/CStdStr.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/testing/HostTesting.h>
#include "../xml/TestFiles.h"

namespace {

// The library's exported functions that the test calls, by the names the
// platform's linker gives them.
using GetPointerFn = void* (*)();
using GetRootKeyFn = CStdStr (*)();
using GetFieldFn = void* (*)(const void* catalog, unsigned fieldId);
using InitializeFn = bool (*)(const wchar_t* baseFolder, const wchar_t* rootKey);
using DllMainFn = std::int32_t (*)(void* module, std::uint32_t reason);
using BoolFn = bool (*)();

struct Exports {
  GetPointerFn implementation = nullptr;  // TqFdUiGetImpFieldManager
  GetPointerFn catalog = nullptr;         // TqFdUiGetFieldCatalog
  GetRootKeyFn rootKey = nullptr;         // CTqFdUiImpFieldManager::GetRootKey
  GetFieldFn getField = nullptr;          // CTqFdUiFieldCatalog::GetField (unsigned) const
  InitializeFn initialize = nullptr;      // TqFdUiInititialize
  DllMainFn dllMain = nullptr;
  BoolFn initDll = nullptr;
  BoolFn unloadDll = nullptr;
  void** localResource = nullptr;  // ghLocalResource

  explicit Exports(void* handle) {
    auto find = [&](const char* name) { return handle ? dlsym(handle, name) : nullptr; };
    implementation = reinterpret_cast<GetPointerFn>(find("_Z24TqFdUiGetImpFieldManagerv"));
    catalog = reinterpret_cast<GetPointerFn>(find("_Z21TqFdUiGetFieldCatalogv"));
    rootKey = reinterpret_cast<GetRootKeyFn>(find("_ZN22CTqFdUiImpFieldManager10GetRootKeyEv"));
    getField = reinterpret_cast<GetFieldFn>(find("_ZNK19CTqFdUiFieldCatalog8GetFieldEj"));
    initialize = reinterpret_cast<InitializeFn>(find("TqFdUiInititialize"));
    dllMain = reinterpret_cast<DllMainFn>(find("DllMain"));
    initDll = reinterpret_cast<BoolFn>(find("_Z7InitDllv"));
    unloadDll = reinterpret_cast<BoolFn>(find("_Z9UnloadDllv"));
    localResource = reinterpret_cast<void**>(find("ghLocalResource"));
  }
  bool complete() const {
    return implementation && catalog && rootKey && getField && initialize && dllMain && initDll && unloadDll &&
           localResource;
  }
  bool hasField(unsigned id) const { return getField(catalog(), id) != nullptr; }
};

// What the library's state was when the host saw its resource module come or go.
struct Snapshot {
  TqHostTesting::ResourceEvent event = TqHostTesting::ResourceEvent::Loaded;
  std::wstring module;
  bool managerExists = false;
  bool catalogExists = false;
  bool catalogHoldsField = false;
  std::wstring rootKey;
};

// The copy being observed. During start-up its functions are looked up through
// the loader, which already knows the library; during shut-down the functions
// found after loading are used, as the loader no longer hands the library out.
std::string gLibraryPath;
const Exports* gExports = nullptr;
std::vector<Snapshot> gSnapshots;

void observe(TqHostTesting::ResourceEvent event, const wchar_t* fileName) {
  Snapshot snapshot;
  snapshot.event = event;
  snapshot.module = fileName ? fileName : L"";
  void* handle = gExports ? nullptr : dlopen(gLibraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  Exports found(handle);
  const Exports& exports = gExports ? *gExports : found;
  if (exports.complete()) {
    snapshot.managerExists = exports.implementation() != nullptr;
    snapshot.catalogExists = exports.catalog() != nullptr;
    snapshot.catalogHoldsField = snapshot.catalogExists && exports.hasField(1);
    snapshot.rootKey = exports.rootKey().str();
  }
  if (handle) dlclose(handle);
  gSnapshots.push_back(snapshot);
}

// A copy of the built library, with or without its resource module beside it,
// in a folder of its own; loaded by the constructor.
class LibraryCopy {
public:
  explicit LibraryCopy(bool withResources, const std::string& subfolder = "copy") {
    std::filesystem::path dir = std::filesystem::path(folder_.path()) / subfolder;
    std::filesystem::create_directories(dir);
    path_ = (dir / "libTqFdUi.so").string();
    std::filesystem::copy_file(TQ_BUILD_LIB_DIR "/libTqFdUi.so", path_);
    if (withResources) std::filesystem::copy_file(TQ_BUILD_MODULE_DIR "/TqFieldRes.dll", dir / "TqFieldRes.dll");
    folder_.write("base/Support/TqFields.fdc",
                  "<FieldCatalog><Torquel><Fields><Field fieldId=\"1\" name=\"Date\"/></Fields></Torquel>"
                  "</FieldCatalog>");
    gLibraryPath = path_;
    gExports = nullptr;
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    exports_ = std::make_unique<Exports>(handle_);
    gExports = exports_.get();
  }
  LibraryCopy(const LibraryCopy&) = delete;
  LibraryCopy& operator=(const LibraryCopy&) = delete;
  ~LibraryCopy() { unload(); }

  bool loaded() const { return handle_ != nullptr; }
  const Exports& exports() const { return *exports_; }
  std::wstring baseFolder() const { return TqUt::fromUtf8(folder_.path() + "/base"); }
  // True while the platform's loader still holds the copy.
  bool stillMapped() const {
    void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }
  void unload() {
    if (!handle_) return;
    dlclose(handle_);
    handle_ = nullptr;
  }

private:
  TempFolder folder_;
  std::string path_;
  void* handle_ = nullptr;
  std::unique_ptr<Exports> exports_;
};

class StartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    TqHostTesting::reset();
    gSnapshots.clear();
    TqHostTesting::setResourceObserver(&observe);
    residentModules_ = TqHostTesting::counters().liveResourceModules;
  }
  void TearDown() override {
    TqHostTesting::setResourceObserver(nullptr);
    gExports = nullptr;
    TqHostTesting::reset();
  }
  static const std::vector<TqHostTesting::MessageRecord>& messages() { return TqHostTesting::messages(); }

  int residentModules_ = 0;
};

}  // namespace

TEST_F(StartupTest, TheStaticObjectsComeAndGoInTheirFixedOrder) {
  auto library = std::make_unique<LibraryCopy>(true);
  ASSERT_TRUE(library->loaded()) << dlerror();
  ASSERT_TRUE(library->exports().complete());
  // The attach step loaded the resource module after the root key and the
  // field manager with its empty catalog had come into being.
  ASSERT_EQ(gSnapshots.size(), 1u);
  EXPECT_EQ(gSnapshots[0].event, TqHostTesting::ResourceEvent::Loaded);
  EXPECT_EQ(gSnapshots[0].module, L"TqFieldRes.dll");
  EXPECT_TRUE(gSnapshots[0].managerExists);
  EXPECT_TRUE(gSnapshots[0].catalogExists);
  EXPECT_FALSE(gSnapshots[0].catalogHoldsField);
  EXPECT_EQ(gSnapshots[0].rootKey, L"Software\\Veldmark");
  EXPECT_TRUE(messages().empty());
  EXPECT_NE(*library->exports().localResource, nullptr);
  EXPECT_EQ(TqHostTesting::counters().liveResourceModules, residentModules_ + 1);

  const Exports& exports = library->exports();
  void* catalog = exports.catalog();
  EXPECT_TRUE(exports.initialize(library->baseFolder().c_str(), L"Software\\Host"));
  EXPECT_TRUE(exports.hasField(1));
  EXPECT_EQ(exports.catalog(), catalog);

  // The detach step emptied the catalog, then released the resource module,
  // while the field manager and the root key still existed.
  library->unload();
  ASSERT_EQ(gSnapshots.size(), 2u);
  EXPECT_EQ(gSnapshots[1].event, TqHostTesting::ResourceEvent::Releasing);
  EXPECT_EQ(gSnapshots[1].module, L"TqFieldRes.dll");
  EXPECT_TRUE(gSnapshots[1].managerExists);
  EXPECT_FALSE(gSnapshots[1].catalogHoldsField);
  EXPECT_EQ(gSnapshots[1].rootKey, L"Software\\Host");
  EXPECT_EQ(TqHostTesting::counters().liveResourceModules, residentModules_);
  EXPECT_FALSE(library->stillMapped());
  EXPECT_TRUE(messages().empty());
}

TEST_F(StartupTest, DllMainAttachesDetachesAndIgnoresOtherReasons) {
  LibraryCopy library(true);
  ASSERT_TRUE(library.loaded() && library.exports().complete());
  const Exports& e = library.exports();
  ASSERT_TRUE(e.initialize(library.baseFolder().c_str(), L"Software\\Host"));
  void* resource = *e.localResource;
  gSnapshots.clear();
  struct Case {
    std::uint32_t reason;
    bool resourceLoaded;  // afterwards
    bool catalogLoaded;
  } cases[] = {
      {7, true, true},                       // nothing changes
      {2, true, true},   {0, false, false},  // detach: catalog emptied, resource module released
      {0, false, false},                     // again: nothing more to release
      {1, true, true},  // attach: resource module loaded, catalog loaded again from the stored path
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e.dllMain(nullptr, c.reason), 1) << c.reason;
    EXPECT_EQ(*e.localResource != nullptr, c.resourceLoaded) << c.reason;
    EXPECT_EQ(e.hasField(1), c.catalogLoaded) << c.reason;
    EXPECT_EQ(TqHostTesting::counters().liveResourceModules, residentModules_ + (c.resourceLoaded ? 1 : 0)) << c.reason;
  }
  EXPECT_NE(resource, nullptr);
  EXPECT_EQ(gSnapshots.size(), 2u);  // one release, one load
  EXPECT_TRUE(messages().empty());
}

TEST_F(StartupTest, AMissingResourceModuleIsReportedOnceAndTheLibraryStaysLoaded) {
  LibraryCopy library(false);
  ASSERT_TRUE(library.loaded()) << dlerror();
  ASSERT_TRUE(library.exports().complete());
  const Exports& e = library.exports();
  ASSERT_EQ(messages().size(), 1u);
  const std::wstring& text = messages()[0].text;
  const std::wstring opening = L"FATAL ERROR: Unable to load file 'TqFieldRes.dll'. ";
  const std::wstring closing = L".\nPress OK to abort.";
  EXPECT_EQ(text.substr(0, opening.size()), opening) << TqUt::toUtf8(text.c_str());
  ASSERT_GT(text.size(), opening.size() + closing.size());
  EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
  EXPECT_EQ(messages()[0].style, 16u);
  EXPECT_EQ(*e.localResource, nullptr);
  EXPECT_TRUE(gSnapshots.empty());

  // Still loaded and working: the catalog loads through the base folder.
  EXPECT_TRUE(e.initialize(library.baseFolder().c_str(), L"Software\\Host"));
  EXPECT_TRUE(e.hasField(1));
  // The attach step stops at the resource module: the manager is not initialised,
  // so a catalog emptied before stays empty.
  EXPECT_TRUE(e.unloadDll());
  TqHostTesting::clearMessages();
  EXPECT_EQ(e.dllMain(nullptr, 1), 0);
  EXPECT_FALSE(e.hasField(1));
  EXPECT_EQ(messages().size(), 1u);
  TqHostTesting::clearMessages();
  library.unload();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(TqHostTesting::counters().liveResourceModules, residentModules_);
}

TEST_F(StartupTest, UnloadDllThenInitDllReloadTheCatalogFromTheStoredPath) {
  LibraryCopy library(true);
  ASSERT_TRUE(library.loaded() && library.exports().complete());
  const Exports& e = library.exports();
  EXPECT_TRUE(e.initDll());  // no stored path yet: nothing to load
  EXPECT_FALSE(e.hasField(1));
  ASSERT_TRUE(e.initialize(library.baseFolder().c_str(), L"Software\\Host"));
  gSnapshots.clear();
  EXPECT_TRUE(e.unloadDll());
  EXPECT_FALSE(e.hasField(1));
  EXPECT_TRUE(e.initDll());
  EXPECT_TRUE(e.hasField(1));
  // The resource module was not touched.
  EXPECT_TRUE(gSnapshots.empty());
  EXPECT_NE(*e.localResource, nullptr);
  EXPECT_EQ(TqHostTesting::counters().liveResourceModules, residentModules_ + 1);
}

TEST_F(StartupTest, ALibraryInADeepFolderStillFindsItself) {
  std::string deep;
  for (int i = 0; i < 12; ++i) deep += (i ? "/" : "") + std::string(40, static_cast<char>('a' + i));
  LibraryCopy library(true, deep);
  ASSERT_TRUE(library.loaded()) << dlerror();
  ASSERT_EQ(gSnapshots.size(), 1u);  // the attach step ran
  EXPECT_NE(*library.exports().localResource, nullptr);
  EXPECT_TRUE(messages().empty());
}

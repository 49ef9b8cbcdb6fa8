// Tests that load the built library with the platform's loader, as the host
// does, from a program that does not link it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/Services.h>
#include <tqhost/testing/HostTesting.h>

namespace fs = std::filesystem;

namespace {

// Must stay above kLibrary, which is built from it: constants in one source file are initialised
// in the order they are written.
const fs::path kLibDir = TQ_BUILD_LIB_DIR;
const fs::path kLibrary = kLibDir / "libTqFdUi.so";

// Where a copy of the library has its resource module: nowhere, beside it, or in
// the private module folder below its folder (as installed).
enum class Resources { None, Beside, InModuleFolder };

// A copy of the library in a folder of its own, with its resource module or without.
class LibraryCopy {
public:
  // The process id and the enum value make the folder name unique per run and variant, for example
  // a name ending in _2 for InModuleFolder. Leftovers are removed first because copy_file fails
  // when its target already exists.
  explicit LibraryCopy(Resources resources) {
    folder_ = fs::temp_directory_path() /
              ("tq_loader_" + std::to_string(::getpid()) + "_" + std::to_string(static_cast<int>(resources)));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(kLibrary, library());
    if (resources == Resources::None) return;
    fs::path into = resources == Resources::Beside ? folder_ : folder_ / "tqfields";
    fs::create_directories(into);
    fs::copy_file(fs::path(TQ_BUILD_MODULE_DIR) / "TqFieldRes.dll", into / "TqFieldRes.dll");
  }
  // Tests declare the copy before they open it and close the handle before the scope ends, so the
  // files outlive the loaded library.
  ~LibraryCopy() { fs::remove_all(folder_); }
  fs::path library() const { return folder_ / "libTqFdUi.so"; }
  fs::path folder() const { return folder_; }

private:
  fs::path folder_;
};

// dlsym returns the address of the exported variable, so it is read through once to get the
// handle. A missing export gives -1 instead of null, so it cannot pass for a resource module that
// failed to load.
void* localResourceOf(void* handle) {
  auto* variable = static_cast<void**>(dlsym(handle, "ghLocalResource"));
  return variable ? *variable : reinterpret_cast<void*>(-1);
}

class Loader : public ::testing::Test {
protected:
  // Clears the host's message log, so that a test can expect it to be empty, or to hold exactly
  // one message, right after loading.
  void SetUp() override { TqHostTesting::reset(); }
  void TearDown() override { TqHostTesting::reset(); }
};

TEST_F(Loader, LoadingAttachesAndUnloadingDetaches) {
  // Other resource modules may already be live in the host, so the count is compared with this
  // starting value and not with zero.
  int before = TqHostTesting::counters().liveResourceModules;
  // The library's start-up runs inside dlopen, so its effects can be checked as soon as the call
  // returns. RTLD_LOCAL keeps its symbols out of the global scope, which is why they are looked up
  // through the handle.
  void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_TRUE(TqHostTesting::messages().empty());
  EXPECT_NE(localResourceOf(handle), nullptr);
  EXPECT_EQ(TqHostTesting::counters().liveResourceModules, before + 1);

  // This pointer leads into the library's code and must not be called after dlclose.
  auto entry = reinterpret_cast<TqRxEntryPointFn>(dlsym(handle, "tqrxEntryPoint"));
  ASSERT_NE(entry, nullptr) << "exported under its plain name";
  EXPECT_EQ(entry(TqRx::kInitAppMsg, tqrxApplicationHandle()), 0);
  EXPECT_TRUE(tqrxServiceIsRegistered(L"TorqFieldUi"));
  EXPECT_EQ(entry(TqRx::kUnloadAppMsg, tqrxApplicationHandle()), 0);
  EXPECT_FALSE(tqrxServiceIsRegistered(L"TorqFieldUi"));
  EXPECT_NE(dlsym(handle, "DllMain"), nullptr);

  ASSERT_EQ(dlclose(handle), 0);
  EXPECT_EQ(TqHostTesting::counters().liveResourceModules, before);  // released at detach
}

TEST_F(Loader, TheHostLoadsTheLibraryAsAModule) {
  // The test sends no init message itself: the service becomes registered through the host's own
  // load call. Loading takes the full path, while the later calls know the module by its file name
  // alone.
  ASSERT_TRUE(tqrxLoadModule(TqUt::fromUtf8(kLibrary.string()).c_str(), false, false));
  EXPECT_TRUE(tqrxServiceIsRegistered(L"TorqFieldUi"));
  EXPECT_TRUE(tqrxAppIsLoaded(L"libTqFdUi.so"));
  EXPECT_TRUE(tqrxUnloadModule(L"libTqFdUi.so"));
  EXPECT_FALSE(tqrxServiceIsRegistered(L"TorqFieldUi"));
}

TEST_F(Loader, MissingResourceModuleShowsTheFatalMessageOnce) {
  // With no resource module in either place, the attach step fails to load it, but dlopen still
  // succeeds.
  LibraryCopy copy(Resources::None);
  void* handle = dlopen(copy.library().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();  // the library stays loaded
  const auto& log = TqHostTesting::messages();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text,
            L"FATAL ERROR: Unable to load file 'TqFieldRes.dll'. No such file or directory.\nPress OK to abort.");
  EXPECT_EQ(log[0].style, 16u);
  EXPECT_EQ(log[0].helpId, 0u);
  // Null, not -1, so the variable is exported but holds no module.
  EXPECT_EQ(localResourceOf(handle), nullptr);
  EXPECT_NE(dlsym(handle, "tqrxEntryPoint"), nullptr);
  ASSERT_EQ(dlclose(handle), 0);
  EXPECT_EQ(TqHostTesting::messages().size(), 1u);  // nothing more at unload
}

TEST_F(Loader, ResourceModuleIsFoundBesideTheLibraryOrInItsModuleFolder) {
  for (Resources where : {Resources::Beside, Resources::InModuleFolder}) {
    SCOPED_TRACE(where == Resources::Beside ? "beside" : "in the module folder");
    // Created anew on each pass, so the folder of the first layout is deleted before the second is
    // tried and cannot supply its resource module.
    LibraryCopy copy(where);
    int before = TqHostTesting::counters().liveResourceModules;
    void* handle = dlopen(copy.library().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_TRUE(TqHostTesting::messages().empty());
    EXPECT_NE(localResourceOf(handle), nullptr);
    EXPECT_EQ(TqHostTesting::counters().liveResourceModules, before + 1);
    ASSERT_EQ(dlclose(handle), 0);
    EXPECT_EQ(TqHostTesting::counters().liveResourceModules, before);
  }
}

}  // namespace

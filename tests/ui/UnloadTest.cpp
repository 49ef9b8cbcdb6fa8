// Unloading the library deletes the field copies that its field pasteboard
// still holds, exactly once. The program does not link the library: it loads
// it with a test driver module and unloads it by unloading that module.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <tqhost/testing/HostTesting.h>
#include <tqhost/testing/ToolkitTesting.h>

namespace {

const std::string kDriver = std::string(TQ_BUILD_LIB_DIR) + "/TqUiUnloadDriver.bundle";
const std::string kLibrary = std::string(TQ_BUILD_LIB_DIR) + "/libTqFdUi.so";

using CopyFn = bool (*)(const wchar_t* code, unsigned long location, unsigned long length, int times);

bool libraryLoaded() {
  void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

// Host fields alive when the detach step released the resource module: the field
// pasteboard is emptied before that step, so none of its copies may be left.
int gFieldsAtResourceRelease = -1;

void observeResources(TqHostTesting::ResourceEvent event, const wchar_t*) {
  if (event == TqHostTesting::ResourceEvent::Releasing) gFieldsAtResourceRelease = TqHostTesting::counters().liveFields;
}

struct UnloadCase {
  const char* what;
  const wchar_t* code;
  unsigned long location;
  unsigned long length;
  int times;
  int copiesHeld;  // host fields that the field pasteboard holds before the unload
};

class Unloading : public ::testing::TestWithParam<UnloadCase> {
protected:
  void SetUp() override {
    ASSERT_FALSE(libraryLoaded()) << "the program must not link the library";
    TqHostTesting::reset();
    TqToolkitTesting::reset();
    liveObjects_ = TqToolkitTesting::liveObjects();
  }
  void TearDown() override { TqHostTesting::reset(); }
  int liveObjects_ = 0;
};

TEST_P(Unloading, DeletesTheFieldCopiesStillHeldExactlyOnce) {
  const UnloadCase& c = GetParam();
  void* driver = dlopen(kDriver.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(driver, nullptr) << dlerror();
  ASSERT_TRUE(libraryLoaded());
  auto copy = reinterpret_cast<CopyFn>(dlsym(driver, "tqUiDriverCopy"));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy(c.code, c.location, c.length, c.times));
  TqToolkitTesting::reset();
  TqHostTesting::reset();  // closes the drawing: what is left lives in memory only
  EXPECT_EQ(TqHostTesting::counters().liveFields, c.copiesHeld);

  gFieldsAtResourceRelease = -1;
  TqHostTesting::setResourceObserver(&observeResources);
  ASSERT_EQ(dlclose(driver), 0);
  TqHostTesting::setResourceObserver(nullptr);
  EXPECT_FALSE(libraryLoaded()) << "the library was unloaded";
  EXPECT_EQ(gFieldsAtResourceRelease, 0) << "the pasteboard is emptied before the detach step";
  const TqHostTesting::Counters after = TqHostTesting::counters();
  EXPECT_EQ(after.liveFields, 0) << "every copy was deleted";
  EXPECT_EQ(after.badFieldDeletes, 0) << "and none twice";
  EXPECT_EQ(TqToolkitTesting::liveObjects(), liveObjects_);
  const TqToolkitTesting::ToolkitCounters objects = TqToolkitTesting::toolkitCounters();
  EXPECT_EQ(objects.overReleases, 0);
  EXPECT_EQ(objects.unbalancedDeallocations, 0);
}

const UnloadCase kCases[] = {
    // "A " (0-1), a sub-field with a sub-field of its own (2), " and " (3-7), a sub-field (8).
    {"two field tokens and the text between", L"A <<\\TqText \"<<\\TqDate>>\">> and <<\\TqFileName>>", 2, 7, 1, 3},
    {"the same copy made again", L"A <<\\TqText \"<<\\TqDate>>\">> and <<\\TqFileName>>", 2, 7, 3, 3},
    {"text only", L"A <<\\TqFileName>>", 0, 1, 1, 0},
    {"no copy at all", L"A <<\\TqFileName>>", 0, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Copies, Unloading, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UnloadCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace

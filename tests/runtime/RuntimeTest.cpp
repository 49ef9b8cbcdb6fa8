// Tests of the stand-in host's runtime services: system variables, message boxes,
// resource modules, the system registry, services and loadable modules.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/HostApplication.h>
#include <tqhost/runtime/HostMemory.h>
#include <tqhost/runtime/MessageBoxes.h>
#include <tqhost/runtime/ModuleNames.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/runtime/Services.h>
#include <tqhost/runtime/SysRegistry.h>
#include <tqhost/runtime/SystemErrors.h>
#include <tqhost/runtime/SystemVariables.h>
#include <tqhost/testing/HostTesting.h>

namespace {

// Both folders come from the build as compile-time strings, so the tests run against the libraries
// and modules of that build and not against an installed copy.
const std::string kLibDir = TQ_BUILD_LIB_DIR;
const std::string kModuleDir = TQ_BUILD_MODULE_DIR;
// Built from kModuleDir, so it must stay below it: variables at namespace scope in one file are
// initialised in the order they are defined.
const std::wstring kResourcePath = TqUt::fromUtf8(kModuleDir + "/TqFieldRes.dll");

// The host's state (system variables, message log, counters, folders) belongs to the process and
// outlives a test. Resetting it on both sides means a test starts from the defaults whatever ran
// before, and leaves nothing behind for tests that do not use this fixture.
class Runtime : public ::testing::Test {
protected:
  void SetUp() override { TqHostTesting::reset(); }
  void TearDown() override { TqHostTesting::reset(); }
};

// Follows LUNITS through its states: the test sets 4, a refusal makes reading fail although a
// value was set, and resetSysVars both lifts the refusal and brings back the default of 2. An
// unknown name, a null name and a null result buffer give RTERROR.
TEST_F(Runtime, SystemVariablesReadSetAndRefused) {
  TqResBuf value;
  ASSERT_EQ(tqedGetVar(L"DEMANDLOAD", &value), RTNORM);
  EXPECT_EQ(value.restype, RTSHORT);
  EXPECT_EQ(value.resval.rint, 3);
  TqHostTesting::setSysVar(L"LUNITS", 4);
  ASSERT_EQ(tqedGetVar(L"lunits", &value), RTNORM);  // names ignore case
  EXPECT_EQ(value.resval.rint, 4);
  TqHostTesting::refuseSysVar(L"LUNITS");
  EXPECT_EQ(tqedGetVar(L"LUNITS", &value), RTERROR);
  EXPECT_EQ(tqedGetVar(L"NOSUCHVAR", &value), RTERROR);
  EXPECT_EQ(tqedGetVar(nullptr, &value), RTERROR);
  EXPECT_EQ(tqedGetVar(L"LUNITS", nullptr), RTERROR);
  TqHostTesting::resetSysVars();
  ASSERT_EQ(tqedGetVar(L"LUNITS", &value), RTNORM);
  EXPECT_EQ(value.resval.rint, 2);
}

// With no application to present them, boxes still answer IDOK and enter one shared log, whether
// they come from AfxMessageBox or from VdHostMessageBox. A null text is logged as an empty string.
TEST_F(Runtime, MessageBoxesAreRecorded) {
  EXPECT_EQ(AfxMessageBox(L"first", MB_OK, 0), IDOK);
  EXPECT_EQ(VdHostMessageBox::simple()->show(L"second", MB_ICONERROR, 7), IDOK);
  AfxMessageBox(nullptr, MB_ICONWARNING);
  const auto& log = TqHostTesting::messages();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].text, L"first");
  EXPECT_EQ(log[1].style, MB_ICONERROR);
  EXPECT_EQ(log[1].helpId, 7u);
  EXPECT_EQ(log[2].text, L"");
  EXPECT_EQ(log[2].style, MB_ICONWARNING);
}

// What a host application's presenter was given, in order.
struct Presented {
  // The two vectors run in parallel: texts[i] and styles[i] belong to the same box.
  std::vector<std::wstring> texts;
  std::vector<unsigned> styles;
  // The returned function captures this, so the Presented object must outlive the application that
  // holds the function. The tests declare it before the application, which is then destroyed
  // first.
  TqHostApplication::MessagePresenter presenter() {
    return [this](const wchar_t* text, unsigned style) {
      texts.emplace_back(text);
      styles.push_back(style);
    };
  }
};

TEST_F(Runtime, MessageBoxesShownBeforeTheHostApplicationArePresentedByItOnceInOrder) {
  AfxMessageBox(L"at start-up", MB_ICONERROR, 0);
  VdHostMessageBox::simple()->show(L"also at start-up", MB_ICONWARNING, 0);
  Presented presented;
  {
    // Making the application hands over the two boxes that were waiting, in the order they were
    // shown, before the next line runs. The box shown afterwards reaches the presenter at once and
    // makes the third.
    TqHostApplication app(presented.presenter());
    EXPECT_EQ(presented.texts, (std::vector<std::wstring>{L"at start-up", L"also at start-up"}));
    EXPECT_EQ(presented.styles, (std::vector<unsigned>{MB_ICONERROR, MB_ICONWARNING}));
    AfxMessageBox(L"while it runs", MB_OK, 0);
    EXPECT_EQ(presented.texts.size(), 3u);
    EXPECT_EQ(presented.texts.back(), L"while it runs");
  }
  // Presented boxes do not come again, and the log keeps every box.
  Presented later;
  // The first application ended with the block above, so this one would receive anything still
  // marked as waiting. It gets nothing, while the log still holds all three boxes: being presented
  // and being logged are tracked apart.
  TqHostApplication next(later.presenter());
  EXPECT_TRUE(later.texts.empty());
  EXPECT_EQ(TqHostTesting::messages().size(), 3u);
}

// A program that makes no application, or makes it too late, still learns of
// every box: those nobody presented reach standard error when it ends, once each
// and in order; those an application presented do not come again.
TEST(RuntimeAtExit, BoxesThatNobodyPresentedReachStandardErrorWhenTheProgramEnds) {
  // The threadsafe style starts the test program afresh for each death test instead of only
  // forking, so the child reaches the statement in a new process, without threads or state
  // inherited from the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    void (*run)();
    // A regular expression for the whole of standard error, anchored at both ends, so an extra or
    // repeated line fails the case and "^$" demands complete silence. The brackets around the
    // severity are escaped because they would otherwise form a character class.
    const char* standardError;
  };
  const Case cases[] = {
      {"no application ever",
       [] {
         AfxMessageBox(L"the catalog was not found", MB_ICONERROR, 0);
         VdHostMessageBox::simple()->show(L"then this", MB_OK, 0);
       },
       "^\\[error\\] the catalog was not found\n\\[message\\] then this\n$"},
      {"an application that presented them",
       [] {
         AfxMessageBox(L"before", MB_ICONWARNING, 0);
         // An empty presenter is enough: a box counts as presented once it has been handed over.
         // "before" goes at construction and "during" while the application lives, so neither is
         // left for the end of the program.
         TqHostApplication app([](const wchar_t*, unsigned) {});
         AfxMessageBox(L"during", MB_OK, 0);
       },
       "^$"},
      {"a box after the application went",
       [] {
         {
           // The inner block destroys the application before the box is shown, so "after" finds no
           // presenter and has to wait for the end of the program.
           TqHostApplication app([](const wchar_t*, unsigned) {});
         }
         AfxMessageBox(L"after", MB_ICONWARNING, 0);
       },
       "^\\[warning\\] after\n$"},
      {"boxes the log forgot",
       [] {
         AfxMessageBox(L"forgotten", MB_OK, 0);
         // Clearing the log also drops the box from those still waiting, so nothing is left to
         // print at exit.
         TqHostTesting::clearMessages();
       },
       "^$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The statement runs in a child process. It resets the host itself because this test has no
    // fixture, and it leaves through std::exit, which runs exit handlers and static destructors;
    // _exit or abort would skip them. The exit code must be 0, so the report may not change how
    // the program ends.
    EXPECT_EXIT(
        {
          TqHostTesting::reset();
          c.run();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), c.standardError);
  }
}

// Two rules are checked. Of two living applications only the one made last is asked, so outer
// stays empty. A box shown from inside a presenter is queued, not nested: "first box" is noted,
// the presenter shows another and returns, and only then does "shown by the presenter" arrive.
TEST_F(Runtime, TheHostApplicationMadeLastPresentsAndABoxShownWhilePresentingWaitsItsTurn) {
  Presented outer;
  TqHostApplication first(outer.presenter());
  std::vector<std::wstring> order;
  bool answered = false;
  TqHostApplication second([&](const wchar_t* text, unsigned) {
    order.emplace_back(text);
    // Without this flag each presented box would show another one, and the queue would never run
    // empty.
    if (!answered) {
      answered = true;
      AfxMessageBox(L"shown by the presenter", MB_OK, 0);
      order.emplace_back(L"presenter returns");
    }
  });
  AfxMessageBox(L"first box", MB_OK, 0);
  EXPECT_EQ(order, (std::vector<std::wstring>{L"first box", L"presenter returns", L"shown by the presenter"}));
  EXPECT_TRUE(outer.texts.empty());
}

// The exception must not escape through AfxMessageBox, whose callers expect a plain answer: "bad"
// still returns IDOK. Nor may it block the queue, so "good" is presented next. Both boxes are in
// the log, which does not depend on the presenter's success.
TEST_F(Runtime, APresenterThatThrowsLosesOnlyItsOwnBox) {
  std::vector<std::wstring> presented;
  TqHostApplication app([&](const wchar_t* text, unsigned) {
    if (std::wstring(text) == L"bad") throw std::runtime_error("presenter failed");
    presented.emplace_back(text);
  });
  EXPECT_EQ(AfxMessageBox(L"bad", MB_OK, 0), IDOK);
  EXPECT_EQ(AfxMessageBox(L"good", MB_OK, 0), IDOK);
  EXPECT_EQ(presented, (std::vector<std::wstring>{L"good"}));
  EXPECT_EQ(TqHostTesting::messages().size(), 2u);
}

// The log and the boxes waiting for an application are cleared together. Otherwise the first
// application made in a later test would be handed boxes from an earlier one.
TEST_F(Runtime, ClearingTheLogForgetsBoxesThatWait) {
  AfxMessageBox(L"from an earlier test", MB_OK, 0);
  TqHostTesting::clearMessages();
  Presented presented;
  TqHostApplication app(presented.presenter());
  EXPECT_TRUE(presented.texts.empty());
}

// Loading the same file twice gives the same handle and one live module with two loads on it. The
// first freeDll leaves the strings readable; the second releases the module, after which the
// handle is refused and string lookups come back empty. A string id the module does not have also
// reads as empty, without an error.
TEST_F(Runtime, ResourceModuleLoadsCountedAndReleases) {
  HINSTANCE a = TqUtResource::loadDll(kResourcePath.c_str(), 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(loadStringFromWin32ResourceDLL(a, 1001).IsEmpty());
  EXPECT_TRUE(loadStringFromWin32ResourceDLL(a, 9999).IsEmpty());
  HINSTANCE b = TqUtResource::loadDll(kResourcePath.c_str(), 0, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(TqHostTesting::counters().liveResourceModules, 1);
  EXPECT_TRUE(TqUtResource::freeDll(a, 0));
  EXPECT_FALSE(loadStringFromWin32ResourceDLL(a, 1001).IsEmpty());  // one load remains
  EXPECT_TRUE(TqUtResource::freeDll(a, 0));
  EXPECT_EQ(TqHostTesting::counters().liveResourceModules, 0);
  EXPECT_FALSE(TqUtResource::freeDll(a, 0));  // released: the handle is no longer known
  EXPECT_TRUE(loadStringFromWin32ResourceDLL(a, 1001).IsEmpty());
  EXPECT_FALSE(TqUtResource::freeDll(nullptr, 0));
}

TEST_F(Runtime, ResourceModuleByFileNameIsFoundInTheResourceFolders) {
  // The test program's own folder holds no resource module.
  EXPECT_EQ(TqUtResource::loadDll(L"TqFieldRes.dll", 0, 0), nullptr);
  // The loader reports failure through the last-error value, here an errno code, so it has to be
  // read before another call can replace it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
  EXPECT_EQ(TqUt::GetSystemErrorMessage(GetLastError()), L"No such file or directory");
  // From here on a bare file name is also looked for in this folder. The path read back from the
  // handle must then equal kResourcePath, which shows which file was picked.
  TqHostTesting::setResourceFolders({kModuleDir});
  HINSTANCE found = TqUtResource::loadDll(L"TqFieldRes.dll", 0, 0);
  ASSERT_NE(found, nullptr);
  wchar_t path[TQ_MAX_PATH] = {};
  EXPECT_GT(GetModuleFileNameW(found, path, TQ_MAX_PATH), 0);
  EXPECT_EQ(std::wstring(path), kResourcePath);
  EXPECT_TRUE(TqUtResource::freeDll(found, 0));
}

TEST_F(Runtime, ResourceModuleThatIsNotAModuleReportsTheLoadersReason) {
  auto file = std::filesystem::temp_directory_path() / "tq_not_a_module.dll";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file, so the text is on disk before loadDll opens it.
  std::ofstream(file) << "plain text\n";
  EXPECT_EQ(TqUtResource::loadDll(TqUt::fromUtf8(file.string()).c_str(), 0, 0), nullptr);
  // The file exists, so the error is the host's own bad-module code and not ENOENT. Its text
  // carries the loader's reason, which names the file, and is expected to end without a full stop.
  EXPECT_EQ(GetLastError(), TQ_ERROR_BAD_MODULE);
  CStdStr reason = TqUt::GetSystemErrorMessage(GetLastError());
  EXPECT_NE(reason.Find(L"tq_not_a_module.dll"), -1) << TqUt::toUtf8(reason.str());
  EXPECT_NE(reason.GetAt(reason.GetLength() - 1), L'.');
  std::filesystem::remove(file);
  EXPECT_EQ(TqUtResource::loadDll(nullptr, 0, 0), nullptr);
}

TEST_F(Runtime, CurrentResourceModuleSwitchesAndFallsBack) {
  HINSTANCE host = AfxGetResourceHandle();
  EXPECT_EQ(host, TqHostTesting::hostResourceModule());
  EXPECT_FALSE(loadStringFromWin32ResourceDLL(host, 1040).IsEmpty());
  HINSTANCE res = TqUtResource::loadDll(kResourcePath.c_str(), 0, 0);
  ASSERT_NE(res, nullptr);
  AfxSetResourceHandle(res);
  EXPECT_EQ(AfxGetResourceHandle(), res);
  // The number 1001 cast to a pointer is a resource id, not an address: the string constructor
  // looks it up in the current resource module. That is why it must match the text read directly
  // from res.
  EXPECT_EQ(CStdStr(reinterpret_cast<const wchar_t*>(1001)), loadStringFromWin32ResourceDLL(res, 1001));
  // The module is freed while it is still the current one, on purpose. The host has to notice and
  // fall back to its own module, or later lookups would use a handle that is gone.
  TqUtResource::freeDll(res, 0);
  EXPECT_EQ(AfxGetResourceHandle(), host);  // a released module is no longer current
}

TEST_F(Runtime, RegistryHoldsTheLinkerAndTheServiceDictionary) {
  TqRxDictionary* registry = tqrxSysRegistry();
  ASSERT_NE(registry, nullptr);
  EXPECT_NE(TqRxDynamicLinker::cast(registry->at(kTqRxDynamicLinkerKey)), nullptr);
  // cast checks the class of the object: the service dictionary is there under its key, but asking
  // for it as a linker gives null.
  EXPECT_EQ(TqRxDynamicLinker::cast(registry->at(kTqRxServiceDictionaryKey)), nullptr);
  TqRxDictionary* services = TqRxDictionary::cast(registry->at(kTqRxServiceDictionaryKey));
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->remove(L"NoSuchService"), nullptr);
  TqRxService* made = tqrxRegisterService(L"TqInlineService");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(tqrxRegisterService(L"TqInlineService"), made);  // one registration per name
  EXPECT_TRUE(tqrxServiceIsRegistered(L"TqInlineService"));
  // remove takes the entry out and hands the object to the caller, who has to delete it.
  // Registering a name again returns the existing object, so there is exactly one to delete.
  TqRxObject* removed = services->remove(L"TqInlineService");
  EXPECT_EQ(removed, made);
  delete removed;
  EXPECT_FALSE(tqrxServiceIsRegistered(L"TqInlineService"));
}

// Serves two tests: as the function of an in-process service, and as an address known to lie in
// the test program itself.
int answerSeven() { return 7; }

// A service can be backed by a table of function pointers instead of a loaded module. Both ways of
// asking must find the same address: the free function takes the symbol as a wide string, the
// linker as a narrow one. A missing symbol and a missing service both give null.
TEST_F(Runtime, InProcessServiceOffersItsFunctions) {
  TqHostTesting::registerService(L"TqProbe", {{"answer", reinterpret_cast<void*>(&answerSeven)}});
  auto fn = reinterpret_cast<int (*)()>(tqrxGetServiceSymbolAddr(L"TqProbe", L"answer"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 7);
  auto* linker = TqRxDynamicLinker::cast(tqrxSysRegistry()->at(kTqRxDynamicLinkerKey));
  EXPECT_EQ(linker->getSymbolAddress(L"TqProbe", "answer"), reinterpret_cast<void*>(&answerSeven));
  EXPECT_EQ(tqrxGetServiceSymbolAddr(L"TqProbe", L"missing"), nullptr);
  EXPECT_EQ(tqrxGetServiceSymbolAddr(L"NoSuchService", L"answer"), nullptr);
  EXPECT_TRUE(TqHostTesting::unregisterService(L"TqProbe"));
  EXPECT_FALSE(TqHostTesting::unregisterService(L"TqProbe"));
}

TEST_F(Runtime, ModulesLoadOnceSendTheirMessagesAndOfferServiceFunctions) {
  TqHostTesting::setModuleFolders({kLibDir});
  ASSERT_TRUE(tqrxLoadModule(L"TqTestModule.bundle", false, true));
  EXPECT_TRUE(tqrxServiceIsRegistered(L"TqTestService"));
  auto answer = reinterpret_cast<int (*)()>(tqrxGetServiceSymbolAddr(L"TqTestService", L"testModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // The counters' addresses are fetched while the service is registered. After the unload the
  // service is gone and they could no longer be looked up by name.
  auto inits = reinterpret_cast<int (*)()>(tqrxGetServiceSymbolAddr(L"TqTestService", L"testModuleInitMessages"));
  auto unloads = reinterpret_cast<int (*)()>(tqrxGetServiceSymbolAddr(L"TqTestService", L"testModuleUnloadMessages"));
  ASSERT_TRUE(inits && unloads);
  // The full path names the module already loaded by its bare file name. The call succeeds, but
  // the module must not be initialised again, so its count stays at 1.
  EXPECT_TRUE(tqrxLoadModule(TqUt::fromUtf8(kLibDir + "/TqTestModule.bundle").c_str(), true, false));
  EXPECT_EQ(inits(), 1);  // loaded already: no second message
  EXPECT_TRUE(tqrxAppIsLoaded(L"TqTestModule.bundle"));
  EXPECT_TRUE(tqrxAppIsLoaded(L"/another/folder/tqtestmodule.BUNDLE"));  // by file name, any case
  EXPECT_FALSE(tqrxAppIsLoaded(L"Other.bundle"));

  const auto& attempts = TqHostTesting::loadAttempts();
  // Both calls are logged, including the second one that found the module already loaded.
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[0].name, L"TqTestModule.bundle");
  EXPECT_FALSE(attempts[0].printIt);
  EXPECT_TRUE(attempts[0].asCommand);
  EXPECT_TRUE(attempts[0].loaded);

  // Keep the module loaded while its counter is read after the unload message.
  void* pin = dlopen((kLibDir + "/TqTestModule.bundle").c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD only gives a handle if the module is already in memory, so a non-null pin proves
  // it is loaded and adds a reference. Without that reference, the unload below could unmap the
  // code that unloads points to.
  ASSERT_NE(pin, nullptr);
  EXPECT_TRUE(tqrxUnloadModule(L"TqTestModule.bundle"));
  EXPECT_EQ(unloads(), 1);
  EXPECT_FALSE(tqrxServiceIsRegistered(L"TqTestService"));
  EXPECT_FALSE(tqrxAppIsLoaded(L"TqTestModule.bundle"));
  // The host has forgotten the module although the pin still keeps it in memory: its own record
  // decides, not the dynamic loader's.
  EXPECT_FALSE(tqrxUnloadModule(L"TqTestModule.bundle"));
  dlclose(pin);
}

TEST_F(Runtime, ModulesThatCannotLoadGiveFalse) {
  TqHostTesting::setModuleFolders({kLibDir});
  EXPECT_FALSE(tqrxLoadModule(L"NoSuch.bundle", true, true));
  EXPECT_FALSE(tqrxLoadModule(nullptr, false, false));
  auto file = std::filesystem::temp_directory_path() / "tq_broken.bundle";
  std::ofstream(file) << "not a module";
  EXPECT_FALSE(tqrxLoadModule(TqUt::fromUtf8(file.string()).c_str(), false, false));
  EXPECT_EQ(GetLastError(), TQ_ERROR_BAD_MODULE);
  std::filesystem::remove(file);
  // Each call leaves an attempt, the one with a null name included, and all three are marked as
  // not loaded.
  ASSERT_EQ(TqHostTesting::loadAttempts().size(), 3u);
  for (const auto& a : TqHostTesting::loadAttempts()) EXPECT_FALSE(a.loaded);
}

TEST_F(Runtime, SpecialModulesAreListedInOrderWithNullEntries) {
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", L"/hooks/One.bundle");
  TqHostTesting::registerSpecialModule(L"OTHER", L"/other/Two.bundle");
  // A null path is kept as a null entry in its place, so the list for this key has three entries
  // with a null at index 1. Callers have to check an entry before reading its modulePath.
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", nullptr);
  TqHostTesting::registerSpecialModule(L"FIELDDIALOGHOOKS", L"/hooks/Three.bundle");
  TqSpecialModuleList list;
  EXPECT_TRUE(tqrxReadRegisteredSpecialModules(L"FIELDDIALOGHOOKS", list));
  ASSERT_EQ(list.length(), 3);
  EXPECT_EQ(list.at(0)->modulePath, L"/hooks/One.bundle");
  EXPECT_EQ(list.at(1), nullptr);
  EXPECT_EQ(list.at(2)->modulePath, L"/hooks/Three.bundle");
  TqSpecialModuleList none;
  EXPECT_FALSE(tqrxReadRegisteredSpecialModules(L"NOTHING", none));
  EXPECT_EQ(none.length(), 0);
}

TEST_F(Runtime, ModuleNamesAndHandles) {
  wchar_t name[TQ_MAX_PATH] = {};
  // An address inside the host library; the lookup answers with the file of the module that
  // contains it.
  const void* hostCode = reinterpret_cast<const void*>(&tqrxLoadModule);
  ASSERT_TRUE(GetCurrentModuleNameW(name, TQ_MAX_PATH, hostCode));
  std::wstring path(name);
  // The file itself, whichever of the library's names the loader went by.
  EXPECT_EQ(path, TqUt::fromUtf8(std::filesystem::canonical(kLibDir + "/libTqHost.so").string()));
  wchar_t tiny[4];
  EXPECT_FALSE(GetCurrentModuleNameW(tiny, 4, hostCode));  // does not fit
  // The size counts the terminating null: the path's length is one too few.
  std::vector<wchar_t> exact(path.size() + 1, L'#');
  EXPECT_FALSE(GetCurrentModuleNameW(exact.data(), static_cast<int>(path.size()), hostCode));
  EXPECT_EQ(exact[path.size()], L'#') << "nothing written past the size";
  ASSERT_TRUE(GetCurrentModuleNameW(exact.data(), static_cast<int>(path.size() + 1), hostCode));
  EXPECT_EQ(std::wstring(exact.data()), path);
  EXPECT_FALSE(GetCurrentModuleNameW(name, TQ_MAX_PATH, nullptr));
  HMODULE module = GetModuleHandle(name);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandle(name), module);
  wchar_t back[TQ_MAX_PATH] = {};
  EXPECT_GT(GetModuleFileNameW(module, back, TQ_MAX_PATH), 0);
  EXPECT_EQ(std::wstring(back), path);
  EXPECT_EQ(GetModuleHandle(L"/no/such/library.so"), nullptr);
  ASSERT_TRUE(GetCurrentModuleNameW(name, TQ_MAX_PATH, reinterpret_cast<const void*>(&answerSeven)));
  EXPECT_NE(std::wstring(name).find(L"test_runtime"), std::wstring::npos);  // the program itself
}

// Null is copied as an empty buffer of its own, which counts as live and must be freed like the
// other: 2 live, then 0. Deleting null leaves the count as it was.
TEST_F(Runtime, HostStringBuffersAreCounted) {
  wchar_t* copy = tqutNewString(L"12/22/2026");
  EXPECT_STREQ(copy, L"12/22/2026");
  wchar_t* empty = tqutNewString(nullptr);
  EXPECT_STREQ(empty, L"");
  EXPECT_EQ(TqHostTesting::counters().liveStringBuffers, 2);
  tqutDelBuffer(copy);
  tqutDelBuffer(empty);
  tqutDelBuffer(nullptr);
  EXPECT_EQ(TqHostTesting::counters().liveStringBuffers, 0);
}

TEST_F(Runtime, SystemErrorTextsEndWithoutAFullStop) {
  SetLastError(EACCES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EACCES));
  EXPECT_EQ(TqUt::GetSystemErrorMessage(EACCES), L"Permission denied");
  EXPECT_FALSE(TqUt::GetSystemErrorMessage(TQ_ERROR_BAD_MODULE).IsEmpty());
}

}  // namespace

// What the tests of the data type, format and unit services share: the field
// manager's catalog loaded from a fixture or a file written for a test, the test
// strings as the host's current resource module, and records owned as a caller owns them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/testing/HostTesting.h>
#include "../xml/TestFiles.h"

// Value types and unit type bits of the catalog's word maps, as the tests name them.
namespace TqTypes {
inline constexpr std::int32_t kLong = 1;
inline constexpr std::int32_t kDouble = 2;
inline constexpr std::int32_t kString = 4;
inline constexpr std::int32_t kDate = 8;
inline constexpr std::int32_t kPoint = 0x10;
inline constexpr std::int32_t kDistance = 1;
inline constexpr std::int32_t kAngle = 2;
inline constexpr std::int32_t kArea = 4;
inline constexpr std::int32_t kVolume = 8;
inline constexpr std::int32_t kCurrency = 0x10;
inline constexpr std::int32_t kPercentage = 0x20;
}  // namespace TqTypes

// The records a query handed to the caller, deleted as the caller must delete
// them: every one, those that were in the array before the query included.
template <class Record>
struct CallerRecords {
  CallerRecords() = default;
  CallerRecords(const CallerRecords&) = delete;
  CallerRecords& operator=(const CallerRecords&) = delete;
  ~CallerRecords() {
    for (Record* record : array) delete record;
  }
  Record* at(int index) const { return array.GetAt(index); }
  int size() const { return array.GetSize(); }

  CTypedPtrArray<Record*> array;
};

// The fixture: the host as at start-up, the test strings as the current resource
// module, and the field manager's catalog empty before and after each test.
class FormatsTest : public ::testing::Test {
protected:
  void SetUp() override {
    TqHostTesting::reset();
    catalog()->Reset();
    strings_ = TqUtResource::loadDll(TqUt::fromUtf8(TQ_BUILD_LIB_DIR "/TqTestStrings.dll").c_str(), 0, 0);
    ASSERT_NE(strings_, nullptr);
    AfxSetResourceHandle(strings_);
  }
  void TearDown() override {
    catalog()->Reset();
    AfxSetResourceHandle(nullptr);
    TqUtResource::freeDll(strings_, 0);
    TqHostTesting::reset();
  }

  // The catalog that the services read: the field manager's.
  static CTqFdUiFieldCatalog* catalog() { return TqFdUiGetFieldCatalog(); }

  // The path of the fixture catalog beside the tests.
  static std::wstring fixtureCatalog() {
    return TqUt::fromUtf8(std::string(TQ_TEST_SOURCE_DIR) + "/data/base/Support/TqFields.fdc");
  }
  // Loads the fixture catalog into the field manager's catalog.
  static void loadFixture() { ASSERT_TRUE(catalog()->Load(fixtureCatalog().c_str())); }
  // Loads a catalog whose Torquel element holds `torquel`, written for the test.
  void loadCatalog(const std::string& torquel, const std::string& name = "catalog.fdc") {
    std::string xml = "<?xml version=\"1.0\"?>\n<FieldCatalog><Torquel>\n" + torquel + "\n</Torquel></FieldCatalog>\n";
    std::wstring path = TqUt::fromUtf8(folder_.write(name, xml));
    ASSERT_TRUE(catalog()->Load(path.c_str()));
  }

  static int liveElements() { return TqHostTesting::counters().liveFormatElements; }
  static int liveBuffers() { return TqHostTesting::counters().liveStringBuffers; }

  TempFolder folder_;
  HINSTANCE strings_ = nullptr;
};

inline std::string printable(const wchar_t* text) { return text ? TqUt::toUtf8(text) : std::string("(null)"); }

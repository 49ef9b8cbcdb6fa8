// Tests of the host's arrays and path helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/base/HostTypes.h>
#include <tqhost/base/PathUtil.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/base/TqArray.h>

namespace {

// Pins down how the host's two array classes handle insertion, growth and indexes out of range,
// and how the path helpers join, strip and look up paths. Each test builds its own arrays and
// buffers, so no state passes between them. The join and strip tests edit their buffers in place,
// so they compare the buffer after the call as well as any result returned.
TEST(TqArray, InsertionMovesLaterElementsUp) {
  TqArray<int> a;
  EXPECT_EQ(a.growLength(), 8);
  for (int i = 0; i < 3; ++i) a.append(i);
  EXPECT_TRUE(a.insertAt(1, 9));
  EXPECT_TRUE(a.insertAt(4, 7));   // at the length: appends
  EXPECT_FALSE(a.insertAt(6, 5));  // past the length
  EXPECT_FALSE(a.insertAt(-1, 5));
  ASSERT_EQ(a.length(), 5);
  const int expected[] = {0, 9, 1, 2, 7};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], expected[i]);
  EXPECT_EQ(a.find(2), 3);
  EXPECT_TRUE(a.removeAt(0));
  // Four elements remain after the removal above, so index 4 is one past the last.
  EXPECT_FALSE(a.removeAt(4));
  EXPECT_EQ(a[0], 9);
}

TEST(TqArray, GrowsByAtLeastTheGrowthStep) {
  TqArray<int> a(0, 8);
  a.append(1);
  EXPECT_GE(a.physicalLength(), 8);
  int reallocations = 0;
  int capacity = a.physicalLength();
  for (int i = 0; i < 100000; ++i) {
    a.append(i);
    if (a.physicalLength() != capacity) {
      ++reallocations;
      capacity = a.physicalLength();
    }
  }
  // Growing by 8 at a time would take about 12,500 reallocations here, while doubling from 8 takes
  // 14.
  EXPECT_LT(reallocations, 40);  // geometric, not one per growth step
  a.setLogicalLength(0);
  EXPECT_EQ(a.length(), 0);
  EXPECT_GE(a.physicalLength(), 100000);  // storage stays
}

TEST(CTypedPtrArray, OutOfRangeIsHarmless) {
  int x = 1, y = 2;
  CTypedPtrArray<int*> a;
  EXPECT_EQ(a.Add(&x), 0);
  EXPECT_EQ(a.Add(&y), 1);
  EXPECT_EQ(a.GetAt(1), &y);
  EXPECT_EQ(a.GetAt(2), nullptr);
  EXPECT_EQ(a.GetAt(-1), nullptr);
  a.InsertAt(0, &y);
  a.InsertAt(9, &x);
  a.RemoveAt(9);
  // Two adds and the insertion at 0 account for the three elements; the calls with index 9 leave
  // the size alone.
  ASSERT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[0], &y);
}

TEST(Paths, AppendJoinsAndRefusesWhatDoesNotFit) {
  wchar_t path[TQ_MAX_PATH] = L"/opt/host";
  ASSERT_TRUE(PathAppend(path, L"Support"));
  ASSERT_TRUE(PathAppend(path, L"TqFields.fdc"));
  EXPECT_STREQ(path, L"/opt/host/Support/TqFields.fdc");
  wchar_t slashed[TQ_MAX_PATH] = L"/opt/host/";
  // A slash on both sides of the join still gives a single separator.
  ASSERT_TRUE(PathAppend(slashed, L"/Support"));
  EXPECT_STREQ(slashed, L"/opt/host/Support");
  wchar_t empty[TQ_MAX_PATH] = L"";
  // An empty buffer takes the piece as it is, with no separator in front.
  ASSERT_TRUE(PathAppend(empty, L"Support"));
  EXPECT_STREQ(empty, L"Support");

  // A result of TQ_MAX_PATH characters or more is refused and the buffer kept.
  std::wstring tooLong(TQ_MAX_PATH - 8, L'a');
  wchar_t big[TQ_MAX_PATH];
  std::wcscpy(big, tooLong.c_str());
  EXPECT_FALSE(PathAppend(big, L"Support"));  // 1016 + 1 + 7 characters and the null: 1025
  EXPECT_EQ(std::wstring(big), tooLong);
  std::wstring fits(TQ_MAX_PATH - 9, L'a');
  std::wcscpy(big, fits.c_str());
  EXPECT_TRUE(PathAppend(big, L"Support"));  // 1015 + 1 + 7 characters and the null: 1024
  EXPECT_FALSE(PathAppend(nullptr, L"x"));
  EXPECT_FALSE(PathAppend(big, nullptr));
}

TEST(Paths, StripKeepsTheFileName) {
  wchar_t a[TQ_MAX_PATH] = L"/modules/hooks/HookOne.bundle";
  PathStripPathW(a);
  EXPECT_STREQ(a, L"HookOne.bundle");
  wchar_t b[TQ_MAX_PATH] = L"plain.bundle";
  PathStripPathW(b);
  EXPECT_STREQ(b, L"plain.bundle");
  // Nothing follows the last slash, so there is no file name to keep and the path stays whole.
  wchar_t c[TQ_MAX_PATH] = L"/folder/";
  PathStripPathW(c);
  EXPECT_STREQ(c, L"/folder/");
  // With no result to compare, this checks only that a null path returns normally.
  PathStripPathW(nullptr);
}

TEST(Paths, FileExistsForFilesAndFolders) {
  auto dir = std::filesystem::temp_directory_path();
  EXPECT_TRUE(PathFileExists(TqUt::fromUtf8(dir.string()).c_str()));
  EXPECT_FALSE(PathFileExists(L"/no/such/file/anywhere"));
  EXPECT_FALSE(PathFileExists(nullptr));
  EXPECT_FALSE(PathFileExists(L""));
}

}  // namespace

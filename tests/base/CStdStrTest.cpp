#include <gtest/gtest.h>
#include "base/CStdStr.h"
TEST(CStdStr, Smoke) { CStdStr s(L"x"); EXPECT_EQ(s.GetLength(), 1); }

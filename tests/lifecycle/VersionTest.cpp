// The versions of the two libraries: what a program was compiled against agrees
// with what it runs with, in both forms, and the run-time text is the build's
// whole version.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include <tqfdui/lifecycle/Version.h>
#include <tqhost/base/Version.h>

namespace {

// Runs the same checks over a table with one row per library. The version macros fixed at compile
// time must agree among themselves, and the functions called at run time must then return the same
// number and text. A difference between the two means that the headers and the loaded library do
// not belong together.
struct VersionCase {
  const char* library;
  int compiled;
  const char* compiledText;
  int major, minor, patch;
  int (*number)();
  const char* (*text)();
};

TEST(Versions, TheLoadedLibrariesAreTheOnesCompiledAgainst) {
  const VersionCase cases[] = {
      {"TqFdUi", TQFDUI_VERSION, TQFDUI_VERSION_STRING, TQFDUI_VERSION_MAJOR, TQFDUI_VERSION_MINOR,
       TQFDUI_VERSION_PATCH, &TqFdUiGetVersion, &TqFdUiGetVersionString},
      {"TqHost", TQHOST_VERSION, TQHOST_VERSION_STRING, TQHOST_VERSION_MAJOR, TQHOST_VERSION_MINOR,
       TQHOST_VERSION_PATCH, &TqHostGetVersion, &TqHostGetVersionString},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.library);
    EXPECT_EQ(c.compiled, c.major * 10000 + c.minor * 100 + c.patch);
    EXPECT_EQ(std::string(c.compiledText),
              std::to_string(c.major) + "." + std::to_string(c.minor) + "." + std::to_string(c.patch));
    EXPECT_EQ(c.number(), c.compiled);
    ASSERT_NE(c.text(), nullptr);
    // The release numbers, and for a snapshot +git<date>.<commit>: the build's version.
    EXPECT_STREQ(c.text(), TQ_TEST_VERSION_FULL);
    const std::string text = c.text();
    EXPECT_EQ(text.rfind(c.compiledText, 0), 0u) << text;
    const std::string suffix = text.substr(std::string(c.compiledText).size());
    EXPECT_TRUE(suffix.empty() || std::regex_match(suffix, std::regex(R"(\+git20[0-9]{6}\.[0-9a-f]{8})"))) << text;
  }
}

}  // namespace

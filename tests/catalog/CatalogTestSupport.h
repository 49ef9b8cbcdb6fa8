// What the catalog tests share: catalog files written for a test, the test
// strings as the host's current resource module, and the messages shown.
#pragma once

#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include <tqfdui/catalog/CatalogXml.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/testing/HostTesting.h>
#include "../xml/TestFiles.h"

// The fixture of catalog tests: a folder for files, the test strings as the
// current resource module, and a clean record of messages.
class CatalogTest : public ::testing::Test {
protected:
  void SetUp() override {
    TqHostTesting::clearMessages();
    strings_ = TqUtResource::loadDll(TqUt::fromUtf8(TQ_BUILD_LIB_DIR "/TqTestStrings.dll").c_str(), 0, 0);
    ASSERT_NE(strings_, nullptr);
    AfxSetResourceHandle(strings_);
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    TqUtResource::freeDll(strings_, 0);
    TqHostTesting::clearMessages();
  }

  // Writes a file into the test's folder and returns its path as a wide text.
  std::wstring file(const std::string& name, std::string_view content) {
    return TqUt::fromUtf8(folder_.write(name, content));
  }
  // A catalog document around the given content of Torquel.
  static std::string catalogXml(const std::string& torquel) {
    return "<?xml version=\"1.0\"?>\n<FieldCatalog>\n<Torquel>\n" + torquel + "\n</Torquel>\n</FieldCatalog>\n";
  }
  // The path of a fixture file beside the catalog tests (which the tool's
  // catalog commands read too).
  static std::string fixturePath(const std::string& name) {
    return std::string(TQ_SOURCE_ROOT) + "/tests/catalog/data/" + name;
  }
  static std::wstring fixture(const std::string& name) { return TqUt::fromUtf8(fixturePath(name)); }
  static std::string readFixture(const std::string& name) {
    std::string path = fixturePath(name);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::string text;
    if (!in) return text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    std::fclose(in);
    return text;
  }
  static const std::vector<TqHostTesting::MessageRecord>& messages() { return TqHostTesting::messages(); }

  TempFolder folder_;
  HINSTANCE strings_ = nullptr;
};

// The global locale for the length of a scope.
class GlobalLocale {
public:
  explicit GlobalLocale(const std::locale& locale) : previous_(std::locale::global(locale)) {}
  GlobalLocale(const GlobalLocale&) = delete;
  GlobalLocale& operator=(const GlobalLocale&) = delete;
  ~GlobalLocale() { std::locale::global(previous_); }

private:
  std::locale previous_;
};

// The classic locale and those of a few others that the machine offers.
inline std::vector<std::locale> localesToTry() {
  std::vector<std::locale> locales{std::locale::classic()};
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
    try {
      locales.emplace_back(name);
    } catch (const std::runtime_error&) {
      // not installed here
    }
  }
  return locales;
}

// A text as it stands in an attribute or an element of a catalog file.
inline std::string xmlEscaped(const std::wstring& text) {
  std::string out;
  for (char c : TqUt::toUtf8(text)) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '"')
      out += "&quot;";
    else if (c == '\t')
      out += "&#9;";
    else
      out += c;
  }
  return out;
}

// Parses a document held in memory and releases it at the end of the scope.
struct ParsedXml {
  explicit ParsedXml(std::string_view xml) { document = TqXmlParseMemory(xml, kCFXMLParserSkipWhitespace); }
  ParsedXml(const ParsedXml&) = delete;
  ParsedXml& operator=(const ParsedXml&) = delete;
  ~ParsedXml() { CFRelease(document); }
  // The first top-level element.
  TqXmlNode* element() const {
    for (int i = 0; i < TqXmlNodeGetChildCount(document); ++i)
      if (IsNodeElementType(TqXmlNodeGetChildAtIndex(document, i))) return TqXmlNodeGetChildAtIndex(document, i);
    return nullptr;
  }
  TqXmlNode* document = nullptr;
};

// Parsing and the platform's strings and URLs when an allocation fails: each
// allocation fails in turn; what comes back is null (out of memory) or the
// whole result, no exception leaves the host, and nothing made on the way stays
// alive. The sanitizer build finds any memory lost on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tqhost/testing/AllocationTesting.h>
#include <tqhost/testing/HostTesting.h>
#include <tqhost/xml/CFString.h>
#include <tqhost/xml/CFURL.h>
#include <tqhost/xml/XmlTree.h>
#include "TestFiles.h"

namespace {

// Calls `work` (n, failed) for n = 1, 2, ... with the n-th allocation failing,
// until a call in which none failed; `work` gets how many did. Returns how many
// calls there were.
template <class Work>
long eachAllocationFailing(Work&& work) {
  for (long n = 1;; ++n) {
    bool threw = false;
    long failed = 0;
    {
      TqHostTesting::FailingAllocation failing(n);
      try {
        work(n, failed);
      } catch (...) {
        threw = true;
      }
      failed = TqHostTesting::allocationsFailed();
    }
    EXPECT_FALSE(threw) << "allocation " << n;
    if (failed == 0) return n;
  }
}

// A document of every node kind, with enough text that the tree's pool grows
// through several blocks and the parser reads it in several pieces.
std::string bigDocument() {
  std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"entity\">]><r a=\"1\" b=\"2\">";
  for (int i = 0; i < 3000; ++i) {
    std::string n = std::to_string(i);
    xml += "<item id=\"" + n + "\" name=\"Item " + n + "\">text &e; " + n + "<!--c" + n + "--><?pi " + n +
           "?><![CDATA[cdata " + n + "]]></item>\n";
  }
  xml += std::string(300000, 'x') + "</r>";
  return xml;
}

TEST(XmlOutOfMemory, AParseFailsWholeOrGivesTheWholeDocument) {
  const std::string xml = bigDocument();
  TempFolder folder;
  const std::wstring path = folder.wide(folder.write("big.xml", xml));
  const int documents = TqHostTesting::counters().liveXmlDocuments;
  for (bool fromFile : {false, true}) {
    long calls = eachAllocationFailing([&](long n, long&) {
      TqXmlParseResult result;
      TqXmlNode* doc = fromFile ? TqXmlParseFile(path.c_str(), kCFXMLParserSkipWhitespace, &result)
                                : TqXmlParseMemory(xml, kCFXMLParserSkipWhitespace, &result);
      if (!doc) {
        EXPECT_EQ(result.status, TqXmlStatus::OutOfMemory) << "allocation " << n;
        return;
      }
      EXPECT_EQ(TqXmlNodeGetChildCount(TqXmlNodeGetChildAtIndex(doc, 1)), 3001) << "allocation " << n;
      CFRelease(doc);
    });
    EXPECT_GT(calls, 20) << "the parse made its allocations";
    EXPECT_EQ(TqHostTesting::counters().liveXmlDocuments, documents);
  }
}

// A file large enough that the parser's buffer, the pool's blocks and the
// nodes' blocks are mapped as huge pages, each mapping counting as an
// allocation: each of the first allocations of the parse, and points spread
// over all of them, failing in turn (once, and then from it on) gives null (out
// of memory) or the whole document, and leaves no document alive.
TEST(XmlOutOfMemory, ALargeFileWithMappedMemoryFailsWholeOrGivesTheWholeDocument) {
  std::string xml = "<r>";
  int items = 0;
  for (; xml.size() < std::size_t{17} * 1024 * 1024; ++items)
    xml += "<item n=\"" + std::to_string(items) + "\">text " + std::to_string(items) + "</item>\n";
  xml += "</r>";
  TempFolder folder;
  const std::wstring path = folder.wide(folder.write("large.xml", xml));
  const int documents = TqHostTesting::counters().liveXmlDocuments;
  long allocations = 0;
  {
    TqHostTesting::FailingAllocation counting(0);
    TqXmlNode* doc = TqXmlParseFile(path.c_str(), kCFXMLParserSkipWhitespace, nullptr);
    allocations = TqHostTesting::allocationsCounted();
    ASSERT_NE(doc, nullptr);
    CFRelease(doc);
  }
  std::vector<long> points;
  for (long n = 1; n <= 40; ++n) points.push_back(n);
  for (long k = 1; k <= 8; ++k) points.push_back(allocations * k / 9);
  for (long back = 3; back >= 1; --back) points.push_back(allocations - back + 1);
  for (bool andAfter : {false, true}) {
    for (long n : points) {
      bool threw = false;
      TqXmlParseResult result;
      TqXmlNode* doc = nullptr;
      long failed = 0;
      {
        TqHostTesting::FailingAllocation failing(n, andAfter);
        try {
          doc = TqXmlParseFile(path.c_str(), kCFXMLParserSkipWhitespace, &result);
        } catch (...) {
          threw = true;
        }
        failed = TqHostTesting::allocationsFailed();
      }
      EXPECT_FALSE(threw) << "allocation " << n << (andAfter ? " and after" : "");
      EXPECT_NE(failed, 0) << "allocation " << n << ": the parse makes as many allocations each time";
      if (!doc) {
        EXPECT_EQ(result.status, TqXmlStatus::OutOfMemory) << "allocation " << n << (andAfter ? " and after" : "");
        continue;
      }
      EXPECT_EQ(TqXmlNodeGetChildCount(TqXmlNodeGetChildAtIndex(doc, 0)), items) << "allocation " << n;
      CFRelease(doc);
    }
  }
  EXPECT_EQ(TqHostTesting::counters().liveXmlDocuments, documents);
}

TEST(XmlOutOfMemory, StringsAndURLsAreNullWhenTheyCannotBeMade) {
  const int objects = TqHostTesting::counters().liveCFObjects;
  const std::wstring longPath = L"/folder/" + std::wstring(500, L'p') + L"/file.fdc";
  const std::size_t longBytes = TqUt::toUtf8(longPath).size();
  // Nothing in here allocates but the host.
  eachAllocationFailing([&](long, long&) {
    CFStringRef text = CreateCFStringFromUTF32(longPath.c_str());
    CFURLRef url = text ? CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false) : nullptr;
    CFStringRef back = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    CStdStr wide;
    if (back && CFString2CString(back, wide)) {
      EXPECT_TRUE(wide == longPath.c_str());
    }
    TqCFTempString temporary(longPath.c_str());  // long: held on the heap, or null
    if (temporary.ref()) {
      EXPECT_EQ(TqCFStringGetUtf8(temporary.ref()).size(), longBytes);
    }
    CFRelease(back);
    CFRelease(url);
    CFRelease(text);
  });
  EXPECT_EQ(TqHostTesting::counters().liveCFObjects, objects);
  // The URL form of the parse, which makes and releases a path of its own.
  TempFolder folder;
  CFStringRef text = CreateCFStringFromUTF32(folder.wide(folder.write("u.xml", "<r>ok</r>")).c_str());
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false);
  CFRelease(text);
  const int documents = TqHostTesting::counters().liveXmlDocuments;
  bool made = false;
  eachAllocationFailing([&](long n, long&) {
    TqXmlNode* doc = CFXMLTreeCreateWithDataFromURL(nullptr, url, 8, 1);
    made = doc != nullptr;
    // A document that comes back is whole: its one element with its text.
    if (doc) {
      EXPECT_EQ(TqXmlNodeGetChildCount(TqXmlNodeGetChildAtIndex(doc, 0)), 1) << "allocation " << n;
    }
    CFRelease(doc);
  });
  EXPECT_TRUE(made) << "with every allocation made, the URL gives its document";
  CFRelease(url);
  EXPECT_EQ(TqHostTesting::counters().liveXmlDocuments, documents);
  EXPECT_EQ(TqHostTesting::counters().liveCFObjects, objects);
}

}  // namespace

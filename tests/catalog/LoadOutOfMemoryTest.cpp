// A catalog load that runs out of memory at any of its allocations: no
// exception leaves the library, a failed load returns false and keeps the old
// catalog whole, a load that returns true holds the new file exactly, and
// nothing opened on the way (platform strings, URLs, parsed documents) stays
// open. The sanitizer build finds any memory lost on the way.
#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include <tqfdui/catalog/CatalogXml.h>
#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/testing/AllocationTesting.h>
#include <tqhost/testing/HostTesting.h>
#include "CatalogTestSupport.h"

namespace {

// The whole content of a catalog as one text, to tell whether a load changed it.
std::wstring summary(const CTqFdUiFieldCatalog& catalog) {
  std::wstring out = catalog.GetPath().str() + L"\n";
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    const CTqFdUiField* f = catalog.GetFieldAt(i);
    out += L"field " + std::to_wstring(f->fieldId) + L"|" + f->evalId.str() + L"|" + f->name.str() + L"|" +
           std::to_wstring(f->fieldType) + L"|" + f->displayName.GetSource().str() + L"|" +
           std::to_wstring(f->displayName.GetResourceId()) + L"|" + f->fieldCode.GetSource().str() + L"|" +
           f->fieldFormatType.str() + L"|" + f->fieldFormat.str() + L"|" + f->fieldCategories.str() + L"|" +
           f->optionDialogClass.str() + L"|" + std::to_wstring(f->evalOption) + L"|" + std::to_wstring(f->visible) +
           L"\n";
  }
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    const CTqFdUiFieldCategory* c = catalog.GetCategoryAt(i);
    out += L"category " + std::to_wstring(c->catId) + L"|" + c->name.str() + L"|" + c->displayName.GetSource().str() +
           L"|" + std::to_wstring(c->visible) + L"|" + std::to_wstring(c->fields.GetSize()) + L":";
    for (const CTqFdUiField* member : c->fields) out += L" " + std::to_wstring(member->fieldId);
    out += L"\n";
  }
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    const CTqFdUiDataType* d = catalog.GetDataTypeAt(i);
    out += L"datatype " + d->name.str() + L"|" + d->displayName.GetSource().str() + L"|" +
           std::to_wstring(d->dataType.valueType) + L"|" + std::to_wstring(d->dataType.unitType) + L"|" +
           d->formatType.str() + L"|" + d->format.str() + L"\n";
  }
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    const CTqFdUiUnit* u = catalog.GetUnitAt(i);
    out += L"unit " + u->name.str() + L"|" + u->displayName.str() + L"|" + std::to_wstring(u->position) + L"|" +
           std::to_wstring(u->unitType) + L"|" + std::to_wstring(u->unitFormat) + L"|" +
           std::to_wstring(u->conversionFactor) + L"\n";
  }
  for (int i = 0; i < catalog.GetFormatTypeCount(); ++i) {
    const CTqFdUiFieldFormatType* t = catalog.GetFormatTypeAt(i);
    out += L"formattype " + t->name.str() + L"|" + t->helpText.GetSource().str() + L"|" +
           std::to_wstring(t->formats.size()) + L"\n";
    for (const auto& format : t->formats)
      out += L"  format " + format->displayName.GetText().str() + L"|" + format->formatString.GetSource().str() + L"|" +
             format->version.str() + L"\n";
  }
  return out;
}

// Runs `work` with the n-th allocation failing (and every one after it with
// `andAfter`); tells whether an exception came out and how many allocations
// failed. Nothing here allocates while the failure is armed.
template <class Work>
bool runFailing(long n, bool andAfter, Work&& work, long& failed) {
  bool threw = false;
  {
    TqHostTesting::FailingAllocation failing(n, andAfter);
    try {
      work();
    } catch (...) {
      threw = true;
    }
    failed = TqHostTesting::allocationsFailed();
  }
  return threw;
}

// A catalog of `fields` fields in fields / 100 categories, each field with
// every item and naming three categories.
std::string largeCatalog(int fields) {
  const int categories = fields / 100;
  std::string xml = "<?xml version=\"1.0\"?>\n<FieldCatalog><Torquel><Fields>\n";
  for (int i = 0; i < fields; ++i) {
    const std::string id = std::to_string(i + 1);
    xml += "<Field fieldId=\"" + id + "\" name=\"Field" + id + "\" evalId=\"TqDate\" fieldFormat=\"M/d\">" +
           "<DisplayName>Field " + id + "</DisplayName><FieldCode>\\TqDate \\f \"M/d\"</FieldCode>" +
           "<FieldCategories>Category" + std::to_string(i % categories) + "; Category" +
           std::to_string((i * 7 + 1) % categories) + ", Category" + std::to_string((i * 13 + 2) % categories) +
           "</FieldCategories><OptionDialog class=\"Dlg\"/></Field>\n";
  }
  xml += "</Fields><Categories>\n";
  for (int c = 0; c < categories; ++c)
    xml += "<Category catId=\"" + std::to_string(c) + "\" name=\"Category" + std::to_string(c) + "\"/>\n";
  return xml + "</Categories></Torquel></FieldCatalog>\n";
}

class LoadOutOfMemoryTest : public CatalogTest {
protected:
  static int liveDocuments() { return TqHostTesting::counters().liveXmlDocuments; }
  static int liveObjects() { return TqHostTesting::counters().liveCFObjects; }

  // Loads `path` over `catalog` with the n-th allocation failing (and every one
  // after it with `andAfter`): no exception comes out, nothing stays open, and
  // the catalog is as it was (`before`) or holds the file whole (`wanted`).
  // Tells whether the load succeeded; `failed` gets how many allocations failed.
  static bool loadFailing(CTqFdUiFieldCatalog& catalog, const std::wstring& path, long n, bool andAfter,
                          const std::wstring& before, const std::wstring& wanted, long& failed) {
    const int documents = liveDocuments();
    const int objects = liveObjects();
    bool loaded = false;
    EXPECT_FALSE(runFailing(
        n, andAfter, [&] { loaded = catalog.Load(path.c_str()); }, failed))
        << "allocation " << n;
    EXPECT_EQ(liveDocuments(), documents) << "allocation " << n;
    EXPECT_EQ(liveObjects(), objects) << "allocation " << n;
    const std::vector<TqHostTesting::MessageRecord> shown = messages();
    TqHostTesting::clearMessages();
    if (!loaded && !andAfter) {
      // With memory back, the user is told why: out of memory (string 1003), naming the file.
      EXPECT_EQ(shown.size(), 1u) << "allocation " << n;
      for (const TqHostTesting::MessageRecord& m : shown) {
        EXPECT_NE(m.text.find(L"not enough memory"), std::wstring::npos) << "allocation " << n;
        EXPECT_NE(m.text.find(path), std::wstring::npos) << "allocation " << n;
      }
    }
    if (loaded) {
      EXPECT_EQ(summary(catalog), wanted) << "allocation " << n << ": a load that succeeds holds the file";
    } else {
      EXPECT_EQ(summary(catalog), before) << "allocation " << n << ": a failed load keeps the old catalog";
      // Named for what it was, whichever allocation failed.
      EXPECT_EQ(catalog.GetLoadResult().status, TqFdUiLoadStatus::OutOfMemory) << "allocation " << n;
    }
    return loaded;
  }
};

TEST_F(LoadOutOfMemoryTest, TheFirstAllocationFailingLeavesTheCatalogAsItWas) {
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(catalog.Load(fixture("canonical.fdc").c_str()));
  const std::wstring before = summary(catalog);
  const std::wstring other = fixture("dump.fdc");
  bool loaded = true;
  long failed = 0;
  EXPECT_FALSE(runFailing(
      1, false, [&] { loaded = catalog.Load(other.c_str()); }, failed));
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(summary(catalog), before);
}

// Each allocation of a load fails in turn, once, and then every allocation from
// it on: whatever the load then gives, it is one catalog or the other, whole.
TEST_F(LoadOutOfMemoryTest, AnyAllocationOfALoadFailingLosesNothing) {
  const std::wstring first = fixture("canonical.fdc");
  const std::wstring second = fixture("dump.fdc");
  CTqFdUiFieldCatalog reference;
  ASSERT_TRUE(reference.Load(second.c_str()));
  const std::wstring wanted = summary(reference);
  for (bool andAfter : {false, true}) {
    CTqFdUiFieldCatalog catalog;
    ASSERT_TRUE(catalog.Load(first.c_str()));
    const std::wstring before = summary(catalog);
    for (long n = 1;; ++n) {
      long failed = 0;
      // A load that succeeds although an allocation failed needed only what it
      // could do without.
      const bool loaded = loadFailing(catalog, second, n, andAfter, before, wanted, failed);
      ASSERT_FALSE(HasFailure()) << "allocation " << n;
      if (failed == 0) {
        EXPECT_TRUE(loaded) << "with every allocation made";
        break;
      }
      if (loaded) {
        ASSERT_TRUE(catalog.Load(first.c_str()));
      }
    }
  }
}

// The bundled catalog loaded over another one, each of its allocations failing
// in turn: the catalog is the other one, identical, or the bundled one whole,
// and the lookups answer from what it holds.
TEST_F(LoadOutOfMemoryTest, TheBundledCatalogOverAnotherWithAnyAllocationFailing) {
  const std::wstring bundled = TqUt::fromUtf8(TQ_SOURCE_ROOT "/data/Support/TqFields.fdc");
  const std::wstring other = fixture("canonical.fdc");
  CTqFdUiFieldCatalog reference;
  ASSERT_TRUE(reference.Load(bundled.c_str()));
  const std::wstring wanted = summary(reference);
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(catalog.Load(other.c_str()));
  const std::wstring before = summary(catalog);
  long n = 1;
  for (;; ++n) {
    long failed = 0;
    const bool loaded = loadFailing(catalog, bundled, n, false, before, wanted, failed);
    ASSERT_FALSE(HasFailure()) << "allocation " << n;
    if (!loaded) {
      ASSERT_NE(failed, 0) << "allocation " << n << ": a load failed without a failure";
      continue;
    }
    const CTqFdUiField* first = reference.GetFieldAt(0);
    ASSERT_NE(catalog.GetField(first->fieldId), nullptr) << "allocation " << n;
    EXPECT_EQ(catalog.GetField(first->fieldId)->name, first->name) << "allocation " << n;
    if (failed == 0) break;
    ASSERT_TRUE(catalog.Load(other.c_str()));
  }
  EXPECT_GT(n, 1000) << "the load made its allocations";
}

// A catalog large enough that its fields are read on several threads and its
// lookup indexes are built on another: an allocation that fails at any of many
// points spread over the whole load, on whichever thread it falls, and every
// allocation after it too, leaves one catalog or the other, whole.
TEST_F(LoadOutOfMemoryTest, AnAllocationFailingOnAnyThreadOfALargeLoadLosesNothing) {
  const std::wstring first = fixture("canonical.fdc");
  const std::wstring second = file("large.fdc", largeCatalog(17000));
  std::wstring wanted;
  long allocations = 0;
  {
    CTqFdUiFieldCatalog reference;
    TqHostTesting::failAllocation(0);
    ASSERT_TRUE(reference.Load(second.c_str()));
    allocations = TqHostTesting::allocationsCounted();
    wanted = summary(reference);
  }
  // Points over the whole load, and each of its last allocations (the lookup
  // indexes' and the categories' own).
  constexpr long kPoints = 6;
  std::vector<long> points;
  for (long point = 1; point <= kPoints; ++point) points.push_back(allocations * point / (kPoints + 1));
  for (long back = 8; back >= 1; --back) points.push_back(allocations - back + 1);
  for (bool andAfter : {false, true}) {
    CTqFdUiFieldCatalog catalog;
    ASSERT_TRUE(catalog.Load(first.c_str()));
    const std::wstring before = summary(catalog);
    for (long n : points) {
      long failed = 0;
      const bool loaded = loadFailing(catalog, second, n, andAfter, before, wanted, failed);
      ASSERT_FALSE(HasFailure()) << "allocation " << n;
      if (loaded) {
        ASSERT_TRUE(catalog.Load(first.c_str()));
      }
    }
  }
}

// The opening of a catalog file on its own, each allocation failing in turn:
// false or a root element, and never a string, a URL or a document left open.
TEST_F(LoadOutOfMemoryTest, OpeningTheFileReleasesWhatItMadeOnEveryPath) {
  const std::wstring path = fixture("canonical.fdc");
  const int documents = liveDocuments();
  const int objects = liveObjects();
  for (long n = 1;; ++n) {
    TqXmlNode* root = nullptr;
    bool opened = false;
    long failed = 0;
    EXPECT_FALSE(runFailing(
        n, false, [&] { opened = CreateDOMDocument(path.c_str(), root); }, failed))
        << "allocation " << n;
    if (opened) {
      EXPECT_NE(root, nullptr);
      ReleaseDOMDocument(root);
    }
    EXPECT_EQ(liveDocuments(), documents) << "allocation " << n;
    EXPECT_EQ(liveObjects(), objects) << "allocation " << n;
    TqHostTesting::clearMessages();
    if (failed == 0) {
      EXPECT_TRUE(opened);
      break;
    }
  }
  // The URL alone.
  for (long n = 1;; ++n) {
    CFURLRef url = nullptr;
    long failed = 0;
    EXPECT_FALSE(runFailing(
        n, false, [&] { url = CreateFieldXMLURL(path.c_str()); }, failed))
        << "allocation " << n;
    CFRelease(url);
    EXPECT_EQ(liveObjects(), objects) << "allocation " << n;
    if (failed == 0) {
      EXPECT_NE(url, nullptr);
      break;
    }
    EXPECT_EQ(url, nullptr) << "allocation " << n;
  }
}

// A list element loaded into a caller's own list, each allocation failing in
// turn (once, and then from it on): false with the list exactly as it was (the
// very records it held, and no more), or true with every record of the element
// appended after them.
TEST_F(LoadOutOfMemoryTest, AListLoadedIntoACallersListIsWholeOrAsItWas) {
  const std::wstring path = file("list.fdc", largeCatalog(300));
  TqXmlNode* root = nullptr;
  ASSERT_TRUE(CreateDOMDocument(path.c_str(), root));
  TqXmlNode* fields = GetChildTree(GetChildTree(root, L"Torquel"), L"Fields");
  ASSERT_NE(fields, nullptr);
  CTqFdUiFieldCatalog catalog;
  for (bool andAfter : {false, true}) {
    CTqFdUiFieldCatalog::FieldList list;
    list.push_back(std::make_unique<CTqFdUiField>());
    list.back()->name = L"already there";
    const CTqFdUiField* first = list.back().get();
    for (long n = 1;; ++n) {
      long failed = 0;
      bool loaded = false;
      EXPECT_FALSE(runFailing(
          n, andAfter, [&] { loaded = catalog.Load(fields, list); }, failed))
          << "allocation " << n;
      ASSERT_FALSE(list.empty());
      EXPECT_EQ(list.front().get(), first) << "allocation " << n;
      if (!loaded) {
        EXPECT_NE(failed, 0) << "allocation " << n;
        ASSERT_EQ(list.size(), 1u) << "allocation " << n << ": a failed load adds nothing";
        continue;
      }
      ASSERT_EQ(list.size(), 301u) << "allocation " << n;
      EXPECT_EQ(list[1]->name, L"Field1") << "allocation " << n;
      EXPECT_EQ(list[300]->name, L"Field300") << "allocation " << n;
      EXPECT_EQ(list[300]->fieldCategories.str(), L"Category2; Category0, Category1") << "allocation " << n;
      if (failed == 0) break;
      list.resize(1);
    }
  }
  ReleaseDOMDocument(root);
}

// The lookup indexes are keyed again when another locale becomes the global
// one, and their codes when another resource module becomes the current one.
// With each allocation of that keying failing in turn, the lookup that keys
// them may fail, but every later lookup finds every record, in the new state
// and back in the old one: an index keyed halfway never answers.
TEST_F(LoadOutOfMemoryTest, LookupsAfterAKeyingThatRanOutOfMemoryFindEveryRecord) {
  std::string torquel = "<Fields>\n";
  constexpr int kFields = 120;
  for (int i = 0; i < kFields; ++i) {
    const std::string n = std::to_string(i);
    // Every tenth field's code names a string resource, so that the codes follow the resource module.
    const std::string code = i % 10 == 0 && i > 0 ? "<FieldCode resId=\"2004\">\\TqText \"own " + n + "\"</FieldCode>"
                                                  : "<FieldCode>\\TqText \"" + n + "\"</FieldCode>";
    torquel += "<Field fieldId=\"" + n + "\" name=\"Feld" + n + "\">" + code + "<FieldCategories>Kat" +
               std::to_string(i % 12) + "</FieldCategories></Field>\n";
  }
  torquel += "</Fields><Categories>\n";
  for (int c = 0; c < 12; ++c)
    torquel += "<Category catId=\"" + std::to_string(c) + "\" name=\"Kat" + std::to_string(c) + "\"/>\n";
  torquel += "</Categories>";
  CTqFdUiFieldCatalog catalog;
  ASSERT_TRUE(catalog.Load(file("keyed.fdc", catalogXml(torquel)).c_str()));

  // Every field by name (in another case) and by its code as it resolves now,
  // every category by name: each lookup gives its own record.
  auto expectEveryRecordFound = [&](const std::string& when) {
    for (int i = 0; i < kFields; ++i) {
      CTqFdUiField* record = catalog.GetFieldAt(i);
      CTqFdUiField* found = nullptr;
      EXPECT_TRUE(catalog.GetField((L"FELD" + std::to_wstring(i)).c_str(), &found, nullptr, 1)) << when << " " << i;
      EXPECT_EQ(found, record) << when << ": by name " << i;
      TqUtResString code = record->fieldCode;
      code.LoadFromResource(nullptr);
      found = nullptr;
      if (i % 10 == 0 && i > 0) continue;  // codes that resolve alike: the first of them answers
      EXPECT_TRUE(catalog.GetField(code.GetText(), &found, nullptr, 0)) << when << " " << i;
      EXPECT_EQ(found, record) << when << ": by code " << i;
    }
    for (int c = 0; c < 12; ++c)
      EXPECT_EQ(catalog.GetCategory((L"kat" + std::to_wstring(c)).c_str()), catalog.GetCategoryAt(c)) << when;
    CTqFdUiField* shared = nullptr;
    TqUtResString code = catalog.GetFieldAt(10)->fieldCode;
    code.LoadFromResource(nullptr);
    EXPECT_TRUE(catalog.GetField(code.GetText(), &shared, nullptr, 0)) << when;
    EXPECT_EQ(shared, catalog.GetFieldAt(10)) << when << ": the first code that resolves so";
  };
  expectEveryRecordFound("after the load");

  struct Change {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
  };
  std::vector<Change> changes;
  std::locale previous;
  for (const std::locale& other : localesToTry()) {
    if (other == std::locale::classic()) continue;
    changes.push_back({"another global locale", [&, other] { previous = std::locale::global(other); },
                       [&] { std::locale::global(previous); }});
    break;
  }
  changes.push_back({"no current resource module", [] { AfxSetResourceHandle(nullptr); },
                     [this] { AfxSetResourceHandle(strings_); }});
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    for (long n = 1;; ++n) {
      change.make();
      long failed = 0;
      CTqFdUiField* asked = nullptr;
      EXPECT_FALSE(runFailing(
          n, false, [&] { catalog.GetField(L"Feld5", &asked, nullptr, 1); }, failed))
          << "allocation " << n;
      EXPECT_TRUE(asked == nullptr || asked == catalog.GetFieldAt(5)) << "allocation " << n;
      expectEveryRecordFound("allocation " + std::to_string(n) + " failing, then in the new state");
      change.undo();
      expectEveryRecordFound("allocation " + std::to_string(n) + " failing, then back");
      ASSERT_FALSE(HasFailure()) << "allocation " << n;
      if (failed == 0) break;
    }
  }
}

}  // namespace

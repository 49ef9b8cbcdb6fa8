// The library and the host's XML parse start no thread: a large catalog's
// load, its lookups and categorisation, and a field code split and written
// back run while every thread the process starts is counted. This program
// puts its own pthread_create in front of the system's (the program's
// definition comes first in the search of every library), counts each call and
// passes it on.
#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/fieldcode/FieldItem.h>
#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/database/DbField.h>
#include <tqhost/testing/HostTesting.h>
#include <tqhost/xml/XmlTree.h>
#include "../xml/TestFiles.h"

namespace {

std::atomic<long> threadsStarted{0};

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread,
                                                                     const pthread_attr_t* attributes,
                                                                     void* (*start)(void*), void* argument) {
  static const auto next = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
  threadsStarted.fetch_add(1);
  return next ? next(thread, attributes, start, argument) : EAGAIN;
}

namespace {

// A catalog where every field differs, large enough for every path that a
// large load takes (more than 2^16 fields, a file of several megabytes).
std::string largeCatalog(int fields, int categories) {
  std::string xml = "<?xml version=\"1.0\"?>\n<FieldCatalog><Torquel><Fields>\n";
  for (int i = 0; i < fields; ++i) {
    const std::string n = std::to_string(i);
    xml += "<Field fieldId=\"" + n + "\" name=\"Field" + n + "\" evalId=\"Ev" + std::to_string(i % 97) +
           "\" fieldFormatType=\"F" + std::to_string(i % 31) + "\"><DisplayName>Shown " + n +
           "</DisplayName><FieldCode>\\TqText \"" + n + "\"</FieldCode><FieldCategories>Cat" +
           std::to_string(i % categories) + ";Cat" + std::to_string((i * 7) % categories) +
           "</FieldCategories></Field>\n";
  }
  xml += "</Fields><Categories>\n";
  for (int c = 0; c < categories; ++c)
    xml += "<Category catId=\"" + std::to_string(c) + "\" name=\"Cat" + std::to_string(c) + "\"/>\n";
  xml += "</Categories></Torquel></FieldCatalog>\n";
  return xml;
}

TEST(NoThreads, TheHookCountsAThreadStarted) {
  const long before = threadsStarted.load();
  std::thread([] {}).join();
  EXPECT_EQ(threadsStarted.load(), before + 1) << "the count would not see a thread of the library";
}

TEST(NoThreads, ALargeLoadItsLookupsAndAFieldCodeRoundTripStartNone) {
  TqHostTesting::reset();
  constexpr int kFields = 70000;
  constexpr int kCategories = 500;
  TempFolder folder;
  const std::wstring path = folder.wide(folder.write("large.fdc", largeCatalog(kFields, kCategories)));
  const long before = threadsStarted.load();
  {
    CTqFdUiFieldCatalog catalog;
    ASSERT_TRUE(catalog.Load(path.c_str()));
    ASSERT_EQ(catalog.GetFieldCount(), kFields);
    for (int i = 0; i < kFields; i += 997) {
      const std::wstring n = std::to_wstring(i);
      CTqFdUiField* byId = catalog.GetField(static_cast<unsigned>(i));
      ASSERT_NE(byId, nullptr) << i;
      CTqFdUiField* byName = nullptr;
      CTqFdUiFieldCategory* category = nullptr;
      EXPECT_TRUE(catalog.GetField((L"field" + n).c_str(), &byName, &category, 1));
      EXPECT_EQ(byName, byId);
      EXPECT_NE(category, nullptr);
      CTqFdUiField* byCode = nullptr;
      EXPECT_TRUE(catalog.GetField((L"\\TqText \"" + n + L"\"").c_str(), &byCode, nullptr, 0));
      EXPECT_EQ(byCode, byId);
      EXPECT_NE(catalog.GetCategoryOfField(static_cast<unsigned>(i)), nullptr);
    }
    EXPECT_NE(catalog.GetCategory(L"cat7"), nullptr);
    catalog.Categorize();
    EXPECT_EQ(catalog.GetCategory(L"Cat0")->fields.GetSize() > 0, true);
    // A failed load keeps what was loaded; so does a file that is not XML.
    const std::wstring broken = folder.wide(folder.write("broken.fdc", "<FieldCatalog>"));
    EXPECT_FALSE(catalog.Load(broken.c_str()));
    EXPECT_EQ(catalog.GetFieldCount(), kFields);
    TqHostTesting::clearMessages();
  }
  {
    // A field code split into items and written back.
    auto* host = new TqDbField;
    host->setFieldCode(L"Made <<\\TqText \"a\">> on <<\\TqDate \\f \"d\">>", TqDbField::kTakeChildren, nullptr);
    const std::wstring code = TqHostTesting::fieldCode(host);
    TqField field;
    field.attach(host);
    TqFieldItemArray items;
    field.getSubFields(items);
    EXPECT_EQ(items.length(), 4);
    EXPECT_TRUE(field.setSubFields(items));
    EXPECT_EQ(TqHostTesting::fieldCode(host), code);
    for (const TqFieldItem* item : items)
      if (item) delete item->field();
    delete host;
  }
  EXPECT_EQ(threadsStarted.load(), before) << "a thread was started";
  TqHostTesting::reset();
}

}  // namespace

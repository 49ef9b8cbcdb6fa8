// What the drawing database tests share: a fixture that starts from a fresh host
// and proves at the end that nothing leaked, stayed open, was used or closed
// while not open, or was deleted twice.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include <tqhost/base/StringUtil.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>
#include <tqhost/testing/HostTesting.h>

class DatabaseTest : public ::testing::Test {
protected:
  void SetUp() override { TqHostTesting::reset(); }

  void TearDown() override {
    for (const std::string& problem : TqHostTesting::finishAndFindLeaks()) ADD_FAILURE() << problem;
  }

  static TqDbDatabase* db() { return tqdbHostApplicationServices()->workingDatabase(); }

  // A text object added to the working drawing, closed; its id.
  static TqDbObjectId addText(const wchar_t* text = L"") {
    TqDbObjectId id;
    db()->addObject(new TqDbText(text), id);
    TqDbObject* object = nullptr;
    tqdbOpenObject(object, id, nullptr, TqDb::kForRead);
    object->close();
    object->close();
    return id;
  }

  // A field made from code in memory (sub-fields read from the markers).
  static TqDbField* memoryField(const wchar_t* code) { return TqHostTesting::newMemoryField(code); }

  // A field made from code and attached as "TEXT" to a new text object of the
  // working drawing; closed. Its id.
  static TqDbObjectId databaseField(const wchar_t* code) { return TqHostTesting::newDrawingField(code); }

  // The field with the id, found without leaving it open (valid while its drawing lives).
  static TqDbField* peek(TqDbObjectId id) { return TqHostTesting::peekField(id); }

  // 5 March 2026, a Thursday, 14:07:09.
  static std::tm fixedTime() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_wday = 4;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    return t;
  }
};

// What the drawing database tests share: a fixture that starts from a fresh host
// and proves at the end that nothing leaked, stayed open or was deleted twice.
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
    TqHostTesting::Counters c = TqHostTesting::counters();
    EXPECT_EQ(c.openObjects, 0) << "a database object was left open";
    EXPECT_EQ(c.badFieldDeletes, 0) << "a field was deleted twice";
    TqHostTesting::reset();  // closes the drawings, destroying their objects
    c = TqHostTesting::counters();
    EXPECT_EQ(c.liveFields, 0) << "a field in memory leaked";
    EXPECT_EQ(c.liveFieldValues, 0) << "a field value leaked";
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
  static TqDbField* memoryField(const wchar_t* code) {
    auto* field = new TqDbField;
    field->setFieldCode(code, TqDbField::kTakeChildren, nullptr);
    return field;
  }

  // A field made from code and attached as "TEXT" to a new text object of the
  // working drawing; closed. Its id.
  static TqDbObjectId databaseField(const wchar_t* code) {
    TqDbObjectId textId = addText();
    TqDbText* text = nullptr;
    tqdbOpenObject(text, textId, nullptr, TqDb::kForWrite);
    TqDbField* field = memoryField(code);
    TqDbObjectId fieldId;
    text->setField(L"TEXT", field, fieldId);
    field->close();
    text->close();
    return fieldId;
  }

  // The field with the id, found without leaving it open (valid while its drawing lives).
  static TqDbField* peek(TqDbObjectId id) {
    TqDbField* field = nullptr;
    if (tqdbOpenObject(field, id, nullptr, TqDb::kForRead, true) != TqDb::kOk) return nullptr;
    field->close();
    return field;
  }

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

// What the field code model tests share: a fixture that starts from a fresh host
// and proves at the end that the library left nothing open, used no closed
// object, leaked no field and deleted none twice; and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tqfdui/fieldcode/FieldItem.h>
#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>
#include <tqhost/database/FieldMarkers.h>
#include <tqhost/testing/HostTesting.h>

class FieldModelTest : public ::testing::Test {
protected:
  void SetUp() override { TqHostTesting::reset(); }

  void TearDown() override {
    for (const std::string& problem : TqHostTesting::finishAndFindLeaks()) ADD_FAILURE() << problem;
  }

public:
  static TqDbDatabase* db() { return tqdbHostApplicationServices()->workingDatabase(); }

  // A field made from code in memory (sub-fields read from the markers).
  static TqDbField* memoryField(const wchar_t* code) { return TqHostTesting::newMemoryField(code); }

  // A field made from code and attached as "TEXT" to a new text object of the
  // working drawing; closed. Its id.
  static TqDbObjectId databaseField(const wchar_t* code) { return TqHostTesting::newDrawingField(code); }

  // Attaches the wrapper to a field made from code, in the working drawing or in
  // memory; the field in memory (the caller's to delete), or null.
  static TqDbField* attachNewField(TqField& wrapper, const wchar_t* code, bool inDatabase) {
    if (inDatabase) {
      wrapper.attach(databaseField(code));
      return nullptr;
    }
    TqDbField* memory = memoryField(code);
    wrapper.attach(memory);
    return memory;
  }

  // The field with the id without leaving it open (valid while its drawing lives).
  static TqDbField* peek(TqDbObjectId id) { return TqHostTesting::peekField(id); }

  // The field a wrapper holds, without leaving it open; null when it cannot be opened.
  static TqDbField* fieldOf(TqField& wrapper) {
    TqDbField* field = wrapper.openObject();
    wrapper.closeObject(field);
    return field;
  }

  // The items, one a string: "t:<text>" for a text item, "f:<code>" for a field
  // item (its sub-field's code without markers), "?" for anything else.
  static std::vector<std::wstring> describe(const TqFieldItemArray& items) {
    std::vector<std::wstring> out;
    for (const TqFieldItem* item : items) {
      if (item && item->type == TqFieldItem::kText) {
        out.push_back(L"t:" + std::wstring(item->text()));
      } else if (item && item->type == TqFieldItem::kField && item->field()) {
        out.push_back(L"f:" + TqHostTesting::fieldCode(fieldOf(*item->field())));
      } else {
        out.push_back(L"?");
      }
    }
    return out;
  }

  // Deletes the wrappers of the list's field items, as their owner would.
  static void deleteWrappers(TqFieldItemArray& items) {
    for (const TqFieldItem* item : items)
      if (item) delete item->field();
  }
};

// Readable item descriptions in failure messages.
inline std::string show(const std::vector<std::wstring>& items) {
  std::string out = "[";
  for (const auto& item : items) out += " \"" + TqUt::toUtf8(item) + "\"";
  return out + " ]";
}

// What the editor tests share: a fixture that starts from a fresh host and
// toolkit and proves at the end of every test that nothing leaked, nothing was
// deleted or released twice and nothing was left open; the editor's interface
// as a window shows it; and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/ui/FieldEditorController.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqfdui/ui/FieldPasteboard.h>
#include <tqfdui/ui/FieldTokenField.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>
#include <tqhost/testing/FieldDialogTesting.h>
#include <tqhost/testing/HostTesting.h>
#include <tqhost/testing/ToolkitTesting.h>
#include <tqhost/toolkit/Toolkit.h>
#include "FieldEditorInterface.h"

namespace ui_test {

constexpr wchar_t kToken = 0xFFFC;  // how the editor's text shows a token

// The editor as host programs load its interface (window, field, controller),
// driven by a user.
struct Editor : TqHostPrograms::FieldEditorInterface {
  std::unique_ptr<TqToolkitTesting::TokenFieldUser> user;

  // Releases everything in an event cycle of its own.
  ~Editor();
};

// Makes the editor's interface with `content` (nil: none) as the controller's content.
std::unique_ptr<Editor> loadEditor(TqOCField* content);

// Records each commit that a controller tells it of.
class CommitRecorder : public NSObject {
public:
  int commits = 0;
  NSObject* lastSender = nullptr;
  void fieldEdited(NSObject* sender) {
    ++commits;
    lastSender = sender;
  }
  const NSActionTable& actions() const override;
};

// Counts the announcements of one key it observes: before and after the change.
class KeyObserver : public NSObject {
public:
  int prior = 0;
  int after = 0;
  void observeValueForKeyPath_ofObject_change_context(std::wstring_view, NSObject*, const KeyValueChange& change,
                                                      void*) override {
    if (change.isPrior)
      ++prior;
    else
      ++after;
  }
};

// Every test starts on a fresh host (one untitled drawing), a clean toolkit and an
// empty field pasteboard, and ends with the same checks.
class UiTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

public:
  static TqDbDatabase* db() { return tqdbHostApplicationServices()->workingDatabase(); }

  // A field made from code in memory (sub-fields read from the markers); the caller deletes it.
  static TqDbField* memoryField(const wchar_t* code);
  // A field made from code and attached as "TEXT" to a new text object of the
  // working drawing, closed; its id. `textId`, when given, receives the text object's id.
  static TqDbObjectId databaseField(const wchar_t* code, TqDbObjectId* textId = nullptr);
  // The field with the id, without leaving it open (valid while its drawing lives).
  static TqDbField* peek(TqDbObjectId id);
  // The code of the field with the id, sub-fields written out.
  static std::wstring codeOf(TqDbObjectId id) { return TqHostTesting::fieldCode(peek(id)); }
  // What the drawing shows for a text object.
  static std::wstring shownByText(TqDbObjectId textId);
  // The field that a field object's wrapper holds, without leaving it open; null when it cannot be opened.
  static TqDbField* hostFieldOf(TqOCField* object);

  // A new field object, owned by the caller, wrapping the field with the id or in memory.
  static Ref<TqOCField> fieldObject(TqDbObjectId id);
  static Ref<TqOCField> fieldObject(TqDbField* field);
  // A field object whose wrapper holds nothing, so its field cannot be opened.
  static Ref<TqOCField> unopenableFieldObject();

  // Tokens as texts: a string as itself, a field object as "[<its code>]", anything else as "?".
  static std::vector<std::wstring> describe(NSArray* tokens);
  // An array of tokens from texts: "[code]" makes a field object of a new
  // in-memory field with that code (kept in `made`, for the caller to delete or
  // hand over), anything else a string. Not owned by the caller.
  static NSArray* tokensOf(const std::vector<std::wstring>& texts, std::vector<TqDbField*>* made = nullptr);
  // What the user sees in the editor: each token's display string, run together.
  static std::wstring seenText(Editor& editor);
  // The represented objects the editor shows, described.
  static std::vector<std::wstring> shownTokens(Editor& editor);

  // Deletes the field copies that the field pasteboard holds, as a copy of no
  // tokens does; the system pasteboard is not touched.
  static void emptyFieldPasteboard();

  TqToolkitTesting::ToolkitCounters before_;
};

// While it lives, the test resource module TqUiTestRes.dll stands in for the
// library's own resource module (kLocal) or for the host's current one (kCurrent).
class TestResources {
public:
  enum Role { kLocal, kCurrent };
  explicit TestResources(Role role);
  TestResources(const TestResources&) = delete;
  TestResources& operator=(const TestResources&) = delete;
  ~TestResources();
  bool loaded() const { return module_ != nullptr; }

private:
  HINSTANCE module_ = nullptr;
  HINSTANCE savedLocal_ = nullptr;
  Role role_;
};

// Readable token lists in failure messages.
std::string show(const std::vector<std::wstring>& texts);

}  // namespace ui_test

// The field editor driven from start to end as a user drives it, checked
// against what the drawing holds and shows.
#include "UiTestSupport.h"

namespace ui_test {
namespace {

using Words = std::vector<std::wstring>;
using TqHostTesting::FieldDialogScript;
using EditorScenario = UiTest;

std::tm dayOfMarch(int day) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 2;
  t.tm_mday = day;
  t.tm_hour = 9;
  return t;
}

// The index in the editor's value of its n-th field token (from 0); NSNotFound when there is none.
NSUInteger fieldTokenIndex(Editor& editor, int n) {
  NSUInteger found = NSNotFound;
  TqEventCycle::run([&] {
    NSArray* tokens = editor.field->objectValue();
    for (NSUInteger i = 0; i < tokens->count(); ++i) {
      if (tokens->objectAtIndex(i)->isKindOfClass<TqOCField>() && n-- == 0) {
        found = i;
        return;
      }
    }
  });
  return found;
}

TEST_F(EditorScenario, TypingInsertingCopyingPastingConvertingAndUpdatingEndInTheDrawing) {
  TqHostTesting::setClock(dayOfMarch(14));
  db()->setSummaryProperty(L"Author", L"Ada");
  const std::wstring fileName = L"<<\\TqFileName \\f \"noext\">>";
  const std::wstring date = L"<<\\TqDate>>";
  const std::wstring author = L"<<\\TqDocProp \\p \"Author\">>";

  // A text object of the drawing with a field; the editor shows its tokens.
  TqDbObjectId textId;
  TqDbObjectId id = databaseField((L"Drawing " + fileName + L", printed " + date).c_str(), &textId);
  EXPECT_EQ(shownByText(textId), L"Drawing Drawing1, printed 3/14/2026");
  auto editor = loadEditor(fieldObject(id).get());
  Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
  editor->controller->setTarget(recorder.get());
  editor->controller->setDidEditAction(SEL("fieldEdited:"));
  ASSERT_TRUE(editor->user->click());
  EXPECT_EQ(editor->user->text(), std::wstring(L"Drawing ") + kToken + L", printed " + kToken);
  EXPECT_EQ(seenText(*editor), L"Drawing Drawing1, printed 3/14/2026");

  // The user types, then inserts a new field through the text menu at the caret.
  ASSERT_TRUE(editor->user->type(L" by "));
  FieldDialogScript script;
  script.newField = [] { return memoryField(L"\\TqDocProp \\p \"Author\""); };
  TqHostTesting::scriptFieldDialog(script);
  NSMenu* menu = editor->user->openTextMenu(editor->user->selection().location);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(editor->user->choose(L"Insert Field..."));
  TqHostTesting::clearFieldDialogScript();
  EXPECT_EQ(codeOf(id), L"Drawing " + fileName + L", printed " + date + L" by " + author);
  EXPECT_EQ(editor->user->selection(), NSMakeRange(25, 0)) << "the caret after the new token";
  EXPECT_EQ(seenText(*editor), L"Drawing Drawing1, printed 3/14/2026 by Ada");
  EXPECT_EQ(recorder->commits, 1);

  // It copies the date token with the text around it, and pastes it twice at the end.
  ASSERT_TRUE(editor->user->select(9, 15));
  ASSERT_TRUE(editor->user->copy());
  ASSERT_TRUE(editor->user->click());
  ASSERT_TRUE(editor->user->paste());
  ASSERT_TRUE(editor->user->paste());
  const std::wstring pasted = L", printed " + date + L" by ";
  EXPECT_EQ(codeOf(id), L"Drawing " + fileName + L", printed " + date + L" by " + author + pasted + pasted);
  EXPECT_EQ(TqHostTesting::subFields(peek(id)).size(), 5u);

  // It converts the first pasted date to text.
  ASSERT_NE(editor->user->openTokenMenu(fieldTokenIndex(*editor, 3)), nullptr);
  ASSERT_TRUE(editor->user->choose(L"Convert Field to Text"));
  EXPECT_EQ(codeOf(id),
            L"Drawing " + fileName + L", printed " + date + L" by " + author + L", printed 3/14/2026 by " + pasted);

  // A day later it updates the other pasted date: the fields show the new day,
  // the converted text keeps the old one.
  TqHostTesting::setClock(dayOfMarch(15));
  ASSERT_NE(editor->user->openTokenMenu(fieldTokenIndex(*editor, 3)), nullptr);
  ASSERT_TRUE(editor->user->choose(L"Update Field"));
  const std::wstring seen = L"Drawing Drawing1, printed 3/15/2026 by Ada, printed 3/14/2026 by , printed 3/15/2026 by ";
  EXPECT_EQ(seenText(*editor), seen);
  ASSERT_TRUE(editor->user->leave());
  EXPECT_EQ(shownByText(textId), seen) << "the drawing shows what the user saw";
  EXPECT_EQ(TqHostTesting::heldEvaluatedText(peek(id)), seen);

  // Another application copies text; a paste inserts it as one text piece.
  TqToolkitTesting::putTextFromAnotherApplication(L"Rev. C, final");
  ASSERT_TRUE(editor->user->click());
  ASSERT_TRUE(editor->user->paste());
  ASSERT_TRUE(editor->user->leave());
  // The field shows what the stored code reads back as: the pasted text joins the text before it.
  EXPECT_EQ(shownTokens(*editor).back(), L" by Rev. C, final");
  EXPECT_EQ(codeOf(id), L"Drawing " + fileName + L", printed " + date + L" by " + author + L", printed 3/14/2026 by " +
                            pasted + L"Rev. C, final");
  EXPECT_EQ(shownByText(textId), seen + L"Rev. C, final");
  EXPECT_EQ(seenText(*editor), seen + L"Rev. C, final");
  EXPECT_GE(recorder->commits, 5);
}

}  // namespace
}  // namespace ui_test

// The field editor driven from start to end as a user drives it, checked
// against what the drawing holds and shows.
#include <functional>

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

using EditorUndo = UiTest;

// A session that types, commits, inserts, converts, edits a sub-field and
// pastes field tokens: each step undoes back to the code before it, in turn
// back to the start, and redoes forward to the end; the field shows each code
// as it reads back.
TEST_F(EditorUndo, EverythingASessionDoesUndoesStepByStepAndRedoes) {
  TqHostTesting::setClock(dayOfMarch(14));
  TqDbObjectId id = databaseField(L"A <<\\TqText \"one\">> B");
  auto editor = loadEditor(fieldObject(id).get());
  FieldDialogScript script;
  script.newField = [] { return memoryField(L"\\TqText \"two\""); };
  script.edit = [](TqDbField* field) { field->setFieldCode(L"\\TqText \"three\""); };
  TqHostTesting::scriptFieldDialog(script);
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  TqToolkitTesting::TokenFieldUser& user = *editor->user;
  const Step steps[] = {
      {"typing, then the commit", [&] { user.click(), user.type(L"xy"), user.pressKey(L'\r'); }},
      {"inserting a field", [&] { user.openTextMenu(0), user.choose(L"Insert Field..."); }},
      {"converting a field to text",
       [&] { user.openTokenMenu(fieldTokenIndex(*editor, 1)), user.choose(L"Convert Field to Text"); }},
      {"the edit dialog's change",
       [&] { user.openTokenMenu(fieldTokenIndex(*editor, 0)), user.choose(L"Edit Field..."); }},
      {"deleting, then the commit", [&] { user.click(1), user.pressDelete(), user.leave(); }},
      {"pasting field tokens", [&] { user.select(0, 2), user.copy(), user.click(), user.paste(), user.leave(); }},
  };
  std::vector<std::wstring> codes{codeOf(id)};
  std::vector<std::wstring> seen{seenText(*editor)};
  for (const Step& step : steps) {
    step.act();
    codes.push_back(codeOf(id));
    seen.push_back(seenText(*editor));
    EXPECT_NE(codes.back(), codes[codes.size() - 2]) << step.what << " changed nothing";
  }
  TqHostTesting::clearFieldDialogScript();
  for (std::size_t k = std::size(steps); k-- > 0;) {
    SCOPED_TRACE(std::string("undoing ") + steps[k].what);
    ASSERT_TRUE(user.undo());
    EXPECT_EQ(codeOf(id), codes[k]);
    EXPECT_EQ(seenText(*editor), seen[k]);
  }
  EXPECT_FALSE(user.canUndo());
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(std::string("redoing ") + steps[k].what);
    ASSERT_TRUE(user.redo());
    EXPECT_EQ(codeOf(id), codes[k + 1]);
    EXPECT_EQ(seenText(*editor), seen[k + 1]);
  }
  EXPECT_FALSE(user.canRedo());
  // Undo after redo still holds: the saved fields were copied, not used up.
  ASSERT_TRUE(user.undo());
  EXPECT_EQ(codeOf(id), codes[codes.size() - 2]);
}

TEST_F(EditorUndo, TypedTextThatFormsAFieldCodeBecomesItsTokenAtTheCommitAndUndoTakesItBack) {
  TqDbObjectId id = databaseField(L"A");
  auto editor = loadEditor(fieldObject(id).get());
  TqToolkitTesting::TokenFieldUser& user = *editor->user;
  ASSERT_TRUE(user.click());
  ASSERT_TRUE(user.type(L" <<\\TqText \"Z\">> B"));
  EXPECT_EQ(shownTokens(*editor), (Words{L"A <<\\TqText \"Z\">> B"})) << "text while typing";
  ASSERT_TRUE(user.pressKey(L'\r'));
  EXPECT_EQ(codeOf(id), L"A <<\\TqText \"Z\">> B");
  EXPECT_EQ(shownTokens(*editor), (Words{L"A ", L"[\\TqText \"Z\"]", L" B"})) << "the token the code reads back as";
  EXPECT_EQ(seenText(*editor), L"A Z B");
  ASSERT_TRUE(user.undo());
  EXPECT_EQ(codeOf(id), L"A");
  EXPECT_EQ(shownTokens(*editor), (Words{L"A"}));
  ASSERT_TRUE(user.redo());
  EXPECT_EQ(shownTokens(*editor), (Words{L"A ", L"[\\TqText \"Z\"]", L" B"}));
}

// A field of the drawing with thousands of sub-fields of every kind, nested
// ones among them and values stored on some: commits at its end and a deletion
// in its middle each undo back to exactly the field before them (its code, what
// it shows and the values of its sub-fields) and redo forward again.
TEST_F(EditorUndo, CommitsInABigFieldUndoAndRedoExactly) {
  TqHostTesting::setClock(dayOfMarch(14));
  std::wstring code;
  const wchar_t* const kinds[] = {L"<<\\TqText \"t%\">>", L"<<\\TqDate \\f \"d.M.\">>",
                                  L"<<\\TqText \"a <<\\TqFileName>> %\">>", L"<<plain %>>", L"<<\\TqBogus>>"};
  constexpr int kSubFields = 3000;
  for (int i = 0; i < kSubFields; ++i) {
    std::wstring field = kinds[i % std::size(kinds)];
    if (const std::size_t at = field.find(L'%'); at != std::wstring::npos) field.replace(at, 1, std::to_wstring(i));
    code += std::wstring(static_cast<std::size_t>(i % 4), L' ') + L"r" + std::to_wstring(i) + L" " + field;
  }
  TqDbObjectId id = databaseField(code.c_str());
  std::vector<TqDbField*> subs = TqHostTesting::subFields(peek(id));
  ASSERT_EQ(subs.size(), static_cast<std::size_t>(kSubFields));
  // Uses the sub-field opened, as the host wants it.
  auto opened = [](TqDbField* sub, int mode, const std::function<void(TqDbField*)>& use) {
    TqDbField* field = nullptr;
    ASSERT_EQ(tqdbOpenObject(field, sub->objectId(), nullptr, mode), TqDb::kOk);
    use(field);
    field->close();
  };
  for (std::size_t i = 0; i < subs.size(); i += 7)
    opened(subs[i], TqDb::kForWrite,
           [i](TqDbField* field) { field->setData(L"n", TqFdFieldValue(static_cast<int>(i))); });
  // The value that each sub-field holds (-1 for none), in the order of the field.
  auto values = [&] {
    std::vector<int> held;
    for (TqDbField* sub : TqHostTesting::subFields(peek(id))) {
      int n = -1;
      opened(sub, TqDb::kForRead, [&n](TqDbField* field) {
        TqFdFieldValue value;
        if (field->getData(L"n", value) == TqDb::kOk) value.get(n);
      });
      held.push_back(n);
    }
    return held;
  };
  auto editor = loadEditor(fieldObject(id).get());
  TqToolkitTesting::TokenFieldUser& user = *editor->user;
  struct State {
    std::wstring code;
    std::wstring seen;
    std::vector<int> values;
  };
  auto now = [&] { return State{codeOf(id), seenText(*editor), values()}; };
  std::vector<State> states{now()};
  ASSERT_TRUE(user.click());
  ASSERT_TRUE(user.type(L"x"));
  ASSERT_TRUE(user.pressKey(L'\r'));
  states.push_back(now());
  EXPECT_EQ(states.back().code, code + L"x");
  ASSERT_TRUE(user.click());
  ASSERT_TRUE(user.type(L"y"));
  ASSERT_TRUE(user.pressKey(L'\r'));
  states.push_back(now());
  EXPECT_EQ(states.back().code, code + L"xy");
  ASSERT_TRUE(user.select(20, 3000));
  ASSERT_TRUE(user.pressDelete());
  ASSERT_TRUE(user.leave());
  states.push_back(now());
  EXPECT_LT(states.back().values.size(), states[2].values.size()) << "the deletion took sub-fields with it";
  EXPECT_EQ(TqHostTesting::heldEvaluatedText(peek(id)), states.back().seen);
  for (std::size_t k = states.size() - 1; k-- > 0;) {
    SCOPED_TRACE("undoing to state " + std::to_string(k));
    ASSERT_TRUE(user.undo());
    EXPECT_EQ(codeOf(id), states[k].code);
    EXPECT_EQ(values(), states[k].values);
    EXPECT_EQ(seenText(*editor), states[k].seen);
  }
  EXPECT_FALSE(user.canUndo());
  for (std::size_t k = 1; k < states.size(); ++k) {
    SCOPED_TRACE("redoing to state " + std::to_string(k));
    ASSERT_TRUE(user.redo());
    EXPECT_EQ(codeOf(id), states[k].code);
    EXPECT_EQ(values(), states[k].values);
  }
  EXPECT_FALSE(user.canRedo());
}

}  // namespace
}  // namespace ui_test

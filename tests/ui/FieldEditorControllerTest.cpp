// The editor controller: its content and the "fieldTokens" announcements, the
// commit and its target, the selection, the field commands with the field
// dialog's results, and the token field's display callbacks.
#include "UiTestSupport.h"

#include <tqhost/runtime/MessageBoxes.h>

namespace ui_test {
namespace {

using Words = std::vector<std::wstring>;
using TqHostTesting::FieldDialogScript;
using EditorController = UiTest;

// The text the failure tests expect unless a test loads its own resources, as the one with
// TestResources does. The insert and edit commands share it.
constexpr const wchar_t* kDialogFailedText = L"The field could not be created or changed.";

// An NSMenuItem carrying a token, as a token menu's entries do.
NSMenuItem* itemFor(NSObject* token) {
  // The title, key equivalent and action are fillers. The tests hand the item straight to a
  // command as its sender, so only the represented object matters.
  NSMenuItem* item = autoreleased(
      alloc<NSMenuItem>()->initWithTitle_action_keyEquivalent(NSString::string(), SEL("x:"), NSString::string()));
  // The token may also be nil, a string or a field object the editor does not show; the tests of
  // refused senders rely on that.
  item->setRepresentedObject(token);
  return item;
}

// The field object the editor shows at index (a token the user would click).
TqOCField* shownField(Editor& editor, NSUInteger index) {
  // The index counts text pieces as well as fields: in "Rev <<...>>" the field is at 1. The cast
  // gives null when the token at that index is text, and an index past the end is not handled
  // here.
  return dynamic_cast<TqOCField*>(editor.field->objectValue()->objectAtIndex(index));
}

// ---- content

TEST_F(EditorController, SetContentRefusesNilAndOtherObjectsSilently) {
  TqEventCycle::run([&] {
    Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    Ref<KeyObserver> observer = adopt(alloc<KeyObserver>());
    // With the prior option one change calls the observer twice, once before and once after it.
    // The two counters therefore show both halves of an announcement, and a refused change must
    // move neither.
    controller->addObserver_forKeyPath_options_context(observer.get(), L"fieldTokens", NSKeyValueObservingOptionPrior,
                                                       nullptr);
    Ref<TqOCField> first = fieldObject(databaseField(L"first"));
    controller->setContent(first.get());
    EXPECT_EQ(observer->prior, 1);
    EXPECT_EQ(observer->after, 1);
    // Nil, a string and a plain object each miss the one accepted class. The content has to stay
    // the first field, not become nil.
    NSObject* refused[] = {nullptr, wcharToNSString(L"text"), alloc<NSObject>()->autorelease()};
    for (NSObject* object : refused) {
      controller->setContent(object);
      EXPECT_EQ(controller->content(), first.get());
    }
    controller->setValue_forKey(wcharToNSString(L"text"), L"content");
    EXPECT_EQ(controller->content(), first.get()) << "key-value coding reaches the same check";
    // Still 1 and 1 after four refusals, so the check comes before the announcement: observers are
    // not told of a change that did not happen.
    EXPECT_EQ(observer->prior, 1);
    EXPECT_EQ(observer->after, 1);
    EXPECT_EQ(describe(controller->fieldTokens()), (Words{L"first"}));
    controller->removeObserver_forKeyPath(observer.get(), L"fieldTokens");
  });
}

// The wrong kind of object does not make the initialiser fail. The caller still gets a usable
// controller, only with nil content.
TEST_F(EditorController, InitialisingWithContentRefusesWhatSetContentRefuses) {
  TqEventCycle::run([&] {
    Ref<TqOCField> field = fieldObject(databaseField(L"x"));
    Ref<TqOCFdFieldEditorController> withField =
        adopt(alloc<TqOCFdFieldEditorController>()->initWithContent(field.get()));
    EXPECT_EQ(withField->content(), field.get());
    Ref<TqOCFdFieldEditorController> withText =
        adopt(alloc<TqOCFdFieldEditorController>()->initWithContent(wcharToNSString(L"x")));
    EXPECT_EQ(withText->content(), nullptr);
  });
}

// An editor loaded with nil content has a target and an action, so the missing content alone is
// what stops the commit.
TEST_F(EditorController, WithoutContentThereAreNoTokensAndNothingToCommit) {
  auto editor = loadEditor(nullptr);
  Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
  editor->controller->setTarget(recorder.get());
  editor->controller->setDidEditAction(SEL("fieldEdited:"));
  TqEventCycle::run([&] {
    // No content gives nil, not an empty array. Callers that index into the tokens have to allow
    // for that.
    EXPECT_EQ(editor->controller->fieldTokens(), nullptr);
    editor->controller->setFieldTokens(NSArray::arrayWithObject(wcharToNSString(L"x")));
  });
  EXPECT_EQ(recorder->commits, 0);
  EXPECT_TRUE(shownTokens(*editor).empty());
}

// shownTokens lists the pieces, with a field's code in brackets, while seenText is what the user
// reads, with the field evaluated. The same content thus gives "[\TqText "1"]" in one and "1" in
// the other.
TEST_F(EditorController, ABoundTokenFieldShowsTheContentAndReloadsWhenItChanges) {
  auto editor = loadEditor(fieldObject(databaseField(L"one <<\\TqText \"1\">>")).get());
  EXPECT_EQ(shownTokens(*editor), (Words{L"one ", L"[\\TqText \"1\"]"}));
  EXPECT_EQ(seenText(*editor), L"one 1");
  // Nothing tells the token field to reload. Replacing the content announces "fieldTokens", and
  // the binding fetches the tokens again.
  TqEventCycle::run([&] { editor->controller->setContent(fieldObject(databaseField(L"two")).get()); });
  EXPECT_EQ(shownTokens(*editor), (Words{L"two"}));
}

// ---- the commit

struct TargetCase {
  const char* what;
  bool setTarget;
  const char* action;  // null: unset
  // How often the recorder must be told after a single setFieldTokens.
  int commits;
};

// The four cases differ only in whether the target is told. The write, the evaluation and the
// modified mark are checked for all of them, so a missing target or action must not stop the
// commit.
TEST_F(EditorController, TheCommitWritesTheFieldAndTellsATargetThatTakesTheAction) {
  const TargetCase cases[] = {
      {"target and action", true, "fieldEdited:", 1},
      {"no target", false, "fieldEdited:", 0},
      {"no action", true, nullptr, 0},
      {"an action the target lacks", true, "somethingElse:", 0},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    TqDbObjectId id = databaseField(L"before");
    Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
    TqEventCycle::run([&] {
      Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
      controller->setContent(fieldObject(id).get());
      Ref<KeyObserver> observer = adopt(alloc<KeyObserver>());
      controller->addObserver_forKeyPath_options_context(observer.get(), L"fieldTokens", NSKeyValueObservingOptionPrior,
                                                         nullptr);
      if (c.setTarget) controller->setTarget(recorder.get());
      if (c.action) controller->setDidEditAction(SEL(c.action));
      // The text piece ends in a literal "<<" right before a field. Joined, the code reads "after
      // <<<<\TqText "x">>". Reading it back must take the inner pair as the field's opening and
      // leave the first as text, which evaluates to "after <<x".
      controller->setFieldTokens(tokensOf({L"after <<", L"[\\TqText \"x\"]"}));
      EXPECT_EQ(codeOf(id), L"after <<<<\\TqText \"x\">>");
      EXPECT_EQ(TqHostTesting::heldEvaluatedText(peek(id)), L"after <<x") << "evaluated by the commit";
      EXPECT_TRUE(dynamic_cast<TqOCField*>(controller->content())->isModified());
      EXPECT_EQ(recorder->commits, c.commits);
      if (c.commits) {
        // The action gets the controller itself as its sender, so a target can ask it for the
        // content.
        EXPECT_EQ(recorder->lastSender, controller.get());
      }
      // The sum covers both halves of a change. It stays 0 because the setter writes the field
      // without announcing "fieldTokens", unlike setContent, which does announce it.
      EXPECT_EQ(observer->prior + observer->after, 0) << "the commit announces nothing";
    });
  }
}

// A commit leaves the field evaluated with the working drawing as it is at the
// commit, wherever the field lives: in memory, in the working drawing, or in a
// drawing that is no longer the working one.
TEST_F(EditorController, TheCommitEvaluatesTheFieldWithTheWorkingDrawingNow) {
  std::tm day{};
  // tm_year counts from 1900 and tm_mon from 0, so 126, 0 and 5 give 1/5/2026, the date expected
  // further down.
  day.tm_year = 126;
  day.tm_mon = 0;
  day.tm_mday = 5;
  // A memory field has no object id and belongs to the test. The other two live in the drawing
  // that is current when they are made; for the last one a second drawing then becomes current.
  enum Home { kMemory, kWorkingDrawing, kOtherDrawing };
  for (Home home : {kMemory, kWorkingDrawing, kOtherDrawing}) {
    SCOPED_TRACE(static_cast<int>(home));
    TqHostTesting::setClock(day);
    TqApDocument* drawing = tqDocManagerPtr()->curDocument();
    const wchar_t* code = L"<<\\TqFileName>> <<\\TqDate>>";
    TqDbField* inMemory = home == kMemory ? memoryField(code) : nullptr;
    const TqDbObjectId id = home == kMemory ? TqDbObjectId::kNull : databaseField(code);
    Ref<TqOCField> content = inMemory ? fieldObject(inMemory) : fieldObject(id);
    TqDbField* field = inMemory ? inMemory : peek(id);
    // The starting value must be the old date and name. Otherwise the check after the commit could
    // pass without any new evaluation.
    ASSERT_EQ(TqHostTesting::heldEvaluatedText(field), L"Drawing1.dwg 1/5/2026");
    // The new document becomes the current one, while the field stays in Drawing1.dwg. The file
    // name it evaluates to must follow the current document, not the one that holds it.
    if (home == kOtherDrawing) tqDocManagerPtr()->newDocument(L"Other.dwg");
    std::tm later = day;
    later.tm_mday = 6;
    TqHostTesting::setClock(later);
    TqEventCycle::run([&] {
      Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
      controller->setContent(content.get());
      // Handing the controller its own tokens back leaves the code as it was. Any change in the
      // evaluated text can then only come from the evaluation the commit makes.
      controller->setFieldTokens(controller->fieldTokens());
    });
    // All three homes get the new date. Only the third gets the new file name, since only there
    // has the current document changed.
    EXPECT_EQ(TqHostTesting::heldEvaluatedText(field),
              home == kOtherDrawing ? L"Other.dwg 1/6/2026" : L"Drawing1.dwg 1/6/2026");
    // The second drawing is closed and the first made current again, so that the rest of the run
    // does not start in the wrong document.
    if (home == kOtherDrawing) {
      tqDocManagerPtr()->closeDocument(tqDocManagerPtr()->curDocument());
      tqDocManagerPtr()->setCurDocument(drawing);
    }
    // The wrapper is let go before the field it wraps is deleted. For the two database homes
    // inMemory is null and the delete does nothing.
    content = nullptr;
    delete inMemory;
  }
}

TEST_F(EditorController, TheTargetIsNotRetained) {
  auto editor = loadEditor(fieldObject(databaseField(L"x")).get());
  {
    Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
    editor->controller->setTarget(recorder.get());
    editor->controller->setDidEditAction(SEL("fieldEdited:"));
    // Only the test's own reference counts. A retained target would show 2 here and would outlive
    // the block below.
    EXPECT_EQ(recorder->retainCount(), 1u);
  }
  EXPECT_EQ(editor->controller->target(), nullptr) << "gone with its object";
  // With the target gone but the action still set, a commit must get through without sending to
  // the dead object.
  TqEventCycle::run([&] { editor->controller->setFieldTokens(NSArray::arrayWithObject(wcharToNSString(L"y"))); });
}

TEST_F(EditorController, LeavingTheEditorCommitsWhatTheUserTyped) {
  TqDbObjectId textId;
  // The second argument receives the id of a text in the drawing that shows the field, so the test
  // can check what the drawing displays as well as the field's code.
  TqDbObjectId id = databaseField(L"Sheet <<\\TqText \"A\">>", &textId);
  auto editor = loadEditor(fieldObject(id).get());
  Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
  editor->controller->setTarget(recorder.get());
  editor->controller->setDidEditAction(SEL("fieldEdited:"));
  // A token takes up one character in the editor: "Sheet " is 6, the token makes 7, so position 7
  // is right behind it.
  ASSERT_TRUE(editor->user->click(7));  // after the token
  ASSERT_TRUE(editor->user->type(L" of 3, rev. B"));
  EXPECT_EQ(editor->user->text(), std::wstring(L"Sheet ") + kToken + L" of 3, rev. B");
  EXPECT_EQ(recorder->commits, 0) << "typed text stays in the editor until the commit";
  // Leaving is what hands the tokens to the controller. The typed text then joins the code and the
  // target is told once for the whole edit, not once per key.
  ASSERT_TRUE(editor->user->leave());
  EXPECT_EQ(recorder->commits, 1);
  EXPECT_EQ(codeOf(id), L"Sheet <<\\TqText \"A\">> of 3, rev. B");
  EXPECT_EQ(shownByText(textId), L"Sheet A of 3, rev. B");
}

// ---- selection

TEST_F(EditorController, SelectedRangeBeginsEditingWithTheCaretAtTheStart) {
  auto editor = loadEditor(fieldObject(databaseField(L"Some text")).get());
  ASSERT_FALSE(editor->user->isEditing());
  NSRange range{};
  TqEventCycle::run([&] { range = editor->controller->selectedRange(); });
  EXPECT_EQ(range, NSMakeRange(0, 0));
  EXPECT_TRUE(editor->user->isEditing());
  EXPECT_EQ(editor->window->firstResponder(), editor->field.get());
  ASSERT_TRUE(editor->user->select(2, 3));
  TqEventCycle::run([&] { range = editor->controller->selectedRange(); });
  EXPECT_EQ(range, NSMakeRange(2, 3));
}

// Unlike the getter, the setter does not start editing. A range set before that is dropped, not
// remembered, which is why the same call is made twice, before and after the click.
TEST_F(EditorController, SetSelectedRangeReachesOnlyAnEditorBeingEdited) {
  auto editor = loadEditor(fieldObject(databaseField(L"Some text")).get());
  TqEventCycle::run([&] { editor->controller->setSelectedRange(NSMakeRange(4, 1)); });
  EXPECT_FALSE(editor->user->isEditing());
  ASSERT_TRUE(editor->user->click(0));
  TqEventCycle::run([&] { editor->controller->setSelectedRange(NSMakeRange(4, 1)); });
  EXPECT_EQ(editor->user->selection(), NSMakeRange(4, 1));
}

// A controller made in code has no token field connected. The getter then answers an empty range
// at 0 and the setter does nothing, so both can be called before the window is loaded.
TEST_F(EditorController, WithoutATokenFieldTheSelectionIsEmpty) {
  TqEventCycle::run([&] {
    Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    EXPECT_EQ(controller->selectedRange(), NSMakeRange(0, 0));
    controller->setSelectedRange(NSMakeRange(1, 1));
    EXPECT_EQ(controller->fieldEditor(), nullptr);
    // The outlet is set by key, which accepts an object of any class. The controller has to check
    // the class itself and keeps nil here.
    controller->setValue_forKey(wcharToNSString(L"not a field"), L"fieldEditor");
    EXPECT_EQ(controller->fieldEditor(), nullptr);
  });
}

// The second token field is ignored, not swapped in. The first connection stands, whether it is
// read by the accessor or by key.
TEST_F(EditorController, TheFieldEditorOutletIsConnectedOnce) {
  auto editor = loadEditor(nullptr);
  TqEventCycle::run([&] {
    Ref<TqOCFdUiTokenField> other = adopt(alloc<TqOCFdUiTokenField>()->init());
    editor->controller->setValue_forKey(other.get(), L"fieldEditor");
    EXPECT_EQ(editor->controller->fieldEditor(), editor->field.get());
    EXPECT_EQ(editor->controller->valueForKey(L"fieldEditor"), editor->field.get());
  });
}

TEST_F(EditorController, TheTargetIsSetAndReadByItsKey) {
  TqEventCycle::run([] {
    Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    // A plain string will do: the target can be any object, and whether it takes the action
    // matters only at a commit.
    NSString* target = wcharToNSString(L"the target");
    controller->setValue_forKey(target, L"target");
    EXPECT_EQ(controller->target(), target);
    EXPECT_EQ(controller->valueForKey(L"target"), target);
    controller->setValue_forKey(nullptr, L"target");
    EXPECT_EQ(controller->target(), nullptr);
  });
}

// ---- insert a new field

struct InsertCase {
  const char* what;
  // What the scripted dialog returns. The controller inserts on 1 with a field, stays silent on 0
  // and 2, and warns on 3 and -1.
  int result;
  // A dialog may leave a field in the slot even when it was cancelled or failed. The controller
  // then has to get rid of it.
  bool withField;
  int messages;
  const wchar_t* code;  // the content's code afterwards
  bool fieldKept;       // the dialog's field lives on in the drawing
};

// Two things are decided separately: whether the result is 1 and whether the slot holds a field.
// Only both together change the content, and 1 with an empty slot is neither an insertion nor an
// error.
TEST_F(EditorController, InsertFieldActsOnTheDialogsResult) {
  const InsertCase cases[] = {
      {"done with a field", 1, true, 0, L"Hello<<\\TqText \"new\">> world", true},
      {"done without a field", 1, false, 0, L"Hello world", false},
      {"cancelled", 0, true, 0, L"Hello world", false},
      {"failed", 3, true, 1, L"Hello world", false},
      {"error without a field", -1, false, 1, L"Hello world", false},
      {"another result", 2, true, 0, L"Hello world", false},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    TqHostTesting::clearMessages();
    TqDbObjectId id = databaseField(L"Hello world");
    auto editor = loadEditor(fieldObject(id).get());
    Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
    editor->controller->setTarget(recorder.get());
    editor->controller->setDidEditAction(SEL("fieldEdited:"));
    // The caret goes between "Hello" and " world", so an insertion at the start or the end would
    // show in the code.
    ASSERT_TRUE(editor->user->select(5, 0));
    TqDbField* made = nullptr;
    FieldDialogScript script;
    script.result = c.result;
    // The script makes the field only when the dialog runs. Its address is noted so that the test
    // can ask afterwards what became of it.
    if (c.withField) script.newField = [&made] { return made = memoryField(L"\\TqText \"new\""); };
    TqHostTesting::scriptFieldDialog(script);
    // Calls recorded by the previous case would spoil the count of one below.
    TqHostTesting::clearDialogCalls();
    TqEventCycle::run([&] { editor->controller->insertField(nullptr); });

    ASSERT_EQ(TqHostTesting::fieldDialogCalls().size(), 1u);
    const TqHostTesting::FieldDialogCall& call = TqHostTesting::fieldDialogCalls()[0];
    EXPECT_EQ(call.field, nullptr) << "an empty slot";
    EXPECT_FALSE(call.editing);
    EXPECT_EQ(call.database, db());
    EXPECT_EQ(call.context, nullptr);
    EXPECT_EQ(codeOf(id), c.code);
    const auto& log = TqHostTesting::messages();
    ASSERT_EQ(static_cast<int>(log.size()), c.messages);
    for (const auto& message : log) {
      EXPECT_EQ(message.text, kDialogFailedText);
      EXPECT_EQ(message.style, MB_ICONWARNING);
      EXPECT_EQ(message.helpId, 0u);
    }
    // In most cases the field has been deleted by now, so the pointer is only passed to
    // isLiveField and not followed.
    if (made) {
      EXPECT_EQ(TqHostTesting::isLiveField(made), c.fieldKept) << "a field that was not inserted is deleted";
    }
    if (c.fieldKept) {
      // "Hello" is 5 characters and the new token one more, which puts the caret at 6.
      EXPECT_EQ(editor->user->selection(), NSMakeRange(6, 0)) << "the caret after the new token";
      EXPECT_EQ(editor->user->text(), std::wstring(L"Hello") + kToken + L" world");
      EXPECT_EQ(recorder->commits, 1) << "told once, by the commit before the insertion";
    } else {
      // Without an insertion there is no commit either: the controller writes pending text only
      // once the dialog has delivered a field. The caret also stays where it was.
      EXPECT_EQ(recorder->commits, 0);
      EXPECT_EQ(editor->user->selection(), NSMakeRange(5, 0));
    }
  }
}

TEST_F(EditorController, TheFailureMessageComesFromTheHostsCurrentResourceModule) {
  // The test's own resources hold a different text under the same message, so the result shows
  // where the controller loads it from. A text built into the controller would fail here.
  TestResources resources(TestResources::kCurrent);
  ASSERT_TRUE(resources.loaded());
  auto editor = loadEditor(fieldObject(databaseField(L"<<\\TqText \"x\">>")).get());
  FieldDialogScript script;
  script.result = 3;
  TqHostTesting::scriptFieldDialog(script);
  TqEventCycle::run([&] {
    editor->controller->insertField(nullptr);
    // Both commands are run because each reports its own failure; two messages in the log show
    // that neither uses another source.
    editor->controller->editField(itemFor(shownField(*editor, 0)));
  });
  const auto& log = TqHostTesting::messages();
  ASSERT_EQ(log.size(), 2u);
  for (const auto& message : log) {
    EXPECT_EQ(message.text, L"The test's own failure text.");
    EXPECT_EQ(message.style, 48u);
  }
}

TEST_F(EditorController, InsertFieldKeepsTextTypedJustBefore) {
  TqDbObjectId id = databaseField(L"Title: ");
  auto editor = loadEditor(fieldObject(id).get());
  Ref<KeyObserver> observer = adopt(alloc<KeyObserver>());
  // The observer is there to count announcements. The commit of the typed text is silent and the
  // insertion announces once, so one prior and one after are expected for the whole command.
  editor->controller->addObserver_forKeyPath_options_context(observer.get(), L"fieldTokens",
                                                             NSKeyValueObservingOptionPrior, nullptr);
  ASSERT_TRUE(editor->user->click());
  // This text is still only in the editor when the command starts. The controller must commit it
  // first, or the insertion would rebuild the tokens from the old code and lose it.
  ASSERT_TRUE(editor->user->type(L"Plan, rev "));
  FieldDialogScript script;
  script.newField = [] { return memoryField(L"\\TqText \"C\""); };
  TqHostTesting::scriptFieldDialog(script);
  TqEventCycle::run([&] { editor->controller->insertField(nullptr); });
  EXPECT_EQ(codeOf(id), L"Title: Plan, rev <<\\TqText \"C\">>");
  // "Title: " is 7 characters, "Plan, rev " is 10 and the new token is 1, which makes 18.
  EXPECT_EQ(editor->user->selection(), NSMakeRange(18, 0));
  EXPECT_EQ(seenText(*editor), L"Title: Plan, rev C");
  EXPECT_EQ(observer->prior, 1);
  EXPECT_EQ(observer->after, 1);
  editor->controller->removeObserver_forKeyPath(observer.get(), L"fieldTokens");
}

TEST_F(EditorController, InsertFieldReplacesTheSelection) {
  TqDbObjectId id = databaseField(L"Drawn by NAME on <<\\TqText \"day\">>");
  auto editor = loadEditor(fieldObject(id).get());
  // "Drawn by " is 9 characters, so the range covers exactly NAME. The token takes its place and
  // the caret lands at 10; the field further on must survive.
  ASSERT_TRUE(editor->user->select(9, 4));
  FieldDialogScript script;
  script.newField = [] { return memoryField(L"\\TqText \"Ada\""); };
  TqHostTesting::scriptFieldDialog(script);
  TqEventCycle::run([&] { editor->controller->insertField(nullptr); });
  EXPECT_EQ(codeOf(id), L"Drawn by <<\\TqText \"Ada\">> on <<\\TqText \"day\">>");
  EXPECT_EQ(editor->user->selection(), NSMakeRange(10, 0));
}

// The dialog succeeds here and the failure comes later, when the content cannot be opened to take
// the field. The controller still owns the new field at that point, so it must delete it and warn
// as for a failed dialog.
TEST_F(EditorController, ANewFieldThatTheContentCannotTakeIsDeletedAndTheUserIsTold) {
  auto editor = loadEditor(unopenableFieldObject().get());
  TqDbField* made = nullptr;
  FieldDialogScript script;
  script.newField = [&made] { return made = memoryField(L"\\TqText \"lost\""); };
  TqHostTesting::scriptFieldDialog(script);
  TqHostTesting::clearMessages();
  TqEventCycle::run([&] { editor->controller->insertField(nullptr); });
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(TqHostTesting::isLiveField(made));
  ASSERT_EQ(TqHostTesting::messages().size(), 1u);
  EXPECT_EQ(TqHostTesting::messages()[0].text, kDialogFailedText);
}

TEST_F(EditorController, ANewFieldNestedToTheLimitIsInsertedAndOneLevelDeeperIsRefusedVisibly) {
  // The new field takes up one level itself when it goes under the content. With kMaxNesting - 1
  // levels below it the limit is just reached; with kMaxNesting it is passed by one.
  for (int levels : {TqDbField::kMaxNesting - 1, TqDbField::kMaxNesting}) {
    SCOPED_TRACE(testing::Message() << levels << " levels below the new field");
    const bool fits = levels < TqDbField::kMaxNesting;
    TqDbObjectId id = databaseField(L"Hello world");
    auto editor = loadEditor(fieldObject(id).get());
    ASSERT_TRUE(editor->user->select(5, 0));
    TqDbField* made = nullptr;
    FieldDialogScript script;
    script.newField = [&made, levels] { return made = memoryField(TqHostTesting::nestedCode(levels).c_str()); };
    TqHostTesting::scriptFieldDialog(script);
    TqHostTesting::clearMessages();
    TqEventCycle::run([&] { editor->controller->insertField(nullptr); });
    if (fits) {
      EXPECT_EQ(codeOf(id), L"Hello<<" + TqHostTesting::nestedCode(levels) + L">> world")
          << "a field, every level kept";
      // The pointers are compared, not the codes: the field the dialog made must be the one that
      // hangs under the content, not a second one built from its code.
      EXPECT_EQ(TqHostTesting::subFields(peek(id)), std::vector<TqDbField*>{made});
      EXPECT_EQ(editor->user->selection(), NSMakeRange(6, 0));
      EXPECT_TRUE(TqHostTesting::messages().empty());
    } else {
      EXPECT_EQ(codeOf(id), L"Hello world") << "never the new field's code as text";
      EXPECT_FALSE(TqHostTesting::isLiveField(made));
      EXPECT_EQ(editor->user->selection(), NSMakeRange(5, 0));
      ASSERT_EQ(TqHostTesting::messages().size(), 1u);
      EXPECT_EQ(TqHostTesting::messages()[0].text, kDialogFailedText);
    }
  }
}

TEST_F(EditorController, InsertFieldGoesToTheCaretAfterAShownSubFieldWasErased) {
  TqDbObjectId id = databaseField(L"A<<\\TqText \"1\">>B");
  auto editor = loadEditor(fieldObject(id).get());
  // The caret is at the end, position 3: "A", the token and "B" take one character each.
  ASSERT_TRUE(editor->user->click());
  // Another command erases the sub-field; the editor still shows its token.
  TqDbField* sub = nullptr;
  // The erasure goes through the database, behind the editor's back, so nothing tells the
  // controller that one of its tokens is gone.
  ASSERT_EQ(tqdbOpenObject(sub, TqHostTesting::subFields(peek(id))[0]->objectId(), nullptr, TqDb::kForWrite),
            TqDb::kOk);
  sub->erase();
  sub->close();
  FieldDialogScript script;
  script.newField = [] { return memoryField(L"\\TqText \"new\""); };
  TqHostTesting::scriptFieldDialog(script);
  TqEventCycle::run([&] { editor->controller->insertField(nullptr); });
  // The commit drops the erased token, so the text shrinks from three characters to two and the
  // caret at 3 has to become 2. Using the old position would point past the end of "AB". The new
  // token then goes in at 2 and the caret moves to 3.
  EXPECT_EQ(codeOf(id), L"AB<<\\TqText \"new\">>") << "at the end, where the caret was";
  EXPECT_EQ(editor->user->text(), std::wstring(L"AB") + kToken) << "the editor shows what the drawing holds";
  EXPECT_EQ(editor->user->selection(), NSMakeRange(3, 0)) << "the caret after the new token";
}

TEST_F(EditorController, AFieldOfTheDrawingLeftByAFailedDialogIsNotDestroyed) {
  TqDbObjectId other = databaseField(L"someone else's");
  auto editor = loadEditor(fieldObject(databaseField(L"x")).get());
  FieldDialogScript script;
  script.result = 0;
  // The slot is left holding a field that already lives in the drawing. The controller may delete
  // only a field that no database owns, so clearing up after a cancelled dialog has to tell the
  // two apart.
  script.newField = [other] { return peek(other); };
  TqHostTesting::scriptFieldDialog(script);
  TqEventCycle::run([&] { editor->controller->insertField(nullptr); });
  ASSERT_NE(peek(other), nullptr);
  EXPECT_EQ(codeOf(other), L"someone else's");
}

// ---- edit, update and convert a sub-field

struct EditCase {
  const char* what;
  int result;
  int messages;
  const wchar_t* code;  // the content's code afterwards
  // The target is told only for result 1. The typed "!" reaches the code in that case alone, which
  // makes it a second sign of the commit.
  int commits;
};

// The dialog's change to "B" stays in all four cases, even after a cancel: the controller ends the
// transaction and does not roll the change back. What depends on the result is the commit and the
// message.
TEST_F(EditorController, EditFieldEditsTheSubFieldInATransactionAndCommitsOnSuccess) {
  const EditCase cases[] = {
      {"done", 1, 0, L"Rev <<\\TqText \"B\">>!", 1},
      {"failed", 3, 1, L"Rev <<\\TqText \"B\">>", 0},
      {"error", -1, 1, L"Rev <<\\TqText \"B\">>", 0},
      {"cancelled", 0, 0, L"Rev <<\\TqText \"B\">>", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    TqHostTesting::clearMessages();
    TqDbObjectId id = databaseField(L"Rev <<\\TqText \"A\">>");
    auto editor = loadEditor(fieldObject(id).get());
    Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
    editor->controller->setTarget(recorder.get());
    editor->controller->setDidEditAction(SEL("fieldEdited:"));
    ASSERT_TRUE(editor->user->click());
    ASSERT_TRUE(editor->user->type(L"!"));
    TqDbTransactionManager* transactions = tqDocManagerPtr()->curDocument()->transactionManager();
    // Starts at -1, a count that cannot occur, so a dialog whose edit never ran does not pass for
    // one that ran without a transaction.
    int activeDuringDialog = -1;
    FieldDialogScript script;
    script.result = c.result;
    script.edit = [&](TqDbField* field) {
      activeDuringDialog = transactions->numActiveTransactions();
      // The sub-field must already be open for writing when the dialog gets it, since the dialog
      // sets the code directly.
      EXPECT_TRUE(field->isWriteEnabled());
      field->setFieldCode(L"\\TqText \"B\"");
    };
    TqHostTesting::scriptFieldDialog(script);
    TqHostTesting::clearDialogCalls();
    // Index 0 is the text "Rev ", so the field is at 1.
    TqEventCycle::run([&] { editor->controller->editField(itemFor(shownField(*editor, 1))); });

    ASSERT_EQ(TqHostTesting::fieldDialogCalls().size(), 1u);
    EXPECT_TRUE(TqHostTesting::fieldDialogCalls()[0].editing);
    EXPECT_EQ(TqHostTesting::fieldDialogCalls()[0].database, db());
    EXPECT_EQ(TqHostTesting::fieldDialogCalls()[0].context, nullptr);
    EXPECT_EQ(activeDuringDialog, 1);
    // The transaction must be closed after each result, failures included. One left open would
    // take in whatever the user does next.
    EXPECT_EQ(transactions->numActiveTransactions(), 0);
    EXPECT_EQ(codeOf(id), c.code);
    EXPECT_EQ(static_cast<int>(TqHostTesting::messages().size()), c.messages);
    if (c.messages) {
      EXPECT_EQ(TqHostTesting::messages()[0].style, MB_ICONWARNING);
    }
    EXPECT_EQ(recorder->commits, c.commits);
  }
}

// Each sender fails at a different step: no sender, no menu item, no field object, no token, a
// field without an object id, and an erased one that cannot be opened. None may get as far as the
// dialog, show a message or leave a transaction running.
TEST_F(EditorController, EditFieldDoesNothingWithoutASubFieldItCanOpen) {
  TqDbField* inMemory = memoryField(L"mem <<\\TqText \"m\">>");
  auto editor = loadEditor(fieldObject(databaseField(L"x")).get());
  TqEventCycle::run([&] {
    Ref<TqOCField> erased = fieldObject(databaseField(L"\\TqText \"e\""));
    TqDbField* toErase = nullptr;
    ASSERT_EQ(tqdbOpenObject(toErase, erased->getPointer()->objectId(), nullptr, TqDb::kForWrite), TqDb::kOk);
    toErase->erase();
    toErase->close();
    Ref<TqOCField> memoryToken = fieldObject(inMemory);
    NSObject* senders[] = {nullptr,          wcharToNSString(L"not an item"), itemFor(wcharToNSString(L"text")),
                           itemFor(nullptr), itemFor(memoryToken.get()),      itemFor(erased.get())};
    for (NSObject* sender : senders) editor->controller->editField(sender);
  });
  EXPECT_TRUE(TqHostTesting::fieldDialogCalls().empty());
  EXPECT_TRUE(TqHostTesting::messages().empty());
  EXPECT_EQ(tqDocManagerPtr()->curDocument()->transactionManager()->numActiveTransactions(), 0);
  // The memory field has no database to own it. It is deleted here, after the wrapper made inside
  // the cycle has gone.
  delete inMemory;
}

// The controller must remember the transaction manager it started with. Asking for the current
// document again after the dialog would end the other drawing's transaction and leave its own
// open.
TEST_F(EditorController, EditFieldEndsItsTransactionWhereItStartedWhenTheDialogSwitchesDocuments) {
  TqApDocument* drawing = tqDocManagerPtr()->curDocument();
  TqDbObjectId id = databaseField(L"<<\\TqText \"A\">>");
  auto editor = loadEditor(fieldObject(id).get());
  TqApDocument* other = nullptr;
  FieldDialogScript script;
  script.edit = [&](TqDbField*) {
    other = tqDocManagerPtr()->newDocument(L"Other.dwg");
    other->transactionManager()->startTransaction();  // someone else's transaction
  };
  TqHostTesting::scriptFieldDialog(script);
  TqEventCycle::run([&] { editor->controller->editField(itemFor(shownField(*editor, 0))); });
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(drawing->transactionManager()->numActiveTransactions(), 0);
  EXPECT_EQ(other->transactionManager()->numActiveTransactions(), 1) << "left alone";
  // The test ends the transaction it started in the second drawing before making the first one
  // current again.
  other->transactionManager()->endTransaction();
  tqDocManagerPtr()->setCurDocument(drawing);
}

TEST_F(EditorController, UpdateFieldReevaluatesTheSubFieldAndCommits) {
  std::tm day{};
  day.tm_year = 126;
  day.tm_mon = 0;
  day.tm_mday = 5;
  TqHostTesting::setClock(day);
  TqDbObjectId textId;
  TqDbObjectId id = databaseField(L"Printed <<\\TqDate>>", &textId);
  auto editor = loadEditor(fieldObject(id).get());
  Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
  editor->controller->setTarget(recorder.get());
  editor->controller->setDidEditAction(SEL("fieldEdited:"));
  day.tm_mday = 6;
  TqHostTesting::setClock(day);
  // Moving the clock changes nothing by itself: the field keeps the text of its last evaluation
  // until something evaluates it again.
  EXPECT_EQ(seenText(*editor), L"Printed 1/5/2026");
  TqEventCycle::run([&] {
    editor->controller->updateField(itemFor(wcharToNSString(L"Printed ")));
    editor->controller->updateField(nullptr);
  });
  EXPECT_EQ(recorder->commits, 0) << "only a field token is updated";
  // The update reaches all three places: the target is told once, the editor shows the new date
  // and so does the text in the drawing.
  TqEventCycle::run([&] { editor->controller->updateField(itemFor(shownField(*editor, 1))); });
  EXPECT_EQ(recorder->commits, 1);
  EXPECT_EQ(seenText(*editor), L"Printed 1/6/2026");
  EXPECT_EQ(shownByText(textId), L"Printed 1/6/2026");
}

// The two sub-fields have the same code, so the controller has to find the token by its identity.
// A search by code would hit the first one and give "x and <<...>>".
TEST_F(EditorController, ConvertFieldToTextPutsTheEvaluatedTextInPlaceOfThatToken) {
  TqDbObjectId textId;
  TqDbObjectId id = databaseField(L"<<\\TqText \"x\">> and <<\\TqText \"x\">>", &textId);
  auto editor = loadEditor(fieldObject(id).get());
  Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
  editor->controller->setTarget(recorder.get());
  editor->controller->setDidEditAction(SEL("fieldEdited:"));
  TqDbField* second = nullptr;
  TqEventCycle::run([&] {
    // Fetched before the conversion, because the token is gone from the editor afterwards and the
    // test still wants to know what became of its field.
    second = hostFieldOf(shownField(*editor, 2));
    editor->controller->convertFieldToText(itemFor(shownField(*editor, 2)));
  });
  EXPECT_EQ(codeOf(id), L"<<\\TqText \"x\">> and x");
  EXPECT_EQ(shownByText(textId), L"x and x");
  // The evaluated "x" joins the text before it, so three tokens become two and not three.
  EXPECT_EQ(shownTokens(*editor), (Words{L"[\\TqText \"x\"]", L" and x"})) << "the editor shows the text";
  EXPECT_EQ(recorder->commits, 1);
  ASSERT_TRUE(TqHostTesting::isLiveField(second)) << "the sub-field is left to the drawing";
  EXPECT_TRUE(second->isErased());
  // The user goes on typing and leaves: the converted text stays.
  ASSERT_TRUE(editor->user->click());
  ASSERT_TRUE(editor->user->type(L"."));
  // Leaving commits whatever the editor holds. If it still held the old token, this would write
  // the sub-field back into the code.
  ASSERT_TRUE(editor->user->leave());
  EXPECT_EQ(codeOf(id), L"<<\\TqText \"x\">> and x.");
}

// Tokens are matched by object, not by the sub-field behind them: fieldTokens builds new objects,
// so the one fetched here is unknown to the editor. An unknown token is ignored without a commit.
TEST_F(EditorController, ConvertFieldToTextOfATokenNoLongerShownChangesNothing) {
  TqDbObjectId id = databaseField(L"a <<\\TqText \"x\">>");
  auto editor = loadEditor(fieldObject(id).get());
  Ref<CommitRecorder> recorder = adopt(alloc<CommitRecorder>());
  editor->controller->setTarget(recorder.get());
  editor->controller->setDidEditAction(SEL("fieldEdited:"));
  TqEventCycle::run([&] {
    // Another object for the same sub-field is not the token the editor shows.
    TqOCField* sameSubField = dynamic_cast<TqOCField*>(editor->controller->fieldTokens()->objectAtIndex(1));
    editor->controller->convertFieldToText(itemFor(sameSubField));
    editor->controller->convertFieldToText(itemFor(wcharToNSString(L"a ")));
  });
  EXPECT_EQ(codeOf(id), L"a <<\\TqText \"x\">>");
  EXPECT_EQ(recorder->commits, 0);
}

// ---- display callbacks

struct DisplayCase {
  const char* what;
  int kind;                // 0 a string, 1 a field object, 2 another object
  const wchar_t* display;  // null: nil
  NSTokenStyle style;
  bool editsAsItself;  // the editing string is the object itself (else nil)
};

// The callbacks go by the class of the object alone, which is why nil can stand in for the token
// field. A field shows its evaluated text, not its code.
TEST_F(EditorController, TokensShowAsTextPiecesOrRoundedFieldTokens) {
  const DisplayCase cases[] = {
      {"a string", 0, L"plain", NSTokenStyleNone, true},
      {"a field object", 1, L"evaluated", NSTokenStyleRounded, false},
      {"another object", 2, nullptr, NSTokenStyleDefault, false},
  };
  TqDbObjectId id = databaseField(L"\\TqText \"evaluated\"");
  TqEventCycle::run([&] {
    Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    for (const DisplayCase& c : cases) {
      SCOPED_TRACE(c.what);
      Ref<NSObject> object;
      if (c.kind == 0)
        object.reset(wcharToNSString(L"plain"));
      else if (c.kind == 1)
        object = fieldObject(id);
      else
        object = adopt(alloc<NSObject>());
      NSString* shown = controller->tokenField_displayStringForRepresentedObject(nullptr, object.get());
      if (c.display) {
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->stdWString(), c.display);
      } else {
        EXPECT_EQ(shown, nullptr);
      }
      EXPECT_EQ(controller->tokenField_styleForRepresentedObject(nullptr, object.get()), c.style);
      NSObject* editing = controller->tokenField_editingStringForRepresentedObject(nullptr, object.get());
      // The pointers are compared: a text piece is edited as the very same string object, while
      // fields and other objects give nil.
      EXPECT_EQ(editing, c.editsAsItself ? object.get() : nullptr);
    }
    EXPECT_EQ(controller->tokenField_styleForRepresentedObject(nullptr, nullptr), NSTokenStyleDefault);
  });
}

// Counting the live field objects before and after shows that none is made on the side, even for
// typed text that looks exactly like field code. Text turns into a field only when the commit
// reads the code back.
TEST_F(EditorController, TypedTextIsItsOwnRepresentedObjectAndNeverAField) {
  const int fieldObjects = TqToolkitTesting::liveObjectsOfClass<TqOCField>();
  TqEventCycle::run([&] {
    Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    for (const wchar_t* typed : {L"text", L"<<\\TqText \"x\">>", L"\\TqDate", L""}) {
      NSString* string = wcharToNSString(typed);
      EXPECT_EQ(controller->tokenField_representedObjectForEditingString(nullptr, string), string);
    }
    EXPECT_EQ(TqToolkitTesting::liveObjectsOfClass<TqOCField>(), fieldObjects);
  });
}

// The commit joins the pieces into one code string and reads it again. Typed "<<...>>" therefore
// becomes a real sub-field, and the editor shows it as a token after leaving.
TEST_F(EditorController, TypedTextIsCommittedAsItsCodeReadsBack) {
  struct Case {
    const wchar_t* typed;
    Words shown;  // after the commit
    // Counted in the drawing, not in the editor, so a piece that only looks like a field would not
    // pass.
    std::size_t subFields;
    const wchar_t* evaluated;
  };
  const Case cases[] = {
      {L"<<\\TqText \"x\">>", {L"[\\TqText \"x\"]"}, 1, L"x"},
      {L"a <<\\TqText \"x\">> b <<\\TqText \"y\">>",
       {L"a ", L"[\\TqText \"x\"]", L" b ", L"[\\TqText \"y\"]"},
       2,
       L"a x b y"},
      {L"<<\\TqText \"x\"", {L"<<\\TqText \"x\""}, 0, L"<<\\TqText \"x\""},  // unclosed: stays text
      {L"x >> y <<", {L"x >> y <<"}, 0, L"x >> y <<"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.typed));
    TqDbObjectId id = databaseField(L"");
    auto editor = loadEditor(fieldObject(id).get());
    ASSERT_TRUE(editor->user->type(c.typed));
    ASSERT_TRUE(editor->user->leave());
    EXPECT_EQ(shownTokens(*editor), c.shown);
    EXPECT_EQ(TqHostTesting::subFields(peek(id)).size(), c.subFields);
    EXPECT_EQ(TqHostTesting::heldEvaluatedText(peek(id)), c.evaluated);
  }
}

}  // namespace
}  // namespace ui_test

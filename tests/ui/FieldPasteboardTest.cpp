// The field pasteboard: copying tokens keeps field copies inside the library and
// their text on the system pasteboard; pasting inserts fresh copies; the
// copies are deleted exactly once.
#include "UiTestSupport.h"

#include <tqhost/runtime/MessageBoxes.h>

namespace ui_test {
namespace {

using Words = std::vector<std::wstring>;
using TqHostTesting::FieldDialogScript;
using FieldPasteboard = UiTest;

NSPasteboard* general() { return NSPasteboard::generalPasteboard(); }

Words pasteboardTypes() {
  Words out;
  TqEventCycle::run([&] {
    for (NSObject* type : *general()->types()) out.push_back(dynamic_cast<NSString*>(type)->stdWString());
  });
  return out;
}

std::wstring pasteboardText() {
  // The start value tells a pasteboard without the text type from one that holds an empty text.
  std::wstring text = L"<none>";
  TqEventCycle::run([&] {
    if (NSString* s = general()->stringForType(NSStringPboardType)) text = s->stdWString();
  });
  return text;
}

// The fields of the tests themselves count too, so the tests compare differences, not totals.
int liveFields() { return TqHostTesting::counters().liveFields; }

const Words kBothTypes = {L"TqFdFieldsPBoardType", L"NSStringPboardType"};

// The represented object the editor shows at index, retained for the caller.
Ref<NSObject> shownAt(Editor& editor, NSUInteger index) {
  Ref<NSObject> object;
  TqEventCycle::run([&] { object.reset(editor.field->objectValue()->objectAtIndex(index)); });
  return object;
}

TEST_F(FieldPasteboard, CopyStoresTheTextsRunTogetherAndKeepsTheTokensInOrder) {
  auto source = loadEditor(fieldObject(databaseField(L"Hello <<\\TqText \"x\">> World")).get());
  const int before = liveFields();
  // "Hello " takes positions 0 to 5, the sub-field 6 and " World" 7 to 12, so 13 positions select
  // everything.
  ASSERT_TRUE(source->user->select(0, 13));
  ASSERT_TRUE(source->user->copy());
  EXPECT_EQ(pasteboardTypes(), kBothTypes);
  EXPECT_EQ(pasteboardText(), L"Hello x World");
  EXPECT_EQ(general()->owner(), source->field.get());
  EXPECT_EQ(liveFields(), before + 1) << "one field copy, in memory";

  // Pasting shows what the field pasteboard holds: the same strings and a copy of the field.
  TqDbObjectId targetId = databaseField(L"");
  auto target = loadEditor(fieldObject(targetId).get());
  ASSERT_TRUE(target->user->paste());
  EXPECT_EQ(shownTokens(*target), (Words{L"Hello ", L"[\\TqText \"x\"]", L" World"}));
  // Strings are handed on as the same objects, while the field has to be a new one, as the
  // target's content takes its host field over.
  EXPECT_EQ(shownAt(*target, 0).get(), shownAt(*source, 0).get()) << "the copied string itself";
  EXPECT_EQ(shownAt(*target, 2).get(), shownAt(*source, 2).get());
  EXPECT_NE(shownAt(*target, 1).get(), shownAt(*source, 1).get());
  EXPECT_EQ(codeOf(targetId), L"Hello <<\\TqText \"x\">> World") << "inserted into the content as well";
}

TEST_F(FieldPasteboard, TheCopyIsMadeByTheControllerAsDeclaredTypesWithTheTokenFieldAsOwner) {
  TqEventCycle::run([&] {
    Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    Ref<TqOCFdUiTokenField> field = adopt(alloc<TqOCFdUiTokenField>()->init());
    Ref<TqOCField> sub = fieldObject(databaseField(L"\\TqText \"two\""));
    NSArray* tokens = NSArray::arrayWithObjects({wcharToNSString(L"one "), sub.get(), alloc<NSObject>()->autorelease(),
                                                 unopenableFieldObject().get(), wcharToNSString(L" three")});
    // Three of the five objects add text: "one ", the sub-field's "two" and " three". The ones
    // that add nothing do not make the call fail.
    EXPECT_TRUE(controller->tokenField_writeRepresentedObjects_toPasteboard(field.get(), tokens, general()));
    EXPECT_EQ(general()->owner(), field.get());
  });
  EXPECT_EQ(pasteboardTypes(), kBothTypes);
  EXPECT_EQ(pasteboardText(), L"one two three") << "other objects and a field without copy add no text";
}

TEST_F(FieldPasteboard, PastingTwiceGivesIndependentCopies) {
  TqDbObjectId sourceId = databaseField(L"Sheet <<\\TqText \"1\">>");
  auto source = loadEditor(fieldObject(sourceId).get());
  // Position 6 is the sub-field, right behind the six characters of "Sheet ".
  ASSERT_TRUE(source->user->select(6, 1));
  ASSERT_TRUE(source->user->copy());

  TqDbObjectId targetId = databaseField(L"B: ");
  auto target = loadEditor(fieldObject(targetId).get());
  ASSERT_TRUE(target->user->click());
  ASSERT_TRUE(target->user->paste());
  ASSERT_TRUE(target->user->paste());
  EXPECT_EQ(target->user->text(), std::wstring(L"B: ") + kToken + kToken);
  // Three characters and two tokens of one position each put the caret at 5.
  EXPECT_EQ(target->user->selection(), NSMakeRange(5, 0));
  EXPECT_EQ(codeOf(targetId), L"B: <<\\TqText \"1\">><<\\TqText \"1\">>");
  std::vector<TqDbField*> pasted = TqHostTesting::subFields(peek(targetId));
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_NE(pasted[0], pasted[1]);
  EXPECT_EQ(pasted[0]->database(), db()) << "the copies joined the drawing with their parent";

  // Editing the first pasted sub-field changes neither the second nor the original.
  FieldDialogScript script;
  // The script must be set before the entry is chosen, as choosing it opens the dialog that the
  // script answers.
  script.edit = [](TqDbField* field) { field->setFieldCode(L"\\TqText \"2\""); };
  TqHostTesting::scriptFieldDialog(script);
  // The index counts pieces, not positions: "B: " is piece 0 and the first pasted field piece 1.
  ASSERT_NE(target->user->openTokenMenu(1), nullptr);
  ASSERT_TRUE(target->user->choose(L"Edit Field..."));
  EXPECT_EQ(codeOf(targetId), L"B: <<\\TqText \"2\">><<\\TqText \"1\">>");
  EXPECT_EQ(seenText(*target), L"B: 21");
  EXPECT_EQ(codeOf(sourceId), L"Sheet <<\\TqText \"1\">>");

  // Nor the copy on the field pasteboard: a third paste gives the field as copied.
  ASSERT_TRUE(target->user->paste());
  // The paste goes in at the end and brings "1", since the kept copy shares no host field with the
  // one edited to "2".
  EXPECT_EQ(codeOf(targetId), L"B: <<\\TqText \"2\">><<\\TqText \"1\">><<\\TqText \"1\">>");
}

TEST_F(FieldPasteboard, AnotherApplicationsTextPastesAsOneTextPiece) {
  auto source = loadEditor(fieldObject(databaseField(L"<<\\TqText \"x\">>")).get());
  ASSERT_TRUE(source->user->select(0, 1));
  ASSERT_TRUE(source->user->copy());
  // This text replaces both declared types. Without the marker the paste takes the plain text and
  // not the tokens that the library still holds.
  TqToolkitTesting::putTextFromAnotherApplication(L"from, another app");
  EXPECT_EQ(pasteboardTypes(), (Words{L"NSStringPboardType"}));

  TqDbObjectId targetId = databaseField(L"");
  auto target = loadEditor(fieldObject(targetId).get());
  // Counted after the copy, so the kept field is included. The same number after the paste means
  // that no field was added or lost.
  const int held = liveFields();
  ASSERT_TRUE(target->user->paste());
  EXPECT_EQ(shownTokens(*target), (Words{L"from, another app"}));
  EXPECT_EQ(liveFields(), held) << "the field pasteboard still holds the earlier copy";
  ASSERT_TRUE(target->user->leave());
  EXPECT_EQ(codeOf(targetId), L"from, another app");
}

TEST_F(FieldPasteboard, CopyingOnlyTextStillDeclaresTheMarkerAndPastesThosePieces) {
  auto source = loadEditor(fieldObject(databaseField(L"abc <<\\TqText \"x\">>")).get());
  // Positions 1 and 2 are "bc" in the piece "abc ", so a partly selected piece gives just its
  // selected part. The marker is declared even so: it says that the library holds the tokens, not
  // that there is a field among them.
  ASSERT_TRUE(source->user->select(1, 2));
  ASSERT_TRUE(source->user->copy());
  EXPECT_EQ(pasteboardTypes(), kBothTypes);
  EXPECT_EQ(pasteboardText(), L"bc");
  TqDbObjectId targetId = databaseField(L"> ");
  auto target = loadEditor(fieldObject(targetId).get());
  ASSERT_TRUE(target->user->paste());
  EXPECT_EQ(shownTokens(*target), (Words{L"> ", L"bc"}));
  EXPECT_EQ(codeOf(targetId), L"> bc");
}

TEST_F(FieldPasteboard, ANewCopyDeletesTheFieldCopiesOfThePreviousOne) {
  auto source = loadEditor(fieldObject(databaseField(L"<<\\TqText \"a\">><<\\TqText \"b\">> c")).get());
  const int before = liveFields();
  // "a" is at position 0, "b" at 1 and " c" at 2 and 3. The three selections hold two, one and no
  // sub-fields, and the live count follows them, because the field copies of the previous
  // selection go each time.
  ASSERT_TRUE(source->user->select(0, 2));
  ASSERT_TRUE(source->user->copy());
  EXPECT_EQ(liveFields(), before + 2);
  ASSERT_TRUE(source->user->select(1, 2));
  ASSERT_TRUE(source->user->copy());
  EXPECT_EQ(liveFields(), before + 1);
  ASSERT_TRUE(source->user->select(2, 2));
  ASSERT_TRUE(source->user->copy());
  EXPECT_EQ(liveFields(), before);
  EXPECT_EQ(TqHostTesting::counters().badFieldDeletes, 0);
}

TEST_F(FieldPasteboard, ACopyOfNoTokensDeclaresBothTypesWithAnEmptyTextAndPastesNothing) {
  auto source = loadEditor(fieldObject(databaseField(L"<<\\TqText \"a\">>")).get());
  ASSERT_TRUE(source->user->select(0, 1));
  ASSERT_TRUE(source->user->copy());
  TqDbObjectId targetId = databaseField(L"kept");
  auto target = loadEditor(fieldObject(targetId).get());
  // Includes the field copy made above, which the empty copy below must delete: hence one fewer.
  const int withCopy = liveFields();
  TqEventCycle::run([&] {
    EXPECT_TRUE(target->controller->tokenField_writeRepresentedObjects_toPasteboard(target->field.get(),
                                                                                    NSArray::array(), general()));
  });
  EXPECT_EQ(liveFields(), withCopy - 1);
  EXPECT_EQ(pasteboardTypes(), kBothTypes);
  EXPECT_EQ(pasteboardText(), L"");
  TqEventCycle::run([&] {
    // An empty array means that the marker was there with nothing behind it. Null, as in the next
    // test, means that the pasteboard had nothing usable.
    NSArray* pasted = target->controller->tokenField_readFromPasteboard(target->field.get(), general());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->count(), 0u);
  });
  ASSERT_TRUE(target->user->paste());
  EXPECT_EQ(shownTokens(*target), (Words{L"kept"}));
  EXPECT_EQ(codeOf(targetId), L"kept");
}

TEST_F(FieldPasteboard, APasteboardWithNeitherTypePastesNothing) {
  TqDbObjectId id = databaseField(L"kept");
  auto editor = loadEditor(fieldObject(id).get());
  auto pasteGives = [&] {
    // The non-null start value is compared but not dereferenced: a null result must therefore come
    // from the call.
    NSArray* pasted = reinterpret_cast<NSArray*>(1);
    TqEventCycle::run(
        [&] { pasted = editor->controller->tokenField_readFromPasteboard(editor->field.get(), general()); });
    return pasted;
  };
  TqToolkitTesting::clearPasteboard();
  EXPECT_EQ(pasteGives(), nullptr);
  // A pasteboard that has just an unknown type is treated like an empty one, and so is a null
  // pasteboard below.
  TqEventCycle::run(
      [] { general()->declareTypes_owner(NSArray::arrayWithObject(wcharToNSString(L"SomeOtherType")), nullptr); });
  EXPECT_EQ(pasteGives(), nullptr);
  EXPECT_EQ(codeOf(id), L"kept");
  TqEventCycle::run([&] { EXPECT_EQ(editor->controller->tokenField_readFromPasteboard(nullptr, nullptr), nullptr); });
}

// After the typing the editor shows x, y, A, f, B at positions 0 to 4, but the content still reads
// A, f, B at 0 to 2. The paste covers shown position 1, the "y"; taken as a content position, 1
// would hit the sub-field "f". The typing therefore has to reach the content before the insertion,
// which gives x, p, A, f, B.
TEST_F(FieldPasteboard, PastedTokensGoWhereTheUserSeesThemAfterUncommittedTyping) {
  auto source = loadEditor(fieldObject(databaseField(L"<<\\TqText \"p\">>")).get());
  ASSERT_TRUE(source->user->select(0, 1));
  ASSERT_TRUE(source->user->copy());

  // The content holds "A", a sub-field and "B"; the user types at the front and
  // pastes over one of the typed characters before anything was committed.
  TqDbObjectId id = databaseField(L"A<<\\TqText \"f\">>B");
  auto editor = loadEditor(fieldObject(id).get());
  ASSERT_TRUE(editor->user->click(0));
  ASSERT_TRUE(editor->user->type(L"xy"));
  ASSERT_TRUE(editor->user->select(1, 1));
  ASSERT_TRUE(editor->user->paste());
  EXPECT_EQ(codeOf(id), L"x<<\\TqText \"p\">>A<<\\TqText \"f\">>B");
  ASSERT_TRUE(editor->user->leave());
  EXPECT_EQ(codeOf(id), L"x<<\\TqText \"p\">>A<<\\TqText \"f\">>B") << "the sub-field the user sees is kept";
  EXPECT_EQ(seenText(*editor), L"xpAfB");
}

// The ways an editor comes to show a token whose sub-field is gone: the commit
// that protects the content then writes one position fewer than the widget shows.
enum class Gone { kErasedByAnotherCommand, kDeletedInASecondEditor };

TEST_F(FieldPasteboard, APasteLandsWhereTheUserPutItAfterAShownSubFieldWentAway) {
  const std::wstring one = L"<<\\TqText \"1\">>";
  const std::wstring two = L"<<\\TqText \"2\">>";
  struct Case {
    NSUInteger click;  // where the user pastes, in the positions the editor shows: A, 1, B, 2
    std::wstring code;
    const wchar_t* seen;
  };
  // The editor shows A, 1, B, 2 at 0 to 3, while the content is down to A, B, 2 at 0 to 2. A place
  // behind the missing token moves down by one: 4 becomes 3, 3 becomes 2 and 2 becomes 1. Places 0
  // and 1 stay, so clicks at 1 and 2 both land between A and B.
  const Case cases[] = {
      {4, L"AB" + two + two, L"AB22"},       {3, L"AB" + two + two, L"AB22"}, {2, L"A" + two + L"B" + two, L"A2B2"},
      {1, L"A" + two + L"B" + two, L"A2B2"}, {0, two + L"AB" + two, L"2AB2"},
  };
  for (Gone gone : {Gone::kErasedByAnotherCommand, Gone::kDeletedInASecondEditor}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (gone == Gone::kErasedByAnotherCommand ? "erased" : "deleted elsewhere")
                                      << ", pasted at " << c.click);
      TqDbObjectId id = databaseField((L"A" + one + L"B" + two).c_str());
      auto editor = loadEditor(fieldObject(id).get());
      ASSERT_TRUE(editor->user->click());
      if (gone == Gone::kErasedByAnotherCommand) {
        TqDbField* first = nullptr;
        // The first sub-field is opened for writing, erased and closed directly in the database.
        // The editor has no part in this and keeps its token.
        ASSERT_EQ(tqdbOpenObject(first, TqHostTesting::subFields(peek(id))[0]->objectId(), nullptr, TqDb::kForWrite),
                  TqDb::kOk);
        first->erase();
        first->close();
      } else {
        auto other = loadEditor(fieldObject(id).get());
        // Caret 2 is right behind the token "1", so the delete key removes that token, and leave()
        // commits the change to the field both editors share.
        ASSERT_TRUE(other->user->click(2));
        ASSERT_TRUE(other->user->pressDelete());
        ASSERT_TRUE(other->user->leave());
        ASSERT_EQ(codeOf(id), L"AB" + two);
      }
      EXPECT_EQ(editor->user->text(), std::wstring(L"A") + kToken + L"B" + kToken) << "the token is still shown";

      // Shown position 3 is the token "2", whose sub-field still exists and can be copied.
      ASSERT_TRUE(editor->user->select(3, 1));
      ASSERT_TRUE(editor->user->copy());
      ASSERT_TRUE(editor->user->click(c.click));
      ASSERT_TRUE(editor->user->paste());
      EXPECT_EQ(codeOf(id), c.code);
      // The caret counts shown positions, in which the token without a sub-field still takes one:
      // after a paste at 4 it stands at 5, though the content has just four positions.
      EXPECT_EQ(editor->user->selection(), NSMakeRange(c.click + 1, 0)) << "the caret after the pasted token";
      EXPECT_EQ(seenText(*editor), c.seen);
      // Leaving commits once more from the shown tokens, so it must neither move the pasted field
      // nor bring the missing one back.
      ASSERT_TRUE(editor->user->leave());
      EXPECT_EQ(codeOf(id), c.code) << "the commit when leaving keeps it there";
      EXPECT_EQ(TqHostTesting::heldEvaluatedText(peek(id)), c.seen) << "the drawing shows what the user sees";
    }
  }
}

TEST_F(FieldPasteboard, APasteThatWouldNestTooDeepIsRefusedAndTheUserIsTold) {
  // The sub-field of a field nested to the limit has one level less below it:
  // it fits into a field of the drawing, not into a sub-field.
  auto source = loadEditor(fieldObject(databaseField(TqHostTesting::nestedCode(TqDbField::kMaxNesting).c_str())).get());
  ASSERT_TRUE(source->user->select(0, 1));
  ASSERT_TRUE(source->user->copy());

  TqDbObjectId outerId = databaseField(L"<<inner>>");
  // The editor works on the sub-field itself, which is already one level down in the drawing's
  // field, so the pasted copy would end up a level too deep.
  TqDbObjectId innerId = TqHostTesting::subFields(peek(outerId))[0]->objectId();
  auto deep = loadEditor(fieldObject(innerId).get());
  // Includes the copy on the field pasteboard. The number stays the same if the further copy made
  // for the refused paste is deleted.
  const int held = liveFields();
  // Cleared right before the paste, so the one message found below comes from it.
  TqHostTesting::clearMessages();
  ASSERT_TRUE(deep->user->paste());
  EXPECT_EQ(codeOf(innerId), L"inner");
  EXPECT_EQ(shownTokens(*deep), (Words{L"inner"})) << "nothing pasted";
  EXPECT_EQ(liveFields(), held) << "the refused copy was deleted";
  ASSERT_EQ(TqHostTesting::messages().size(), 1u);
  EXPECT_EQ(TqHostTesting::messages()[0].style, MB_ICONWARNING);

  TqDbObjectId topId = databaseField(L"top ");
  auto top = loadEditor(fieldObject(topId).get());
  // The refusal left the field pasteboard alone, so the same copy can be pasted here, and the
  // message count stays at 1.
  ASSERT_TRUE(top->user->paste());
  EXPECT_EQ(codeOf(topId), L"top " + TqHostTesting::nestedCode(TqDbField::kMaxNesting))
      << "where it fits, it is pasted";
  EXPECT_EQ(TqHostTesting::messages().size(), 1u);
}

TEST_F(FieldPasteboard, CopiesThatNoContentTakesAreDeletedAndNotPasted) {
  auto source = loadEditor(fieldObject(databaseField(L"t <<\\TqText \"x\">>")).get());
  ASSERT_TRUE(source->user->select(0, 3));
  ASSERT_TRUE(source->user->copy());
  const int held = liveFields();
  Ref<TqOCField> unopenable = unopenableFieldObject();
  // With either content the widget can show the text piece, but there is no field to own the
  // pasted sub-field. Its copy is therefore deleted and left out of the tokens.
  TqOCField* contents[] = {unopenable.get(), nullptr};
  for (TqOCField* content : contents) {
    SCOPED_TRACE(content ? "a content that cannot be opened" : "no content");
    auto target = loadEditor(content);
    ASSERT_TRUE(target->user->paste());
    EXPECT_EQ(shownTokens(*target), (Words{L"t "}));
    EXPECT_EQ(liveFields(), held) << "no copy is left to nobody";
  }
}

TEST_F(FieldPasteboard, DeleteAllFieldsDeletesTheInMemoryCopiesOnce) {
  TqDbObjectId id = databaseField(L"in the drawing");
  TqDbField* copy = memoryField(L"a copy <<\\TqText \"with a sub-field\">>");
  // Taken after the field in memory was made, so it counts that field and its sub-field: both go,
  // hence minus 2.
  const int before = liveFields();
  // The test holds exactly one reference here. The count of 1 at the end shows that the array gave
  // back its own.
  Ref<NSString> text = adopt(alloc<NSString>()->initWithCharacters_length(L"text", 4));
  TqEventCycle::run([&] {
    Ref<TqOCField> copyObject = fieldObject(copy);
    Ref<TqOCField> drawingObject = fieldObject(id);
    Ref<TqOCField> unopenable = unopenableFieldObject();
    Ref<NSMutableArray> array = adopt(alloc<NSMutableArray>());
    // The copy is in the list twice, yet its host field may be deleted just once. Both entries
    // share one wrapper, and once that is detached there is no host field left to reach through
    // it.
    NSObject* elements[] = {text.get(), copyObject.get(), drawingObject.get(), unopenable.get(), copyObject.get()};
    for (NSObject* element : elements) array->addObject(element);
    deleteAllFields(array.get());
    EXPECT_EQ(array->count(), 0u);
    EXPECT_EQ(copyObject->getPointer()->objectId(), TqDbObjectId::kNull);
    EXPECT_EQ(hostFieldOf(copyObject.get()), nullptr) << "its wrapper was detached";
    EXPECT_EQ(hostFieldOf(drawingObject.get()), nullptr) << "detached as well";
    deleteAllFields(nullptr);
  });
  EXPECT_FALSE(TqHostTesting::isLiveField(copy));
  EXPECT_EQ(liveFields(), before - 2) << "the copy and its sub-field";
  ASSERT_NE(peek(id), nullptr) << "a field of the drawing is left to the drawing";
  EXPECT_EQ(codeOf(id), L"in the drawing");
  EXPECT_EQ(text->retainCount(), 1u) << "released by the array, not deleted";
}

}  // namespace
}  // namespace ui_test

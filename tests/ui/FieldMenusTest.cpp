// The field editor's token field and the context menus: token-ending
// characters, the insert entry of the text menu, the menu of a field token, and
// menu items made from the library's string resources.
#include "UiTestSupport.h"

namespace ui_test {
namespace {

using Words = std::vector<std::wstring>;
using FieldMenus = UiTest;

// A menu's titles, a separator as "-".
Words titlesOf(NSMenu* menu) {
  Words out;
  if (!menu) return out;
  for (NSInteger i = 0; i < menu->numberOfItems(); ++i) {
    NSMenuItem* item = menu->itemAtIndex(i);
    out.push_back(item->isSeparatorItem() ? L"-" : item->title()->stdWString());
  }
  return out;
}

// A new menu with items of these titles, not owned by the caller.
NSMenu* menuOf(const Words& titles) {
  NSMenu* menu = autoreleased(alloc<NSMenu>()->init());
  for (const std::wstring& title : titles) {
    auto item = adopt(alloc<NSMenuItem>()->initWithTitle_action_keyEquivalent(wcharToNSString(title.c_str()),
                                                                              SEL("paste:"), NSString::string()));
    menu->addItem(item.get());
  }
  return menu;
}

// A delegate with the text menu hook that records what it was given and answers
// with a menu of its own, which the token field does not use.
class RecordingHook : public NSObject, public TqOCFdUiTokenFieldMenuForEventAtIndex {
public:
  // The starting values differ from what the test expects (index 3, a right mouse press), so a
  // hook that is not reached fails the checks instead of passing by chance.
  int calls = 0;
  TqOCFdUiTokenField* field = nullptr;
  NSMenu* menu = nullptr;
  NSEventType eventType = NSEventTypeKeyDown;
  NSUInteger index = 0;
  NSMenu* tqOCFdUiTokenField_menu_forEvent_atIndex(TqOCFdUiTokenField* f, NSMenu* m, NSEvent* e,
                                                   NSUInteger i) override {
    ++calls;
    field = f;
    menu = m;
    if (e) eventType = e->type();
    index = i;
    // Needs a menu with at least one item. From Cut, Copy, Paste it leaves Copy, Paste, a
    // difference that shows which menu the user got.
    m->removeItemAtIndex(0);  // changes the proposed menu in place
    return menuOf({L"unused"});
  }
};

// ---- token-ending characters

struct TokenizingCase {
  const wchar_t* before;  // the token field's set when it is loaded (null: the default)
  const wchar_t* after;   // its members afterwards, in code order
};

// awakeFromNib edits the set the field has at that moment: ";, |" loses two members and keeps ";"
// and "|", while "\n\t" loses none and comes back as tab, newline, because members are listed by
// code (9 before 10). The default set ends up empty.
TEST_F(FieldMenus, WakingRemovesTheCommaAndTheBlankFromTheTokenEndingSet) {
  const TokenizingCase cases[] = {
      {nullptr, L""},
      {L", ", L""},
      {L";, |", L";|"},
      {L"\n\t", L"\t\n"},
  };
  for (const TokenizingCase& c : cases) {
    SCOPED_TRACE(c.before ? TqUt::toUtf8(c.before) : "default");
    TqEventCycle::run([&] {
      Ref<TqOCFdUiTokenField> field = adopt(alloc<TqOCFdUiTokenField>()->init());
      // The set has to be in place before awakeFromNib, as that call does the removal. A null
      // entry skips this step and so tests the set a new field starts with.
      if (c.before) field->setTokenizingCharacterSet(NSCharacterSet::characterSetWithCharactersInString(c.before));
      field->awakeFromNib();
      EXPECT_EQ(field->tokenizingCharacterSet()->members(), c.after);
    });
  }
}

// A comma or blank typed here would close a token if it were still in the set, and the text would
// fall into several pieces. The code is read after leave(), when the editor has committed the
// typing.
TEST_F(FieldMenus, TypedCommasAndBlanksStayInsideATextPiece) {
  TqDbObjectId id = databaseField(L"<<\\TqText \"A\">>");
  auto editor = loadEditor(fieldObject(id).get());
  ASSERT_TRUE(editor->user->click());
  ASSERT_TRUE(editor->user->type(L" sheets 1, 2 and 3"));
  EXPECT_EQ(shownTokens(*editor), (Words{L"[\\TqText \"A\"]", L" sheets 1, 2 and 3"}));
  ASSERT_TRUE(editor->user->leave());
  EXPECT_EQ(codeOf(id), L"<<\\TqText \"A\">> sheets 1, 2 and 3");
}

TEST_F(FieldMenus, OtherTokenEndingCharactersKeepTheirRole) {
  auto editor = loadEditor(fieldObject(databaseField(L"")).get());
  TqEventCycle::run([&] {
    // The editor is already loaded, so awakeFromNib is called by hand to treat the new set: ", ;"
    // shrinks to ";". Typing "a, b;c d" then splits once, and the semicolon itself ends up in
    // neither piece.
    editor->field->setTokenizingCharacterSet(NSCharacterSet::characterSetWithCharactersInString(L", ;"));
    editor->field->awakeFromNib();
  });
  ASSERT_TRUE(editor->user->type(L"a, b;c d"));
  EXPECT_EQ(shownTokens(*editor), (Words{L"a, b", L"c d"}));
}

// ---- the text menu

struct TextMenuCase {
  const char* what;
  Words items;
  Words expected;
};

// The place is found by an exact title match: "paste" and "Paste " do not count, and without a
// match the two new items go to the end. For Paste, Paste the match is item 0, so the separator
// becomes item 1, the entry item 2 and the second Paste item 3.
TEST_F(FieldMenus, TheInsertEntryFollowsPasteWithASeparator) {
  const TextMenuCase cases[] = {
      {"the editor's menu", {L"Cut", L"Copy", L"Paste"}, {L"Cut", L"Copy", L"Paste", L"-", L"Insert Field..."}},
      {"paste first",
       {L"Paste", L"Select All", L"Spelling"},
       {L"Paste", L"-", L"Insert Field...", L"Select All", L"Spelling"}},
      {"no item titled exactly Paste",
       {L"Couper", L"Coller", L"paste", L"Paste "},
       {L"Couper", L"Coller", L"paste", L"Paste ", L"-", L"Insert Field..."}},
      {"two Paste items: after the first", {L"Paste", L"Paste"}, {L"Paste", L"-", L"Insert Field...", L"Paste"}},
      {"an empty menu", {}, {L"-", L"Insert Field..."}},
  };
  TqEventCycle::run([&] {
    Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
    for (const TextMenuCase& c : cases) {
      SCOPED_TRACE(c.what);
      NSMenu* menu = menuOf(c.items);
      // Without a field or an event the hook has to manage with the menu alone. It returns the
      // very menu it was given, edited in place.
      EXPECT_EQ(controller->tqOCFdUiTokenField_menu_forEvent_atIndex(nullptr, menu, nullptr, 0), menu);
      EXPECT_EQ(titlesOf(menu), c.expected) << show(titlesOf(menu));
      NSMenuItem* insert = menu->itemWithTitle(L"Insert Field...");
      // A failed ASSERT leaves the lambda, not the test. It is needed here because the next lines
      // dereference the item.
      ASSERT_NE(insert, nullptr);
      EXPECT_EQ(insert->action(), SEL("insertField:"));
      EXPECT_EQ(insert->target(), controller.get());
      EXPECT_EQ(insert->representedObject(), nullptr);
      EXPECT_EQ(insert->keyEquivalent()->length(), 0u);
    }
    EXPECT_EQ(controller->tqOCFdUiTokenField_menu_forEvent_atIndex(nullptr, nullptr, nullptr, 0), nullptr);
  });
}

TEST_F(FieldMenus, TheEditorsTextMenuOffersTheInsertEntry) {
  auto editor = loadEditor(fieldObject(databaseField(L"Some text")).get());
  // The widget proposes Cut, Copy, Paste and passes them to its delegate, here the controller, so
  // the result matches the first row of the table above.
  NSMenu* menu = editor->user->openTextMenu(4);
  EXPECT_EQ(titlesOf(menu), (Words{L"Cut", L"Copy", L"Paste", L"-", L"Insert Field..."}));
  editor->user->closeMenu();
}

TEST_F(FieldMenus, TheTokenFieldHandsItsDelegateTheMenuTheEventAndThePosition) {
  auto editor = loadEditor(nullptr);
  Ref<RecordingHook> hook = adopt(alloc<RecordingHook>());
  // Replacing the delegate takes the controller out of play, so no insert entry is added to the
  // proposed menu.
  editor->field->setDelegate(hook.get());
  editor->field->setTokenStyle(NSTokenStyleNone);  // without the controller, strings show as plain text this way
  TqEventCycle::run([&] { editor->field->setObjectValue(wcharToNSString(L"abcdef")); });
  NSMenu* menu = editor->user->openTextMenu(3);
  EXPECT_EQ(hook->calls, 1);
  EXPECT_EQ(hook->field, editor->field.get());
  EXPECT_EQ(hook->menu, menu) << "the proposed menu is shown, changed in place";
  EXPECT_EQ(hook->index, 3u);
  EXPECT_EQ(hook->eventType, NSEventTypeRightMouseDown);
  EXPECT_EQ(titlesOf(menu), (Words{L"Copy", L"Paste"}));
  editor->user->closeMenu();
}

TEST_F(FieldMenus, ADelegateWithoutTheHookLeavesTheTextMenuAsProposed) {
  auto editor = loadEditor(nullptr);
  Ref<NSObject> plain = adopt(alloc<NSObject>());
  // Two ways to lack the hook: an object that does not implement it, and no delegate at all. The
  // cast gives both elements one type, which the deduced initializer list needs.
  for (NSObject* delegate : {plain.get(), static_cast<NSObject*>(nullptr)}) {
    editor->field->setDelegate(delegate);
    NSMenu* menu = editor->user->openTextMenu(0);
    EXPECT_EQ(titlesOf(menu), (Words{L"Cut", L"Copy", L"Paste"}));
    editor->user->closeMenu();
  }
}

// ---- the menu of a field token

TEST_F(FieldMenus, AFieldTokenHasTheEditUpdateAndConvertEntries) {
  auto editor = loadEditor(fieldObject(databaseField(L"Date: <<\\TqText \"today\">>")).get());
  // The index counts pieces, text included: "Date: " is 0 and the field is 1.
  NSMenu* menu = editor->user->openTokenMenu(1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(titlesOf(menu), (Words{L"Edit Field...", L"Update Field", L"Convert Field to Text"}));
  const char* actions[] = {"editField:", "updateField:", "convertFieldToText:"};
  NSObject* token = nullptr;
  TqEventCycle::run([&] { token = editor->field->objectValue()->objectAtIndex(1); });
  for (NSInteger i = 0; i < 3; ++i) {
    NSMenuItem* item = menu->itemAtIndex(i);
    EXPECT_EQ(item->action(), SEL(actions[i]));
    EXPECT_EQ(item->target(), editor->controller.get());
    EXPECT_EQ(item->representedObject(), token) << "the token the menu was opened on";
    EXPECT_EQ(item->keyEquivalent()->length(), 0u);
  }
  editor->user->closeMenu();
}

TEST_F(FieldMenus, ATextPieceHasNoTokenMenu) {
  auto editor = loadEditor(fieldObject(databaseField(L"Date: <<\\TqText \"today\">>")).get());
  EXPECT_EQ(editor->user->openTokenMenu(0), nullptr);
  // The two delegate methods must agree on what is not a field object: a string, a foreign object
  // and null get no menu from either of them.
  TqEventCycle::run([&] {
    TqOCFdFieldEditorController* c = editor->controller.get();
    NSObject* others[] = {wcharToNSString(L"text"), alloc<NSObject>()->autorelease(), nullptr};
    for (NSObject* other : others) {
      EXPECT_FALSE(c->tokenField_hasMenuForRepresentedObject(nullptr, other));
      EXPECT_EQ(c->tokenField_menuForRepresentedObject(nullptr, other), nullptr);
    }
  });
}

TEST_F(FieldMenus, EachTokenMenuRequestBuildsAFreshMenu) {
  auto editor = loadEditor(fieldObject(databaseField(L"<<\\TqText \"x\">>")).get());
  TqEventCycle::run([&] {
    NSObject* token = editor->field->objectValue()->objectAtIndex(0);
    NSMenu* first = editor->controller->tokenField_menuForRepresentedObject(editor->field.get(), token);
    NSMenu* second = editor->controller->tokenField_menuForRepresentedObject(editor->field.get(), token);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The items must differ as well as the menus, because an item belongs to one menu at a time.
    // Removing one from the first menu then leaves three in the second.
    for (NSInteger i = 0; i < 3; ++i) EXPECT_NE(first->itemAtIndex(i), second->itemAtIndex(i));
    first->removeItemAtIndex(0);
    EXPECT_EQ(second->numberOfItems(), 3);
  });
}

TEST_F(FieldMenus, ChoosingATokenMenuEntrySendsItToTheController) {
  TqDbObjectId id = databaseField(L"a <<\\TqText \"b\">> c");
  auto editor = loadEditor(fieldObject(id).get());
  ASSERT_NE(editor->user->openTokenMenu(1), nullptr);
  ASSERT_TRUE(editor->user->choose(L"Convert Field to Text"));
  // The conversion puts the evaluated text "b" in place of the sub-field and writes the field at
  // once, without leave().
  EXPECT_EQ(codeOf(id), L"a b c");
  // Choosing an entry closes the menu, which is why no closeMenu() follows.
  EXPECT_EQ(editor->user->openMenu(), nullptr);
}

// ---- menu items from string resources

struct TitleCase {
  std::uint32_t id;
  const wchar_t* title;
};

TEST_F(FieldMenus, MenuItemTitlesAreTheResourceTextsWithoutAmpersands) {
  const TitleCase ownTexts[] = {
      {1032, L"Insert Field..."},
      {1033, L"Edit Field..."},
      {1034, L"Update Field"},
      {1035, L"Convert Field to Text"},
      {9999, L""},
  };
  const TitleCase testTexts[] = {
      {1032, L"Insert a Field"},
      {1033, L"Edit"},
      {1034, L"Update"},
      {1035, L""},
  };
  auto check = [](const TitleCase& c) {
    SCOPED_TRACE(c.id);
    TqEventCycle::run([&] {
      Ref<TqOCFdFieldEditorController> controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
      NSString* object = wcharToNSString(L"represented");
      NSMenuItem* item = controller->createMenuItem_withObject_withSelector(c.id, object, SEL("editField:"));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->title()->stdWString(), c.title);
      EXPECT_EQ(item->action(), SEL("editField:"));
      EXPECT_EQ(item->target(), controller.get());
      EXPECT_EQ(item->representedObject(), object);
      EXPECT_EQ(item->keyEquivalent()->length(), 0u);
      EXPECT_EQ(item->menu(), nullptr);
      // The item is autoreleased and in no menu yet: a caller that adds it to a menu lets the menu
      // keep it, and an unused item goes with the cycle.
      EXPECT_EQ(item->retainCount(), 1u) << "held only by the event cycle";
    });
  };
  for (const TitleCase& c : ownTexts) check(c);
  // This comes after the first loop because loading it changes the texts found for the same ids:
  // 1032 goes from "Insert Field..." to "Insert a Field". The object stays in scope for the second
  // loop.
  TestResources resources(TestResources::kLocal);
  ASSERT_TRUE(resources.loaded());
  for (const TitleCase& c : testTexts) check(c);
}

}  // namespace
}  // namespace ui_test

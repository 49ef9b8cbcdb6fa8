// The token field driven as a user drives it: positions, typing, selection and
// deletion, context menus, copy and paste, and the editor's lifetime.
#include <gtest/gtest.h>

#include <functional>

#include <tqhost/base/StringUtil.h>

#include "ToolkitTestSupport.h"

namespace toolkit_test {
namespace {

using Words = std::vector<std::wstring>;
using TqToolkitTesting::TokenFieldUser;

// Stands for one token in the text the editor reports: a value of "ab", a token and "cde" reads
// back as "ab", this character, "cde", so the index of a character in that text is also its
// position in the field.
constexpr wchar_t kToken = 0xFFFC;

// What a text menu hook is told, as an editor controller would be.
class TextMenuHook {
public:
  virtual ~TextMenuHook() = default;
  // Returns nothing, so an implementer changes the menu it is given in place; HookedTokenField
  // then hands the same menu object on to be opened.
  virtual void textMenuWillOpen(NSTokenField* field, NSMenu* menu, NSEvent* event, NSUInteger index) = 0;
};

// A token field subclass as an application writes one: it keeps commas and
// blanks inside text pieces once loaded, and lets its delegate extend the
// text menu.
class HookedTokenField : public NSTokenField {
public:
  // Works on a copy of whatever set the field has now, so other token-ending characters stay: a
  // set of comma, semicolon and newline becomes semicolon and newline. Calling it again after a
  // new set was assigned takes the comma and the blank out of that one too.
  void awakeFromNib() override {
    Ref<NSMutableCharacterSet> set = adopt(tokenizingCharacterSet()->mutableCopy());
    set->removeCharactersInString(str(L", "));
    setTokenizingCharacterSet(set.get());
  }
  // The delegate is asked for a second, unrelated interface by a cross-cast, so the field needs no
  // knowledge of FieldsDelegate. With no delegate, or one that is no TextMenuHook, the cast gives
  // null and the plain text menu of the base class is used.
  NSMenu* textView_menu_forEvent_atIndex(NSTextView* view, NSMenu* menu, NSEvent* event, NSUInteger index) override {
    auto* hook = dynamic_cast<TextMenuHook*>(delegate());
    if (!hook) return NSTokenField::textView_menu_forEvent_atIndex(view, menu, event, index);
    hook->textMenuWillOpen(this, menu, event, index);
    return menu;
  }
};

// A delegate that implements every callback: strings are plain text, chips
// are rounded tokens with their label shown and a menu, typed text stays text
// (or, with chipPrefix set, "#name" becomes a chip).
class FieldsDelegate : public NSObject, public NSTokenFieldDelegate, public TextMenuHook {
public:
  // A lone "#" stays text even when this is set, because the name after it must have at least one
  // character.
  bool chipPrefix = false;
  // Filled before the text is converted, so it shows both the exact strings and how many times the
  // field asked. Tests compare it to prove that a piece is converted once, when it ends, and not
  // at every key.
  Words editingStrings;  // asked of representedObjectForEditingString, in order
  Words written;         // what the last copy handed over
  // Holds references to the copied objects themselves rather than to text made from them, so a
  // paste gives back the same chips that were copied.
  std::vector<Ref<NSObject>> clipboard;
  // Makes the read callback return null even though the pasteboard has content; the selection is
  // still recorded first.
  bool readGivesNil = false;
  std::vector<Ref<NSObject>> chosen;  // represented objects of chosen menu items
  std::vector<Ref<NSObject>> senders;
  NSUInteger textMenuIndex = NSNotFound;
  std::vector<NSRange> selectionsWhenRead;  // the editor's selection each time paste asked

  // Also goes up when the write callback below builds its text, since that calls the display
  // method directly. A test that counts the field's own questions must not copy in between, or
  // must reset this first.
  int displayAsks = 0;  // how often the field asked for a display string
  // A string is its own display string and a chip shows its label without the brackets that the
  // tests' notation adds: "[x]" is shown as "x". Other objects give null.
  NSString* tokenField_displayStringForRepresentedObject(NSTokenField*, NSObject* object) override {
    ++displayAsks;
    if (auto* s = dynamic_cast<NSString*>(object)) return s;
    if (auto* c = dynamic_cast<Chip*>(object)) return str(c->label().c_str());
    return nullptr;
  }
  // This choice decides how many positions an object takes: style none makes a string text, one
  // position per character, while a rounded chip takes one whatever the length of its label.
  NSTokenStyle tokenField_styleForRepresentedObject(NSTokenField*, NSObject* object) override {
    if (object->isKindOfClass<NSString>()) return NSTokenStyleNone;
    if (object->isKindOfClass<Chip>()) return NSTokenStyleRounded;
    return NSTokenStyleDefault;
  }
  // Null for a chip: a chip has no text form that could be edited, and the failed cast says so.
  NSString* tokenField_editingStringForRepresentedObject(NSTokenField*, NSObject* object) override {
    return dynamic_cast<NSString*>(object);
  }
  // Called when a typed piece ends, whether by a token-ending character, a caret move, the end of
  // editing or a reading of the value. With chipPrefix, "#ab" comes back as the chip "ab"; without
  // it the text comes back unchanged and stays a text piece.
  NSObject* tokenField_representedObjectForEditingString(NSTokenField*, NSString* text) override {
    editingStrings.push_back(text->stdWString());
    if (chipPrefix && text->length() > 1 && text->characterAtIndex(0) == L'#') {
      return chip(text->stdWString().substr(1).c_str());
    }
    return text;
  }
  // Keeps the objects in the clipboard member and puts their display strings, run together, on the
  // pasteboard. Copying "b" and the chip x gives the text "bx". The objects must be strings or
  // chips, since those are what the display method answers for.
  bool tokenField_writeRepresentedObjects_toPasteboard(NSTokenField*, NSArray* objects, NSPasteboard* pb) override {
    written = describe(objects);
    clipboard.clear();
    std::wstring text;
    for (NSObject* object : *objects) {
      clipboard.emplace_back(object);
      text += tokenField_displayStringForRepresentedObject(nullptr, object)->view();
    }
    // The marker type is declared without data of its own. Its presence tells the read callback
    // that the clipboard member holds the real objects, and the plain text serves readers that
    // know strings alone. Types are declared before the string is set because declaring them
    // starts new pasteboard contents.
    pb->declareTypes_owner(NSArray::arrayWithObjects({str(L"TqMarker"), NSStringPboardType}), nullptr);
    return pb->setString_forType(str(text.c_str()), NSStringPboardType);
  }
  // Prefers the marker, which means the objects came from this delegate, then falls back to plain
  // text as one unsplit piece, and gives null when the pasteboard has neither.
  NSArray* tokenField_readFromPasteboard(NSTokenField* field, NSPasteboard* pb) override {
    // Taken before any decision, so a test can check that the field asks first and removes the
    // selected text afterwards. It needs a current editor, which is there because pasting happens
    // while the field is edited.
    selectionsWhenRead.push_back(field->currentEditor()->selectedRange());
    if (readGivesNil) return nullptr;
    if (pb->availableTypeFromArray(NSArray::arrayWithObject(str(L"TqMarker")))) {
      NSMutableArray* objects = NSMutableArray::array();
      for (const Ref<NSObject>& object : clipboard) objects->addObject(object.get());
      return objects;
    }
    if (NSString* text = pb->stringForType(NSStringPboardType)) return NSArray::arrayWithObject(text);
    return nullptr;
  }
  bool tokenField_hasMenuForRepresentedObject(NSTokenField*, NSObject* object) override {
    return object->isKindOfClass<Chip>();
  }
  // Builds a new menu with new items on every call, which the token menu test relies on when it
  // compares two requests for the same token.
  NSMenu* tokenField_menuForRepresentedObject(NSTokenField*, NSObject* object) override {
    NSMenu* menu = autoreleased(alloc<NSMenu>()->init());
    for (const wchar_t* title : {L"Edit", L"Update"}) {
      NSMenuItem* item =
          autoreleased(alloc<NSMenuItem>()->initWithTitle_action_keyEquivalent(str(title), SEL("pick:"), str(L"")));
      // The delegate is the target, so choosing the item ends up in pick() by way of the action
      // table below.
      item->setTarget(this);
      // The item carries the token it was opened for; pick() reads it back from the sender, so
      // nothing else has to remember which token the menu belongs to.
      item->setRepresentedObject(object);
      menu->addItem(item);
    }
    return menu;
  }
  // Adds an entry right after Paste, or at the end when the menu has no Paste. With Cut, Copy and
  // Paste the place is 3.
  void textMenuWillOpen(NSTokenField*, NSMenu* menu, NSEvent*, NSUInteger index) override {
    textMenuIndex = index;
    NSInteger paste = menu->indexOfItemWithTitle(L"Paste");
    NSInteger at = paste >= 0 ? paste + 1 : menu->numberOfItems();
    NSMenuItem* insert =
        autoreleased(alloc<NSMenuItem>()->initWithTitle_action_keyEquivalent(str(L"Insert"), SEL("pick:"), str(L"")));
    insert->setTarget(this);
    menu->insertItem_atIndex(insert, at);
    // Goes in at the same index as the entry before it and pushes that entry down, so the order
    // becomes Cut, Copy, Paste, separator, Insert with a single computed index.
    menu->insertItem_atIndex(NSMenuItem::separatorItem(), at);
  }

  // Maps the selector name to the member function and passes on the NSObject actions as its base.
  // The table is a function-local static, so it is built once, on the first call, and shared by
  // all instances.
  const NSActionTable& actions() const override {
    static const NSActionTable table(&NSObject::actions(), {NSActionTable::action("pick:", &FieldsDelegate::pick)});
    return table;
  }
  // Records the sender whatever it is, and the represented object just for menu items. An item
  // without an object still adds an entry, a null one, so chosen grows by one for each chosen menu
  // item.
  void pick(NSObject* sender) {
    senders.emplace_back(sender);
    if (auto* item = dynamic_cast<NSMenuItem*>(sender)) chosen.emplace_back(item->representedObject());
  }
};

// A window with one token field and its delegate, as an interface file would
// make them: connected, then woken.
struct Editor {
  // Members go in reverse order: the delegate first, then the field, then the window. The field
  // does not keep its delegate alive, so this struct is what holds it; the lifetime tests drop the
  // window or the delegate by setting the member to null.
  Ref<NSWindow> window = adopt(alloc<NSWindow>()->init());
  Ref<NSTokenField> field;
  Ref<FieldsDelegate> delegate = adopt(alloc<FieldsDelegate>());

  // The delegate object exists even when withDelegate is false; it is then just not connected, and
  // its records stay empty. Waking comes last because the hooked field changes its token-ending
  // characters there, which takes the comma and the blank out of the set.
  explicit Editor(bool hooked = false, bool withDelegate = true) {
    field = hooked ? Ref<NSTokenField>(adopt(static_cast<NSTokenField*>(alloc<HookedTokenField>()->init())))
                   : adopt(alloc<NSTokenField>()->init());
    window->contentView()->addSubview(field.get());
    if (withDelegate) field->setDelegate(delegate.get());
    field->awakeFromNib();
  }
  // Words in brackets stand for chips and the others for strings, so {"ab", "[x]"} is a text piece
  // and a token. Setting the value this way also drops the field's undo steps.
  void show(const Words& words) {
    TqEventCycle::run([&] { field->setObjectValue(objectsOf(words)); });
  }
  // Reading the value is not passive: a piece still being typed is ended first, and the delegate
  // is asked to turn it into an object. Tests that care about the typing state must check it
  // before they call this. The words are copied out inside the event cycle, so the result can be
  // used after it.
  Words value() {
    Words out;
    TqEventCycle::run([&] { out = describe(field->objectValue()); });
    return out;
  }
};

// ---- positions

using TokenFieldPositions = ToolkitTest;

TEST_F(TokenFieldPositions, TextPiecesTakeAPositionPerCharacterAndEveryOtherObjectOne) {
  struct Case {
    Words value;
    bool withDelegate;
    NSUInteger length;
    std::wstring text;
  };
  // The length is the sum over the objects: "ab" gives 2, the token 1 and "cde" 3, which makes 6.
  // Without a delegate all three objects are tokens, so the same value has length 3.
  const Case cases[] = {
      {{L"ab", L"[x]", L"cde"}, true, 6, std::wstring(L"ab") + kToken + L"cde"},
      {{L"[x]", L"[y]"}, true, 2, std::wstring(2, kToken)},
      {{L"", L"[x]", L""}, true, 1, std::wstring(1, kToken)},  // empty text pieces take no position
      {{}, true, 0, L""},
      {{L"ab", L"[x]", L"cde"}, false, 3, std::wstring(3, kToken)},  // without a delegate strings are tokens too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    Editor editor(false, c.withDelegate);
    editor.show(c.value);
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(user.click());
    EXPECT_EQ(user.text(), c.text);
    // Asked of the field itself, besides the editor's text above, so that both counts are held to
    // the same number.
    TqEventCycle::run([&] { EXPECT_EQ(editor.field->textLength(), c.length); });
  }
}

// A text piece's display string gives its width and is asked when it enters
// the value; a token's is asked when the token is first shown, then kept.
TEST_F(TokenFieldPositions, ATokensDisplayStringIsAskedWhenItIsFirstShownAndKept) {
  Editor editor;
  Words words;
  // One text piece and one token together take 4 positions, so 400 words take 800, and the token
  // with the odd index i stands at position 2i + 1: t249 at 499, t251 at 503, t253 at 507.
  for (int i = 0; i < 400; ++i) words.push_back(i % 2 ? L"[t" + std::to_wstring(i) + L"]" : L"ab ");
  editor.show(words);
  EXPECT_EQ(editor.delegate->displayAsks, 200) << "the text pieces only";
  // Keeps the labels of tokens and drops text pieces, whose display strings were already asked for
  // when the value was set.
  auto labels = [&](NSRange range) {
    Words out;
    TqEventCycle::run([&] {
      for (const NSTokenField::ShownPiece& piece : editor.field->shownPiecesInRange(range))
        if (!piece.isText) out.push_back(piece.text);
    });
    return out;
  };
  // Positions 500 to 508: the tokens at 499 (touching the range), 503 and 507.
  EXPECT_EQ(labels(NSRange{500, 8}), (Words{L"t249", L"t251", L"t253"}));
  // The 200 text pieces from loading plus the three tokens in or touching the range.
  EXPECT_EQ(editor.delegate->displayAsks, 203);
  EXPECT_EQ(labels(NSRange{500, 8}), (Words{L"t249", L"t251", L"t253"}));
  EXPECT_EQ(editor.delegate->displayAsks, 203) << "kept from the first time";
  Words all;
  TqEventCycle::run([&] {
    for (const NSTokenField::ShownPiece& piece : editor.field->shownPieces())
      if (!piece.isText) all.push_back(piece.text);
  });
  ASSERT_EQ(all.size(), 200u);
  EXPECT_EQ(all.front(), L"t1");
  EXPECT_EQ(all.back(), L"t399");
  // Showing everything asks for the 197 tokens not seen before: 203 + 197 = 400. The three labels
  // already known are not asked for again.
  EXPECT_EQ(editor.delegate->displayAsks, 400);
}

// A delegate that changes the value while it is asked for a display string:
// what is shown is the new value, asked about in turn.
TEST_F(TokenFieldPositions, AValueChangedWhileADisplayStringIsAskedIsShownAsItIsNow) {
  class Changing : public FieldsDelegate {
  public:
    // Doubles as a one-time switch: while it is null the delegate behaves like its base. It is set
    // after the first value is loaded, so the change happens during the later request for what is
    // shown.
    NSTokenField* field = nullptr;
    NSString* tokenField_displayStringForRepresentedObject(NSTokenField* f, NSObject* object) override {
      if (field && dynamic_cast<Chip*>(object)) {
        NSTokenField* changing = field;
        // Cleared before the value is changed, because showing the new value asks for the label of
        // the chip w and so comes back here. With the pointer still set, that question would
        // replace the value again, and so on without end.
        field = nullptr;
        changing->setObjectValue(objectsOf({L"new ", L"[w]"}));
      }
      return FieldsDelegate::tokenField_displayStringForRepresentedObject(f, object);
    }
  };
  Editor editor;
  Ref<Changing> changing = adopt(alloc<Changing>());
  editor.field->setDelegate(changing.get());
  editor.show({L"old ", L"[x]", L"[y]"});
  changing->field = editor.field.get();
  TqEventCycle::run([&] {
    // The list must describe the new value alone. The old one had three pieces; the new one has
    // "new " at positions 0 to 3 and the token w at 4, with nothing left over from the list that
    // was being built.
    const std::vector<NSTokenField::ShownPiece> pieces = editor.field->shownPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, L"new ");
    EXPECT_EQ(pieces[1].text, L"w");
    EXPECT_EQ(pieces[1].start, 4u);
  });
}

TEST_F(TokenFieldPositions, EachRepresentedObjectKnowsItsPositions) {
  Editor editor;
  editor.show({L"ab", L"[x]", L"cde"});
  TqEventCycle::run([&] {
    EXPECT_EQ(editor.field->rangeOfRepresentedObjectAtIndex(0), NSMakeRange(0, 2));
    EXPECT_EQ(editor.field->rangeOfRepresentedObjectAtIndex(1), NSMakeRange(2, 1));
    EXPECT_EQ(editor.field->rangeOfRepresentedObjectAtIndex(2), NSMakeRange(3, 3));
    // An index past the last object is answered with NSNotFound and length 0, so callers can ask
    // without checking the count first.
    EXPECT_EQ(editor.field->rangeOfRepresentedObjectAtIndex(3), NSMakeRange(NSNotFound, 0));
  });
}

// Changing the style measures the loaded value anew, without setting it again. Both objects are
// tokens under the default and the squared style, giving 2; with style none the string counts its
// two characters, so the length is 2 + 1 = 3.
TEST_F(TokenFieldPositions, TheFieldsTokenStyleAppliesWhenTheDelegateGivesNone) {
  Editor editor(false, false);
  editor.show({L"ab", L"[x]"});
  TqEventCycle::run([&] {
    EXPECT_EQ(editor.field->textLength(), 2u);
    editor.field->setTokenStyle(NSTokenStylePlainSquared);
    EXPECT_EQ(editor.field->textLength(), 2u);
    editor.field->setTokenStyle(NSTokenStyleNone);
    EXPECT_EQ(editor.field->textLength(), 3u);  // strings are now text, the chip stays a token
  });
}

// ---- editing

using TokenFieldEditing = ToolkitTest;

TEST_F(TokenFieldEditing, TheEditorExistsOnlyWhileTheFieldIsFirstResponder) {
  Editor editor;
  editor.show({L"abc", L"[x]"});
  TokenFieldUser user(editor.field.get());
  EXPECT_EQ(editor.field->currentEditor(), nullptr);
  TqEventCycle::run([&] {
    // Taking the focus directly, not by a click, selects the whole content: three characters and
    // one token make a range of 4.
    ASSERT_TRUE(editor.window->makeFirstResponder(editor.field.get()));
    ASSERT_NE(editor.field->currentEditor(), nullptr);
    EXPECT_EQ(editor.field->currentEditor()->selectedRange(), NSMakeRange(0, 4));  // everything selected
    // The field stays the window's first responder while it is edited; its editor is reached
    // through currentEditor() and does not take that place itself.
    EXPECT_EQ(editor.window->firstResponder(), editor.field.get());
  });
  ASSERT_TRUE(user.click(1));
  EXPECT_EQ(user.selection(), NSMakeRange(1, 0));
  ASSERT_TRUE(user.click(99));  // cut to the text
  EXPECT_EQ(user.selection(), NSMakeRange(4, 0));
  ASSERT_TRUE(user.leave());
  EXPECT_FALSE(user.isEditing());
  // With no other view taking over, the window becomes its own first responder, and the selection
  // reads as NSNotFound because there is no editor left to ask.
  EXPECT_EQ(editor.window->firstResponder(), editor.window.get());
  EXPECT_EQ(user.selection(), NSMakeRange(NSNotFound, 0));
}

// Editing needs a window to hold the focus, so clicking, typing and opening a menu all fail
// without one and have no effect.
TEST_F(TokenFieldEditing, AFieldInNoWindowCannotBeEdited) {
  Ref<NSTokenField> field = adopt(alloc<NSTokenField>()->init());
  TokenFieldUser user(field.get());
  EXPECT_FALSE(user.click());
  EXPECT_FALSE(user.type(L"a"));
  EXPECT_EQ(user.openTextMenu(0), nullptr);
  // Nor can another window's view take this window's focus.
  Editor editor;
  Ref<NSWindow> other = adopt(alloc<NSWindow>()->init());
  TqEventCycle::run([&] { EXPECT_FALSE(other->makeFirstResponder(editor.field.get())); });
  EXPECT_EQ(editor.field->currentEditor(), nullptr);
}

TEST_F(TokenFieldEditing, TypedTextEndsAtTokenEndingCharactersAndBecomesObjectsThroughTheDelegate) {
  struct Case {
    const wchar_t* typed;
    Words withComma;     // the default set: a comma ends a piece
    Words withoutComma;  // the comma and the blank removed from the set
  };
  // Blanks are kept as typed: "a, b" gives "a" and " b". Runs of commas and a comma at either end
  // give no empty pieces, so "a,,b," is still just "a" and "b". With the comma and the blank taken
  // out of the set, the whole text stays one piece.
  const Case cases[] = {
      {L"ab", {L"ab"}, {L"ab"}},    {L"a,b", {L"a", L"b"}, {L"a,b"}}, {L"a, b", {L"a", L" b"}, {L"a, b"}},
      {L"a b", {L"a b"}, {L"a b"}}, {L",a", {L"a"}, {L",a"}},         {L"a,,b,", {L"a", L"b"}, {L"a,,b,"}},
      {L",", {}, {L","}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    for (bool hooked : {false, true}) {
      Editor editor(hooked);
      TokenFieldUser user(editor.field.get());
      ASSERT_TRUE(user.type(c.typed));
      const Words& expected = hooked ? c.withoutComma : c.withComma;
      // Must come before the next check. In "a,b" the comma ends "a", but "b" is still being typed
      // until the value is read, so the delegate's list is complete only after this call.
      EXPECT_EQ(editor.value(), expected);
      EXPECT_EQ(editor.delegate->editingStrings, expected);  // each piece asked once, as it ends
    }
  }
}

TEST_F(TokenFieldEditing, LoadingTheSubclassLeavesOtherTokenEndingCharactersInPlace) {
  Editor editor(true);
  TqEventCycle::run([&] {
    Ref<NSMutableCharacterSet> set = adopt(NSCharacterSet::characterSetWithCharactersInString(L",;\n")->mutableCopy());
    editor.field->setTokenizingCharacterSet(set.get());
    set->addCharactersInString(L"x");  // the field keeps its own copy
    // members() lists the characters in order, newline first, whatever the order they were given
    // in. The "x" added to the caller's set must not show up here.
    EXPECT_EQ(editor.field->tokenizingCharacterSet()->members(), L"\n,;");
    editor.field->awakeFromNib();
    EXPECT_EQ(editor.field->tokenizingCharacterSet()->members(), L"\n;");
    // Null does not mean an empty set but brings back the default, in which the comma alone ends a
    // piece.
    editor.field->setTokenizingCharacterSet(nullptr);
    EXPECT_EQ(editor.field->tokenizingCharacterSet()->members(), L",");
  });
  TokenFieldUser user(editor.field.get());
  // Needed because the step before put the default back, where the comma would split "a,b" in two.
  TqEventCycle::run(
      [&] { editor.field->setTokenizingCharacterSet(NSCharacterSet::characterSetWithCharactersInString(L";")); });
  ASSERT_TRUE(user.type(L"a,b;c"));
  EXPECT_EQ(editor.value(), (Words{L"a,b", L"c"}));
}

TEST_F(TokenFieldEditing, TypingJoinsTheTextPieceAtTheCaret) {
  struct Case {
    Words value;
    NSUInteger caret;
    const wchar_t* typed;
    Words expected;
    NSUInteger caretAfter;
  };
  // Typing extends the text piece that ends at the caret, or else the one that contains or starts
  // at it, and makes a new piece when there are just tokens around. The ending character takes no
  // position itself: with "ab" and "cd" and the caret at 2, ",Z" closes "ab", puts Z in front of
  // "cd" and leaves the caret at 3, not 4.
  const Case cases[] = {
      {{L"ab", L"[x]", L"cd"}, 2, L"Z", {L"abZ", L"[x]", L"cd"}, 3},  // the piece ending at the caret
      {{L"ab", L"[x]", L"cd"}, 3, L"Z", {L"ab", L"[x]", L"Zcd"}, 4},  // after a token: the piece starting there
      {{L"ab", L"[x]", L"cd"}, 4, L"Z", {L"ab", L"[x]", L"cZd"}, 5},  // inside a piece
      {{L"ab", L"[x]", L"cd"}, 1, L"YZ", {L"aYZb", L"[x]", L"cd"}, 3},
      {{L"[x]", L"ab"}, 0, L"Z", {L"Z", L"[x]", L"ab"}, 1},  // before a token: a new piece
      {{L"[x]", L"[y]"}, 1, L"Z", {L"[x]", L"Z", L"[y]"}, 2},
      {{L"ab", L"cd"}, 2, L"Z", {L"abZ", L"cd"}, 3},  // two pieces meet: the one before
      {{L"ab"}, 2, L",Z", {L"ab", L"Z"}, 3},          // unless a piece was just ended
      {{L"ab", L"cd"}, 2, L",Z", {L"ab", L"Zcd"}, 3},
      {{L"abcd"}, 2, L",", {L"abcd"}, 2},  // an ending character alone changes nothing
      {{}, 0, L"Z", {L"Z"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.expected));
    Editor editor;
    editor.show(c.value);
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(user.click(c.caret));
    ASSERT_TRUE(user.type(c.typed));
    // The caret is looked at while the piece is still being typed; the line after it ends the
    // piece by reading the value.
    EXPECT_EQ(user.selection(), NSMakeRange(c.caretAfter, 0));
    EXPECT_EQ(editor.value(), c.expected);
  }
}

// A caret kept as a plain number would go wrong here: "#ab" typed at 0 leaves it at 3, but the
// finished chip takes one position, so it has to move back to 1. Left at 3, it would stand inside
// "yz", behind objects the user had not passed.
TEST_F(TokenFieldEditing, TextThatTheDelegateTurnsIntoATokenMovesTheCaretPastIt) {
  Editor editor;
  editor.delegate->chipPrefix = true;
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.type(L"#a,"));
  EXPECT_EQ(user.selection(), NSMakeRange(1, 0));  // "#a" took two positions, its token takes one
  ASSERT_TRUE(user.type(L"b"));
  EXPECT_EQ(user.selection(), NSMakeRange(2, 0));
  EXPECT_EQ(editor.value(), (Words{L"[a]", L"b"}));
  // Typed before other objects, the caret still lands right after the new token.
  Editor before;
  before.delegate->chipPrefix = true;
  before.show({L"[x]", L"yz"});
  TokenFieldUser second(before.field.get());
  ASSERT_TRUE(second.click(0));
  ASSERT_TRUE(second.type(L"#ab,"));
  EXPECT_EQ(second.selection(), NSMakeRange(1, 0));
  EXPECT_EQ(before.value(), (Words{L"[ab]", L"[x]", L"yz"}));
}

TEST_F(TokenFieldEditing, ReadingTheValueWhileTypingIncludesTheTypedText) {
  Editor editor;
  editor.show({L"[x]"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.type(L"ab"));
  // Checked before the value is read, since reading it is what ends the piece.
  EXPECT_TRUE(editor.delegate->editingStrings.empty());  // still being typed
  EXPECT_EQ(editor.value(), (Words{L"[x]", L"ab"}));
  EXPECT_EQ(editor.delegate->editingStrings, (Words{L"ab"}));
  // Reading ended the piece and made "ab" an object, but the caret did not move, so the next
  // character joins that text again and the result is one piece, "abc", rather than two.
  ASSERT_TRUE(user.type(L"c"));  // typing on joins the same piece
  EXPECT_EQ(editor.value(), (Words{L"[x]", L"abc"}));
}

// Text pieces lose just the characters inside the range, and a token goes when its one position is
// inside. The range {2, 3} takes the "c", the token and the "d", leaving "ab" and "e", which stay
// two pieces though they now meet. The caret goes to the start of the range.
TEST_F(TokenFieldEditing, DeletingASelectionCutsTextPiecesAndRemovesTheTokensInside) {
  struct Case {
    NSRange selection;
    Words expected;
    NSUInteger caret;
  };
  // "abc" takes 0-2, the token 3, "de" 4-5.
  const Case cases[] = {
      {{1, 1}, {L"ac", L"[x]", L"de"}, 1},  {{3, 1}, {L"abc", L"de"}, 3}, {{2, 2}, {L"ab", L"de"}, 2},
      {{2, 3}, {L"ab", L"e"}, 2},           {{1, 4}, {L"a", L"e"}, 1},    {{0, 6}, {}, 0},
      {{5, 10}, {L"abc", L"[x]", L"d"}, 5},  // cut to the text
  };
  for (const Case& c : cases) {
    // Packs the range into one number for failure messages: 203 means location 2, length 3. The
    // key and menu tests below use the same form.
    SCOPED_TRACE(c.selection.location * 100 + c.selection.length);
    Editor editor;
    editor.show({L"abc", L"[x]", L"de"});
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(user.select(c.selection.location, c.selection.length));
    ASSERT_TRUE(user.pressDelete());
    EXPECT_EQ(editor.value(), c.expected);
    EXPECT_EQ(user.selection(), NSMakeRange(c.caret, 0));
  }
}

TEST_F(TokenFieldEditing, TheDeleteKeyWithACaretRemovesThePositionBeforeIt) {
  struct Case {
    NSUInteger caret;
    Words expected;
  };
  // At 4 the position before the caret is the token, which goes as a whole; at 3 it is the "c". At
  // 0 there is nothing to remove, yet the key still counts as handled and the value is unchanged.
  const Case cases[] = {{4, {L"abc", L"de"}}, {3, {L"ab", L"[x]", L"de"}}, {0, {L"abc", L"[x]", L"de"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    Editor editor;
    editor.show({L"abc", L"[x]", L"de"});
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(user.click(c.caret));
    ASSERT_TRUE(user.pressDelete());
    EXPECT_EQ(editor.value(), c.expected);
  }
}

TEST_F(TokenFieldEditing, KeysAfterTypingInsideAPieceActWhereTheCaretIs) {
  // Typing inside a piece and then deleting, copying or pasting acts at the
  // caret, not at the end of the piece.
  Editor editor;
  editor.show({L"abc", L"[x]"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click(1));
  // Gives "aZYbc" with the caret at 3. Delete then takes the Y and leaves the caret at 2; W makes
  // "aZWbc" with the caret at 3, and forward delete takes the "b" behind it.
  ASSERT_TRUE(user.type(L"ZY"));
  ASSERT_TRUE(user.pressDelete());
  EXPECT_EQ(user.selection(), NSMakeRange(2, 0));
  EXPECT_EQ(editor.value(), (Words{L"aZbc", L"[x]"}));
  ASSERT_TRUE(user.type(L"W"));
  ASSERT_TRUE(user.pressForwardDelete());
  EXPECT_EQ(editor.value(), (Words{L"aZWc", L"[x]"}));
  EXPECT_EQ(user.selection(), NSMakeRange(3, 0));
}

TEST_F(TokenFieldEditing, TypingOverASelectionReplacesIt) {
  Editor editor;
  editor.show({L"abc", L"[x]", L"de"});
  TokenFieldUser user(editor.field.get());
  // Covers "bc", the token and "d". Once they are gone the caret is at 1, where the "a" ends and
  // the "e" starts, so the Z joins the piece before it: "aZ" and "e".
  ASSERT_TRUE(user.select(1, 4));
  ASSERT_TRUE(user.type(L"Z"));
  EXPECT_EQ(editor.value(), (Words{L"aZ", L"e"}));
  EXPECT_EQ(user.selection(), NSMakeRange(2, 0));
}

// ---- keys: caret movement, selection, forward delete, Return and Tab

using TokenFieldKeys = ToolkitTest;

constexpr NSUInteger kShift = NSEventModifierFlagShift;

// Shift moves one end of the selection while the anchor stays. From a caret at 2, right, left,
// left moves the free end to 3, 2 and 1, which leaves the range from 1 to 2. A dragged selection
// gets its anchor from the first shifted key: forward keeps the start fixed, backward the end.
TEST_F(TokenFieldKeys, ArrowsHomeAndEndMoveTheCaretAndShiftExtendsFromTheAnchor) {
  struct Key {
    unichar key;
    NSUInteger flags;
  };
  struct Case {
    NSRange start;  // made by a drag (or a click for a plain caret)
    std::vector<Key> keys;
    NSRange expected;
  };
  const Key left{NSLeftArrowFunctionKey, 0}, right{NSRightArrowFunctionKey, 0};
  const Key home{NSHomeFunctionKey, 0}, end{NSEndFunctionKey, 0};
  const Key sLeft{NSLeftArrowFunctionKey, kShift}, sRight{NSRightArrowFunctionKey, kShift};
  const Key sHome{NSHomeFunctionKey, kShift}, sEnd{NSEndFunctionKey, kShift};
  // "abc" takes 0-2, the token 3, "de" 4-5.
  const Case cases[] = {
      {{2, 0}, {left}, {1, 0}},
      {{0, 0}, {left}, {0, 0}},
      {{2, 0}, {right, right}, {4, 0}},  // the token is one position
      {{6, 0}, {right}, {6, 0}},
      {{1, 3}, {left}, {1, 0}},  // a selection collapses to its start or end
      {{1, 3}, {right}, {4, 0}},
      {{4, 0}, {home}, {0, 0}},
      {{1, 0}, {end}, {6, 0}},
      {{2, 0}, {sRight, sRight}, {2, 2}},
      {{2, 0}, {sLeft, sLeft}, {0, 2}},
      {{2, 0}, {sRight, sLeft, sLeft}, {1, 1}},  // the anchor stays at 2
      {{2, 0}, {sEnd, sHome}, {0, 2}},
      {{1, 3}, {sRight}, {1, 4}},  // a dragged selection grows at its end going forward
      {{1, 3}, {sLeft}, {0, 4}},   // and at its start going backward
      {{5, 0}, {sLeft, sLeft, sLeft}, {2, 3}},
      {{0, 0}, {sLeft}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.location * 100 + c.start.length);
    Editor editor;
    editor.show({L"abc", L"[x]", L"de"});
    TokenFieldUser user(editor.field.get());
    // The select and click helpers must succeed before any key is sent; a zero length in the table
    // means a plain caret set by a click.
    ASSERT_TRUE(c.start.length ? user.select(c.start.location, c.start.length) : user.click(c.start.location));
    for (const Key& k : c.keys) ASSERT_TRUE(user.pressKey(k.key, k.flags));
    EXPECT_EQ(user.selection(), c.expected);
    EXPECT_EQ(editor.value(), (Words{L"abc", L"[x]", L"de"}));  // moving changes nothing
  }
}

// After "Z" the text is "aZbc" with the caret at 2. The arrow ends that piece, so the delegate is
// asked once, and puts the caret at 1, where Y joins the same text. End goes behind the token, so
// "!" starts a piece of its own.
TEST_F(TokenFieldKeys, MovingTheCaretEndsThePieceBeingTypedAndTypingGoesOnWhereItStands) {
  Editor editor;
  editor.show({L"abc", L"[x]"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click(1));
  ASSERT_TRUE(user.type(L"Z"));
  ASSERT_TRUE(user.pressKey(NSLeftArrowFunctionKey));
  EXPECT_EQ(editor.delegate->editingStrings, (Words{L"aZbc"}));
  ASSERT_TRUE(user.type(L"Y"));
  ASSERT_TRUE(user.pressKey(NSEndFunctionKey));
  ASSERT_TRUE(user.type(L"!"));
  EXPECT_EQ(editor.value(), (Words{L"aYZbc", L"[x]", L"!"}));
}

TEST_F(TokenFieldKeys, ForwardDeleteRemovesTheSelectionOrThePositionAfterTheCaret) {
  struct Case {
    NSRange selection;
    Words expected;
    NSUInteger caret;
  };
  // The caret does not move, since what goes lies after it: at 2 the "c", at 3 the whole token. At
  // 6, the end of the text, nothing goes but the key is still accepted.
  const Case cases[] = {
      {{2, 0}, {L"ab", L"[x]", L"de"}, 2},
      {{3, 0}, {L"abc", L"de"}, 3},
      {{6, 0}, {L"abc", L"[x]", L"de"}, 6},  // nothing after the caret
      {{2, 3}, {L"ab", L"e"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection.location * 100 + c.selection.length);
    Editor editor;
    editor.show({L"abc", L"[x]", L"de"});
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(c.selection.length ? user.select(c.selection.location, c.selection.length)
                                   : user.click(c.selection.location));
    ASSERT_TRUE(user.pressForwardDelete());
    EXPECT_EQ(editor.value(), c.expected);
    EXPECT_EQ(user.selection(), NSMakeRange(c.caret, 0));
  }
}

TEST_F(TokenFieldKeys, ReturnAndTabEndEditingAndResumingPutsTheCaretBack) {
  for (unichar key : {L'\r', L'\t', L'\n'}) {
    SCOPED_TRACE(static_cast<int>(key));
    Editor editor;
    editor.show({L"abc"});
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(user.click(1));
    ASSERT_TRUE(user.type(L"Z"));
    ASSERT_TRUE(user.pressKey(key));
    EXPECT_FALSE(user.isEditing());
    EXPECT_EQ(editor.value(), (Words{L"aZbc"}));  // the typed text stays, not the key
    EXPECT_FALSE(user.pressKey(key));             // nothing to end
    // Resuming uses the caret that the field remembered when editing ended: 1 from the click plus
    // 1 for the typed Z. It does not select everything, as taking the focus directly does.
    ASSERT_TRUE(user.resume());
    EXPECT_EQ(user.selection(), NSMakeRange(2, 0));
  }
  Editor fresh;
  fresh.show({L"abc"});
  TokenFieldUser user(fresh.field.get());
  ASSERT_TRUE(user.resume());  // never edited: the caret goes to the end
  EXPECT_EQ(user.selection(), NSMakeRange(3, 0));
  ASSERT_TRUE(user.click(1));
  ASSERT_TRUE(user.leave());
  ASSERT_TRUE(user.resume());
  EXPECT_EQ(user.selection(), NSMakeRange(1, 0));
}

// Keys and text take separate paths. A function key that has no command is accepted and dropped,
// while the same character arriving as typed text is kept, so the field cannot tell the two apart
// by the character's value alone.
TEST_F(TokenFieldKeys, FunctionKeysWithoutABindingTypeNothingAndTheirCharactersTypeAsText) {
  Editor editor;
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.pressKey(NSF1FunctionKey));
  ASSERT_TRUE(user.pressKey(NSUpArrowFunctionKey));
  EXPECT_EQ(editor.value(), Words{});
  const wchar_t privateUse[] = {NSLeftArrowFunctionKey, 0};
  ASSERT_TRUE(user.type(privateUse));  // typed by a user, the character is text
  EXPECT_EQ(editor.value(), (Words{privateUse}));
}

TEST_F(TokenFieldKeys, TheShownPiecesAreWhatTheFieldDrawsAndReadingThemChangesNothing) {
  Editor editor;
  editor.show({L"ab", L"[x]", L"cd"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click(3));
  ASSERT_TRUE(user.type(L"Z"));
  std::vector<NSTokenField::ShownPiece> pieces;
  // Unlike reading the value, asking for the shown pieces must not end the piece being typed. That
  // is why this piece has text and a place but neither an index nor an object yet.
  TqEventCycle::run([&] { pieces = editor.field->shownPieces(); });
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].text, L"ab");
  EXPECT_TRUE(pieces[0].isText);
  EXPECT_EQ(pieces[0].index, 0u);
  EXPECT_EQ(pieces[1].text, L"x");  // the token's display string
  EXPECT_FALSE(pieces[1].isText);
  EXPECT_EQ(pieces[1].style, NSTokenStyleRounded);
  EXPECT_EQ(pieces[1].start, 2u);
  EXPECT_EQ(pieces[1].width, 1u);
  EXPECT_EQ(pieces[2].text, L"Zcd");  // being typed
  EXPECT_EQ(pieces[2].index, NSNotFound);
  EXPECT_EQ(pieces[2].object, nullptr);
  EXPECT_EQ(pieces[2].start, 3u);
  EXPECT_TRUE(editor.delegate->editingStrings.empty()) << "still being typed";
  // Reading objectValue() here ends the typed piece, so it comes after the check that the delegate
  // has not been asked. The caret stays behind the Z, at 4, and the Y typed next still lands
  // inside the same text.
  TqEventCycle::run([&] { EXPECT_EQ(pieces[1].object, editor.field->objectValue()->objectAtIndex(1)); });
  ASSERT_TRUE(user.type(L"Y"));
  EXPECT_EQ(editor.value(), (Words{L"ab", L"[x]", L"ZYcd"}));
}

// ---- menus

using TokenFieldMenus = ToolkitTest;

// A null menu gives an empty list, so a menu that failed to open shows up as a difference in
// titles instead of a crash. Separators are written as "---".
std::vector<std::wstring> titlesOf(NSMenu* menu) {
  std::vector<std::wstring> out;
  for (NSInteger i = 0; menu && i < menu->numberOfItems(); ++i) {
    NSMenuItem* item = menu->itemAtIndex(i);
    out.push_back(item->isSeparatorItem() ? L"---" : item->title()->stdWString());
  }
  return out;
}

TEST_F(TokenFieldMenus, TheTextMenuProposesCutCopyPasteAndASubclassMayExtendIt) {
  {
    Editor plain;
    TokenFieldUser user(plain.field.get());
    EXPECT_EQ(titlesOf(user.openTextMenu(0)), (Words{L"Cut", L"Copy", L"Paste"}));
  }
  Editor editor(true);
  editor.show({L"abc", L"[x]"});
  TokenFieldUser user(editor.field.get());
  // The plain field above has the same kind of delegate but does not look for a text menu hook; it
  // takes the subclass to pass the menu on, and so to get the Insert entry.
  NSMenu* menu = user.openTextMenu(2);
  EXPECT_EQ(titlesOf(menu), (Words{L"Cut", L"Copy", L"Paste", L"---", L"Insert"}));
  EXPECT_EQ(editor.delegate->textMenuIndex, 2u);
  EXPECT_EQ(user.selection(), NSMakeRange(2, 0));  // the right click put the caret there
  EXPECT_EQ(menu->itemAtIndex(2)->action(), SEL("paste:"));
  ASSERT_TRUE(user.choose(L"Insert"));
  ASSERT_EQ(editor.delegate->senders.size(), 1u);
  EXPECT_TRUE(editor.delegate->senders[0]->isKindOfClass<NSMenuItem>());
  // The entry is there because the sender was a menu item; what it holds is null.
  EXPECT_EQ(editor.delegate->chosen[0].get(), nullptr);  // the insert entry carries no object
  EXPECT_EQ(user.openMenu(), nullptr);                   // the menu closed
  EXPECT_FALSE(user.choose(L"Insert"));
}

TEST_F(TokenFieldMenus, ARightClickInsideTheSelectionKeepsIt) {
  Editor editor(true);
  editor.show({L"abcdef"});
  TokenFieldUser user(editor.field.get());
  // The selection covers positions 1 to 3. A right click at 2 falls inside and leaves it alone, so
  // Cut and Copy can act on it; one at 5 falls outside and puts the caret there first.
  ASSERT_TRUE(user.select(1, 3));
  ASSERT_NE(user.openTextMenu(2), nullptr);
  EXPECT_EQ(user.selection(), NSMakeRange(1, 3));
  ASSERT_NE(user.openTextMenu(5), nullptr);
  EXPECT_EQ(user.selection(), NSMakeRange(5, 0));
  user.closeMenu();
  EXPECT_EQ(user.openMenu(), nullptr);
}

TEST_F(TokenFieldMenus, ATokensMenuComesFromTheDelegateAndItsCommandsCarryTheToken) {
  Editor editor;
  editor.show({L"ab", L"[x]", L"[y]"});
  TokenFieldUser user(editor.field.get());
  // The argument is the index of the object, not its position in the text: [y] has index 2 but
  // stands at position 3. Index 0 is a text piece and 3 is past the end, so neither has a token
  // menu.
  EXPECT_EQ(user.openTokenMenu(0), nullptr);  // a text piece has no token menu
  EXPECT_EQ(user.openTokenMenu(3), nullptr);
  NSMenu* menu = user.openTokenMenu(2);
  EXPECT_EQ(titlesOf(menu), (Words{L"Edit", L"Update"}));
  ASSERT_TRUE(user.choose(L"Update"));
  ASSERT_EQ(editor.delegate->chosen.size(), 1u);
  EXPECT_EQ(describe(NSArray::arrayWithObject(editor.delegate->chosen[0].get())), (Words{L"[y]"}));
  TqEventCycle::run(
      [&] { EXPECT_EQ(editor.delegate->chosen[0].get(), editor.field->objectValue()->objectAtIndex(2)); });
  // Each request builds a fresh menu.
  NSMenu* first = user.openTokenMenu(1);
  // Keeps the first menu alive while the second is made. If it were freed, the second could get
  // the same address, and the comparison of pointers would say nothing.
  Ref<NSMenu> keep(first);
  NSMenu* second = user.openTokenMenu(1);
  EXPECT_NE(first, second);
  EXPECT_NE(first->itemAtIndex(0), second->itemAtIndex(0));
}

TEST_F(TokenFieldMenus, TheMenuKeyOpensTheMenuOfTheTokenAtTheCaretElseTheTextMenu) {
  struct Case {
    NSRange selection;
    const wchar_t* token;  // whose menu opens; null: the text menu
  };
  // "ab" takes 0-1, [x] 2, "cd" 3-4, [y] 5.
  const Case cases[] = {
      {{2, 0}, L"[x]"},                                                           // just after the caret
      {{3, 0}, L"[x]"},                                                           // just before it
      {{5, 1}, L"[y]"},                                                           // the one token selected
      {{6, 0}, L"[y]"}, {{1, 0}, nullptr}, {{4, 0}, nullptr}, {{2, 2}, nullptr},  // more than a token selected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection.location * 100 + c.selection.length);
    Editor editor(true);
    editor.show({L"ab", L"[x]", L"cd", L"[y]"});
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(c.selection.length ? user.select(c.selection.location, c.selection.length)
                                   : user.click(c.selection.location));
    // Opened from the keyboard, so there is no click position; the field works out the place from
    // the caret or the selection.
    NSMenu* menu = user.openContextMenu();
    ASSERT_NE(menu, nullptr);
    if (!c.token) {
      EXPECT_EQ(titlesOf(menu), (Words{L"Cut", L"Copy", L"Paste", L"---", L"Insert"}));
      EXPECT_EQ(user.selection(), c.selection);  // the menu opens at the caret, keeping the selection
      continue;
    }
    EXPECT_EQ(titlesOf(menu), (Words{L"Edit", L"Update"}));
    ASSERT_TRUE(user.chooseItemWithAction(SEL("pick:")));
    ASSERT_EQ(editor.delegate->chosen.size(), 1u);
    EXPECT_EQ(describe(NSArray::arrayWithObject(editor.delegate->chosen[0].get())), (Words{c.token}));
  }
}

TEST_F(TokenFieldMenus, TheMenuKeyWhileTypingFindsTheTokenAfterTheTypedText) {
  Editor editor;
  editor.show({L"[x]", L"[y]"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click(1));
  // The typed piece has no object yet, but its two characters count as positions: [x] is at 0,
  // "ab" at 1 and 2, [y] at 3. With the caret at 3, the search must count them, or it would look
  // at the wrong object.
  ASSERT_TRUE(user.type(L"ab"));  // a new piece between the tokens, still being typed; the caret before [y]
  ASSERT_NE(user.openContextMenu(), nullptr);
  ASSERT_TRUE(user.choose(L"Edit"));
  ASSERT_EQ(editor.delegate->chosen.size(), 1u);
  EXPECT_EQ(describe(NSArray::arrayWithObject(editor.delegate->chosen[0].get())), (Words{L"[y]"}));
}

TEST_F(TokenFieldMenus, ARightClickOnATokenOpensItsMenuAndElsewhereTheTextMenu) {
  Editor editor(true);
  editor.show({L"ab", L"[x]"});
  TokenFieldUser user(editor.field.get());
  // Here the argument is a position in the text, unlike openTokenMenu, which takes the index of an
  // object. Position 2 is the token; 3 is past the end and gives the text menu.
  EXPECT_EQ(titlesOf(user.openContextMenuAt(2)), (Words{L"Edit", L"Update"}));
  EXPECT_EQ(titlesOf(user.openContextMenuAt(1)), (Words{L"Cut", L"Copy", L"Paste", L"---", L"Insert"}));
  EXPECT_EQ(user.selection(), NSMakeRange(1, 0));
  EXPECT_EQ(titlesOf(user.openContextMenuAt(3)), (Words{L"Cut", L"Copy", L"Paste", L"---", L"Insert"}));
  EXPECT_FALSE(user.chooseItemWithAction(SEL("noSuchAction:")));
  EXPECT_NE(user.openMenu(), nullptr);  // a choice that finds nothing leaves the menu open
  ASSERT_TRUE(user.chooseItemWithAction(SEL("pick:")));
  EXPECT_EQ(editor.delegate->senders.size(), 1u);
}

TEST_F(TokenFieldMenus, ADelegateWithoutTokenMenusGivesNone) {
  Editor editor(false, false);
  editor.show({L"[x]"});
  TokenFieldUser user(editor.field.get());
  EXPECT_EQ(user.openTokenMenu(0), nullptr);
}

TEST_F(TokenFieldMenus, CopyAndPasteFromTheTextMenuGoThroughTheEditor) {
  Editor editor(true);
  editor.show({L"ab", L"[x]"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.select(1, 2));
  // The right click is at 1, the start of the selection, and so inside it; the selection survives
  // for the Copy that follows.
  ASSERT_NE(user.openTextMenu(1), nullptr);
  ASSERT_TRUE(user.choose(L"Copy"));
  EXPECT_EQ(editor.delegate->written, (Words{L"b", L"[x]"}));
  ASSERT_TRUE(user.click(0));
  ASSERT_NE(user.openTextMenu(0), nullptr);
  ASSERT_TRUE(user.choose(L"Paste"));
  EXPECT_EQ(editor.value(), (Words{L"b", L"[x]", L"ab", L"[x]"}));
}

// ---- copy and paste

using TokenFieldPasteboard = ToolkitTest;

TEST_F(TokenFieldPasteboard, CopyHandsTheSelectedObjectsToTheDelegate) {
  struct Case {
    NSRange selection;
    Words handed;
    const wchar_t* text;
  };
  // The objects and the text are two views of the same range: "bc" and the token x are handed over
  // as two objects but read "bcx" as plain text, where the token appears by its label.
  const Case cases[] = {
      {{0, 6}, {L"abc", L"[x]", L"de"}, L"abcxde"},
      {{1, 3}, {L"bc", L"[x]"}, L"bcx"},  // part of a text piece gives its selected characters
      {{3, 2}, {L"[x]", L"d"}, L"xd"},
      {{1, 1}, {L"b"}, L"b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Editor editor;
    editor.show({L"abc", L"[x]", L"de"});
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(user.select(c.selection.location, c.selection.length));
    ASSERT_TRUE(user.copy());
    EXPECT_EQ(editor.delegate->written, c.handed);
    TqEventCycle::run(
        [&] { EXPECT_EQ(NSPasteboard::generalPasteboard()->stringForType(NSStringPboardType)->stdWString(), c.text); });
    EXPECT_EQ(editor.value(), (Words{L"abc", L"[x]", L"de"}));  // copying changes nothing
  }
}

// Copying fails without calling the delegate, so what an earlier copy left on the pasteboard is
// not replaced by an empty one.
TEST_F(TokenFieldPasteboard, CopyWithOnlyACaretCopiesNothing) {
  Editor editor;
  editor.show({L"abc"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click(1));
  EXPECT_FALSE(user.copy());
  EXPECT_TRUE(editor.delegate->written.empty());
}

TEST_F(TokenFieldPasteboard, PasteInsertsTheDelegatesObjectsAtTheSelection) {
  struct Case {
    NSRange selection;
    Words expected;
    NSUInteger caret;
  };
  // The clipboard holds a token and a text piece; the field shows "abc" and a token.
  const Case cases[] = {
      {{1, 0}, {L"a", L"[y]", L"zz", L"bc", L"[x]"}, 4},  // a caret inside a piece splits it
      {{0, 0}, {L"[y]", L"zz", L"abc", L"[x]"}, 3},
      {{4, 0}, {L"abc", L"[x]", L"[y]", L"zz"}, 7},
      {{1, 3}, {L"a", L"[y]", L"zz"}, 4},  // the selection is replaced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    Editor editor;
    editor.show({L"abc", L"[x]"});
    TqEventCycle::run([&] {
      // Fills the delegate's clipboard by hand and declares the marker, so that pasting is tested
      // apart from copying.
      editor.delegate->clipboard = {Ref<NSObject>(chip(L"y")), Ref<NSObject>(str(L"zz"))};
      NSPasteboard::generalPasteboard()->declareTypes_owner(NSArray::arrayWithObject(str(L"TqMarker")), nullptr);
    });
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(user.select(c.selection.location, c.selection.length));
    ASSERT_TRUE(user.paste());
    EXPECT_EQ(editor.value(), c.expected);
    EXPECT_EQ(user.selection(), NSMakeRange(c.caret, 0));
    // The delegate was asked while the user's selection was still in place.
    EXPECT_EQ(editor.delegate->selectionsWhenRead, std::vector<NSRange>{c.selection});
  }
}

TEST_F(TokenFieldPasteboard, CopyThenPasteRepeatsTheCopiedObjects) {
  Editor editor;
  editor.show({L"ab", L"[x]"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.select(0, 3));
  ASSERT_TRUE(user.copy());
  // A click without a position puts the caret at the end, here 3. Each paste adds three positions
  // behind it, so two of them leave the caret at 9.
  ASSERT_TRUE(user.click());
  ASSERT_TRUE(user.paste());
  ASSERT_TRUE(user.paste());
  EXPECT_EQ(editor.value(), (Words{L"ab", L"[x]", L"ab", L"[x]", L"ab", L"[x]"}));
  EXPECT_EQ(user.selection(), NSMakeRange(9, 0));
}

TEST_F(TokenFieldPasteboard, ADelegateThatGivesNothingPastesNothing) {
  Editor editor;
  editor.show({L"abc"});
  editor.delegate->readGivesNil = true;
  TqToolkitTesting::putTextFromAnotherApplication(L"text");
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.select(0, 2));
  // An answer of null is final: the field does not fall back to the plain text on the pasteboard.
  // The paste still counts as handled, and the selected text is neither replaced nor unselected.
  ASSERT_TRUE(user.paste());
  EXPECT_EQ(editor.value(), (Words{L"abc"}));
  EXPECT_EQ(user.selection(), NSMakeRange(0, 2));
}

TEST_F(TokenFieldPasteboard, WithoutPasteboardCallbacksTheFieldUsesPlainText) {
  Editor editor(false, false);
  // Needed because without a delegate strings would be tokens; with style none they are text that
  // can be selected in part, here the "b" and the "c".
  editor.field->setTokenStyle(NSTokenStyleNone);
  editor.show({L"ab", L"cd"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.select(1, 2));
  ASSERT_TRUE(user.copy());  // display strings run together
  TqEventCycle::run([] {
    NSPasteboard* pb = NSPasteboard::generalPasteboard();
    EXPECT_EQ(describe(pb->types()), (Words{L"NSStringPboardType"}));
    EXPECT_EQ(pb->stringForType(NSStringPboardType)->stdWString(), L"bc");
  });
  // Another application's text pastes as if typed: commas separate pieces.
  TqToolkitTesting::putTextFromAnotherApplication(L"x,y");
  ASSERT_TRUE(user.click());
  // The text is split at the comma, and its first piece does not join "cd", the piece the caret
  // touches, though a typed character would. Pasted pieces become objects of their own.
  ASSERT_TRUE(user.paste());
  EXPECT_EQ(editor.value(), (Words{L"ab", L"cd", L"x", L"y"}));
}

TEST_F(TokenFieldPasteboard, PlainTextWithRunsOfTokenEndingCharactersPastesNoEmptyPiece) {
  struct Case {
    const wchar_t* pasted;
    Words value;
  };
  // The empty stretches between, before and behind ending characters are dropped: ",,x,,,y,"
  // leaves "x" and "y", and ",," leaves nothing, so the value stays as it was.
  const Case cases[] = {
      {L"x,y", {L"ab", L"x", L"y"}}, {L"x,,y", {L"ab", L"x", L"y"}},     {L",x", {L"ab", L"x"}},
      {L"x,", {L"ab", L"x"}},        {L",,x,,,y,", {L"ab", L"x", L"y"}}, {L",,", {L"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pasted " << TqUt::toUtf8(c.pasted));
    Editor editor(false, false);
    editor.field->setTokenStyle(NSTokenStyleNone);
    editor.show({L"ab"});
    TokenFieldUser user(editor.field.get());
    TqToolkitTesting::putTextFromAnotherApplication(c.pasted);
    ASSERT_TRUE(user.click());
    user.paste();
    EXPECT_EQ(editor.value(), c.value);
  }
}

TEST_F(TokenFieldPasteboard, CutCopiesAndThenDeletes) {
  Editor editor;
  editor.show({L"abc", L"[x]", L"de"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.select(2, 2));
  // Takes the "c" and the token at 3. The copy has to come before the delete, as it reads the
  // objects from the selection.
  ASSERT_TRUE(user.cut());
  EXPECT_EQ(editor.delegate->written, (Words{L"c", L"[x]"}));
  EXPECT_EQ(editor.value(), (Words{L"ab", L"de"}));
  ASSERT_TRUE(user.click(1));
  EXPECT_FALSE(user.cut());  // nothing selected: nothing copied, nothing deleted
  EXPECT_EQ(editor.value(), (Words{L"ab", L"de"}));
}

// ---- lifetime

using TokenFieldLifetime = ToolkitTest;

TEST_F(TokenFieldLifetime, AnEditorThatEditingLeftStaysValidUntilTheCycleEndsAndChangesNothing) {
  Editor editor;
  editor.show({L"abc"});
  TqEventCycle::run([&] {
    editor.window->makeFirstResponder(editor.field.get());
    // A plain pointer, not a reference, so it may be used within this event cycle and no longer.
    // That is why the steps up to the last menu request are all in one run.
    NSText* old = editor.field->currentEditor();
    editor.window->makeFirstResponder(nullptr);
    ASSERT_EQ(editor.field->currentEditor(), nullptr);
    old->setSelectedRange(NSMakeRange(1, 0));  // detached: ignored, and safe
    EXPECT_EQ(old->string()->length(), 0u);
    auto* view = dynamic_cast<NSTextView*>(old);
    // The cast is needed to reach the text view's own methods. With its field gone it answers null
    // for the field and for a menu, and inserting text must not reach the value.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tokenField(), nullptr);
    view->insertText(str(L"x"));
    EXPECT_EQ(view->menuForEvent(nullptr), nullptr);
  });
  EXPECT_EQ(editor.value(), (Words{L"abc"}));
}

TEST_F(TokenFieldLifetime, AWindowThatClosesWhileTheFieldIsEditedEndsTheEdit) {
  Editor editor;
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.type(L"ab"));
  // Drops this test's reference to the window. The field lives on through its own reference in
  // Editor, with its window reading as null and the text typed so far kept in its value.
  TqEventCycle::run([&] { editor.window = nullptr; });
  EXPECT_FALSE(user.isEditing());
  EXPECT_EQ(editor.field->window(), nullptr);
  EXPECT_EQ(editor.value(), (Words{L"ab"}));
}

TEST_F(TokenFieldLifetime, AFieldTakenOutOfItsWindowStopsBeingEdited) {
  Editor editor;
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click());
  // Leaving the view tree ends editing by itself, without a call to resign, and the focus falls
  // back to the window so that it does not point at a view it no longer has.
  TqEventCycle::run([&] { editor.field->removeFromSuperview(); });
  EXPECT_FALSE(user.isEditing());
  EXPECT_EQ(editor.window->firstResponder(), editor.window.get());
}

TEST_F(TokenFieldLifetime, ADelegateThatGoesLeavesTheFieldWithItsDefaults) {
  Editor editor;
  editor.show({L"ab", L"[x]"});
  // Drops the last reference here. The field's delegate then reads as null, and its strings are
  // measured again with the default style: "ab" turns from two positions of text into one token,
  // so the length is 2.
  editor.delegate = nullptr;
  EXPECT_EQ(editor.field->delegate(), nullptr);
  TqEventCycle::run([&] { EXPECT_EQ(editor.field->textLength(), 2u); });  // every object a token now
  TokenFieldUser user(editor.field.get());
  EXPECT_EQ(user.openTokenMenu(1), nullptr);
}

// Changes the field, or ends its editing, from inside the callback that turns
// typed text into an object.
class MeddlingDelegate : public FieldsDelegate {
public:
  bool clearValue = false;
  bool endEditing = false;
  // Both changes happen while the field is in the middle of ending a piece and waits for the
  // answer. The value is cleared first, then the editor is taken away; the answer returned
  // afterwards may belong to a value or an editor that is gone. The window is checked because the
  // field may be in none.
  NSObject* tokenField_representedObjectForEditingString(NSTokenField* field, NSString* text) override {
    if (clearValue) field->setObjectValue(nullptr);
    if (endEditing && field->window()) field->window()->makeFirstResponder(nullptr);
    return FieldsDelegate::tokenField_representedObjectForEditingString(field, text);
  }
};

TEST_F(TokenFieldLifetime, ADelegateThatChangesTheFieldWhileAskedLeavesItConsistent) {
  struct Case {
    bool clearValue;
    bool endEditing;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(c.clearValue * 10 + c.endEditing);
    Editor editor;
    Ref<MeddlingDelegate> meddler = adopt(alloc<MeddlingDelegate>());
    meddler->clearValue = c.clearValue;
    meddler->endEditing = c.endEditing;
    editor.field->setDelegate(meddler.get());
    editor.show({L"x", L"[y]"});
    TokenFieldUser user(editor.field.get());
    ASSERT_TRUE(user.click());
    // The results of these four steps are not asserted: the comma in "ab,cd" triggers the
    // meddling, after which there may be no editor left for the steps that follow.
    user.type(L"ab,cd");
    user.select(0, 2);
    user.pressDelete();
    user.leave();
    // Whatever the meddling left, the field's positions agree with its value
    // (and the sanitizers prove that nothing was used after it went).
    Words value = editor.value();
    NSUInteger positions = 0;
    // Counts as the field should: one for a chip, written with a bracket in front, and one per
    // character for text. For example "x" and "[y]" give 2. Each word must have at least one
    // character for front() to be valid.
    for (const std::wstring& word : value) positions += word.front() == L'[' ? 1 : word.size();
    TqEventCycle::run([&] { EXPECT_EQ(editor.field->textLength(), positions); });
  }
}

TEST_F(TokenFieldLifetime, AResponderThatRefusesToResignKeepsTheFocus) {
  class Stubborn : public NSTokenField {
  public:
    bool refuse = true;
    // Answers false without calling the base class, so a refusal leaves the field's editor
    // untouched.
    bool resignFirstResponder() override { return refuse ? false : NSTokenField::resignFirstResponder(); }
  };
  Ref<NSWindow> window = adopt(alloc<NSWindow>()->init());
  Ref<Stubborn> stubborn = adopt(static_cast<Stubborn*>(alloc<Stubborn>()->init()));
  Ref<NSTokenField> other = adopt(alloc<NSTokenField>()->init());
  window->contentView()->addSubview(stubborn.get());
  window->contentView()->addSubview(other.get());
  TqEventCycle::run([&] {
    ASSERT_TRUE(window->makeFirstResponder(stubborn.get()));
    // The old responder is asked before anything moves. When it refuses, the window keeps its
    // first responder and the other field gets no editor, so two fields are not edited at once.
    EXPECT_FALSE(window->makeFirstResponder(other.get()));
    EXPECT_EQ(window->firstResponder(), stubborn.get());
    EXPECT_EQ(other->currentEditor(), nullptr);
    stubborn->refuse = false;
    EXPECT_TRUE(window->makeFirstResponder(other.get()));
    EXPECT_EQ(stubborn->currentEditor(), nullptr);
    EXPECT_NE(other->currentEditor(), nullptr);
    // A responder that does not belong to the window is turned down, and the field that has the
    // focus keeps it.
    Ref<NSResponder> loose = adopt(alloc<NSResponder>());  // not a view of the window
    EXPECT_FALSE(window->makeFirstResponder(loose.get()));
    EXPECT_EQ(window->firstResponder(), other.get());
  });
}

// ---- undo

using TokenFieldUndo = ToolkitTest;

// The field's text with each chip as "[label]": what undo must give back
// (text pieces may be cut differently, the text may not).
std::wstring seenOf(Editor& editor) {
  std::wstring seen;
  for (const std::wstring& word : editor.value()) seen += word;
  return seen;
}

TEST_F(TokenFieldUndo, EachEditIsOneStepBackAndForthAndARunOfTypingIsOne) {
  struct Edit {
    const char* what;
    std::function<void(TokenFieldUser&)> act;
  };
  // The edits build on each other, so their order matters. The text goes from "ab[x]cd" to
  // "ab[x]cdef", "acdef", "ZYcdef", "QZYcdef", "QYcdef", "Qef", "QefYcd" and at last "QefYcdgh".
  // The paste uses what the cut before it copied.
  const Edit edits[] = {
      {"a run of typing", [](TokenFieldUser& u) { u.type(L"ef"); }},
      {"a delete across a token", [](TokenFieldUser& u) { u.select(1, 2), u.pressDelete(); }},
      {"typing over a selection", [](TokenFieldUser& u) { u.select(0, 1), u.type(L"ZY"); }},
      {"typing elsewhere after a move", [](TokenFieldUser& u) { u.pressKey(NSHomeFunctionKey), u.type(L"Q"); }},
      {"a forward delete", [](TokenFieldUser& u) { u.pressForwardDelete(); }},
      {"a cut", [](TokenFieldUser& u) { u.select(1, 3), u.cut(); }},
      {"a paste", [](TokenFieldUser& u) { u.pressKey(NSEndFunctionKey), u.paste(); }},
      {"a token-ending character then typing", [](TokenFieldUser& u) { u.type(L"g;h"); }},
  };
  Editor editor;
  // Makes the semicolon the one ending character, which the last edit uses: it closes the piece
  // between the "g" and the "h" and is itself not kept.
  editor.field->setTokenizingCharacterSet(NSCharacterSet::characterSetWithCharactersInString(L";"));
  editor.show({L"ab", L"[x]", L"cd"});
  NSObject* token = nullptr;
  // Kept for its address alone, to be compared at the end with the object that undo brings back.
  TqEventCycle::run([&] { token = editor.field->objectValue()->objectAtIndex(1); });
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click(5));
  EXPECT_FALSE(user.canUndo());
  // Entry k is the text before edit k and entry k + 1 the text after it, so undoing edit k must
  // give entry k and redoing it entry k + 1.
  std::vector<std::wstring> seen{seenOf(editor)};
  for (const Edit& edit : edits) {
    edit.act(user);
    seen.push_back(seenOf(editor));
  }
  // Counts down with an unsigned index: the test comes before the decrement, so the body sees the
  // last edit down to 0 and the loop stops without going below it.
  for (std::size_t k = std::size(edits); k-- > 0;) {
    SCOPED_TRACE(std::string("undoing ") + edits[k].what);
    ASSERT_TRUE(user.canUndo());
    ASSERT_TRUE(user.undo());
    EXPECT_EQ(seenOf(editor), seen[k]);
    if (k == 1) {
      EXPECT_EQ(user.selection(), NSMakeRange(1, 2)) << "what was deleted is selected again";
    }
    if (k == 0) {
      EXPECT_EQ(user.selection(), NSMakeRange(5, 0)) << "the caret where the typing began";
    }
  }
  EXPECT_FALSE(user.canUndo());
  EXPECT_FALSE(user.undo());
  for (std::size_t k = 0; k < std::size(edits); ++k) {
    SCOPED_TRACE(std::string("redoing ") + edits[k].what);
    ASSERT_TRUE(user.redo());
    EXPECT_EQ(seenOf(editor), seen[k + 1]);
  }
  EXPECT_FALSE(user.redo());
  // The token that undo puts back is the very object that was removed.
  while (user.undo()) {}
  TqEventCycle::run([&] {
    NSArray* value = editor.field->objectValue();
    // Compares by identity, not by equality: an equal chip made anew would lose whatever the
    // application has tied to the original object.
    EXPECT_NE(value->indexOfObjectIdenticalTo(token), NSNotFound);
  });
}

TEST_F(TokenFieldUndo, ANewValueDropsTheFieldsStepsAndAFieldInNoWindowHasNone) {
  Editor editor;
  editor.show({L"ab"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click());
  ASSERT_TRUE(user.type(L"c"));
  EXPECT_TRUE(user.canUndo());
  // A value set by the program is no edit of the user. The recorded steps refer to positions of
  // the old text, so they go instead of being applied to "xyz".
  editor.show({L"xyz"});
  EXPECT_FALSE(user.canUndo());
  EXPECT_FALSE(user.undo());
  EXPECT_EQ(editor.value(), (Words{L"xyz"}));

  Ref<NSTokenField> loose = adopt(alloc<NSTokenField>()->init());
  TokenFieldUser looseUser(loose.get());
  EXPECT_FALSE(looseUser.canUndo());
  EXPECT_FALSE(looseUser.undo());
  EXPECT_FALSE(looseUser.redo());
}

// An edit asks the delegate about what it changes, never about the rest of a
// long value: a key costs the same in a small field and a large one.
TEST_F(TokenFieldKeys, KeysInALongValueAskTheDelegateOnlyAboutWhatTheyChange) {
  Editor editor;
  Words words;
  // Text of 5 characters and a token make 6 positions, so the value is 6000 long and position 3000
  // is the start of a text piece, right behind a token.
  for (int i = 0; i < 2000; ++i) words.push_back(i % 2 ? L"[t" + std::to_wstring(i) + L"]" : L"text ");
  editor.show(words);
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click(3000));
  // The screen around the caret shows first; its tokens are asked for their display strings then.
  TqEventCycle::run([&] { editor.field->shownPiecesInRange(NSRange{2900, 200}); });
  // Set back after the first showing, so that what follows counts just the questions caused by the
  // keys and by showing the same range again.
  editor.delegate->displayAsks = 0;
  ASSERT_TRUE(user.type(L"abc"));
  ASSERT_TRUE(user.pressKey(NSLeftArrowFunctionKey));
  ASSERT_TRUE(user.pressKey(NSRightArrowFunctionKey, NSEventModifierFlagShift));
  ASSERT_TRUE(user.pressDelete());
  ASSERT_TRUE(user.pressDelete());
  ASSERT_TRUE(user.pressForwardDelete());
  // Far from the caret and across a token: the range takes a blank, the token at 101 and three
  // characters of the next text.
  ASSERT_TRUE(user.select(100, 5));
  ASSERT_TRUE(user.type(L"z"));
  TqEventCycle::run([&] { editor.field->shownPiecesInRange(NSRange{2900, 200}); });
  EXPECT_LT(editor.delegate->displayAsks, 20) << "asked about objects the keys did not change";
  // Starts from 6000. Three characters are typed and three removed by the delete keys, then five
  // selected positions are replaced by one, which gives 5996.
  EXPECT_EQ(editor.field->textLength(), 1000u * 5 + 1000 + 3 - 3 - 5 + 1);
}

TEST_F(TokenFieldUndo, ShownPiecesInARangeAndTheChangeSinceAVersionFollowTheEdits) {
  Editor editor;
  editor.show({L"ab", L"[x]", L"cd", L"[y]"});
  TokenFieldUser user(editor.field.get());
  ASSERT_TRUE(user.click(3));
  struct Case {
    NSRange range;
    Words texts;
  };
  // A piece belongs to the range when it lies in it or touches its edge. The token is at 2, so {2,
  // 1} also gives "ab", which ends at 2, and "cd", which starts at 3. An empty range at 3 gives
  // its two neighbours, and {6, 5}, past the text, still finds the token that ends at 6.
  const Case cases[] = {
      {{0, 1}, {L"ab"}}, {{2, 1}, {L"ab", L"x", L"cd"}}, {{3, 0}, {L"x", L"cd"}}, {{4, 2}, {L"cd", L"y"}},
      {{6, 5}, {L"y"}},
  };
  for (const Case& c : cases) {
    Words texts;
    TqEventCycle::run([&] {
      for (const NSTokenField::ShownPiece& piece : editor.field->shownPiecesInRange(c.range))
        texts.push_back(piece.text);
    });
    EXPECT_EQ(texts, c.texts) << c.range.location << "+" << c.range.length;
  }
  const std::uint64_t v0 = editor.field->contentVersion();
  EXPECT_TRUE(editor.field->changeSince(v0).none());
  ASSERT_TRUE(user.type(L"QR"));  // at 3, joining "cd": two positions more from there on
  NSTokenField::ShownChange typed = editor.field->changeSince(v0);
  EXPECT_FALSE(typed.everything);
  EXPECT_EQ(typed.from, 3u);
  // The change is a stretch of the old text replaced by a stretch of the new one, both beginning
  // at from. The field may report more than was strictly touched, so the test fixes the start and
  // the difference of the ends, not the ends themselves.
  EXPECT_GE(typed.oldEnd, 3u);
  EXPECT_EQ(typed.newEnd, typed.oldEnd + 2);
  const std::uint64_t v1 = editor.field->contentVersion();
  ASSERT_TRUE(user.select(0, 1));
  ASSERT_TRUE(user.pressDelete());  // [0, 1) goes
  // Two edits since the same version are reported as one stretch that covers both: it starts at 0,
  // where the delete was, and the text after it has moved by 2 - 1 = 1.
  NSTokenField::ShownChange both = editor.field->changeSince(v0);
  EXPECT_EQ(both.from, 0u);
  EXPECT_EQ(static_cast<long>(both.newEnd) - static_cast<long>(both.oldEnd), 1) << "two typed, one deleted";
  NSTokenField::ShownChange deleted = editor.field->changeSince(v1);
  EXPECT_EQ(deleted.from, 0u);
  // The ends are unsigned, so they are cast before subtracting; a shrinking text would otherwise
  // give a huge number in place of -1.
  EXPECT_EQ(static_cast<long>(deleted.newEnd) - static_cast<long>(deleted.oldEnd), -1);
  editor.show({L"new"});
  // After a new value no stretch of the old text can be matched to the new one, so the whole
  // content counts as changed and a caller has to show it all again.
  EXPECT_TRUE(editor.field->changeSince(v1).everything);
}

}  // namespace
}  // namespace toolkit_test

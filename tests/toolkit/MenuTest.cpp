// Menus and menu items: finding by title, inserting at an index, separators,
// and choosing an item.
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"

namespace toolkit_test {
namespace {

using Menus = ToolkitTest;

// Makes an item that only the pool holds, so it must be called inside an event cycle and added to
// a menu to live longer. Without an action argument, the selector is made from an empty text,
// which counts as no action.
NSMenuItem* item(const wchar_t* title, const char* action = "") {
  return autoreleased(alloc<NSMenuItem>()->initWithTitle_action_keyEquivalent(str(title), SEL(action), str(L"")));
}

// Builds a menu from titles, where a null title stands for a separator: {L"Cut", nullptr} gives
// one item and one separator. The pool holds the menu, so it too needs an event cycle.
NSMenu* menuOf(std::initializer_list<const wchar_t*> titles) {
  NSMenu* menu = autoreleased(alloc<NSMenu>()->init());
  for (const wchar_t* title : titles) menu->addItem(title ? item(title) : NSMenuItem::separatorItem());
  return menu;
}

// Reads a menu back as plain texts for comparison. Separators come out as "---" because their
// title is empty and would not show what they are.
std::vector<std::wstring> titles(NSMenu* menu) {
  std::vector<std::wstring> out;
  for (NSInteger i = 0; i < menu->numberOfItems(); ++i) {
    NSMenuItem* it = menu->itemAtIndex(i);
    out.push_back(it->isSeparatorItem() ? L"---" : it->title()->stdWString());
  }
  return out;
}

TEST_F(Menus, AnItemIsFoundOnlyByItsExactTitle) {
  struct Case {
    const wchar_t* title;
    NSInteger index;
  };
  // "Paste" stands at 2 and at 4, and the first one is returned. Case and trailing blanks count.
  // The empty title finds the separator at 3, so a search for an empty text is not a miss in such
  // a menu.
  const Case cases[] = {
      {L"Paste", 2}, {L"paste", -1}, {L"Paste ", -1}, {L"Einsetzen", -1}, {L"Cut", 0}, {L"", 3},  // the separator
  };
  TqEventCycle::run([&] {
    NSMenu* menu = menuOf({L"Cut", L"Copy", L"Paste", nullptr, L"Paste"});
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      EXPECT_EQ(menu->indexOfItemWithTitle(c.title), c.index);
      EXPECT_EQ(menu->indexOfItemWithTitle(str(c.title)), c.index);
    }
    // A null title matches nothing, not even the separator with its empty title.
    EXPECT_EQ(menu->indexOfItemWithTitle(static_cast<const NSString*>(nullptr)), -1);
    EXPECT_EQ(menu->itemWithTitle(L"Copy"), menu->itemAtIndex(1));
    EXPECT_EQ(menu->itemWithTitle(L"copy"), nullptr);
  });
}

TEST_F(Menus, AnItemIsFoundByItsActionAndTarget) {
  TqEventCycle::run([&] {
    // Items do not keep their targets alive, so the test holds both for as long as the menu is
    // used.
    Ref<NSObject> first = adopt(alloc<NSObject>());
    Ref<NSObject> second = adopt(alloc<NSObject>());
    NSMenu* menu = autoreleased(alloc<NSMenu>()->init());
    for (auto [action, target] :
         {std::pair{"cut:", first.get()}, std::pair{"paste:", first.get()}, std::pair{"paste:", second.get()}}) {
      // All three items share one title, so only action and target can tell them apart.
      NSMenuItem* it = item(L"x", action);
      it->setTarget(target);
      menu->addItem(it);
    }
    menu->addItem(NSMenuItem::separatorItem());
    EXPECT_EQ(menu->indexOfItemWithTarget_andAction(nullptr, SEL("paste:")), 1);  // any target
    EXPECT_EQ(menu->indexOfItemWithTarget_andAction(second.get(), SEL("paste:")), 2);
    // Both parts must match the same item: "cut:" exists, but with the other target.
    EXPECT_EQ(menu->indexOfItemWithTarget_andAction(second.get(), SEL("cut:")), -1);
    EXPECT_EQ(menu->indexOfItemWithTarget_andAction(nullptr, SEL("copy:")), -1);
  });
}

TEST_F(Menus, InsertingAtAnIndexMovesTheLaterItemsDown) {
  struct Case {
    NSInteger index;
    bool inserted;
    std::vector<std::wstring> expected;
  };
  // With three items, indexes 0 to 3 are accepted and 3 appends. Index 4 and -1 are refused, and
  // the menu stays as it was.
  const Case cases[] = {
      {0, true, {L"New", L"Cut", L"Copy", L"Paste"}}, {3, true, {L"Cut", L"Copy", L"Paste", L"New"}},
      {1, true, {L"Cut", L"New", L"Copy", L"Paste"}}, {4, false, {L"Cut", L"Copy", L"Paste"}},
      {-1, false, {L"Cut", L"Copy", L"Paste"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    TqEventCycle::run([&] {
      NSMenu* menu = menuOf({L"Cut", L"Copy", L"Paste"});
      EXPECT_EQ(menu->insertItem_atIndex(item(L"New"), c.index), c.inserted);
      EXPECT_EQ(titles(menu), c.expected);
    });
  }
}

TEST_F(Menus, ASeparatorAndAnEntryInsertedAtOnePositionReadSeparatorFirst) {
  TqEventCycle::run([] {
    NSMenu* menu = menuOf({L"Paste", L"Select All", L"Speech"});
    NSInteger at = menu->indexOfItemWithTitle(L"Paste") + 1;
    // Both insertions use the same index, 1, so the later one ends up first: the separator pushes
    // "Insert" from 1 to 2. Inserting them in reading order would put the separator below the
    // entry.
    menu->insertItem_atIndex(item(L"Insert"), at);
    menu->insertItem_atIndex(NSMenuItem::separatorItem(), at);
    EXPECT_EQ(titles(menu), (std::vector<std::wstring>{L"Paste", L"---", L"Insert", L"Select All", L"Speech"}));
    EXPECT_EQ(menu->numberOfItems(), 5);
  });
}

TEST_F(Menus, AnItemBelongsToOneMenuAtATime) {
  TqEventCycle::run([] {
    NSMenu* first = menuOf({});
    NSMenu* second = menuOf({});
    NSMenuItem* shared = item(L"Edit");
    EXPECT_TRUE(first->addItem(shared));
    EXPECT_EQ(shared->menu(), first);
    // An item that already has a menu is refused by any other and also by its own. It must be
    // removed before it can be added again.
    EXPECT_FALSE(second->addItem(shared));
    EXPECT_FALSE(first->addItem(shared));
    EXPECT_FALSE(first->addItem(nullptr));
    EXPECT_TRUE(first->removeItemAtIndex(0));
    // Removal clears the item's link to its menu. The item itself lives on, since the pool still
    // holds it.
    EXPECT_EQ(shared->menu(), nullptr);
    EXPECT_TRUE(second->addItem(shared));
    // Emptying the whole menu must clear the link too, or the item could not be added anywhere
    // again.
    second->removeAllItems();
    EXPECT_EQ(shared->menu(), nullptr);
    EXPECT_FALSE(second->removeItemAtIndex(0));
    EXPECT_EQ(first->itemAtIndex(-1), nullptr);
  });
}

TEST_F(Menus, SeparatorsAreFreshUntitledItems) {
  TqEventCycle::run([] {
    NSMenuItem* a = NSMenuItem::separatorItem();
    NSMenuItem* b = NSMenuItem::separatorItem();
    // Each call must make a new object: an item belongs to one menu at a time, so a shared
    // separator could be used only once.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isSeparatorItem());
    EXPECT_EQ(a->title()->length(), 0u);
    EXPECT_FALSE(item(L"x")->isSeparatorItem());
  });
}

TEST_F(Menus, AnItemKeepsItsRepresentedObjectButNotItsTarget) {
  // Declared outside the event cycle because the represented object is destroyed only when the
  // cycle ends, and it writes its flag then.
  bool objectGone = false;
  bool targetGone = false;
  TqEventCycle::run([&] {
    NSMenuItem* it =
        autoreleased(alloc<NSMenuItem>()->initWithTitle_action_keyEquivalent(nullptr, SEL("go:"), nullptr));
    // A null title and a null key equivalent become empty strings, so readers need not check for
    // null.
    EXPECT_EQ(it->title()->length(), 0u);
    EXPECT_EQ(it->keyEquivalent()->length(), 0u);
    EXPECT_EQ(it->action(), SEL("go:"));
    Probe* object = alloc<Probe>()->initWithFlag(&objectGone);
    Probe* target = alloc<Probe>()->initWithFlag(&targetGone);
    it->setRepresentedObject(object);
    it->setTarget(target);
    // The item adds a reference to its represented object, making 2, but none to its target, which
    // stays at 1.
    EXPECT_EQ(object->retainCount(), 2u);
    EXPECT_EQ(target->retainCount(), 1u);
    object->release();
    // Drops the target's only reference and destroys it. The item must then report a null target,
    // not the old address.
    target->release();
    EXPECT_TRUE(targetGone);
    EXPECT_EQ(it->target(), nullptr);
    EXPECT_FALSE(objectGone);
    EXPECT_EQ(it->representedObject(), object);
    NSMutableString* title = NSMutableString::stringWithString(str(L"E&dit"));
    it->setTitle(title);
    title->appendString(L"!");  // the item keeps its own copy
    EXPECT_EQ(it->title()->stdWString(), L"E&dit");
  });
  // With the test's own reference released, the item held the last one. The end of the cycle frees
  // the item and the object with it.
  EXPECT_TRUE(objectGone);
}

// Counts the actions it receives and keeps their senders.
class Commands : public NSObject {
public:
  // The table is built once, on the first call, and links to the base class's table so that
  // inherited actions are still found.
  const NSActionTable& actions() const override {
    static const NSActionTable table(&NSObject::actions(), {NSActionTable::action("edit:", &Commands::edit)});
    return table;
  }
  // Keeps a reference to each sender, so the items can be compared later. This makes no ownership
  // cycle, because an item does not hold its target.
  void edit(NSObject* sender) { senders.emplace_back(sender); }
  std::vector<Ref<NSObject>> senders;
};

TEST_F(Menus, ChoosingAnItemSendsItsActionToItsTargetWithTheItemAsSender) {
  TqEventCycle::run([] {
    Ref<Commands> commands = adopt(alloc<Commands>());
    NSMenu* menu = menuOf({});
    struct Case {
      const char* action;
      bool withTarget;
      bool separator;
      bool sent;
    };
    // Each case after the first lacks one thing that sending needs, so a wrong result points to a
    // single condition.
    const Case cases[] = {
        {"edit:", true, false, true},   {"update:", true, false, false},  // the target does not respond
        {"edit:", false, false, false},                                   // no target
        {"", true, false, false},                                         // no action
        {"edit:", true, true, false},                                     // a separator
    };
    for (const Case& c : cases) {
      NSMenuItem* it = c.separator ? NSMenuItem::separatorItem() : item(L"Edit", c.action);
      // Also gives the separator an action, and below a target, so that being a separator is the
      // only reason left for it to refuse.
      it->setAction(SEL(c.action));
      if (c.withTarget) it->setTarget(commands.get());
      menu->addItem(it);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(i);
      std::size_t before = commands->senders.size();
      EXPECT_EQ(menu->performActionForItemAtIndex(static_cast<NSInteger>(i)), cases[i].sent);
      // A refused choice must leave the sender list as it was, not just return false.
      EXPECT_EQ(commands->senders.size(), before + (cases[i].sent ? 1 : 0));
    }
    // Only the first case sends, so its item at index 0 is the one sender recorded.
    ASSERT_EQ(commands->senders.size(), 1u);
    EXPECT_EQ(commands->senders[0].get(), menu->itemAtIndex(0));
    EXPECT_FALSE(menu->performActionForItemAtIndex(99));
  });
}

}  // namespace
}  // namespace toolkit_test

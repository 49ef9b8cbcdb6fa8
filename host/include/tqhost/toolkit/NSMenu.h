// NSMenu: an ordered list of menu items, such as a context menu.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string_view>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Ref.h>
#include <tqhost/toolkit/Selector.h>

class NSArray;
class NSMenuItem;
class NSString;

// A menu holds its items (retained). An item belongs to at most one menu at a
// time: adding an item that is already in a menu is refused.
class TQHOST_API NSMenu : public NSObject {
public:
  NSMenu();
  ~NSMenu() override;

  // Initialisers of an alloc'd menu; each returns the menu. A nil title is empty.
  NSMenu* init();
  NSMenu* initWithTitle(NSString* title);

  // The title, never nil.
  NSString* title() const { return title_.get(); }

  NSInteger numberOfItems() const noexcept { return static_cast<NSInteger>(items_.size()); }
  // The item at index; nil when the index lies outside the menu.
  NSMenuItem* itemAtIndex(NSInteger index) const noexcept;
  // A new array of the items in order, not owned by the caller.
  NSArray* itemArray() const;

  // Appends an item; false for nil or an item already in a menu.
  bool addItem(NSMenuItem* item);
  // Inserts an item before the one at index (index = numberOfItems appends);
  // false for nil, an item already in a menu, or an index outside 0..numberOfItems.
  bool insertItem_atIndex(NSMenuItem* item, NSInteger index);
  // Removes the item at index; false when the index lies outside the menu.
  bool removeItemAtIndex(NSInteger index);
  // Removes every item.
  void removeAllItems();

  // The index of the first item whose title is exactly `title` (case and
  // every character count); -1 when none is. Separators have empty titles.
  NSInteger indexOfItemWithTitle(std::wstring_view title) const;
  NSInteger indexOfItemWithTitle(const NSString* title) const;
  // The index of the item itself; -1 when it is not in this menu.
  NSInteger indexOfItem(const NSMenuItem* item) const noexcept;
  // The index of the first item with the action whose target is `target` (nil:
  // any target); -1 when none is.
  NSInteger indexOfItemWithTarget_andAction(const NSObject* target, SEL action) const;
  // The first item titled exactly `title`; nil when none is.
  NSMenuItem* itemWithTitle(std::wstring_view title) const;

  // Chooses the item at index: sends its action to its target with the item
  // as the sender. False, and nothing sent, for an index outside the menu, a
  // separator, an item without an action or without a (living) target, or a
  // target that does not respond to the action.
  bool performActionForItemAtIndex(NSInteger index);

private:
  Ref<NSString> title_;
  std::vector<Ref<NSMenuItem>> items_;
};

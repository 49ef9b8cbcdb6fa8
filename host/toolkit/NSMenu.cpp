// NSMenu.
#include <tqhost/toolkit/NSMenu.h>

#include <utility>

#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSMenuItem.h>
#include <tqhost/toolkit/NSString.h>

// Keeps an ordered list of items, each of which points back to its menu. Insertion sets that
// pointer, removal clears it, and an item that already has one is refused, so an item can't be in
// two menus or twice in one. Searches give the first match or -1, and itemAtIndex answers -1 with
// null, so their results can be passed on unchecked.
NSMenu::NSMenu() : title_(NSString::constantString(L"")) {}

NSMenu::~NSMenu() = default;

NSMenu* NSMenu::init() { return this; }

NSMenu* NSMenu::initWithTitle(NSString* title) {
  if (title) title_ = adopt(alloc<NSString>()->initWithString(title));
  return this;
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const noexcept {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

// The array is a snapshot: changing it leaves the menu alone, and later changes to the menu don't
// show in it.
NSArray* NSMenu::itemArray() const {
  NSMutableArray* items = NSMutableArray::array();
  for (const Ref<NSMenuItem>& item : items_) items->addObject(item.get());
  return items;
}

bool NSMenu::addItem(NSMenuItem* item) { return insertItem_atIndex(item, numberOfItems()); }

bool NSMenu::insertItem_atIndex(NSMenuItem* item, NSInteger index) {
  // An index equal to the number of items appends: with 2 items, 0 to 2 are accepted.
  if (!item || item->menu() || index < 0 || index > numberOfItems()) return false;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), Ref<NSMenuItem>(item));
  item->menu_ = this;
  return true;
}

bool NSMenu::removeItemAtIndex(NSInteger index) {
  if (index < 0 || index >= numberOfItems()) return false;
  // The list may hold the last reference, so this one keeps the item alive until its menu_ has
  // been cleared.
  Ref<NSMenuItem> removed = std::move(items_[static_cast<std::size_t>(index)]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  removed->menu_ = nullptr;
  return true;
}

void NSMenu::removeAllItems() {
  std::vector<Ref<NSMenuItem>> removed;
  removed.swap(items_);
  // Items that others still hold can join another menu after this, since insertion refuses an item
  // whose menu is set.
  for (const Ref<NSMenuItem>& item : removed) item->menu_ = nullptr;
}

NSInteger NSMenu::indexOfItemWithTitle(std::wstring_view title) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->title()->isEqualToString(title)) return static_cast<NSInteger>(i);
  }
  return -1;
}

NSInteger NSMenu::indexOfItemWithTarget_andAction(const NSObject* target, SEL action) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const NSMenuItem& item = *items_[i];
    // A null target means any target, so only the action has to match.
    if (item.action() == action && (!target || item.target() == target)) return static_cast<NSInteger>(i);
  }
  return -1;
}

NSInteger NSMenu::indexOfItemWithTitle(const NSString* title) const {
  return title ? indexOfItemWithTitle(title->view()) : -1;
}

NSInteger NSMenu::indexOfItem(const NSMenuItem* item) const noexcept {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<NSInteger>(i);
  }
  return -1;
}

NSMenuItem* NSMenu::itemWithTitle(std::wstring_view title) const { return itemAtIndex(indexOfItemWithTitle(title)); }

bool NSMenu::performActionForItemAtIndex(NSInteger index) {
  // The action may take the item out of this menu or drop the last reference to its target, so
  // both are held until it returns. A bad index gives a null item, and the answer is false.
  Ref<NSMenuItem> item = holdAlive(itemAtIndex(index));
  if (!item || item->isSeparatorItem() || !item->action()) return false;
  Ref<NSObject> target = holdAlive(item->target());
  if (!target) return false;
  return target->performSelector_withObject(item->action(), item.get());
}

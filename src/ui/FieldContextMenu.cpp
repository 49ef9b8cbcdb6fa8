// The editor controller's context menus: the menu of a field token and the
// insert entry of the text menu.
#include <string_view>

#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqfdui/ui/FieldEditorController.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSMenuItem.h>
#include <tqhost/toolkit/NSString.h>

namespace {

// String resources of the library's own resource module: the menu entries.
constexpr std::uint32_t kInsertFieldTitle = 1032;
constexpr std::uint32_t kEditFieldTitle = 1033;
constexpr std::uint32_t kUpdateFieldTitle = 1034;
constexpr std::uint32_t kConvertFieldTitle = 1035;

// The text menu's item after which the insert entry goes (its exact title).
constexpr std::wstring_view kPasteTitle = L"Paste";

}  // namespace

// Builds one menu entry that sends its action to this controller. The item is returned
// autoreleased, so the caller adds it to a menu and does not release it.
NSMenuItem* TqOCFdFieldEditorController::createMenuItem_withObject_withSelector(std::uint32_t resourceId,
                                                                                NSObject* object, SEL action) {
  CStdStr title = LoadResourceString(resourceId, 1);
  // Resource titles may mark a keyboard letter with an ampersand, which would show as plain text
  // here: "&Edit" becomes "Edit".
  title.Replace(L"&", L"");
  NSMenuItem* item =
      alloc<NSMenuItem>()->initWithTitle_action_keyEquivalent(wcharToNSString(title), action, NSString::string());
  item->setTarget(this);
  // The commands find their token through this object, in tokenOfSender; the insert entry passes
  // null because it acts on the selection.
  item->setRepresentedObject(object);
  return autoreleased(item);
}

// Plain text tokens get no menu of their own.
bool TqOCFdFieldEditorController::tokenField_hasMenuForRepresentedObject(NSTokenField*, NSObject* object) {
  return object && object->isKindOfClass<TqOCField>();
}

NSMenu* TqOCFdFieldEditorController::tokenField_menuForRepresentedObject(NSTokenField*, NSObject* object) {
  NSMenu* menu = autoreleased(alloc<NSMenu>()->init());
  if (!object || !object->isKindOfClass<TqOCField>()) return nullptr;
  // Each selector name has to match an entry in the controller's action table, colon included.
  menu->addItem(createMenuItem_withObject_withSelector(kEditFieldTitle, object, SEL("editField:")));
  menu->addItem(createMenuItem_withObject_withSelector(kUpdateFieldTitle, object, SEL("updateField:")));
  menu->addItem(createMenuItem_withObject_withSelector(kConvertFieldTitle, object, SEL("convertFieldToText:")));
  return menu;
}

NSMenu* TqOCFdFieldEditorController::tqOCFdUiTokenField_menu_forEvent_atIndex(TqOCFdUiTokenField*, NSMenu* menu,
                                                                              NSEvent*, NSUInteger) {
  if (!menu) return menu;
  const NSInteger paste = menu->indexOfItemWithTitle(kPasteTitle);
  // Without an item titled exactly "Paste", the new entries go to the end of the menu.
  const NSInteger position = paste >= 0 ? paste + 1 : menu->numberOfItems();
  menu->insertItem_atIndex(createMenuItem_withObject_withSelector(kInsertFieldTitle, nullptr, SEL("insertField:")),
                           position);
  // The separator goes in at the same position and pushes the insert entry down by one. With Paste
  // at 2, position is 3: the entry is put at 3, then the separator takes 3 and the entry moves to
  // 4. Swapping the two calls would leave the separator below the entry.
  menu->insertItem_atIndex(NSMenuItem::separatorItem(), position);
  return menu;
}

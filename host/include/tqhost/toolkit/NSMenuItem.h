// NSMenuItem: one command of a menu, with its title, action, target and
// represented object, or a separator.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Ref.h>
#include <tqhost/toolkit/Selector.h>

class NSMenu;
class NSString;

// When chosen, an item sends its action to its target with itself as the
// sender. The target is not retained (it becomes nil when the target goes);
// the represented object is retained.
class TQHOST_API NSMenuItem : public NSObject {
public:
  NSMenuItem();
  ~NSMenuItem() override;

  // A new separator item, not owned by the caller.
  static NSMenuItem* separatorItem();

  // Initialises an alloc'd item; a nil title or key equivalent is taken as
  // empty. Returns the item.
  NSMenuItem* initWithTitle_action_keyEquivalent(NSString* title, SEL action, NSString* keyEquivalent);

  // The title, never nil (empty for a separator).
  NSString* title() const { return title_.get(); }
  // A nil title empties it.
  void setTitle(NSString* title);
  SEL action() const noexcept { return action_; }
  void setAction(SEL action) noexcept { action_ = action; }
  // The target, nil when unset or gone.
  NSObject* target() const noexcept { return target_.get(); }
  void setTarget(NSObject* target) { target_ = target; }
  // The represented object, nil when unset.
  NSObject* representedObject() const noexcept { return representedObject_.get(); }
  void setRepresentedObject(NSObject* object) { representedObject_.reset(object); }
  // The key equivalent, never nil (empty when none).
  NSString* keyEquivalent() const { return keyEquivalent_.get(); }
  bool isSeparatorItem() const noexcept { return separator_; }
  // The menu that holds the item, nil when none does.
  NSMenu* menu() const noexcept { return menu_.get(); }

private:
  friend class NSMenu;

  Ref<NSString> title_;
  Ref<NSString> keyEquivalent_;
  SEL action_;
  WeakRef<NSObject> target_;
  Ref<NSObject> representedObject_;
  WeakRef<NSMenu> menu_;
  bool separator_ = false;
};

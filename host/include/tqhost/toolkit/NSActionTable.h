// NSActionTable: a class's table of actions, the members that a selector sent
// as a target/action pair reaches.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Selector.h>

// An action as the table holds it: called with the receiver and the sender.
using NSActionFunction = std::function<void(NSObject* receiver, NSObject* sender)>;

// The actions of one class, registered in one place, its override of
// NSObject::actions(), and chained to its superclass's table:
//
//   const NSActionTable& TqThingController::actions() const {
//     static const NSActionTable table(&NSObjectController::actions(), {
//         NSActionTable::action("insertThing:", &TqThingController::insertThing),
//         NSActionTable::action("removeThing:", &TqThingController::removeThing),
//     });
//     return table;
//   }
//
// An action member takes the sender (a menu item, for a menu's command) and
// returns nothing. A subclass that registers a selector again replaces its
// superclass's entry for its own objects.
class TQHOST_API NSActionTable {
public:
  struct Entry {
    SEL selector;
    NSActionFunction function;
  };

  // The empty table (the root class's).
  NSActionTable() = default;
  // A table of `entries` that falls back to `superclass` (may be null). Entries
  // with a null selector or no function are left out.
  NSActionTable(const NSActionTable* superclass, std::initializer_list<Entry> entries);

  // An entry that calls `member` on a receiver of class T. A receiver that is
  // not a T (which a correct table never meets) is left alone.
  template <class T>
  static Entry action(SEL selector, void (T::*member)(NSObject*)) {
    return Entry{selector, [member](NSObject* receiver, NSObject* sender) {
                   if (T* self = dynamic_cast<T*>(receiver)) (self->*member)(sender);
                 }};
  }

  // The action for a selector: this table's own entry, else the superclass
  // table's; null when none has it or the selector is null.
  const NSActionFunction* find(SEL selector) const;

private:
  const NSActionTable* superclass_ = nullptr;
  std::vector<Entry> entries_;
};

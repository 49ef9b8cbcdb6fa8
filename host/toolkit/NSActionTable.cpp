// NSActionTable: lookup of actions along the class chain.
#include <tqhost/toolkit/NSActionTable.h>

// Maps selectors to functions, with a link from each table to that of the superclass; find
// searches the nearest table first, so a subclass's entry hides an inherited one, and entries
// without a selector or function are dropped.
NSActionTable::NSActionTable(const NSActionTable* superclass, std::initializer_list<Entry> entries)
    : superclass_(superclass) {
  for (const Entry& entry : entries) {
    if (entry.selector && entry.function) entries_.push_back(entry);
  }
}

const NSActionFunction* NSActionTable::find(SEL selector) const {
  if (!selector) return nullptr;
  for (const NSActionTable* table = this; table; table = table->superclass_) {
    for (const Entry& entry : table->entries_) {
      if (entry.selector == selector) return &entry.function;
    }
  }
  return nullptr;
}

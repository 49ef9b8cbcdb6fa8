// Interning of selector names.
#include <tqhost/toolkit/Selector.h>

#include "toolkit/ToolkitState.h"

SEL::SEL(const char* name) : SEL(std::string_view(name ? name : "")) {}

SEL::SEL(std::string_view name) {
  if (name.empty()) return;
  auto& names = TqToolkit::state().selectorNames;
  name_ = &*names.emplace(name).first;  // node-based set: the address stays put
}

SEL sel_registerName(const char* name) { return SEL(name); }

const char* sel_getName(SEL selector) { return selector.name(); }

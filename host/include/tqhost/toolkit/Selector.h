// SEL: the interned name of a method, as actions and respondsToSelector use it.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <tqhost/base/HostExport.h>

// A selector is its name, interned once per process, so two selectors with the
// same name compare equal by pointer. Names are written as the platform spells
// them ("insertField:"). The default selector is the null selector ("unset").
class TQHOST_API SEL {
public:
  constexpr SEL() = default;
  // Interns the name; an empty name gives the null selector.
  SEL(const char* name);  // NOLINT(google-explicit-constructor): reads like @selector(...)
  explicit SEL(std::string_view name);

  // The name, "" for the null selector.
  const char* name() const noexcept { return name_ ? name_->c_str() : ""; }
  bool isNull() const noexcept { return name_ == nullptr; }
  explicit operator bool() const noexcept { return name_ != nullptr; }

  friend bool operator==(SEL a, SEL b) noexcept { return a.name_ == b.name_; }
  std::size_t hash() const noexcept { return std::hash<const void*>()(name_); }

private:
  const std::string* name_ = nullptr;
};

template <>
struct std::hash<SEL> {
  std::size_t operator()(SEL s) const noexcept { return s.hash(); }
};

// The selector of a name; an empty or null name gives the null selector.
TQHOST_API SEL sel_registerName(const char* name);
// The selector's name ("" for the null selector).
TQHOST_API const char* sel_getName(SEL selector);

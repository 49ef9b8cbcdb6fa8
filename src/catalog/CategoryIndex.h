// What categorising a whole catalog needs to be fast: a field's category names
// split in place, and the first category of each name found without a walk.
// Internal to the library (and its tests).
#pragma once

#include <cstdint>
#include <locale>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <tqfdui/catalog/FieldCategory.h>
#include <tqhost/base/CStdStr.h>
#include "catalog/LookupTable.h"

namespace TqCatalogIndex {

// The space class of the global locale's character class facet, with its
// answers for the ASCII characters asked once.
class SpaceClass {
public:
  explicit SpaceClass(const std::ctype<wchar_t>& ctype) : ctype_(ctype) {
    for (wchar_t c = 0; c < 128; ++c) ascii_[c] = ctype.is(std::ctype_base::space, c);
  }
  bool operator()(wchar_t c) const {
    return static_cast<std::uint32_t>(c) < 128 ? ascii_[c] : ctype_.is(std::ctype_base::space, c);
  }

private:
  const std::ctype<wchar_t>& ctype_;
  bool ascii_[128];
};

// Calls `piece` for each category name of a FieldCategories text, exactly as
// the host's splitter with the delimiters ",;" and option 15 cuts them (each
// delimiter separates; pieces trimmed of the global locale's space class, then
// unquoted when wholly inside double quotes; empty pieces dropped), but
// without copying them.
template <class F>
void forEachCategoryName(std::wstring_view text, const SpaceClass& isSpace, F&& piece) {
  auto emit = [&](std::wstring_view part) {
    std::size_t first = 0;
    std::size_t last = part.size();
    while (last > 0 && isSpace(part[last - 1])) --last;
    while (first < last && isSpace(part[first])) ++first;
    part = part.substr(first, last - first);
    if (part.size() >= 2 && part.front() == L'"' && part.back() == L'"') part = part.substr(1, part.size() - 2);
    if (!part.empty()) piece(part);
  };
  if (text.empty()) return;
  // The text ends at its first null character, found on the same pass.
  std::size_t start = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != L'\0'; ++i) {
    if (text[i] != L',' && text[i] != L';') continue;
    emit(text.substr(start, i - start));
    start = i + 1;
  }
  emit(text.substr(start, i - start));
}
// The same with the space class taken from `ctype`, the global locale's
// character class facet.
template <class F>
void forEachCategoryName(std::wstring_view text, const std::ctype<wchar_t>& ctype, F&& piece) {
  forEachCategoryName(text, SpaceClass(ctype), std::forward<F>(piece));
}

// The first category, in file order, of every collation key of the names of a
// list of categories. Two names have equal keys exactly when their
// case-insensitive collation compares equal, so find() answers what a walk
// over the categories in file order answers. The list must not change while
// the index is used.
class CategoryIndex {
public:
  template <class List>
  explicit CategoryIndex(const List& categories) {
    byKey_.reserve(categories.size());
    for (const auto& category : categories)
      if (category) byKey_.emplace(category->name.CollateKeyNoCase(), Slot{&*category});
  }

  // The first category whose name collates equal to `name`, or null. Names
  // repeat across fields, so the answer for each text is kept.
  CTqFdUiFieldCategory* find(std::wstring_view name) {
    auto known = byText_.find(name);
    if (known != byText_.end()) return known->second.category;
    auto it = byKey_.find(CStdStr(name).CollateKeyNoCase());
    CTqFdUiFieldCategory* category = it == byKey_.end() ? nullptr : it->second.category;
    byText_.emplace(std::wstring(name), Slot{category});
    return category;
  }

private:
  struct Slot {
    CTqFdUiFieldCategory* category;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view text) const noexcept {
      return static_cast<std::size_t>(hashText(text, [](wchar_t c) { return c; }));
    }
  };
  std::unordered_map<std::wstring, Slot, Hash, std::equal_to<>> byKey_;
  std::unordered_map<std::wstring, Slot, Hash, std::equal_to<>> byText_;
};

}  // namespace TqCatalogIndex

// ParsedFormat: the elements of one format string, parsed by the host and released on every path.
#pragma once

#include <tqhost/base/TqArray.h>
#include <tqhost/database/FormatParser.h>

// Parses a format string with the host's parser on construction and gives the
// elements back to the host (tqdbDeleteArray, then the list's own storage) on
// destruction, so that no early return can leak them. A null format parses
// like an empty one; a malformed format gives no elements.
class ParsedFormat {
public:
  explicit ParsedFormat(const wchar_t* format) { tqdbParseFormat(format ? format : L"", elements_); }
  ParsedFormat(const ParsedFormat&) = delete;
  ParsedFormat& operator=(const ParsedFormat&) = delete;
  ~ParsedFormat() { tqdbDeleteArray(elements_); }

  int length() const noexcept { return elements_.length(); }
  // The element at index; the parser never stores null.
  const TQFD_FORMAT& at(int index) const { return *elements_[index]; }

  auto begin() const noexcept { return elements_.begin(); }
  auto end() const noexcept { return elements_.end(); }

private:
  TqArray<TQFD_FORMAT*> elements_;
};

// Text items made from a part of a longer text, for the splitter and insertion.
#pragma once

#include <cstddef>

#include <tqfdui/fieldcode/FieldItem.h>

// A new text item holding its own copy of the first `length` characters of text
// (a null text gives an empty text). The caller owns the item.
TqFieldItem* newTextItem(const wchar_t* text, std::size_t length);

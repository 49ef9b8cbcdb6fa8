// Text items made from a part of a longer text, for the splitter and insertion.
#pragma once

#include <cstddef>
#include <memory>

#include <tqfdui/fieldcode/FieldItem.h>

// A new text item holding its own copy of the first `length` characters of text
// (a null text gives an empty text). The caller owns the item.
TqFieldItem* newTextItem(const wchar_t* text, std::size_t length);
// Appends such an item; out of memory (thrown) appends nothing and loses nothing.
void appendTextItem(TqFieldItemArray& items, const wchar_t* text, std::size_t length);
// Appends the item, which becomes the list's; when that fails (thrown) the item goes.
void appendItem(TqFieldItemArray& items, std::unique_ptr<TqFieldItem> item);

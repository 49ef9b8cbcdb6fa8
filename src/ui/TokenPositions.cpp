// Positions of a token list, in the widget and in the content.
#include "ui/TokenPositions.h"

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSString.h>

namespace {

// The content's position of the widget's position `shown`.
NSUInteger contentPosition(NSArray* tokens, NSUInteger shown) {
  NSUInteger widget = 0;
  NSUInteger content = 0;
  for (NSObject* token : *tokens) {
    if (widget >= shown) break;
    if (auto* text = dynamic_cast<NSString*>(token)) {
      const NSUInteger length = text->length();
      // For "ab", a field that does not open and "cd", shown position 4 falls in "cd", which
      // starts at 3 in the widget and 2 in the content, giving 2 + 1 = 3.
      if (shown < widget + length) return content + (shown - widget);
      widget += length;
      content += length;
      continue;
    }
    widget += 1;
    if (fieldOpens(dynamic_cast<TqOCField*>(token))) content += 1;
  }
  return content;
}

}  // namespace

bool fieldOpens(TqOCField* token) {
  TqField* wrapper = token ? token->getPointer() : nullptr;
  TqDbField* field = wrapper ? wrapper->openObject() : nullptr;
  if (!field) return false;
  // Opening serves only as the test, so the field is closed again at once.
  wrapper->closeObject(field);
  return true;
}

NSRange contentRangeOfShownRange(NSArray* tokens, NSRange range) {
  if (!tokens) return range;
  const NSUInteger most = ~NSUInteger{0};
  // The end stops at the largest NSUInteger, as a huge length would otherwise wrap to a small end.
  const NSUInteger end = range.length > most - range.location ? most : range.location + range.length;
  const NSUInteger from = contentPosition(tokens, range.location);
  const NSUInteger to = contentPosition(tokens, end);
  return NSRange{from, to > from ? to - from : 0};
}

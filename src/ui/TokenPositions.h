// Positions of a token list: as the token field counts them, and as the content
// holds them once the list is committed. Private to the library.
#pragma once

#include <tqhost/toolkit/FoundationTypes.h>

class NSArray;
class TqOCField;

// True when the field object's host field can be opened now (so that a commit
// writes it).
bool fieldOpens(TqOCField* token);

// The range of the content's positions that `range` of the widget's positions
// covers once `tokens`, as the widget shows them, are committed: a text piece
// keeps its characters and a field token whose field opens its one position,
// while a token that the commit cannot write (a sub-field erased meanwhile, an
// object of another kind) takes a position in the widget and none in the
// content. A range that reaches past the tokens ends at the content's end.
NSRange contentRangeOfShownRange(NSArray* tokens, NSRange range);

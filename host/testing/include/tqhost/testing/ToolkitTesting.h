// The testing face of the toolkit: live objects and pools, the pasteboard as
// another application uses it, and a user who drives a token field.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <tqhost/testing/TestingExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/Ref.h>

class NSMenu;
class NSObject;
class NSTokenField;

namespace TqToolkitTesting {

// Counts of the toolkit's objects. Constants (NSString::constantString, the
// general pasteboard) are never counted.
struct ToolkitCounters {
  int liveObjects = 0;                     // objects alive now
  long long allocated = 0;                 // objects made since the process started
  long long deallocated = 0;               // objects deallocated since the process started
  int overReleases = 0;                    // releases (or autoreleases) of objects already deallocating
  int unbalancedDeallocations = 0;         // deallocations of objects that were not alive: a second deletion
  unsigned long long pendingReleases = 0;  // references the autorelease pools will release
  int poolDepth = 0;                       // pools in place above the base pool
  bool cycleRunning = false;               // an event cycle is running
};

TQHOST_TESTING_API ToolkitCounters toolkitCounters();
// The number of toolkit objects alive now.
TQHOST_TESTING_API int liveObjects();
// Calls `visit` for each object alive now (in no particular order). The
// visitor must not release the objects it is shown.
TQHOST_TESTING_API void forEachLiveObject(const std::function<void(NSObject*)>& visit);
// The number of objects alive now that are a T or of a class derived from T.
template <class T>
int liveObjectsOfClass() {
  int n = 0;
  forEachLiveObject([&n](NSObject* object) {
    if (dynamic_cast<T*>(object)) ++n;
  });
  return n;
}

// Drains the base pool, as the end of an event cycle would: what was
// autoreleased outside any cycle is released now. Does nothing and gives false
// while a cycle runs (its objects are still in use).
TQHOST_TESTING_API bool drainAutoreleasePools();

// Empties the general pasteboard (no types, no data).
TQHOST_TESTING_API void clearPasteboard();
// Another application copies plain text: the general pasteboard then offers
// only the plain string type, holding `text` (null: empty), with no owner.
TQHOST_TESTING_API void putTextFromAnotherApplication(const wchar_t* text);
// Empties the pasteboard and drains the base pool; at the end of a test, after
// this, liveObjects() is 0 when nothing leaked.
TQHOST_TESTING_API void reset();

// A user at the keyboard and mouse of one token field. Every gesture runs as
// one event cycle (typing: one cycle per key), so what it autoreleased is
// released when it returns. Gestures that need the field to be edited click
// into it first when it is not (the field must be in a window). A context menu
// stays open, and alive, until an item is chosen, it is closed, or another
// menu opens.
class TQHOST_TESTING_API TokenFieldUser {
public:
  // Holds the field (retained) while the user lives.
  explicit TokenFieldUser(NSTokenField* field);
  TokenFieldUser(const TokenFieldUser&) = delete;
  TokenFieldUser& operator=(const TokenFieldUser&) = delete;
  ~TokenFieldUser();

  NSTokenField* field() const noexcept { return field_.get(); }
  // True while the field is being edited.
  bool isEditing() const;
  // The editor's text as the user sees it, each token as U+FFFC; "" when not editing.
  std::wstring text() const;
  // The editor's selection; {NSNotFound, 0} when not editing.
  NSRange selection() const;

  // Clicks into the field at a position (the end by default): it becomes first
  // responder and the caret goes there. False when it is in no window or
  // refuses the focus.
  bool click(NSUInteger position = NSNotFound);
  // Types the characters, one key press each. False when the field cannot be edited.
  bool type(std::wstring_view text);
  // Drags across positions (cut to the text).
  bool select(NSUInteger location, NSUInteger length);
  // Presses the delete key: removes the selection, or the position before the caret.
  bool pressDelete();
  // Copy, cut and paste from the keyboard. copy and cut give true when the
  // pasteboard was written; paste gives true when it reached the editor.
  bool copy();
  bool cut();
  bool paste();
  // Clicks elsewhere in the window: the field loses the focus and editing ends.
  bool leave();

  // Opens the context menu of the token of the represented object at index;
  // nil (and no menu open) when it has none.
  NSMenu* openTokenMenu(NSUInteger index);
  // Right-clicks the text at a position and opens its context menu; a click
  // outside the selection first puts the caret there, as text views do. Nil
  // when the field cannot be edited or no menu is shown.
  NSMenu* openTextMenu(NSUInteger position);
  // The menu open now; nil when none is.
  NSMenu* openMenu() const noexcept { return menu_.get(); }
  // Chooses the first item titled exactly `title` (or the item at index) in the
  // open menu, which then closes. False when no menu is open, there is no such
  // item, or choosing it sent nothing.
  bool choose(std::wstring_view title);
  bool chooseItemAtIndex(NSInteger index);
  // Closes the open menu without choosing.
  void closeMenu();

private:
  bool ensureEditing();

  Ref<NSTokenField> field_;
  Ref<NSMenu> menu_;
};

}  // namespace TqToolkitTesting

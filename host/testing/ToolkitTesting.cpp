// The testing face of the toolkit.
#include <tqhost/testing/ToolkitTesting.h>

#include <vector>

#include <tqhost/toolkit/EventCycle.h>
#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSEvent.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSPasteboard.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/NSTextView.h>
#include <tqhost/toolkit/NSTokenField.h>
#include <tqhost/toolkit/NSWindow.h>
#include "HostPrivate.h"

namespace TqToolkitTesting {
namespace {

TqToolkit::State& toolkitState() { return tqhostPrivate().toolkitState(); }

}  // namespace

ToolkitCounters toolkitCounters() {
  const TqToolkit::State& s = toolkitState();
  ToolkitCounters c;
  c.liveObjects = static_cast<int>(s.live.size());
  c.allocated = s.allocated;
  c.deallocated = s.deallocated;
  c.overReleases = s.overReleases;
  c.unbalancedDeallocations = s.unbalancedDeallocations;
  for (const TqToolkit::Pool& pool : s.pools) c.pendingReleases += pool.objects.size();
  c.poolDepth = static_cast<int>(s.pools.size()) - 1;
  c.cycleRunning = s.cycleDepth > 0;
  return c;
}

int liveObjects() { return static_cast<int>(toolkitState().live.size()); }

void forEachLiveObject(const std::function<void(NSObject*)>& visit) {
  const auto& live = toolkitState().live;
  std::vector<const NSObject*> objects(live.begin(), live.end());
  for (const NSObject* object : objects) {
    if (toolkitState().live.count(object)) visit(const_cast<NSObject*>(object));
  }
}

bool drainAutoreleasePools() {
  TqToolkit::State& s = toolkitState();
  if (s.cycleDepth > 0) return false;
  tqhostPrivate().drainPool(s.pools.front().id, false);
  return true;
}

void clearPasteboard() { NSPasteboard::generalPasteboard()->clearContents(); }

void putTextFromAnotherApplication(const wchar_t* text) {
  TqEventCycle::run([text] {
    NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->declareTypes_owner(NSArray::arrayWithObject(NSStringPboardType), nullptr);
    pasteboard->setString_forType(wcharToNSString(text), NSStringPboardType);
  });
}

void reset() {
  clearPasteboard();
  drainAutoreleasePools();
}

// ---- TokenFieldUser

namespace {

NSTextView* editorOf(NSTokenField* field) {
  return field ? dynamic_cast<NSTextView*>(field->currentEditor()) : nullptr;
}

}  // namespace

TokenFieldUser::TokenFieldUser(NSTokenField* field) : field_(field) {}

TokenFieldUser::~TokenFieldUser() {
  TqEventCycle::run([this] {
    menu_ = nullptr;
    field_ = nullptr;
  });
}

bool TokenFieldUser::isEditing() const { return editorOf(field_.get()) != nullptr; }

std::wstring TokenFieldUser::text() const {
  std::wstring text;
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) text = editor->string()->stdWString();
  });
  return text;
}

NSRange TokenFieldUser::selection() const {
  NSTextView* editor = editorOf(field_.get());
  return editor ? editor->selectedRange() : NSRange{NSNotFound, 0};
}

bool TokenFieldUser::click(NSUInteger position) {
  bool editing = false;
  TqEventCycle::run([&] {
    if (!field_) return;
    field_->mouseDown(NSEvent::mouseEventWithType_atCharacterIndex(NSEventTypeLeftMouseDown, position));
    editing = isEditing();
  });
  return editing;
}

bool TokenFieldUser::ensureEditing() { return isEditing() || click(); }

bool TokenFieldUser::type(std::wstring_view text) {
  if (!ensureEditing()) return false;
  for (wchar_t c : text) {
    bool typed = false;
    TqEventCycle::run([&] {
      NSTextView* editor = editorOf(field_.get());
      if (!editor) return;
      editor->keyDown(NSEvent::keyEventWithCharacters(NSString::stringWithCharacters_length(&c, 1)));
      typed = true;
    });
    if (!typed) return false;
  }
  return true;
}

bool TokenFieldUser::select(NSUInteger location, NSUInteger length) {
  if (!ensureEditing()) return false;
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->setSelectedRange(NSRange{location, length});
  });
  return isEditing();
}

bool TokenFieldUser::pressDelete() {
  if (!ensureEditing()) return false;
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->deleteBackward(nullptr);
  });
  return true;
}

bool TokenFieldUser::copy() {
  if (!ensureEditing()) return false;
  NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
  NSInteger before = pasteboard->changeCount();
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->copy(nullptr);
  });
  return pasteboard->changeCount() != before;
}

bool TokenFieldUser::cut() {
  if (!ensureEditing()) return false;
  NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
  NSInteger before = pasteboard->changeCount();
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->cut(nullptr);
  });
  return pasteboard->changeCount() != before;
}

bool TokenFieldUser::paste() {
  if (!ensureEditing()) return false;
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->paste(nullptr);
  });
  return true;
}

bool TokenFieldUser::leave() {
  bool left = false;
  TqEventCycle::run([&] {
    NSWindow* window = field_ ? field_->window() : nullptr;
    left = window && window->makeFirstResponder(nullptr);
  });
  return left;
}

NSMenu* TokenFieldUser::openTokenMenu(NSUInteger index) {
  menu_ = nullptr;
  TqEventCycle::run([&] {
    if (field_) menu_.reset(field_->menuForRepresentedObjectAtIndex(index));
  });
  return menu_.get();
}

NSMenu* TokenFieldUser::openTextMenu(NSUInteger position) {
  menu_ = nullptr;
  if (!isEditing() && !click(position)) return nullptr;
  TqEventCycle::run([&] {
    NSTextView* editor = editorOf(field_.get());
    if (!editor) return;
    NSRange selected = editor->selectedRange();
    bool inside = selected.length > 0 ? position >= selected.location && position < NSMaxRange(selected)
                                      : position == selected.location;
    if (!inside) editor->setSelectedRange(NSRange{position, 0});
    menu_.reset(
        editor->menuForEvent(NSEvent::mouseEventWithType_atCharacterIndex(NSEventTypeRightMouseDown, position)));
  });
  return menu_.get();
}

bool TokenFieldUser::choose(std::wstring_view title) {
  if (!menu_) return false;
  NSInteger index = menu_->indexOfItemWithTitle(title);
  if (index < 0) return false;
  return chooseItemAtIndex(index);
}

bool TokenFieldUser::chooseItemAtIndex(NSInteger index) {
  if (!menu_) return false;
  bool sent = false;
  TqEventCycle::run([&] {
    Ref<NSMenu> menu = std::move(menu_);  // the menu closes as the item is chosen
    menu_ = nullptr;
    sent = menu->performActionForItemAtIndex(index);
  });
  return sent;
}

void TokenFieldUser::closeMenu() {
  TqEventCycle::run([this] { menu_ = nullptr; });
}

}  // namespace TqToolkitTesting

// NSUndoManager: groups of steps in an undo list and a redo list.
#include <tqhost/toolkit/NSUndoManager.h>

#include <algorithm>
#include <utility>

#include "toolkit/ToolkitState.h"

namespace {

// The event cycle that implicit groups follow; 0 outside any cycle, where
// every step is a group of its own.
std::uint64_t currentCycle() {
  // Nested cycles share the outermost one's serial, so steps registered at different depths of one
  // event still land in one group.
  const TqToolkit::State& s = TqToolkit::state();
  return s.cycleDepth > 0 ? s.cycleSerial : 0;
}

}  // namespace

NSUndoManager::NSUndoManager() = default;
NSUndoManager::~NSUndoManager() = default;

NSUndoManager* NSUndoManager::init() { return this; }

// Files a step by the manager's state: during undo or redo it goes to building_, which run() moves
// to the opposite list; otherwise to undoList_. A step is dropped, with both lists and
// changeCount_ untouched, while disabled_ is above zero or when its handler is empty.
void NSUndoManager::registerUndoWithTarget_handler(NSObject* target, Handler handler) {
  if (disabled_ > 0 || !handler) return;
  // The target is kept twice: run() skips the step when one field yields null, and
  // removeAllActionsWithTarget matches on the plain address.
  Step step{target, target, std::move(handler)};
  ++changeCount_;
  if (undoing_ || redoing_) {
    if (building_.empty()) building_.emplace_back();
    building_.back().steps.push_back(std::move(step));
    return;
  }
  redoList_.clear();
  if (explicitLevel_ > 0 && !undoList_.empty()) {
    undoList_.back().steps.push_back(std::move(step));
    return;
  }
  const std::uint64_t cycle = groupsByEvent_ ? currentCycle() : 0;
  // With event grouping, two steps in cycle 7 share a group and the first in cycle 8 opens
  // another. Cycle 0 opens a new group for each step, even when the last group also has cycle 0.
  if (cycle == 0 || undoList_.empty() || undoList_.back().cycle != cycle) {
    undoList_.emplace_back();
    undoList_.back().cycle = cycle;
  }
  undoList_.back().steps.push_back(std::move(step));
}

void NSUndoManager::beginUndoGrouping() {
  if (undoing_ || redoing_) {
    ++explicitLevel_;
    return;
  }
  if (explicitLevel_++ == 0) undoList_.emplace_back();  // cycle 0: an implicit step never joins it
}

void NSUndoManager::endUndoGrouping() {
  if (explicitLevel_ == 0) return;
  if (--explicitLevel_ > 0 || undoing_ || redoing_) return;
  // An empty group left here would make canUndo() true with nothing to undo.
  if (!undoList_.empty() && undoList_.back().steps.empty()) undoList_.pop_back();
}

bool NSUndoManager::canUndo() const { return explicitLevel_ == 0 && !undoing_ && !redoing_ && !undoList_.empty(); }

bool NSUndoManager::canRedo() const { return explicitLevel_ == 0 && !undoing_ && !redoing_ && !redoList_.empty(); }

void NSUndoManager::undo() {
  if (canUndo()) run(undoList_, true);
}

void NSUndoManager::redo() {
  if (canRedo()) run(redoList_, false);
}

void NSUndoManager::run(std::vector<Group>& from, bool undoing) {
  Ref<NSUndoManager> self = holdAlive(this);
  // Moved out before any handler runs, so a handler that clears or prunes the lists cannot destroy
  // the steps being walked.
  Group group = std::move(from.back());
  from.pop_back();
  ++changeCount_;
  (undoing ? undoing_ : redoing_) = true;
  building_.clear();
  // Last registered runs first: A, B, C are played as C, B, A.
  for (auto step = group.steps.rbegin(); step != group.steps.rend(); ++step) {
    Ref<NSObject> target = holdAlive(step->target.get());
    if (target) step->handler(target.get());
  }
  (undoing ? undoing_ : redoing_) = false;
  for (Group& made : building_) {
    if (made.steps.empty()) continue;
    made.cycle = 0;  // closed: nothing registered later joins it
    (undoing ? redoList_ : undoList_).push_back(std::move(made));
  }
  building_.clear();
}

void NSUndoManager::removeAllActions() {
  undoList_.clear();
  redoList_.clear();
  building_.clear();
  // An explicit group that is still open needs its group at the back of the list, or later steps
  // would be grouped by cycle instead.
  if (explicitLevel_ > 0 && !undoing_ && !redoing_) undoList_.emplace_back();
  ++changeCount_;
}

void NSUndoManager::removeAllActionsWithTarget(NSObject* target) {
  if (!target) return;
  const bool keepOpen = explicitLevel_ > 0 && !undoing_ && !redoing_;
  auto prune = [&](std::vector<Group>& list, bool lastIsOpen) {
    for (Group& group : list) {
      std::erase_if(group.steps, [&](const Step& step) { return step.targetAddress == target; });
    }
    const std::size_t n = list.size();
    std::size_t i = 0;
    // Emptied groups go, except the open one at the end: with n = 3, only the test where i is 2
    // spares an empty group.
    std::erase_if(list, [&](const Group& group) {
      const bool open = lastIsOpen && i++ == n - 1;
      return group.steps.empty() && !open;
    });
  };
  prune(undoList_, keepOpen);
  prune(redoList_, false);
  prune(building_, false);
  ++changeCount_;
}

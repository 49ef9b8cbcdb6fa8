// NSUndoManager: the steps a user can take back (undo) and take again (redo).
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Ref.h>

// Steps are registered as handlers with a target (not retained: a step whose
// target has gone does nothing). Steps registered in one group are undone
// together, the last first. Groups are explicit (beginUndoGrouping and
// endUndoGrouping) or, while groupsByEvent holds (the default), made by the
// event cycle: every step registered outside an explicit group during one
// outermost event cycle (TqEventCycle) joins one group.
//
// While a group is undone, the steps that its handlers register form one group
// of the redo list; while it is redone, they go to the undo list. Registering
// anything else empties the redo list, as a new edit makes the old future moot.
class TQHOST_API NSUndoManager : public NSObject {
public:
  using Handler = std::function<void(NSObject* target)>;

  NSUndoManager();
  ~NSUndoManager() override;

  NSUndoManager* init();

  // Registers a step: undoing it calls `handler` with the target.
  void registerUndoWithTarget_handler(NSObject* target, Handler handler);

  void beginUndoGrouping();
  // Ends the group that the last beginUndoGrouping began; ignored without one.
  void endUndoGrouping();
  NSInteger groupingLevel() const noexcept { return static_cast<NSInteger>(explicitLevel_); }
  bool groupsByEvent() const noexcept { return groupsByEvent_; }
  void setGroupsByEvent(bool groupsByEvent) noexcept { groupsByEvent_ = groupsByEvent; }

  // Undoes (redoes) the last group of the list; nothing when the list is empty
  // or a group is open (explicitly) or being undone or redone.
  void undo();
  void redo();
  bool canUndo() const;
  bool canRedo() const;
  bool isUndoing() const noexcept { return undoing_; }
  bool isRedoing() const noexcept { return redoing_; }

  // While disabled (as many enables as disables), registrations are dropped.
  void disableUndoRegistration() noexcept { ++disabled_; }
  void enableUndoRegistration() noexcept {
    if (disabled_ > 0) --disabled_;
  }
  bool isUndoRegistrationEnabled() const noexcept { return disabled_ == 0; }

  // Empties both lists.
  void removeAllActions();
  // Removes every step of the target from both lists (and from the group
  // being built); groups left empty go.
  void removeAllActionsWithTarget(NSObject* target);

  // Changes with each registration, undo, redo and removal: who registered a
  // step can tell that it is still the last one and extend it.
  std::uint64_t changeCount() const noexcept { return changeCount_; }

private:
  struct Step {
    WeakRef<NSObject> target;
    const NSObject* targetAddress = nullptr;
    Handler handler;
  };
  struct Group {
    std::vector<Step> steps;
    std::uint64_t cycle = 0;  // the event cycle an implicit group belongs to; 0 for explicit ones
  };

  std::vector<Group>& registrationList();
  void run(std::vector<Group>& from, bool undoing);

  std::vector<Group> undoList_;
  std::vector<Group> redoList_;
  std::vector<Group> building_;  // the groups that undo or redo is filling
  std::size_t explicitLevel_ = 0;
  bool explicitOpen_ = false;  // the last group of the list is an explicit one still open
  bool groupsByEvent_ = true;
  bool undoing_ = false;
  bool redoing_ = false;
  int disabled_ = 0;
  std::uint64_t changeCount_ = 0;
};

// The undo manager: groups by event cycle and explicit groups, the redo list,
// and steps whose target goes.
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"

namespace toolkit_test {
namespace {

using UndoManager = ToolkitTest;

// A target that records what its steps did, and registers the opposite step
// when one runs, as an editor's steps do.
class Counter : public NSObject {
public:
  int value = 0;
  NSUndoManager* undo = nullptr;
  void add(int n) {
    value += n;
    undo->registerUndoWithTarget_handler(this, [n](NSObject* target) { static_cast<Counter*>(target)->add(-n); });
  }
};

struct Steps {
  Ref<NSUndoManager> undo = adopt(alloc<NSUndoManager>()->init());
  Ref<Counter> counter = adopt(alloc<Counter>());
  Steps() { counter->undo = undo.get(); }
};

TEST_F(UndoManager, StepsOfOneEventCycleAreOneGroupAndUndoRegistersTheRedo) {
  Steps s;
  TqEventCycle::run([&] {
    s.counter->add(1);
    s.counter->add(10);
  });
  TqEventCycle::run([&] { s.counter->add(100); });
  EXPECT_EQ(s.counter->value, 111);
  struct Turn {
    bool undo;
    int value;
    bool canUndo, canRedo;
  };
  const Turn turns[] = {
      {true, 11, true, true},    {true, 0, false, true}, {false, 11, true, true},
      {false, 111, true, false}, {true, 11, true, true},
  };
  for (const Turn& turn : turns) {
    TqEventCycle::run([&] { turn.undo ? s.undo->undo() : s.undo->redo(); });
    EXPECT_EQ(s.counter->value, turn.value);
    EXPECT_EQ(s.undo->canUndo(), turn.canUndo);
    EXPECT_EQ(s.undo->canRedo(), turn.canRedo);
  }
  // A new step empties the redo list.
  TqEventCycle::run([&] { s.counter->add(5); });
  EXPECT_FALSE(s.undo->canRedo());
  TqEventCycle::run([&] { s.undo->undo(); });
  EXPECT_EQ(s.counter->value, 11);
}

TEST_F(UndoManager, ExplicitGroupsSpanCyclesAndBlockUndoWhileOpen) {
  Steps s;
  s.undo->beginUndoGrouping();
  TqEventCycle::run([&] { s.counter->add(1); });
  TqEventCycle::run([&] { s.counter->add(2); });
  EXPECT_FALSE(s.undo->canUndo()) << "a group still open";
  s.undo->endUndoGrouping();
  s.undo->endUndoGrouping();  // one too many: ignored
  EXPECT_EQ(s.undo->groupingLevel(), 0);
  TqEventCycle::run([&] { s.undo->undo(); });
  EXPECT_EQ(s.counter->value, 0);
  EXPECT_FALSE(s.undo->canUndo());
  // An empty explicit group leaves nothing to undo.
  s.undo->beginUndoGrouping();
  s.undo->endUndoGrouping();
  EXPECT_FALSE(s.undo->canUndo());
  EXPECT_TRUE(s.undo->canRedo());
}

TEST_F(UndoManager, RemovingATargetsStepsAndATargetThatGoesLeaveTheOthers) {
  Steps s;
  Ref<Counter> other = adopt(alloc<Counter>());
  other->undo = s.undo.get();
  TqEventCycle::run([&] { s.counter->add(1); });
  TqEventCycle::run([&] {
    other->add(2);
    s.counter->add(3);
  });
  TqEventCycle::run([&] { other->add(4); });
  const std::uint64_t before = s.undo->changeCount();
  s.undo->removeAllActionsWithTarget(other.get());
  EXPECT_NE(s.undo->changeCount(), before);
  TqEventCycle::run([&] { s.undo->undo(); });  // the group of 2 and 3 keeps 3 only; the group of 4 went
  EXPECT_EQ(s.counter->value, 1);
  EXPECT_EQ(other->value, 6);
  // A step whose target has gone does nothing.
  TqEventCycle::run([&] { other->add(1); });
  other = nullptr;
  TqEventCycle::run([&] { s.undo->undo(); });
  EXPECT_EQ(s.counter->value, 1);
  // Disabled registration drops steps.
  s.undo->removeAllActions();
  s.undo->disableUndoRegistration();
  TqEventCycle::run([&] { s.counter->add(1); });
  s.undo->enableUndoRegistration();
  EXPECT_FALSE(s.undo->canUndo());
  EXPECT_TRUE(s.undo->isUndoRegistrationEnabled());
}

}  // namespace
}  // namespace toolkit_test

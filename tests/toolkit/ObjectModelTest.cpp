// Reference counting, autorelease pools and event cycles, weak references,
// selectors and actions, initialisers that refuse, copying and class tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "ToolkitTestSupport.h"

namespace toolkit_test {
namespace {

using ObjectModel = ToolkitTest;

// ---- reference counting

TEST_F(ObjectModel, RetainAndReleaseBalanceAndTheLastReleaseDeallocates) {
  // The flag is how the test sees the deallocation without touching the freed object. The count
  // goes 1 from alloc, 3 after two retains, 1 after two releases, and the last release frees the
  // probe.
  bool gone = false;
  Probe* probe = alloc<Probe>()->initWithFlag(&gone);
  EXPECT_EQ(probe->retainCount(), 1u);
  EXPECT_EQ(probe->retain(), probe);
  probe->retain();
  EXPECT_EQ(probe->retainCount(), 3u);
  probe->release();
  probe->release();
  EXPECT_FALSE(gone);
  EXPECT_EQ(liveSinceStart(), 1);
  probe->release();
  EXPECT_TRUE(gone);
  EXPECT_EQ(liveSinceStart(), 0);
}

// Objects made and freed by the thousand, in a shuffled order: the toolkit
// counts exactly those alive and visits each of them once.
TEST_F(ObjectModel, ThousandsOfObjectsFreedInAShuffledOrderAreCountedExactly) {
  std::vector<NSObject*> objects;
  for (int i = 0; i < 5000; ++i) objects.push_back(alloc<NSObject>()->init());
  EXPECT_EQ(liveSinceStart(), 5000);
  // A fixed seed repeats the same shuffle from run to run, so a failure can be reproduced.
  std::mt19937 random(17);
  std::shuffle(objects.begin(), objects.end(), random);
  for (std::size_t i = 0; i < 3000; ++i) objects[i]->release();
  EXPECT_EQ(liveSinceStart(), 2000);
  for (int i = 0; i < 1000; ++i) objects.push_back(alloc<NSObject>()->init());  // into the freed slots
  // Indexes 3000 to 5999: the 2000 survivors and the 1000 new objects. The first 3000 pointers are
  // dangling; they are skipped here and must not be used again.
  std::set<const NSObject*> expected(objects.begin() + 3000, objects.end());
  std::set<const NSObject*> visited;
  TqToolkitTesting::forEachLiveObject([&](NSObject* object) {
    // Objects that were alive before the test are visited too, so only the expected ones are
    // checked. insert reports false for an object already seen, which catches a second visit.
    if (expected.count(object)) {
      EXPECT_TRUE(visited.insert(object).second) << "visited twice";
    }
  });
  EXPECT_EQ(visited, expected);
  for (std::size_t i = 3000; i < objects.size(); ++i) objects[i]->release();
  EXPECT_EQ(liveSinceStart(), 0);
}

TEST_F(ObjectModel, RefRetainsAdoptsCopiesAndMovesWithoutUnbalancingTheCount) {
  bool gone = false;
  {
    // adopt takes over the reference that alloc gave, so the count stays 1. Constructing a Ref
    // from a plain pointer, as on the next lines, retains and makes it 2.
    Ref<Probe> owner = adopt(alloc<Probe>()->initWithFlag(&gone));
    EXPECT_EQ(owner->retainCount(), 1u);
    Ref<Probe> second(owner.get());
    EXPECT_EQ(owner->retainCount(), 2u);
    Ref<NSObject> widened = second;  // a Ref of a base class shares the object
    EXPECT_EQ(owner->retainCount(), 3u);
    // Moving passes the reference on instead of adding one: second is left empty and the count
    // stays 3.
    Ref<Probe> moved = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(owner->retainCount(), 3u);
    // A reset that released before it retained could free an object held only once. Here the count
    // must come out at 3 as before.
    moved.reset(owner.get());  // resetting to the same object keeps it
    EXPECT_EQ(owner->retainCount(), 3u);
    moved = nullptr;
    widened.reset();
    EXPECT_EQ(owner->retainCount(), 1u);
    // take empties the Ref without releasing, so the caller now owns the reference and has to
    // release it.
    Probe* raw = owner.take();
    EXPECT_FALSE(owner);
    EXPECT_FALSE(gone);
    raw->release();
    EXPECT_TRUE(gone);
  }
}

TEST_F(ObjectModel, AReleaseDuringDeallocationIsCountedAndIgnored) {
  // A faulty class that releases itself in its dealloc.
  class SelfReleaser : public NSObject {
  public:
    // The count has already reached zero when this destructor runs. The extra release must neither
    // start a second deallocation nor go unnoticed, so the toolkit records it as an over-release.
    ~SelfReleaser() override { release(); }
  };
  alloc<SelfReleaser>()->release();
  expectedOverReleases_ = 1;
  // The toolkit's counter runs on across tests, so the check is on the difference from the value
  // saved before this one.
  EXPECT_EQ(TqToolkitTesting::toolkitCounters().overReleases - before_.overReleases, 1);
}

// ---- pools and cycles

TEST_F(ObjectModel, AnAutoreleasedObjectLivesUntilItsCycleEnds) {
  bool gone = false;
  TqEventCycle::run([&] {
    autoreleased(alloc<Probe>()->initWithFlag(&gone));
    EXPECT_FALSE(gone);
    EXPECT_EQ(TqToolkitTesting::toolkitCounters().pendingReleases, 1u);
    // The inner cycle has its own pool. If it drained the outer one as well, the probe would
    // disappear while the outer body still uses it.
    TqEventCycle::run([] {});  // a nested cycle drains only its own pool
    EXPECT_FALSE(gone);
  });
  EXPECT_TRUE(gone);
}

TEST_F(ObjectModel, WhatIsAutoreleasedOutsideACycleGoesWhenTheNextOutermostCycleEnds) {
  bool gone = false;
  // No pool exists at this point, so the release has to wait. The next outermost cycle takes it
  // over, but only when it ends: inside its body the probe is still alive.
  autoreleased(alloc<Probe>()->initWithFlag(&gone));
  EXPECT_FALSE(gone);
  TqEventCycle::run([&] { EXPECT_FALSE(gone); });
  EXPECT_TRUE(gone);
}

TEST_F(ObjectModel, APoolReleasesEachAutoreleaseOnceAndKeepsTheRest) {
  bool gone = false;
  Probe* probe = alloc<Probe>()->initWithFlag(&gone);
  {
    NSAutoreleasePool pool;
    // The count is 2 after the retain and stays 2 after both autoreleases, since they only
    // schedule releases. The drain then releases twice, once per autorelease, and the probe goes.
    probe->retain();
    probe->autorelease();
    probe->autorelease();  // two autoreleases balance the retain and the alloc
    EXPECT_EQ(probe->retainCount(), 2u);
    pool.drain();
    EXPECT_TRUE(gone);
    // Draining empties the pool but leaves it in place, so the depth is still 1. The destructor
    // takes it away.
    EXPECT_EQ(TqToolkitTesting::toolkitCounters().poolDepth, 1);
  }
  EXPECT_EQ(TqToolkitTesting::toolkitCounters().poolDepth, 0);
}

TEST_F(ObjectModel, ObjectsAutoreleasedWhileAPoolDrainsAreReleasedByThatPool) {
  // Hands its child to the pool from its dealloc.
  class Parent : public NSObject {
  public:
    Probe* child = nullptr;
    // Runs while the pool is releasing the parent, so the child joins the pool in the middle of
    // its drain. The pool has to go on until nothing is left, or the child would leak.
    ~Parent() override { child->autorelease(); }
  };
  bool childGone = false;
  TqEventCycle::run([&] {
    Parent* parent = alloc<Parent>();
    parent->child = alloc<Probe>()->initWithFlag(&childGone);
    parent->autorelease();
  });
  EXPECT_TRUE(childGone);
}

TEST_F(ObjectModel, APoolLeftInPlaceDrainsWithTheOuterPool) {
  bool gone = false;
  {
    NSAutoreleasePool outer;
    // Made on the heap so that its lifetime does not follow the block. The probe lands in this
    // innermost pool, and draining the outer pool must drain the pools above it too.
    auto* inner = new NSAutoreleasePool;  // not destroyed before the outer pool
    autoreleased(alloc<Probe>()->initWithFlag(&gone));
    outer.drain();
    EXPECT_TRUE(gone);
    delete inner;  // already drained with the outer pool: nothing left to do
  }
  EXPECT_EQ(TqToolkitTesting::toolkitCounters().poolDepth, 0);
}

// ---- weak references

TEST_F(ObjectModel, WeakReferencesBecomeNullWhenTheirObjectGoes) {
  Probe* probe = alloc<Probe>()->initWithFlag(nullptr);
  WeakRef<Probe> first(probe);
  WeakRef<Probe> second = first;
  WeakRef<NSObject> third;
  third = probe;
  EXPECT_EQ(first.get(), probe);
  EXPECT_EQ(probe->retainCount(), 1u);  // weak references do not retain
  {
    // A weak reference that ends before its object must take itself off the object's list.
    // Otherwise the release below would write null into a variable that no longer exists.
    WeakRef<Probe> gone(probe);  // goes first: unlinks itself
  }
  probe->release();
  EXPECT_EQ(first.get(), nullptr);
  EXPECT_EQ(second.get(), nullptr);
  EXPECT_FALSE(third);
}

TEST_F(ObjectModel, AWeakReferenceMovedToAnotherObjectFollowsOnlyTheNewOne) {
  Ref<Probe> a = adopt(alloc<Probe>()->initWithFlag(nullptr));
  Probe* b = alloc<Probe>()->initWithFlag(nullptr);
  WeakRef<Probe> weak(b);
  // Has to unlink from b before linking to a. If the old link stayed, releasing b would clear a
  // reference that now points to a living object.
  weak = a.get();
  b->release();
  EXPECT_EQ(weak.get(), a.get());
  a = nullptr;
  EXPECT_EQ(weak.get(), nullptr);
}

// ---- selectors and actions

TEST_F(ObjectModel, SelectorsAreInternedByName) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Case and the trailing colon are part of the name. An empty and a null name both give the null
  // selector.
  const Case cases[] = {
      {"insertField:", "insertField:", true},
      {"insertField:", "insertField", false},
      {"editField:", "EditField:", false},
      {"", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(SEL(c.a) == SEL(c.b), c.equal);
  }
  EXPECT_TRUE(SEL("").isNull());
  EXPECT_FALSE(SEL());
  EXPECT_STREQ(sel_getName(sel_registerName("copy:")), "copy:");
  EXPECT_STREQ(SEL().name(), "");
}

// A target with two actions; a subclass adds one and replaces one.
class Target : public NSObject {
public:
  // The table is built once, on the first call, and points to the superclass's table, so a lookup
  // that fails here goes on to the parent. The qualified call to NSObject::actions() is not
  // virtual, which keeps the chain tied to this class even when the object is of a subclass.
  const NSActionTable& actions() const override {
    static const NSActionTable table(&NSObject::actions(), {
                                                               NSActionTable::action("ping:", &Target::ping),
                                                               NSActionTable::action("pong:", &Target::pong),
                                                           });
    return table;
  }
  void ping(NSObject*) { calls.push_back(L"ping"); }
  void pong(NSObject*) { calls.push_back(L"pong"); }
  std::vector<std::wstring> calls;
};

class LoudTarget : public Target {
public:
  // "pong:" appears here as well as in Target's table. The subclass's own table is searched first,
  // so its entry replaces the inherited one, while "ping:" is still found through the parent.
  const NSActionTable& actions() const override {
    static const NSActionTable table(&Target::actions(), {
                                                             NSActionTable::action("pong:", &LoudTarget::loudPong),
                                                             NSActionTable::action("shout:", &LoudTarget::shout),
                                                         });
    return table;
  }
  // Replaces Target::pong through the selector alone: the method has another name and Target::pong
  // is not virtual, so a direct C++ call to pong would still run the original.
  void loudPong(NSObject*) { calls.push_back(L"PONG"); }
  void shout(NSObject*) { calls.push_back(L"shout"); }
};

TEST_F(ObjectModel, ActionsAreFoundInTheClassTableAndItsSuperclasses) {
  Ref<Target> plain = adopt(alloc<Target>());
  Ref<LoudTarget> loud = adopt(alloc<LoudTarget>());
  struct Case {
    const char* selector;
    bool plainResponds;
    bool loudResponds;
    // The one call that the loud target should record, or null where it does not respond and must
    // record nothing.
    const wchar_t* loudCall;
  };
  const Case cases[] = {
      {"ping:", true, true, L"ping"},                                      // inherited
      {"pong:", true, true, L"PONG"},                                      // replaced by the subclass
      {"shout:", false, true, L"shout"}, {"ping", false, false, nullptr},  // another selector
      {"", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    EXPECT_EQ(plain->respondsToSelector(SEL(c.selector)), c.plainResponds);
    EXPECT_EQ(loud->respondsToSelector(SEL(c.selector)), c.loudResponds);
    loud->calls.clear();
    // The result says whether an action was found and called, so it must agree with
    // respondsToSelector in each case.
    EXPECT_EQ(loud->performSelector_withObject(SEL(c.selector), nullptr), c.loudResponds);
    if (c.loudCall) {
      ASSERT_EQ(loud->calls.size(), 1u);
      EXPECT_EQ(loud->calls[0], c.loudCall);
    } else {
      EXPECT_TRUE(loud->calls.empty());
    }
  }
  EXPECT_FALSE(adopt(alloc<NSObject>())->respondsToSelector(SEL("ping:")));
}

TEST_F(ObjectModel, AnActionReceivesTheSenderAndBothStayAliveDuringTheCall) {
  // Drops the last outside references to itself and to the sender while acting.
  class Dropper : public NSObject {
  public:
    // A reference to the object itself: after the adopt below it is the only one, so clearing it
    // in drop would free the object inside its own method unless the caller of the action holds
    // both objects for the length of the call.
    Ref<NSObject> selfRef;
    Ref<NSObject> senderRef;
    NSUInteger senderCountDuringCall = 0;
    const NSActionTable& actions() const override {
      static const NSActionTable table(&NSObject::actions(), {NSActionTable::action("drop:", &Dropper::drop)});
      return table;
    }
    void drop(NSObject* sender) {
      selfRef = nullptr;
      senderRef = nullptr;
      senderCountDuringCall = sender->retainCount();
    }
  };
  bool senderGone = false;
  Dropper* dropper = alloc<Dropper>();
  dropper->selfRef = adopt(static_cast<NSObject*>(dropper));
  Probe* sender = alloc<Probe>()->initWithFlag(&senderGone);
  dropper->senderRef = adopt(static_cast<NSObject*>(sender));
  EXPECT_TRUE(dropper->performSelector_withObject(SEL("drop:"), sender));
  EXPECT_TRUE(senderGone);  // went when the call returned, not during it
}

// ---- initialisers, copying, class tests

// Wraps a pointer; refuses a null one as initWithPointer: does.
class Wrapper : public NSObject {
public:
  // On refusal it releases itself, because the caller gets only null and has no pointer left with
  // which to free the allocated object. Callers must therefore use the returned pointer and not
  // the one from alloc.
  Wrapper* initWithPointer(int* pointer) {
    if (!pointer) {
      release();
      return nullptr;
    }
    if (!NSObject::init()) return nullptr;
    pointer_ = pointer;
    return this;
  }
  int* pointer() const { return pointer_; }
  // The copy is a new object around the same pointer; the int it points to is shared, not
  // duplicated.
  NSObject* copyWithZone(NSZone*) override { return alloc<Wrapper>()->initWithPointer(pointer_); }

private:
  int* pointer_ = nullptr;
};

TEST_F(ObjectModel, AnInitialiserThatRefusesReturnsNilAndLeavesNothingBehind) {
  EXPECT_EQ(alloc<Wrapper>()->initWithPointer(nullptr), nullptr);
  EXPECT_EQ(liveSinceStart(), 0);
  int value = 7;
  Ref<Wrapper> wrapper = adopt(alloc<Wrapper>()->initWithPointer(&value));
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(wrapper->pointer(), &value);
}

TEST_F(ObjectModel, CopyCallsCopyWithZoneAndGivesTheCallerANewReference) {
  int value = 1;
  Ref<Wrapper> original = adopt(alloc<Wrapper>()->initWithPointer(&value));
  // copy returns a reference that the caller owns, so it is adopted. Retaining it instead would
  // leave the count at 2 and leak the object.
  Ref<NSObject> copy = adopt(original->copy());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), original.get());
  EXPECT_EQ(copy->retainCount(), 1u);
  EXPECT_EQ(dynamic_cast<Wrapper*>(copy.get())->pointer(), &value);
  // Classes that do not copy give nil.
  Ref<NSObject> plain = adopt(alloc<NSObject>());
  // The base class gives null for both kinds of copy, so a class has to override copyWithZone to
  // become copyable.
  EXPECT_EQ(plain->copy(), nullptr);
  EXPECT_EQ(plain->mutableCopy(), nullptr);
}

TEST_F(ObjectModel, ClassTestsFollowTheClassChain) {
  // By the Cocoa convention string() and array() return autoreleased objects, so the test does not
  // release them; the cycle supplies the pool that does.
  TqEventCycle::run([] {
    NSObject* mutableString = NSMutableString::string();
    NSObject* string = str(L"x");
    NSObject* array = NSMutableArray::array();
    EXPECT_TRUE(mutableString->isKindOfClass<NSString>());
    EXPECT_TRUE(mutableString->isKindOfClass<NSMutableString>());
    EXPECT_TRUE(mutableString->isKindOfClass<NSObject>());
    EXPECT_FALSE(string->isKindOfClass<NSMutableString>());
    EXPECT_TRUE(array->isKindOfClass<NSArray>());
    EXPECT_FALSE(array->isKindOfClass<NSString>());
    // The default description is the C++ class name with its namespace, in angle brackets.
    EXPECT_EQ(chip(L"a")->description()->stdWString(), L"<toolkit_test::Chip>");
  });
}

}  // namespace
}  // namespace toolkit_test

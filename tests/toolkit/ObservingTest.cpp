// Key-value observing, the object controller, and the token field's value binding.
#include <gtest/gtest.h>

#include <functional>

#include "ToolkitTestSupport.h"

namespace toolkit_test {
namespace {

using Observing = ToolkitTest;
using Controller = ToolkitTest;
using Binding = ToolkitTest;

// Records what it is told; can run a step while being told.
class Recorder : public NSObject {
public:
  // The key is copied into a string because the view received need not outlive the call. The
  // object and context are kept as bare addresses for comparison, so a note does not keep its
  // subject alive.
  struct Note {
    std::wstring key;
    NSObject* object;
    bool prior;
    bool initial;
    void* context;
  };
  std::vector<Note> notes;
  std::function<void()> onNote;

  void observeValueForKeyPath_ofObject_change_context(std::wstring_view keyPath, NSObject* object,
                                                      const KeyValueChange& change, void* context) override {
    notes.push_back(Note{std::wstring(keyPath), object, change.isPrior, change.isInitial, context});
    // The note is stored before the step runs, so a step that removes observers or drops the
    // subject still leaves this announcement on record.
    if (onNote) onNote();
  }
};

// Only the address is used, as a context value that differs from null.
int gContext = 0;

TEST_F(Observing, ObserversOfAKeyAreToldAfterEachChangeAndBeforeItWhenTheyAskForIt) {
  Ref<NSObject> subject = adopt(alloc<NSObject>());
  Ref<Recorder> after = adopt(alloc<Recorder>());
  Ref<Recorder> both = adopt(alloc<Recorder>());
  Ref<Recorder> otherKey = adopt(alloc<Recorder>());
  // With no options the observer hears only the did-change; with the prior option it hears the
  // will-change too. One will/did pair therefore gives after one note and both two, the first of
  // them marked prior.
  subject->addObserver_forKeyPath_options_context(after.get(), L"items", 0, &gContext);
  subject->addObserver_forKeyPath_options_context(both.get(), L"items", NSKeyValueObservingOptionPrior, nullptr);
  subject->addObserver_forKeyPath_options_context(otherKey.get(), L"title", 0, nullptr);
  EXPECT_EQ(after->retainCount(), 1u);  // observers are not retained

  subject->willChangeValueForKey(L"items");
  subject->didChangeValueForKey(L"items");

  ASSERT_EQ(after->notes.size(), 1u);
  EXPECT_EQ(after->notes[0].key, L"items");
  EXPECT_EQ(after->notes[0].object, subject.get());
  EXPECT_FALSE(after->notes[0].prior);
  EXPECT_EQ(after->notes[0].context, &gContext);
  ASSERT_EQ(both->notes.size(), 2u);
  EXPECT_TRUE(both->notes[0].prior);
  EXPECT_FALSE(both->notes[1].prior);
  EXPECT_TRUE(otherKey->notes.empty());

  EXPECT_TRUE(subject->removeObserver_forKeyPath(after.get(), L"items"));
  // The result says whether a registration was found, so removing the same one again gives false.
  // The form with a context also needs the context to match: both was registered with null, so
  // asking with &gContext removes nothing.
  EXPECT_FALSE(subject->removeObserver_forKeyPath(after.get(), L"items"));
  EXPECT_FALSE(subject->removeObserver_forKeyPath_context(both.get(), L"items", &gContext));  // other context
  // A did-change sent without a will-change still announces, but has no prior note. So both goes
  // from two notes to three, while after, already removed, stays at one.
  subject->didChangeValueForKey(L"items");
  EXPECT_EQ(after->notes.size(), 1u);
  EXPECT_EQ(both->notes.size(), 3u);
  EXPECT_TRUE(subject->removeObserver_forKeyPath_context(both.get(), L"items", nullptr));  // its own context
  subject->didChangeValueForKey(L"items");
  EXPECT_EQ(both->notes.size(), 3u);
  subject->didChangeValueForKey(L"title");
  EXPECT_EQ(otherKey->notes.size(), 1u) << "the other key's observer stays";
}

TEST_F(Observing, TheInitialOptionTellsTheObserverAtOnce) {
  Ref<NSObject> subject = adopt(alloc<NSObject>());
  Ref<Recorder> recorder = adopt(alloc<Recorder>());
  subject->addObserver_forKeyPath_options_context(recorder.get(), L"items", NSKeyValueObservingOptionInitial, nullptr);
  // The note arrives from within the call that adds the observer, before any change has been
  // announced, and it is marked as initial.
  ASSERT_EQ(recorder->notes.size(), 1u);
  EXPECT_TRUE(recorder->notes[0].initial);
  // A null observer and an empty key are both ignored. Had the empty key been registered, the
  // announcement for it below would add a second note.
  subject->addObserver_forKeyPath_options_context(nullptr, L"items", 0, nullptr);
  subject->addObserver_forKeyPath_options_context(recorder.get(), L"", 0, nullptr);
  subject->didChangeValueForKey(L"");
  EXPECT_EQ(recorder->notes.size(), 1u);
}

TEST_F(Observing, AnObserverThatGoesIsNeverToldAgain) {
  Ref<NSObject> subject = adopt(alloc<NSObject>());
  Ref<Recorder> stays = adopt(alloc<Recorder>());
  Recorder* goes = alloc<Recorder>();
  // The subject does not retain its observers, so the release below really deallocates this one
  // while it is still registered. Its registration has to go with it, and the observer added after
  // it must still be told.
  subject->addObserver_forKeyPath_options_context(goes, L"items", 0, nullptr);
  subject->addObserver_forKeyPath_options_context(stays.get(), L"items", 0, nullptr);
  goes->release();                          // without removing itself
  subject->didChangeValueForKey(L"items");  // the sanitizers prove it is not reached
  EXPECT_EQ(stays->notes.size(), 1u);
}

TEST_F(Observing, AnObservedObjectThatGoesLeavesItsObserversUntouched) {
  Ref<Recorder> recorder = adopt(alloc<Recorder>());
  NSObject* subject = alloc<NSObject>();
  subject->addObserver_forKeyPath_options_context(recorder.get(), L"items", 0, nullptr);
  // The subject goes while an observer is registered. The recorder is released later, at the end
  // of the test, and by then must not reach back to the dead subject.
  subject->release();
  EXPECT_TRUE(recorder->notes.empty());
}

TEST_F(Observing, RemovalsDuringAnAnnouncementTakeEffectAtOnce) {
  Ref<NSObject> subject = adopt(alloc<NSObject>());
  Ref<Recorder> first = adopt(alloc<Recorder>());
  Ref<Recorder> second = adopt(alloc<Recorder>());
  Ref<Recorder> third = adopt(alloc<Recorder>());
  subject->addObserver_forKeyPath_options_context(first.get(), L"items", 0, nullptr);
  subject->addObserver_forKeyPath_options_context(second.get(), L"items", 0, nullptr);
  subject->addObserver_forKeyPath_options_context(third.get(), L"items", 0, nullptr);
  // The first removes itself and the second; the third drops the subject's last reference.
  first->onNote = [&] {
    subject->removeObserver_forKeyPath(first.get(), L"items");
    // Observers are told in the order they were added, so this runs before the second's turn. The
    // announcement must notice that the registration is gone and must still go on to the third.
    subject->removeObserver_forKeyPath(second.get(), L"items");
  };
  // The third observer empties subject in the middle of the call, so the announcement is made
  // through a plain pointer. The subject has to stay alive until didChangeValueForKey is done;
  // after that raw must not be used.
  NSObject* raw = subject.get();
  third->onNote = [&] { subject = nullptr; };
  raw->didChangeValueForKey(L"items");
  EXPECT_EQ(first->notes.size(), 1u);
  EXPECT_TRUE(second->notes.empty());
  EXPECT_EQ(third->notes.size(), 1u);
  EXPECT_FALSE(subject);

  // An observer released by another observer while the announcement goes round
  // stays valid until the announcement is over, then goes.
  Ref<NSObject> other = adopt(alloc<NSObject>());
  Ref<Recorder> releaser = adopt(alloc<Recorder>());
  Recorder* victim = alloc<Recorder>();
  other->addObserver_forKeyPath_options_context(releaser.get(), L"items", 0, nullptr);
  other->addObserver_forKeyPath_options_context(victim, L"items", 0, nullptr);
  bool victimGone = false;
  // The flag records that the release was made, and keeps a second note from releasing again. It
  // does not show that the victim was deallocated; the count of live recorders below does that,
  // with four left out of five.
  releaser->onNote = [&] {
    if (!victimGone) victim->release();
    victimGone = true;
  };
  other->didChangeValueForKey(L"items");
  EXPECT_TRUE(victimGone);
  EXPECT_EQ(TqToolkitTesting::liveObjectsOfClass<Recorder>(), 4);  // first, second, third, releaser
}

// ---- the object controller

// Refuses content that is not a string, announcing nothing then.
class StringController : public NSObjectController {
public:
  void setContent(NSObject* content) override {
    // Returning before the base method is what keeps a refusal silent, since the announcements are
    // made there. The old content stays, and null is refused like an object of the wrong class.
    if (!content || !content->isKindOfClass<NSString>()) return;
    NSObjectController::setContent(content);
  }
};

TEST_F(Controller, TheContentIsRetainedAndEachSetAnnouncesIt) {
  Ref<NSObjectController> controller = adopt(alloc<NSObjectController>()->init());
  Ref<Recorder> recorder = adopt(alloc<Recorder>());
  // The prior option makes each set produce two notes, one before and one after. Setting the probe
  // gives 2, and setting null brings the total to 4.
  controller->addObserver_forKeyPath_options_context(recorder.get(), L"content", NSKeyValueObservingOptionPrior,
                                                     nullptr);
  bool gone = false;
  Probe* probe = alloc<Probe>()->initWithFlag(&gone);
  controller->setContent(probe);
  EXPECT_EQ(probe->retainCount(), 2u);
  // The controller's retain raised the count to 2, so giving up the test's reference leaves the
  // controller as the only owner. Setting null content then frees the probe.
  probe->release();
  EXPECT_EQ(controller->content(), probe);
  EXPECT_EQ(controller->valueForKey(L"content"), probe);
  EXPECT_EQ(recorder->notes.size(), 2u);
  controller->setContent(nullptr);
  EXPECT_TRUE(gone);
  EXPECT_EQ(recorder->notes.size(), 4u);
  EXPECT_EQ(controller->valueForKey(L"other"), nullptr);
}

TEST_F(Controller, ASubclassThatRefusesContentKeepsTheOldOneAndAnnouncesNothing) {
  TqEventCycle::run([] {
    Ref<StringController> controller = adopt(alloc<StringController>());
    Ref<Recorder> recorder = adopt(alloc<Recorder>());
    controller->addObserver_forKeyPath_options_context(recorder.get(), L"content", 0, nullptr);
    NSString* text = str(L"kept");
    // Setting by key goes through the virtual setContent, so a subclass's check applies on this
    // path as well. This accepted string accounts for the single note; the two refused sets add
    // none.
    controller->setValue_forKey(text, L"content");  // reaches the override
    controller->setContent(chip(L"refused"));
    controller->setContent(nullptr);
    EXPECT_EQ(controller->content(), text);
    EXPECT_EQ(recorder->notes.size(), 1u);
    Ref<NSObjectController> withContent = adopt(alloc<NSObjectController>()->initWithContent(text));
    EXPECT_EQ(withContent->content(), text);
  });
}

// ---- the token field's value binding

// Holds a list under the key "items", as an editor controller holds tokens.
class ListController : public NSObjectController {
public:
  // The array comes from a factory method and is not owned by the caller, so the Ref must retain
  // it. Adopting it would lead to one release too many.
  Ref<NSArray> items = Ref<NSArray>(NSArray::array());
  std::vector<std::vector<std::wstring>> handedBack;

  NSObject* valueForKey(std::wstring_view key) override {
    // Readers get a new array, so what they hold is separate from the stored list.
    if (key == L"items") return NSArray::arrayWithArray(items.get());
    return NSObjectController::valueForKey(key);
  }
  void setValue_forKey(NSObject* value, std::wstring_view key) override {
    if (key != L"items") return NSObjectController::setValue_forKey(value, key);
    // A value handed back is only recorded: items stays unchanged and nothing is announced. That
    // way a hand-back does not trigger a reload, and the number of entries equals the number of
    // hand-backs.
    handedBack.push_back(describe(dynamic_cast<NSArray*>(value)));
  }
  void replaceItems(NSArray* next) {
    willChangeValueForKey(L"items");
    items.reset(next);
    didChangeValueForKey(L"items");
  }
};

struct BoundField {
  // The content view holds a reference to the field besides this one. Clearing the field member is
  // therefore not enough to let it go; it must also be taken out of its superview.
  Ref<NSWindow> window = adopt(alloc<NSWindow>()->init());
  Ref<NSTokenField> field = adopt(alloc<NSTokenField>()->init());
  Ref<ListController> controller = adopt(alloc<ListController>());
  BoundField() { window->contentView()->addSubview(field.get()); }
};

TEST_F(Binding, TheFieldLoadsWhenBoundAndReloadsAtEachDidChange) {
  TqEventCycle::run([] {
    BoundField f;
    // The list is set directly, without an announcement, so what the field shows after binding
    // comes from the load that binding itself performs.
    f.controller->items.reset(objectsOf({L"a", L"[x]"}));
    // Binding reports false for a name other than the value binding and for a null object. Only
    // the third call connects the two.
    EXPECT_FALSE(f.field->bind_toObject_withKeyPath_options(L"enabled", f.controller.get(), L"items", nullptr));
    EXPECT_FALSE(f.field->bind_toObject_withKeyPath_options(NSValueBinding, nullptr, L"items", nullptr));
    EXPECT_TRUE(f.field->bind_toObject_withKeyPath_options(NSValueBinding, f.controller.get(), L"items", nullptr));
    EXPECT_EQ(describe(f.field->objectValue()), (std::vector<std::wstring>{L"a", L"[x]"}));

    f.controller->replaceItems(objectsOf({L"b"}));
    EXPECT_EQ(describe(f.field->objectValue()), (std::vector<std::wstring>{L"b"}));

    f.controller->willChangeValueForKey(L"items");  // a will-change alone reloads nothing
    f.controller->items.reset(objectsOf({L"c"}));
    EXPECT_EQ(describe(f.field->objectValue()), (std::vector<std::wstring>{L"b"}));
    f.controller->didChangeValueForKey(L"items");
    EXPECT_EQ(describe(f.field->objectValue()), (std::vector<std::wstring>{L"c"}));

    // Unbinding stops later reloads but does not clear the field: it still shows "c" after the
    // controller has moved on to "d".
    f.field->unbind(NSValueBinding);
    f.controller->replaceItems(objectsOf({L"d"}));
    EXPECT_EQ(describe(f.field->objectValue()), (std::vector<std::wstring>{L"c"}));
  });
}

TEST_F(Binding, EitherSideMayGoFirst) {
  TqEventCycle::run([] {
    BoundField f;
    f.field->bind_toObject_withKeyPath_options(NSValueBinding, f.controller.get(), L"items", nullptr);
    f.controller = nullptr;  // the field keeps working without its controller
    f.field->setObjectValue(objectsOf({L"a"}));
    EXPECT_EQ(describe(f.field->objectValue()), (std::vector<std::wstring>{L"a"}));

    BoundField g;
    g.field->bind_toObject_withKeyPath_options(NSValueBinding, g.controller.get(), L"items", nullptr);
    // This drops the superview's reference, so clearing g.field on the next line can deallocate
    // the field while the controller lives on. The later announcement must then find no observer
    // left.
    g.field->removeFromSuperview();
    g.field = nullptr;  // the field goes: the controller's announcements reach no one
    g.controller->replaceItems(objectsOf({L"b"}));
  });
}

TEST_F(Binding, EndingAnEditThatChangedTheValueHandsItBack) {
  BoundField f;
  f.field->setTokenStyle(NSTokenStyleNone);  // strings edit as text
  TqEventCycle::run([&] {
    f.controller->items.reset(objectsOf({L"a"}));
    f.field->bind_toObject_withKeyPath_options(NSValueBinding, f.controller.get(), L"items", nullptr);
  });
  TqToolkitTesting::TokenFieldUser user(f.field.get());
  // Editing without a change hands nothing back.
  ASSERT_TRUE(user.click());
  ASSERT_TRUE(user.leave());
  EXPECT_TRUE(f.controller->handedBack.empty());
  // A reload while editing replaces what the user did: nothing to hand back either.
  ASSERT_TRUE(user.type(L"b"));
  // The reload comes while "b" is still being edited. It replaces the field's content with "z" and
  // becomes the new starting point, so leaving counts as no change.
  TqEventCycle::run([&] { f.controller->replaceItems(objectsOf({L"z"})); });
  ASSERT_TRUE(user.leave());
  EXPECT_TRUE(f.controller->handedBack.empty());
  // Typing, then leaving, hands back the whole value once.
  ASSERT_TRUE(user.click());
  // The field holds "z" as text and typing continues after it, giving "zq,r". The comma separates
  // the entries, so the value handed back is "zq" and "r", in one call and not one per entry.
  ASSERT_TRUE(user.type(L"q,r"));
  ASSERT_TRUE(user.leave());
  ASSERT_EQ(f.controller->handedBack.size(), 1u);
  EXPECT_EQ(f.controller->handedBack[0], (std::vector<std::wstring>{L"zq", L"r"}));
}

}  // namespace
}  // namespace toolkit_test

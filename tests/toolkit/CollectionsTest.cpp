// Strings, arrays and character sets.
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"

namespace toolkit_test {
namespace {

using Strings = ToolkitTest;
using Arrays = ToolkitTest;
using CharacterSets = ToolkitTest;

// ---- strings

TEST_F(Strings, WideTextsGoInAndComeOutWithEveryCharacter) {
  // Objects handed out without ownership are held by the event cycle's pool. The pointers are good
  // inside the callback and must not be kept after run returns.
  TqEventCycle::run([] {
    const wchar_t text[] = L"A\u00e9\U0001F600z";  // a character outside 16 bits stays one character
    NSString* s = wcharToNSString(text);
    // A, é, the emoji and z make four characters, so index 3 is the last. Index 4 is past the end
    // and reads as 0.
    EXPECT_EQ(s->length(), 4u);
    EXPECT_EQ(s->stdWString(), std::wstring(text));
    EXPECT_EQ(s->characterAtIndex(2), L'\U0001F600');
    EXPECT_EQ(s->characterAtIndex(4), 0);
    // Null becomes an empty string object, so the result can be used without a check.
    EXPECT_EQ(wcharToNSString(nullptr)->length(), 0u);
    EXPECT_EQ(s->retainCount(), 1u);  // held only by the pool: not owned by the caller
  });
}

TEST_F(Strings, EqualityComparesCharactersAcrossMutability) {
  TqEventCycle::run([] {
    NSString* a = str(L"Paste");
    NSMutableString* b = NSMutableString::stringWithString(str(L"Pas"));
    b->appendString(L"te");
    // The mutable string was put together from "Pas" and "te", so it equals the other by content,
    // not by identity. The comparison holds in both directions.
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_TRUE(b->isEqualToString(a));
    EXPECT_FALSE(a->isEqualToString(str(L"paste")));
    EXPECT_FALSE(a->isEqualToString(static_cast<const NSString*>(nullptr)));
    // Equal text is not enough: what chip returns is not equal to a string.
    EXPECT_FALSE(a->isEqual(chip(L"Paste")));
  });
}

TEST_F(Strings, SubstringsAreCutToTheString) {
  struct Case {
    NSRange range;
    const wchar_t* expected;
  };
  // The string has five characters. Range {2, 10} would end at 12 and is cut to 5, giving "cde". A
  // start at or past the end gives an empty string, and a length of NSNotFound takes everything
  // that is left.
  const Case cases[] = {
      {{0, 3}, L"abc"}, {{1, 2}, L"bc"}, {{2, 10}, L"cde"}, {{5, 1}, L""}, {{9, 2}, L""}, {{0, NSNotFound}, L"abcde"},
  };
  TqEventCycle::run([&] {
    NSString* s = str(L"abcde");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.range.location);
      EXPECT_EQ(s->substringWithRange(c.range)->stdWString(), c.expected);
    }
  });
}

TEST_F(Strings, CopiesOfImmutableStringsAreTheStringAndCopiesOfMutableOnesAreSnapshots) {
  TqEventCycle::run([] {
    NSString* s = str(L"abc");
    Ref<NSObject> copy = adopt(s->copy());
    // An immutable string can answer copy with itself plus one more reference. adopt takes over
    // that reference, so it is still released once.
    EXPECT_EQ(copy.get(), s);
    NSMutableString* m = NSMutableString::stringWithString(s);
    // A mutable string needs a real copy here: the append that follows must not show through.
    Ref<NSObject> snapshot = adopt(m->copy());
    m->appendString(L"d");
    EXPECT_EQ(dynamic_cast<NSString*>(snapshot.get())->stdWString(), L"abc");
    EXPECT_FALSE(snapshot->isKindOfClass<NSMutableString>());
    Ref<NSMutableString> mutableCopy = adopt(s->mutableCopy());
    // Null empties the string, and only this copy, as the two checks below show.
    mutableCopy->setString(nullptr);
    EXPECT_EQ(s->stdWString(), L"abc");
    EXPECT_EQ(mutableCopy->length(), 0u);
  });
}

TEST_F(Strings, ConstantStringsAreSharedAndNeverCounted) {
  NSString* a = NSString::constantString(L"fieldTokens");
  NSString* b = NSString::constantString(L"fieldTokens");
  // The same text gives the same object, so constants can be compared by pointer.
  EXPECT_EQ(a, b);
  a->retain();
  a->release();
  a->release();  // a constant ignores even an unbalanced release
  // Constants are left out of the live object count, so creating them does not look like a leak.
  EXPECT_EQ(liveSinceStart(), 0);
  EXPECT_EQ(NSString::constantString(L"fieldTokens")->stdWString(), L"fieldTokens");
  EXPECT_TRUE(NSStringPboardType->isEqualToString(L"NSStringPboardType"));
}

// ---- arrays

TEST_F(Arrays, AnArrayHoldsAReferenceToEachElementAndDropsItWhenRemoved) {
  bool gone = false;
  // The probe sets the flag when it is destroyed. The flag must therefore outlive it, which is why
  // it is declared first.
  Probe* probe = alloc<Probe>()->initWithFlag(&gone);
  Ref<NSMutableArray> array = adopt(alloc<NSMutableArray>());
  array->init();
  EXPECT_TRUE(array->addObject(probe));
  EXPECT_TRUE(array->addObject(probe));
  // One reference from alloc and one for each of the two additions make 3. The release below
  // leaves 2, the first removal leaves 1, and the second destroys the probe.
  EXPECT_EQ(probe->retainCount(), 3u);
  probe->release();
  EXPECT_TRUE(array->removeObjectAtIndex(0));
  EXPECT_FALSE(gone);
  // Drops the last reference, so the probe pointer must not be used after this line.
  EXPECT_TRUE(array->removeObjectIdenticalTo(probe));
  EXPECT_TRUE(gone);
  EXPECT_EQ(array->count(), 0u);
  // Null is refused, and removing from an empty array returns false without touching anything.
  EXPECT_FALSE(array->addObject(nullptr));
  EXPECT_FALSE(array->removeObjectAtIndex(0));
  EXPECT_FALSE(array->removeLastObject());
}

TEST_F(Arrays, InsertingAtAnIndexMovesLaterElementsUp) {
  struct Case {
    NSUInteger index;
    bool inserted;
    std::vector<std::wstring> expected;
  };
  // The array has two elements, so indexes 0 to 2 are accepted, with 2 appending at the end. Index
  // 3 and NSNotFound are refused and leave the array as it was.
  const Case cases[] = {
      {0, true, {L"x", L"a", L"b"}}, {1, true, {L"a", L"x", L"b"}},     {2, true, {L"a", L"b", L"x"}},
      {3, false, {L"a", L"b"}},      {NSNotFound, false, {L"a", L"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    TqEventCycle::run([&] {
      NSMutableArray* array = NSMutableArray::arrayWithArray(objectsOf({L"a", L"b"}));
      EXPECT_EQ(array->insertObject_atIndex(str(L"x"), c.index), c.inserted);
      EXPECT_EQ(describe(array), c.expected);
    });
  }
}

TEST_F(Arrays, LookupsTellIdentityFromEquality) {
  TqEventCycle::run([] {
    NSString* a = str(L"a");
    NSString* otherA = str(L"a");
    NSArray* array = NSArray::arrayWithObjects({str(L"z"), otherA, a});
    EXPECT_EQ(array->indexOfObject(a), 1u);  // the first equal one
    // Equality stops at otherA in slot 1, while identity skips it and finds a itself in slot 2.
    EXPECT_EQ(array->indexOfObjectIdenticalTo(a), 2u);
    EXPECT_EQ(array->indexOfObjectIdenticalTo(str(L"a")), NSNotFound);
    EXPECT_EQ(array->indexOfObjectIdenticalTo(nullptr), NSNotFound);
    EXPECT_TRUE(array->containsObject(str(L"z")));
    EXPECT_EQ(array->objectAtIndex(3), nullptr);
    EXPECT_EQ(array->firstObject(), array->objectAtIndex(0));
    EXPECT_EQ(array->lastObject(), a);
    EXPECT_EQ(NSArray::array()->lastObject(), nullptr);
    // Null entries are skipped and do not end the list: a still gets in after a leading null.
    EXPECT_EQ(NSArray::arrayWithObjects({nullptr, a, nullptr})->count(), 1u);
  });
}

TEST_F(Arrays, CopiesAreNewArraysSharingTheElements) {
  TqEventCycle::run([] {
    NSArray* original = objectsOf({L"a", L"[t]"});
    Ref<NSMutableArray> mutableCopy = adopt(original->mutableCopy());
    NSMutableArray* viaClass = NSMutableArray::arrayWithArray(original);
    // Taken before "b" is added to viaClass, so it must keep two elements.
    Ref<NSObject> immutableCopy = adopt(viaClass->copy());
    mutableCopy->removeAllObjects();
    viaClass->addObject(str(L"b"));
    EXPECT_EQ(describe(original), (std::vector<std::wstring>{L"a", L"[t]"}));
    EXPECT_EQ(describe(dynamic_cast<NSArray*>(immutableCopy.get())), (std::vector<std::wstring>{L"a", L"[t]"}));
    EXPECT_FALSE(immutableCopy->isKindOfClass<NSMutableArray>());
    // The arrays are separate but their elements are not copied: both hold the same object at
    // index 1.
    EXPECT_EQ(viaClass->objectAtIndex(1), original->objectAtIndex(1));
    EXPECT_TRUE(original->isEqual(immutableCopy.get()));
    EXPECT_FALSE(original->isEqual(viaClass));
    // Arrays of as many elements are equal only when every element is.
    EXPECT_TRUE(original->isEqual(objectsOf({L"a", L"[t]"})));
    EXPECT_FALSE(original->isEqual(objectsOf({L"a", L"[u]"})));
    EXPECT_FALSE(original->isEqual(objectsOf({L"b", L"[t]"})));
  });
}

TEST_F(Arrays, AWalkThatChangesTheArrayNeverReadsPastItsEnd) {
  TqEventCycle::run([] {
    NSMutableArray* array = NSMutableArray::arrayWithArray(objectsOf({L"a", L"b", L"c", L"d"}));
    std::vector<std::wstring> seen;
    // The array shrinks while it is walked. After "a", "d" is removed; after "b", "c" is removed.
    // Two elements are left and the next index is 2, so the walk ends. The iterator must therefore
    // compare with the current count at each step, not with one taken at the start.
    for (NSObject* element : *array) {
      seen.push_back(dynamic_cast<NSString*>(element)->stdWString());
      array->removeLastObject();
    }
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"a", L"b"}));
    array->addObjectsFromArray(array);  // adding an array to itself doubles it once
    EXPECT_EQ(describe(array), (std::vector<std::wstring>{L"a", L"b", L"a", L"b"}));
    EXPECT_TRUE(array->replaceObjectAtIndex_withObject(3, str(L"z")));
    // Replacing needs an existing index, so 4 is refused in an array of four, and null is refused
    // as a new element.
    EXPECT_FALSE(array->replaceObjectAtIndex_withObject(4, str(L"z")));
    EXPECT_FALSE(array->replaceObjectAtIndex_withObject(0, nullptr));
    EXPECT_EQ(describe(array), (std::vector<std::wstring>{L"a", L"b", L"a", L"z"}));
  });
}

// ---- character sets

TEST_F(CharacterSets, MembershipFollowsTheCharactersGiven) {
  struct Case {
    unichar c;
    bool member;
  };
  // The emoji is matched as one character. The value 0 is no member, so the end of the given text
  // does not count as part of the set.
  const Case cases[] = {{L',', true}, {L' ', true}, {L';', true}, {L'a', false}, {0, false}, {L'\U0001F600', true}};
  TqEventCycle::run([&] {
    NSCharacterSet* set = NSCharacterSet::characterSetWithCharactersInString(L", ;\U0001F600");
    for (const Case& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.c));
      EXPECT_EQ(set->characterIsMember(c.c), c.member);
    }
    EXPECT_EQ(NSCharacterSet::characterSetWithCharactersInString(static_cast<const NSString*>(nullptr))->members(),
              L"");
  });
}

TEST_F(CharacterSets, AMutableCopyChangesWithoutTouchingTheOriginal) {
  TqEventCycle::run([] {
    NSCharacterSet* original = NSCharacterSet::characterSetWithCharactersInString(L",;\n");
    Ref<NSMutableCharacterSet> copy = adopt(original->mutableCopy());
    copy->removeCharactersInString(str(L", "));  // the blank is not a member: ignored
    // Members are listed in ascending character order, not in the order given: the line feed (10)
    // comes before the comma (44) and the semicolon (59).
    EXPECT_EQ(copy->members(), L"\n;");
    EXPECT_EQ(original->members(), L"\n,;");
    copy->addCharactersInString(L"ab");
    // A null string removes nothing.
    copy->removeCharactersInString(static_cast<const NSString*>(nullptr));
    EXPECT_TRUE(copy->characterIsMember(L'a'));
    EXPECT_FALSE(original->characterIsMember(L'a'));
    // An immutable copy of a mutable set is a snapshot.
    Ref<NSObject> snapshot = adopt(copy->copy());
    // Removed after the snapshot was taken, so the snapshot must still contain "a".
    copy->removeCharactersInString(L"a");
    EXPECT_TRUE(dynamic_cast<NSCharacterSet*>(snapshot.get())->characterIsMember(L'a'));
    EXPECT_FALSE(snapshot->isKindOfClass<NSMutableCharacterSet>());
    Ref<NSObject> same = adopt(original->copy());
    // An immutable set, like an immutable string, answers copy with itself.
    EXPECT_EQ(same.get(), original);
  });
}

}  // namespace
}  // namespace toolkit_test

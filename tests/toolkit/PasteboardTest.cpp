// The general pasteboard: declared types, strings, and another application's copy.
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"

namespace toolkit_test {
namespace {

using Pasteboard = ToolkitTest;

// Gives the offered types as plain strings in their order, so a check covers both content and
// order.
std::vector<std::wstring> typeNames(NSPasteboard* pasteboard) { return describe(pasteboard->types()); }

TEST_F(Pasteboard, DeclaredTypesAreOfferedInOrderWithoutRepeats) {
  TqEventCycle::run([] {
    NSPasteboard* pb = NSPasteboard::generalPasteboard();
    EXPECT_EQ(pb, NSPasteboard::generalPasteboard());
    EXPECT_TRUE(typeNames(pb).empty());
    // The count is compared with its earlier value, not with a fixed number, because the
    // pasteboard is shared and its count need not start at zero.
    NSInteger count = pb->changeCount();
    // Four entries go in and two come out: the chip is not a string and is skipped, and the second
    // "TqMarker" is dropped as a repeat. The whole declaration raises the change count by one.
    NSInteger next = pb->declareTypes_owner(
        NSArray::arrayWithObjects({str(L"TqMarker"), NSStringPboardType, chip(L"not a type"), str(L"TqMarker")}),
        nullptr);
    EXPECT_EQ(next, count + 1);
    EXPECT_EQ(typeNames(pb), (std::vector<std::wstring>{L"TqMarker", L"NSStringPboardType"}));
    // The argument lists the types wanted; "Other" is not offered, so the search moves on to the
    // string type. When none matches, the result is null.
    EXPECT_EQ(pb->availableTypeFromArray(NSArray::arrayWithObjects({str(L"Other"), NSStringPboardType})),
              NSStringPboardType);
    EXPECT_EQ(pb->availableTypeFromArray(NSArray::arrayWithObject(str(L"Other"))), nullptr);
  });
}

TEST_F(Pasteboard, StringsAreStoredOnlyForDeclaredTypes) {
  struct Case {
    const wchar_t* type;
    bool stored;
  };
  const Case cases[] = {{L"NSStringPboardType", true}, {L"TqMarker", true}, {L"Undeclared", false}};
  TqEventCycle::run([&] {
    NSPasteboard* pb = NSPasteboard::generalPasteboard();
    pb->declareTypes_owner(NSArray::arrayWithObjects({str(L"TqMarker"), NSStringPboardType}), nullptr);
    EXPECT_EQ(pb->stringForType(NSStringPboardType), nullptr);  // declared, no data yet
    for (const Case& c : cases) {
      SCOPED_TRACE(c.type);
      // Storing under an undeclared type reports false and leaves nothing to read, so the read
      // below gives null for that row and its text is not examined.
      EXPECT_EQ(pb->setString_forType(str(L"text"), str(c.type)), c.stored);
      NSString* read = pb->stringForType(str(c.type));
      EXPECT_EQ(read != nullptr, c.stored);
      if (read) {
        EXPECT_EQ(read->stdWString(), L"text");
      }
    }
    EXPECT_FALSE(pb->setString_forType(nullptr, NSStringPboardType));
    // The pasteboard keeps its own copy of a string.
    NSMutableString* text = NSMutableString::stringWithString(str(L"abc"));
    pb->setString_forType(text, NSStringPboardType);
    // The caller's string becomes "abcd", but the pasteboard copied it when it was set and still
    // gives "abc".
    text->appendString(L"d");
    EXPECT_EQ(pb->stringForType(NSStringPboardType)->stdWString(), L"abc");
  });
}

TEST_F(Pasteboard, DeclaringAgainClearsWhatWasHeld) {
  TqEventCycle::run([] {
    NSPasteboard* pb = NSPasteboard::generalPasteboard();
    pb->declareTypes_owner(NSArray::arrayWithObject(NSStringPboardType), nullptr);
    pb->setString_forType(str(L"old"), NSStringPboardType);
    NSString* held = pb->stringForType(NSStringPboardType);
    // Declaring the very same type again still discards its data: the type is offered, but has no
    // string until one is set.
    pb->declareTypes_owner(NSArray::arrayWithObject(NSStringPboardType), nullptr);
    EXPECT_EQ(pb->stringForType(NSStringPboardType), nullptr);
    EXPECT_EQ(held->stdWString(), L"old");  // what was read stays valid until the cycle ends
    pb->clearContents();
    EXPECT_TRUE(typeNames(pb).empty());
    // A null list is accepted and declares no types.
    pb->declareTypes_owner(nullptr, nullptr);
    EXPECT_TRUE(typeNames(pb).empty());
  });
}

TEST_F(Pasteboard, AnotherApplicationsTextReplacesTheDeclaredTypes) {
  TqEventCycle::run([] {
    NSPasteboard* pb = NSPasteboard::generalPasteboard();
    Ref<NSObject> owner = adopt(alloc<NSObject>());
    pb->declareTypes_owner(NSArray::arrayWithObjects({str(L"TqMarker"), NSStringPboardType}), owner.get());
    pb->setString_forType(str(L"ours"), NSStringPboardType);
    EXPECT_EQ(pb->owner(), owner.get());
    EXPECT_EQ(owner->retainCount(), 1u);  // the owner is not retained
  });
  // The text arrives between the two cycles. The private marker must disappear along with our
  // string, or "TqMarker" would seem to describe text that came from elsewhere.
  TqToolkitTesting::putTextFromAnotherApplication(L"theirs");
  TqEventCycle::run([] {
    NSPasteboard* pb = NSPasteboard::generalPasteboard();
    EXPECT_EQ(typeNames(pb), (std::vector<std::wstring>{L"NSStringPboardType"}));
    EXPECT_EQ(pb->stringForType(NSStringPboardType)->stdWString(), L"theirs");
    EXPECT_EQ(pb->stringForType(str(L"TqMarker")), nullptr);
    EXPECT_EQ(pb->owner(), nullptr);
  });
}

TEST_F(Pasteboard, AnOwnerThatGoesIsForgotten) {
  TqEventCycle::run([] {
    NSPasteboard* pb = NSPasteboard::generalPasteboard();
    NSObject* owner = alloc<NSObject>();
    pb->declareTypes_owner(NSArray::arrayWithObject(NSStringPboardType), owner);
    // The pasteboard does not retain its owner, so this is the last release. Asking for the owner
    // afterwards must give null and not the old address.
    owner->release();
    EXPECT_EQ(pb->owner(), nullptr);
  });
}

}  // namespace
}  // namespace toolkit_test

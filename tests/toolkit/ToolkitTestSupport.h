// What the toolkit tests share: a fixture that proves every test leaves no
// object alive and releases nothing twice, and small test-only classes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tqhost/testing/ToolkitTesting.h>
#include <tqhost/toolkit/Toolkit.h>

namespace toolkit_test {

// Every test runs on a clean pasteboard and ends with the same number of live
// objects as it started with (none), no over-release and no second deletion.
class ToolkitTest : public ::testing::Test {
protected:
  void SetUp() override {
    TqToolkitTesting::reset();
    before_ = TqToolkitTesting::toolkitCounters();
  }
  void TearDown() override {
    TqToolkitTesting::reset();
    TqToolkitTesting::ToolkitCounters after = TqToolkitTesting::toolkitCounters();
    EXPECT_EQ(after.liveObjects, before_.liveObjects) << "objects leaked";
    EXPECT_EQ(after.overReleases - before_.overReleases, expectedOverReleases_) << "objects over-released";
    EXPECT_EQ(after.unbalancedDeallocations, before_.unbalancedDeallocations) << "objects deleted twice";
    EXPECT_EQ(after.pendingReleases, 0u);
    EXPECT_EQ(after.poolDepth, 0);
  }

  // Objects made since the test began and still alive.
  int liveSinceStart() const { return TqToolkitTesting::liveObjects() - before_.liveObjects; }

  int expectedOverReleases_ = 0;
  TqToolkitTesting::ToolkitCounters before_;
};

// Reports its own deallocation into a flag that outlives it.
class Probe : public NSObject {
public:
  Probe* initWithFlag(bool* gone) {
    gone_ = gone;
    return this;
  }
  ~Probe() override {
    if (gone_) *gone_ = true;
  }

private:
  bool* gone_ = nullptr;
};

// A represented object that is not a string: a token of its own.
class Chip : public NSObject {
public:
  Chip* initWithLabel(std::wstring label) {
    label_ = std::move(label);
    return this;
  }
  const std::wstring& label() const { return label_; }
  bool isEqual(const NSObject* other) const override {
    const auto* chip = dynamic_cast<const Chip*>(other);
    return chip && chip->label_ == label_;
  }

private:
  std::wstring label_;
};

// A new autoreleased chip.
inline Chip* chip(const wchar_t* label) { return autoreleased(alloc<Chip>()->initWithLabel(label)); }
// A new autoreleased string.
inline NSString* str(const wchar_t* text) { return wcharToNSString(text); }

// The represented objects of an array as texts: a string as itself, a chip as
// "[label]", anything else as "?".
inline std::vector<std::wstring> describe(NSArray* objects) {
  std::vector<std::wstring> out;
  if (!objects) return out;
  for (NSObject* object : *objects) {
    if (auto* s = dynamic_cast<NSString*>(object))
      out.push_back(s->stdWString());
    else if (auto* c = dynamic_cast<Chip*>(object))
      out.push_back(L"[" + c->label() + L"]");
    else
      out.push_back(L"?");
  }
  return out;
}

// Builds an array from texts: "[x]" makes a chip labelled x, anything else a string.
inline NSArray* objectsOf(const std::vector<std::wstring>& texts) {
  NSMutableArray* objects = NSMutableArray::array();
  for (const std::wstring& t : texts) {
    if (t.size() >= 2 && t.front() == L'[' && t.back() == L']')
      objects->addObject(chip(t.substr(1, t.size() - 2).c_str()));
    else
      objects->addObject(str(t.c_str()));
  }
  return objects;
}

}  // namespace toolkit_test

// NSPasteboard: the process-wide pasteboard that copy and paste go through,
// with the plain string type.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string_view>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Ref.h>

class NSArray;
class NSString;

// The name of the plain text type ("NSStringPboardType").
TQHOST_API extern NSString* const NSStringPboardType;

// A writer first declares the types it offers (in order, with an owner), which
// clears what the pasteboard held, and then stores data for the declared types.
// A reader asks which types are offered and reads the data of one. Data is
// stored only for declared types. The owner is not retained. Another
// application's copy replaces the declared types in the same way (the testing
// face can play that application).
class TQHOST_API NSPasteboard : public NSObject {
public:
  // The one general pasteboard of the process; it is never deallocated.
  static NSPasteboard* generalPasteboard();

  // Declares the types now offered, in order, and the owner (may be nil);
  // clears every type and string held before. Elements that are not strings,
  // and repeated names, are left out. Returns the new change count.
  NSInteger declareTypes_owner(NSArray* types, NSObject* owner);
  // Clears the types and their data; returns the new change count.
  NSInteger clearContents();
  // Stores a copy of `string` under `type`. False, and nothing stored, for a
  // nil string or a type that is not declared.
  bool setString_forType(NSString* string, NSString* type);
  // The string stored under `type`; nil when the type is not declared or holds
  // no string. Not owned by the caller, and it stays valid until the end of the
  // current event cycle even if the pasteboard changes meanwhile.
  NSString* stringForType(NSString* type) const;
  // A new array of the declared type names in order (empty when none), not
  // owned by the caller.
  NSArray* types() const;
  // The first name of `types` that is declared; nil when none is.
  NSString* availableTypeFromArray(NSArray* types) const;
  // The owner given with the declared types; nil when none or gone.
  NSObject* owner() const noexcept { return owner_.get(); }
  // Counts every declaration and clearing since the process started.
  NSInteger changeCount() const noexcept { return changeCount_; }

private:
  NSPasteboard();
  ~NSPasteboard() override;

  struct Entry {
    Ref<NSString> type;
    Ref<NSString> string;  // null until data is stored
  };
  const Entry* find(const NSString* type) const;
  Entry* find(const NSString* type);

  std::vector<Entry> entries_;
  WeakRef<NSObject> owner_;
  NSInteger changeCount_ = 0;
};

// The toolkit's process-wide state. Private to the host library.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class NSObject;
class NSPasteboard;
class NSString;

namespace TqToolkit {

// One autorelease pool of the stack: the references it will release.
struct Pool {
  std::uint64_t id = 0;
  std::vector<NSObject*> objects;
};

struct State {
  State();

  std::unordered_set<std::string> selectorNames;

  // The pool stack; the first pool is the base pool, always in place.
  std::vector<Pool> pools;
  std::uint64_t nextPoolId = 1;
  int cycleDepth = 0;
  std::uint64_t cycleSerial = 0;  // counts the outermost event cycles begun

  // Every counted object alive now, and the history of counts.
  std::unordered_set<const NSObject*> live;
  long long allocated = 0;
  long long deallocated = 0;
  int overReleases = 0;
  int unbalancedDeallocations = 0;

  std::uint64_t nextObservationId = 1;

  std::unordered_map<std::wstring, NSString*> constants;  // immortal strings by text
  NSPasteboard* generalPasteboard = nullptr;              // immortal, made on first use
};

// The one state, made on first use and never destroyed, so that objects may be
// released from static destructors of modules that unload late.
State& state();

// Adds a reference to the innermost pool.
void addToInnermostPool(NSObject* object);
// Releases everything in the pool with this id and in every pool pushed after
// it (innermost first); references autoreleased meanwhile are released too.
// With `pop` the pools are removed from the stack (the base pool never is).
void drainPool(std::uint64_t id, bool pop);

}  // namespace TqToolkit

// The host's system variables.
#include <tqhost/runtime/SystemVariables.h>

#include <cwctype>
#include <string>

#include "runtime/HostState.h"

namespace {

// Reads and writes short integer variables in the host state, under lower-cased names so that case
// does not matter. Other value types are rejected, and a variable that is unknown or marked as
// refused reads as an error.
std::wstring keyOf(const wchar_t* name) {
  std::wstring key(name);
  for (auto& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return key;
}

}  // namespace

int tqedGetVar(const wchar_t* name, TqResBuf* result) {
  if (!name || !result) return RTERROR;
  auto& vars = TqHost::state().sysVars;
  auto it = vars.find(keyOf(name));
  if (it == vars.end() || it->second.refused) return RTERROR;
  result->restype = RTSHORT;
  result->resval.rint = it->second.value;
  return RTNORM;
}

int tqedSetVar(const wchar_t* name, const TqResBuf* value) {
  if (!name || !value || value->restype != RTSHORT) return RTERROR;
  // Replaces the whole entry, so setting a variable creates it if needed and also lifts an earlier
  // refusal.
  TqHost::state().sysVars[keyOf(name)] = TqHost::SysVar{value->resval.rint, false};
  return RTNORM;
}

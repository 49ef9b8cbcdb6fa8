// The field dialog hooks of the field manager and the loading of the modules that provide them.
#include <string>

#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/HostTypes.h>
#include <tqhost/base/PathUtil.h>
#include <tqhost/runtime/Services.h>
#include <tqhost/runtime/SystemVariables.h>

bool CTqFdUiImpFieldManager::RegisterFieldDialogHook(CTqFdUiFieldDialogHook* hook) {
  if (!hook) return false;
  if (GetHookIndex(hook) >= 0) return true;
  auto entry = std::make_unique<TqFdUiHookEntry>();
  entry->hook = hook;
  mHooks.push_back(std::move(entry));
  return true;
}

bool CTqFdUiImpFieldManager::UnregisterFieldDialogHook(const CTqFdUiFieldDialogHook* hook) {
  int index = GetHookIndex(hook);
  if (index < 0) return false;
  mHooks.erase(mHooks.begin() + index);
  return true;
}

int CTqFdUiImpFieldManager::GetRegisteredDialogHooks(CTypedPtrArray<CTqFdUiFieldDialogHook*>& hooks) const {
  for (const auto& entry : mHooks) hooks.Add(entry->hook);
  return static_cast<int>(mHooks.size());
}

int CTqFdUiImpFieldManager::GetHookIndex(const CTqFdUiFieldDialogHook* hook) const {
  if (!hook) return -1;
  for (std::size_t i = 0; i < mHooks.size(); ++i)
    if (mHooks[i]->hook == hook) return static_cast<int>(i);
  return -1;
}

bool CTqFdUiImpFieldManager::DeleteAllHooks() {
  mHooks.clear();
  return true;
}

bool CTqFdUiImpFieldManager::loadDialogHookModules() {
  if (mHookModulesLoaded && !mHooks.empty()) return true;
  TqResBuf demandLoad;
  if (tqedGetVar(kTqDemandLoadVariable, &demandLoad) == RTNORM && demandLoad.resval.rint == 0) return false;
  TqSpecialModuleList modules;
  tqrxReadRegisteredSpecialModules(kTqFieldDialogHooksCategory, modules);
  for (int i = 0; i < modules.length(); ++i) {
    const TQDB_SPECIAL_MODULE_INFO* record = modules.at(i);
    if (!record) continue;
    // The file name alone tells whether the module is loaded, wherever it was
    // loaded from; the module itself is loaded by its full path, however long.
    const CStdStr& modulePath = record->modulePath;
    std::wstring fileName(modulePath.c_str(), static_cast<std::size_t>(modulePath.GetLength()));
    PathStripPathW(fileName.data());
    if (!tqrxAppIsLoaded(fileName.c_str())) tqrxLoadModule(modulePath, true, true);
  }
  mHookModulesLoaded = true;
  return true;
}

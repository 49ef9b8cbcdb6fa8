// The one process-wide field manager.
#include "manager/FieldManager.h"

#include "lifecycle/StartupOrder.h"

TQ_STARTUP(TqStartup::kRootKey) CStdStr CTqFdUiImpFieldManager::msRootKey(L"Software\\Veldmark");
TQ_STARTUP(TqStartup::kFieldManager) CTqFdUiFieldManager CTqFdUiImpFieldManager::mFieldManager;

CTqFdUiFieldManager::CTqFdUiFieldManager() : mImp(new CTqFdUiImpFieldManager(this)) {}

CTqFdUiFieldManager::~CTqFdUiFieldManager() {
  delete mImp;
  mImp = nullptr;
}

CTqFdUiImpFieldManager::CTqFdUiImpFieldManager(CTqFdUiFieldManager* owner) : mOwner(owner) {}

CTqFdUiImpFieldManager::~CTqFdUiImpFieldManager() = default;

bool CTqFdUiImpFieldManager::Initialize() { return true; }

bool CTqFdUiImpFieldManager::Uninitialize() { return true; }

CStdStr CTqFdUiImpFieldManager::GetRootKey() { return msRootKey; }

bool CTqFdUiImpFieldManager::SetRootKey(const wchar_t* root) {
  msRootKey = root;
  return true;
}

CTqFdUiFieldManager* TqFdUiGetFieldManager() { return &CTqFdUiImpFieldManager::mFieldManager; }

CTqFdUiImpFieldManager* TqFdUiGetImpFieldManager() { return CTqFdUiImpFieldManager::mFieldManager.implementation(); }

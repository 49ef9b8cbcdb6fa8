// The one process-wide field manager.
#include <tqfdui/manager/FieldManager.h>

#include <cwchar>

#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqfdui/lifecycle/StartupOrder.h>
#include <tqhost/base/HostTypes.h>
#include <tqhost/base/PathUtil.h>
#include <tqhost/runtime/MessageBoxes.h>

namespace {

// A string number in the library's own resource module, not in the host's.
constexpr unsigned kCatalogMissing = 1002;
constexpr const wchar_t* kSupportFolder = L"Support";
constexpr const wchar_t* kCatalogFileName = L"TqFields.fdc";

}  // namespace

TQ_STARTUP(TqStartup::kRootKey) CStdStr CTqFdUiImpFieldManager::msRootKey(L"Software\\Veldmark");
TQ_STARTUP(TqStartup::kFieldManager) CTqFdUiFieldManager CTqFdUiImpFieldManager::mFieldManager;

// The implementation gets this while the public object is still being built; that works because
// its constructor only stores the pointer.
CTqFdUiFieldManager::CTqFdUiFieldManager() : mImp(new CTqFdUiImpFieldManager(this)) {}

CTqFdUiFieldManager::~CTqFdUiFieldManager() {
  delete mImp;
  mImp = nullptr;
}

// The three public hook calls forward to the implementation and answer false, or 0 for the count,
// when there is none.
bool CTqFdUiFieldManager::RegisterFieldDialogHook(CTqFdUiFieldDialogHook* hook) {
  return mImp && mImp->RegisterFieldDialogHook(hook);
}

bool CTqFdUiFieldManager::UnregisterFieldDialogHook(const CTqFdUiFieldDialogHook* hook) {
  return mImp && mImp->UnregisterFieldDialogHook(hook);
}

int CTqFdUiFieldManager::GetRegisteredDialogHooks(CTypedPtrArray<CTqFdUiFieldDialogHook*>& hooks) {
  return mImp ? mImp->GetRegisteredDialogHooks(hooks) : 0;
}

CTqFdUiImpFieldManager::CTqFdUiImpFieldManager(CTqFdUiFieldManager* owner) : mOwner(owner) {}

CTqFdUiImpFieldManager::~CTqFdUiImpFieldManager() { DeleteAllHooks(); }

// The result of the load is dropped, and a missing file brings no message here, unlike in
// LoadFieldCatalog.
bool CTqFdUiImpFieldManager::Initialize() {
  if (!mCatalogPath.IsEmpty()) mCatalog.Load(mCatalogPath);
  return true;
}

// The stored path stays, so a later Initialize loads the same catalog again.
bool CTqFdUiImpFieldManager::Uninitialize() {
  mCatalog.Reset();
  return true;
}

// Only the hooks go; the catalog and its path stay. With the hook list empty, the next
// loadDialogHookModules goes through the registered modules again even if it has done so before.
bool CTqFdUiImpFieldManager::Reset() { return DeleteAllHooks(); }

// The path is stored before the load is tried, so it stays set for Initialize even when this
// returns false.
bool CTqFdUiImpFieldManager::SetFieldCatalogFile(const wchar_t* path) {
  if (!path) return false;
  mCatalogPath = path;
  return LoadFieldCatalog(mCatalogPath);
}

bool CTqFdUiImpFieldManager::LoadFieldCatalog(const wchar_t* path) {
  if (!path) return false;
  if (PathFileExists(path)) return mCatalog.Load(path);
  CStdStr message;
  // The resource text serves as the format, so it must hold one placeholder that fits a wide
  // string, the path.
  message.Fmt(LoadResourceString(kCatalogMissing, 1), path);
  AfxMessageBox(message, MB_OK, 0);
  return false;
}

CStdStr CTqFdUiImpFieldManager::GetRootKey() { return msRootKey; }

bool CTqFdUiImpFieldManager::SetRootKey(const wchar_t* root) {
  msRootKey = root;
  return true;
}

CTqFdUiFieldManager* TqFdUiGetFieldManager() { return &CTqFdUiImpFieldManager::mFieldManager; }

CTqFdUiImpFieldManager* TqFdUiGetImpFieldManager() { return CTqFdUiImpFieldManager::mFieldManager.implementation(); }

// The catalog lives inside the manager's implementation, so callers must not delete it.
CTqFdUiFieldCatalog* TqFdUiGetFieldCatalog() {
  CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
  return manager ? manager->GetCatalog() : nullptr;
}

bool SetFieldCatalogFile(const wchar_t* path) {
  CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
  return manager && manager->SetFieldCatalogFile(path);
}

// False means that an argument was null, there was no implementation or the path did not fit; the
// root key is then unchanged. True does not tell whether the catalog was loaded, because that
// result is not passed on.
bool TqFdUiInititialize(const wchar_t* baseFolder, const wchar_t* rootKey) {
  if (!baseFolder || !rootKey) return false;
  CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
  if (!manager) return false;
  // <base>/Support/TqFields.fdc in a path of at most TQ_MAX_PATH characters; a
  // base folder that leaves no room is refused before anything is written.
  wchar_t path[TQ_MAX_PATH];
  // A length equal to TQ_MAX_PATH means no terminator was found in range. Below that, length + 1
  // characters fit with the terminator: "C:\App" copies 7, and the two appends make
  // "C:\App\Support\TqFields.fdc", 27 characters.
  std::size_t length = wcsnlen(baseFolder, TQ_MAX_PATH);
  if (length >= static_cast<std::size_t>(TQ_MAX_PATH)) return false;
  std::wmemcpy(path, baseFolder, length + 1);
  if (!PathAppend(path, kSupportFolder)) return false;
  if (!PathAppend(path, kCatalogFileName)) return false;
  manager->SetFieldCatalogFile(path);
  CTqFdUiImpFieldManager::SetRootKey(rootKey);
  return true;
}

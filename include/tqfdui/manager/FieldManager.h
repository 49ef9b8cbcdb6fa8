// The one process-wide field manager: the public class and its implementation,
// which owns the catalog, knows the catalog file and keeps the dialog hooks.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <memory>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqfdui/manager/FieldDialogHook.h>
#include <tqhost/base/CObject.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/CTypedPtrArray.h>

class CTqFdUiImpFieldManager;

// The public face of the field manager; it owns its implementation.
class TQFD_API CTqFdUiFieldManager : public CObject {
public:
  CTqFdUiFieldManager();
  CTqFdUiFieldManager(const CTqFdUiFieldManager&) = delete;
  CTqFdUiFieldManager& operator=(const CTqFdUiFieldManager&) = delete;
  // Destroys the implementation and forgets it.
  ~CTqFdUiFieldManager() override;

  // The implementation's operations of the same name, with their results.
  bool RegisterFieldDialogHook(CTqFdUiFieldDialogHook* hook);
  bool UnregisterFieldDialogHook(const CTqFdUiFieldDialogHook* hook);
  int GetRegisteredDialogHooks(CTypedPtrArray<CTqFdUiFieldDialogHook*>& hooks);

  // The implementation; null only while the manager is not constructed or after it is destroyed.
  CTqFdUiImpFieldManager* implementation() const { return mImp; }

private:
  CTqFdUiImpFieldManager* mImp = nullptr;
};

// The field manager's implementation, which the library's own code calls.
class TQFD_API CTqFdUiImpFieldManager : public CObject {
public:
  explicit CTqFdUiImpFieldManager(CTqFdUiFieldManager* owner);
  CTqFdUiImpFieldManager(const CTqFdUiImpFieldManager&) = delete;
  CTqFdUiImpFieldManager& operator=(const CTqFdUiImpFieldManager&) = delete;
  // Removes every hook entry, then destroys the catalog and the path.
  ~CTqFdUiImpFieldManager() override;

  // Loads the catalog from the stored path when there is one (a missing file
  // leaves the catalog as it was, without a message); always true.
  bool Initialize();
  // Empties the catalog; the path, the hooks and the root key stay. Always true.
  bool Uninitialize();
  // Removes every hook entry; the catalog is not touched. Always true.
  bool Reset();

  // Stores the path as the catalog path and loads it (LoadFieldCatalog); the
  // path stays stored when loading fails. A null path gives false and keeps the old one.
  bool SetFieldCatalogFile(const wchar_t* path);
  // Loads the catalog from a path without storing it. A missing file shows
  // message 1002 with the path and gives false, the catalog untouched; a null path gives false.
  bool LoadFieldCatalog(const wchar_t* path);

  // A copy of the registry root text.
  static CStdStr GetRootKey();
  // Replaces the registry root text; a null text empties it. Always true.
  static bool SetRootKey(const wchar_t* root);

  // Hooks: the manager keeps pointers to hooks that other modules own.
  // Appends a hook; registering one that is registered already changes nothing
  // and is true. False for null.
  bool RegisterFieldDialogHook(CTqFdUiFieldDialogHook* hook);
  // Removes a hook's entry, the later ones moving up; false for null or a hook
  // that is not registered.
  bool UnregisterFieldDialogHook(const CTqFdUiFieldDialogHook* hook);
  // Appends every registered hook, in registration order, to the caller's
  // array (not emptied first); returns the number of hooks.
  int GetRegisteredDialogHooks(CTypedPtrArray<CTqFdUiFieldDialogHook*>& hooks) const;
  // The position of a hook's entry from 0; -1 for null or a hook that is not registered.
  int GetHookIndex(const CTqFdUiFieldDialogHook* hook) const;
  // Removes every entry (the hooks stay alive); the loaded flag stays. Always true.
  bool DeleteAllHooks();
  // Loads the modules registered under "FIELDDIALOGHOOKS" that are not loaded
  // yet (by file name). True at once when a pass ran before and hooks are
  // registered; false, with nothing loaded, when "DEMANDLOAD" reads 0.
  bool loadDialogHookModules();

  // The catalog, owned by the manager for its whole life.
  CTqFdUiFieldCatalog* GetCatalog() { return &mCatalog; }
  // The stored catalog path; empty until one is set.
  const CStdStr& GetCatalogPath() const { return mCatalogPath; }
  // True once a pass of loadDialogHookModules has completed.
  bool HookModulesLoaded() const { return mHookModulesLoaded; }

  // The registry root, "Software\Veldmark" at start-up.
  static CStdStr msRootKey;
  // The one field manager of the process.
  static CTqFdUiFieldManager mFieldManager;

private:
  [[maybe_unused]] CTqFdUiFieldManager* mOwner;  // the public object that made this one; not owned
  CStdStr mCatalogPath;
  CTqFdUiFieldCatalog mCatalog;
  std::vector<std::unique_ptr<TqFdUiHookEntry>> mHooks;  // in registration order
  bool mHookModulesLoaded = false;
};

// The one field manager.
TQFD_API CTqFdUiFieldManager* TqFdUiGetFieldManager();
// Its implementation; null only outside the manager's life.
TQFD_API CTqFdUiImpFieldManager* TqFdUiGetImpFieldManager();
// The manager's catalog: the same pointer for the whole life of the library,
// whether or not a catalog file was loaded.
TQFD_API CTqFdUiFieldCatalog* TqFdUiGetFieldCatalog();
// The implementation's SetFieldCatalogFile.
TQFD_API bool SetFieldCatalogFile(const wchar_t* path);
// Names the host's base folder (the folder that holds Support/TqFields.fdc) and
// registry root: stores and loads <base>/Support/TqFields.fdc (a missing file
// shows message 1002) and sets the root key. False, with nothing changed, when
// either argument is null or the composed path would not fit in 1024 characters.
TQFD_C_API bool TqFdUiInititialize(const wchar_t* baseFolder, const wchar_t* rootKey);

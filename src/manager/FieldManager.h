// The one process-wide field manager: the public class and its implementation.
#pragma once

#include "base/CObject.h"
#include "base/CStdStr.h"
#include "lifecycle/TqFdUiExport.h"

class CTqFdUiImpFieldManager;

// The public face of the field manager; it owns its implementation.
class TQFD_API CTqFdUiFieldManager : public CObject {
public:
  CTqFdUiFieldManager();
  CTqFdUiFieldManager(const CTqFdUiFieldManager&) = delete;
  CTqFdUiFieldManager& operator=(const CTqFdUiFieldManager&) = delete;
  ~CTqFdUiFieldManager() override;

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
  ~CTqFdUiImpFieldManager() override;

  // Loads the catalog from the stored path, when there is one; always true.
  bool Initialize();
  // Empties the catalog; always true.
  bool Uninitialize();

  // A copy of the registry root text.
  static CStdStr GetRootKey();
  // Replaces the registry root text; a null text empties it. Always true.
  static bool SetRootKey(const wchar_t* root);

  // The registry root, "Software\Veldmark" at start-up.
  static CStdStr msRootKey;
  // The one field manager of the process.
  static CTqFdUiFieldManager mFieldManager;

private:
  [[maybe_unused]] CTqFdUiFieldManager* mOwner;  // the public object that made this one; not owned
  CStdStr mCatalogPath;
};

TQFD_API CTqFdUiFieldManager* TqFdUiGetFieldManager();
TQFD_API CTqFdUiImpFieldManager* TqFdUiGetImpFieldManager();

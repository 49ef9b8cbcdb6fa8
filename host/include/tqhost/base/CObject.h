// CObject: the platform's root class of the manager and catalog classes.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>

class CArchive;

class TQHOST_API CObject {
public:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
  virtual ~CObject();
  // The one virtual operation: write or read the object through an archive.
  // The base version does nothing.
  virtual void Serialize(CArchive& archive);
};

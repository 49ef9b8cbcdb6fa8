// CObject: the platform's root class.
#include <tqhost/base/CObject.h>

CObject::~CObject() = default;

void CObject::Serialize(CArchive&) {}

// The token field delegate interfaces: their destructors are their key
// functions, so each interface has one type identity across modules.
#include <tqhost/toolkit/NSTokenFieldDelegate.h>

NSTokenFieldDisplayStringForRepresentedObject::~NSTokenFieldDisplayStringForRepresentedObject() = default;
NSTokenFieldStyleForRepresentedObject::~NSTokenFieldStyleForRepresentedObject() = default;
NSTokenFieldEditingStringForRepresentedObject::~NSTokenFieldEditingStringForRepresentedObject() = default;
NSTokenFieldRepresentedObjectForEditingString::~NSTokenFieldRepresentedObjectForEditingString() = default;
NSTokenFieldWriteRepresentedObjectsToPasteboard::~NSTokenFieldWriteRepresentedObjectsToPasteboard() = default;
NSTokenFieldReadFromPasteboard::~NSTokenFieldReadFromPasteboard() = default;
NSTokenFieldHasMenuForRepresentedObject::~NSTokenFieldHasMenuForRepresentedObject() = default;
NSTokenFieldMenuForRepresentedObject::~NSTokenFieldMenuForRepresentedObject() = default;
NSTokenFieldDelegate::~NSTokenFieldDelegate() = default;

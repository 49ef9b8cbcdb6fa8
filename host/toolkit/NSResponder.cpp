// NSResponder.
#include <tqhost/toolkit/NSResponder.h>

// Supplies the defaults for responders: they decline first responder status, allow it to change,
// ignore events and have no undo manager.
NSResponder::NSResponder() = default;
NSResponder::~NSResponder() = default;

bool NSResponder::acceptsFirstResponder() { return false; }

bool NSResponder::becomeFirstResponder() { return true; }

bool NSResponder::resignFirstResponder() { return true; }

void NSResponder::mouseDown(NSEvent*) {}

void NSResponder::keyDown(NSEvent*) {}

NSUndoManager* NSResponder::undoManager() { return nullptr; }

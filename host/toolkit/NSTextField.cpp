// NSTextField.
#include <tqhost/toolkit/NSTextField.h>

// A base for fields without an editor, so currentEditor gives null here.
NSTextField::NSTextField() = default;
NSTextField::~NSTextField() = default;

NSTextField* NSTextField::init() { return this; }

NSText* NSTextField::currentEditor() const { return nullptr; }

// The whole toolkit in one include: objects, strings and collections, key-value
// observing, the controller, windows and views, the token field, menus, the
// pasteboard and the event cycle.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/toolkit/EventCycle.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/KeyValueObserving.h>
#include <tqhost/toolkit/NSActionTable.h>
#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSAutoreleasePool.h>
#include <tqhost/toolkit/NSCharacterSet.h>
#include <tqhost/toolkit/NSEvent.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSMenuItem.h>
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/NSObjectController.h>
#include <tqhost/toolkit/NSPasteboard.h>
#include <tqhost/toolkit/NSResponder.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/NSTextField.h>
#include <tqhost/toolkit/NSTextView.h>
#include <tqhost/toolkit/NSTokenField.h>
#include <tqhost/toolkit/NSTokenFieldDelegate.h>
#include <tqhost/toolkit/NSUndoManager.h>
#include <tqhost/toolkit/NSView.h>
#include <tqhost/toolkit/NSWindow.h>
#include <tqhost/toolkit/Ref.h>
#include <tqhost/toolkit/Selector.h>

// The whole toolkit in one include: objects, strings and collections, key-value
// observing, the controller, windows and views, the token field, menus, the
// pasteboard and the event cycle.
#pragma once

#include "toolkit/EventCycle.h"
#include "toolkit/FoundationTypes.h"
#include "toolkit/KeyValueObserving.h"
#include "toolkit/NSActionTable.h"
#include "toolkit/NSArray.h"
#include "toolkit/NSAutoreleasePool.h"
#include "toolkit/NSCharacterSet.h"
#include "toolkit/NSEvent.h"
#include "toolkit/NSMenu.h"
#include "toolkit/NSMenuItem.h"
#include "toolkit/NSObject.h"
#include "toolkit/NSObjectController.h"
#include "toolkit/NSPasteboard.h"
#include "toolkit/NSResponder.h"
#include "toolkit/NSString.h"
#include "toolkit/NSTextField.h"
#include "toolkit/NSTextView.h"
#include "toolkit/NSTokenField.h"
#include "toolkit/NSTokenFieldDelegate.h"
#include "toolkit/NSView.h"
#include "toolkit/NSWindow.h"
#include "toolkit/Ref.h"
#include "toolkit/Selector.h"

// NSController and NSObjectController: a controller that holds one content
// object for an interface to show.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string_view>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Ref.h>

// The base of the toolkit's controllers.
class TQHOST_API NSController : public NSObject {
public:
  NSController();
  ~NSController() override;
};

// Holds one content object (retained). The key "content" is observable and is
// announced (will-change, did-change) by every setContent. A subclass may
// override setContent, for example to refuse some objects, and calls this
// class's version to store the object.
class TQHOST_API NSObjectController : public NSController {
public:
  NSObjectController();
  ~NSObjectController() override;

  // Initialisers; each returns the controller. init leaves the content nil.
  NSObjectController* init();
  NSObjectController* initWithContent(NSObject* content);

  // The content, not owned by the caller; nil when none is set.
  virtual NSObject* content() const;
  // Holds `content` (nil lets go of the old one) and announces "content".
  virtual void setContent(NSObject* content);

  // "content" gives content(); other keys as NSObject.
  NSObject* valueForKey(std::wstring_view key) override;
  // "content" calls setContent (a subclass's override included); other keys as NSObject.
  void setValue_forKey(NSObject* value, std::wstring_view key) override;

private:
  Ref<NSObject> content_;
};

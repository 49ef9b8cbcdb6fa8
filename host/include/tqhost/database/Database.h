// The drawing database: the objects of one drawing by id, the drawing's file name
// and its summary properties.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/database/ObjectId.h>

class TqDbObject;

// Owns every object that lives in it, erased ones included, until it is destroyed.
class TQHOST_API TqDbDatabase {
public:
  // An empty drawing; a null file name gives an empty one.
  explicit TqDbDatabase(const wchar_t* fileName = nullptr);
  TqDbDatabase(const TqDbDatabase&) = delete;
  TqDbDatabase& operator=(const TqDbDatabase&) = delete;
  // Destroys every object of the drawing; their ids stop being valid.
  ~TqDbDatabase();

  // The drawing's file name as a full path ("" when it has none).
  const wchar_t* fileName() const { return fileName_.c_str(); }
  // A null name empties it.
  void setFileName(const wchar_t* fileName);

  // A summary property of the drawing (Author, Title, ...), names matched without
  // regard to case; "" when it is not set.
  const wchar_t* summaryProperty(const wchar_t* name) const;
  // Sets a summary property; a null value removes it, a null name does nothing.
  void setSummaryProperty(const wchar_t* name, const wchar_t* value);

  // Adds an object that lives in memory and belongs to nobody, with everything it
  // holds; the object is handed back open for write (the caller closes it) and
  // `id` set. kInvalidInput for null, kAlreadyOwned for an object that lives in a
  // database or belongs to another object (`id` is then the null id).
  int addObject(TqDbObject* object, TqDbObjectId& id);

  // Objects that live in the drawing now, erased ones included.
  int objectCount() const;

private:
  friend class TqDbObject;
  friend struct TqDbObjectAccess;

  // The object an id of this database names, or null.
  TqDbObject* objectAt(std::uint32_t handle) const;
  // Takes an object into the table and gives it a handle; after
  // reserveObjects for it, it cannot fail.
  std::uint32_t insert(TqDbObject* object);
  // Room for `more` objects to be inserted.
  void reserveObjects(std::size_t more);
  // Lets go of an object that is being deleted by someone else.
  void release(TqDbObject* object);
  bool closing() const { return closing_; }
  std::uint32_t serial() const { return serial_; }

  std::uint32_t serial_ = 0;
  std::wstring fileName_;
  std::map<std::wstring, std::wstring> properties_;  // by lower-case name
  std::vector<std::unique_ptr<TqDbObject>> table_;   // handle - 1 → object; null once deleted
  int liveObjects_ = 0;
  bool closing_ = false;
};

// Object ids: how an object that lives in a drawing database is named and reached.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>

#include <tqhost/base/HostExport.h>

class TqDbDatabase;

// The id of an object in a database: the database's serial number and the
// object's handle in it. Handles are never reused, so an id of a deleted object
// never names another one.
class TQHOST_API TqDbObjectId {
public:
  constexpr TqDbObjectId() noexcept = default;

  // True while the object lives in an open database, erased objects included;
  // false for the null id, for an object deleted from its database and for
  // every object of a database that has been closed.
  bool isValid() const noexcept;
  // True for the null id only (a stale id is not null, but not valid either).
  bool isNull() const noexcept { return database_ == 0; }
  // The database that holds the object; null when the id is not valid.
  TqDbDatabase* database() const noexcept;
  // The object's handle in its database; 0 for the null id.
  std::uint32_t handle() const noexcept { return handle_; }

  friend bool operator==(const TqDbObjectId& a, const TqDbObjectId& b) noexcept {
    return a.database_ == b.database_ && a.handle_ == b.handle_;
  }
  friend bool operator<(const TqDbObjectId& a, const TqDbObjectId& b) noexcept {
    return a.database_ != b.database_ ? a.database_ < b.database_ : a.handle_ < b.handle_;
  }

  // The null id.
  static const TqDbObjectId kNull;

private:
  friend class TqDbDatabase;
  friend struct TqDbObjectAccess;
  constexpr TqDbObjectId(std::uint32_t database, std::uint32_t handle) noexcept
      : database_(database), handle_(handle) {}

  std::uint32_t database_ = 0;  // serial number of the database; 0: none
  std::uint32_t handle_ = 0;
};

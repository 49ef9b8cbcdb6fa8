// Status values of the drawing database's calls (0 is success) and its open modes.
#pragma once

#include <tqhost/base/Cxx20.h>

namespace TqDb {

enum ErrorStatus : int {
  kOk = 0,
  kNullObjectId = 1,          // the id is the null id
  kInvalidObjectId = 2,       // the id names no object (deleted, or its database is closed)
  kWasErased = 3,             // the object is erased and erased objects were not asked for
  kNotThatKind = 4,           // the object is not of the class asked for
  kInvalidOpenMode = 5,       // an open mode other than read or write
  kKeyNotFound = 6,           // no field under that name, no value under that key
  kInvalidInput = 7,          // a null or unusable argument
  kNotInDatabase = 8,         // the operation needs an object that lives in a database
  kAlreadyOwned = 9,          // the object already lives in a database or belongs to another object
  kNoActiveTransaction = 10,  // no transaction has been started
  kWrongDatabase = 11,        // the object lives in another document's database
  kWasNotOpen = 12,           // close of an object that was not open
  kTooDeep = 13,              // a sub-field would nest deeper than fields may
};

enum OpenMode : int {
  kForRead = 0,
  kForWrite = 1,
};

}  // namespace TqDb

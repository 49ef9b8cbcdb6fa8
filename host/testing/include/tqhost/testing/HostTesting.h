// The testing face of the stand-in host: what tests use to script and observe
// the host. Host programs and the plug-in never use it.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <tqhost/base/HostTypes.h>
#include <tqhost/testing/TestingExport.h>

class TqDbField;
class TqDbObject;

namespace TqHostTesting {

// One message box as the host showed it.
struct MessageRecord {
  std::wstring text;
  unsigned style = 0;
  unsigned helpId = 0;
};

// One call of tqrxLoadModule.
struct LoadAttempt {
  std::wstring name;
  bool printIt = false;
  bool asCommand = false;
  bool loaded = false;
};

// Counters of host calls and of host objects alive now.
struct Counters {
  int linkerHandOvers = 0;        // application handles given to the dynamic linker
  int mdiAwareRegistrations = 0;  // tqrxRegisterAppMDIAware calls
  int graphicsFlushes = 0;        // flushQueuedGraphics calls
  int liveStringBuffers = 0;      // tqutNewString buffers not yet freed
  int liveResourceModules = 0;    // resource modules loaded and not yet released
  int liveFormatElements = 0;     // parsed format elements (TQFD_FORMAT) not yet deleted
  // The drawing database. Live counts describe objects alive now; the others
  // count events since start-up or the last reset.
  int liveFields = 0;        // TqDbField objects made and not yet destroyed
  int badFieldDeletes = 0;   // destructions of TqDbField objects that were not alive (deleted twice)
  int liveFieldValues = 0;   // TqFdFieldValue objects alive
  int openObjects = 0;       // opens of database objects not yet ended by a close
  int opensMade = 0;         // opens of database objects made (by id, by name, in transactions)
  int strayCloses = 0;       // closes of database objects that were not open
  int closedAccesses = 0;    // uses of database objects that were not open (or not for write when writing)
  int liveXmlDocuments = 0;  // parsed XML documents not yet released
  int liveCFObjects = 0;     // created strings and URLs not yet released
};

// Message boxes shown since the last clear, oldest first.
TQHOST_TESTING_API const std::vector<MessageRecord>& messages();
// Forgets them, and those still waiting for a host application to present them.
TQHOST_TESTING_API void clearMessages();

// System variables: set a 16-bit value, or make reads of a variable fail.
TQHOST_TESTING_API void setSysVar(const wchar_t* name, short value);
TQHOST_TESTING_API void refuseSysVar(const wchar_t* name);
// Back to the host's defaults (DEMANDLOAD 3, LUNITS 2).
TQHOST_TESTING_API void resetSysVars();

// Folders searched for modules by file name, replacing the host's defaults;
// an empty list restores the defaults.
TQHOST_TESTING_API void setModuleFolders(const std::vector<std::string>& folders);
// Extra folders searched for resource modules by file name.
TQHOST_TESTING_API void setResourceFolders(const std::vector<std::string>& folders);
// The largest XML document that a parse takes in one piece; larger ones come
// in pieces. 0 restores the host's own limit (256 MB).
TQHOST_TESTING_API void setXmlWholeDocumentLimit(std::uint64_t bytes);
// Every tqrxLoadModule call since the last clear, in order.
TQHOST_TESTING_API const std::vector<LoadAttempt>& loadAttempts();
TQHOST_TESTING_API void clearLoadAttempts();

// Registers a service in process, with the functions it offers by name.
TQHOST_TESTING_API void registerService(const wchar_t* name, const std::map<std::string, void*>& symbols);
// Removes a service, wherever it came from; false when it was not registered.
TQHOST_TESTING_API bool unregisterService(const wchar_t* name);

// Registers a module under a category; a null path registers a null record.
TQHOST_TESTING_API void registerSpecialModule(const wchar_t* category, const wchar_t* path);
TQHOST_TESTING_API void clearSpecialModules();

TQHOST_TESTING_API Counters counters();

// The drawing database, observed without opening anything.
// True while the field has been made and not yet destroyed.
TQHOST_TESTING_API bool isLiveField(const TqDbField* field);
// How many opens of the object are not yet closed (0 for null or an object in memory).
TQHOST_TESTING_API int openCount(const TqDbObject* object);
// The field's code with its sub-fields written out, and the text it holds since
// it was last evaluated ("" for null).
TQHOST_TESTING_API std::wstring fieldCode(const TqDbField* field);
TQHOST_TESTING_API std::wstring heldEvaluatedText(const TqDbField* field);
// The field's sub-fields now, in the order of its code (empty for null).
TQHOST_TESTING_API std::vector<TqDbField*> subFields(const TqDbField* field);
// The object that holds this one (a parent field, or an object holding a named
// field); null for none.
TQHOST_TESTING_API TqDbObject* holderOf(const TqDbObject* object);
// A reference of the type (1 to 4) and number as the database writes it.
TQHOST_TESTING_API std::wstring referenceText(int type, unsigned number);
// A code whose sub-fields nest `levels` deep: `levels` start markers, "x" and
// as many end markers. A field made from it has `levels` levels below it (at
// most TqDbField::kMaxNesting).
TQHOST_TESTING_API std::wstring nestedCode(int levels);
// Date fields and tqdbCurrentLocalTime give this local time from now on, or the
// system's again.
TQHOST_TESTING_API void setClock(const std::tm& localTime);
TQHOST_TESTING_API void useSystemClock();
// What happens to a resource module, as an observer hears it.
enum class ResourceEvent { Loaded, Releasing };
// Called after every successful load of a resource module, and before every
// release of a loaded one, with the module's file name (folders stripped).
using ResourceObserver = void (*)(ResourceEvent event, const wchar_t* fileName);
// Installs the observer; null removes it.
TQHOST_TESTING_API void setResourceObserver(ResourceObserver observer);

// The host's own resource module (the default current resource module).
TQHOST_TESTING_API HINSTANCE hostResourceModule();

// Everything above back to its state at start-up (loaded modules stay loaded):
// among others every document is closed (destroying its drawing) and one
// untitled drawing is opened, and the system clock is used again.
TQHOST_TESTING_API void reset();

}  // namespace TqHostTesting

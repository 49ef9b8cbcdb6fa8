// The drawing database's process-wide state. Private to the host library.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <tqhost/database/Database.h>
#include <tqhost/database/DbObject.h>
#include <tqhost/database/Documents.h>
#include "database/FieldEvaluator.h"

class TqDbField;

namespace TqHost {

struct DatabaseState {
  std::unordered_map<std::uint32_t, TqDbDatabase*> databases;  // by serial number
  std::uint32_t nextSerial = 1;

  // The fields alive, newest first, linked through the fields themselves: a
  // field made or deleted touches only itself and its neighbours, which were
  // made just before and after it, rather than a table spread over memory.
  TqDbField* newestField = nullptr;
  std::size_t liveFields = 0;
  int badFieldDeletes = 0;     // destructions of fields that were not alive
  std::uint64_t placings = 0;  // the marks that writing a code with a child list gives its children
  // Buffers of long codes and texts that fields no longer use, kept for the
  // next long one: a block that large is mapped afresh for each use by the C
  // library, and its pages are faulted in again each time.
  std::array<std::wstring, 3> spareBuffers;
  int liveFieldValues = 0;
  int openObjects = 0;     // opens not yet ended by a close
  int opensMade = 0;       // opens made
  int strayCloses = 0;     // closes of database objects that were not open
  int closedAccesses = 0;  // uses of database objects that were not open as needed

  std::optional<std::tm> clock;  // set by tests; none: the system's local time

  EvaluationMemo evaluationMemo;  // the results of the evaluation passes alive

  std::unique_ptr<TqApDocManager> documents;  // made on first use
  TqDbHostApplicationServices services;
};

// The one state, made on first use and never destroyed (so that fields deleted
// from static destructors of modules still find it).
DatabaseState& databaseState();
// The document manager, made with its first drawing on first use.
TqApDocManager& documentManager();
// The time that date fields show.
std::tm currentLocalTime();
// Back to start-up: every document closed and one untitled drawing opened, the
// system clock, the history counters cleared.
void resetDatabases();

}  // namespace TqHost

// What the host's own code and the testing face reach inside database objects.
struct TqDbObjectAccess {
  static TqDbObject* resolve(TqDbObjectId id);
  static int openCount(const TqDbObject* object);
  static TqDbObject* holder(const TqDbObject* object) { return object->holder_; }
  static void setHolder(TqDbObject* object, TqDbObject* holder) { object->holder_ = holder; }
  static const std::vector<TqDbObject*>& held(const TqDbObject* object) { return object->held_; }
  static TqDbObjectId makeId(std::uint32_t serial, std::uint32_t handle) { return {serial, handle}; }
  static std::uint32_t serialOf(TqDbObjectId id) { return id.database_; }
  // A field's evaluated text, its code with the sub-fields written out, and its
  // current sub-fields, read without opening it.
  static const std::wstring& evaluatedText(const TqDbField* field);
  static std::wstring code(const TqDbField* field);
  static std::vector<TqDbField*> subFields(const TqDbField* field);
  // True when the field is alive (the pointer is compared, never followed).
  static bool isLiveField(const TqDbField* field);
};

// What the field code fuzz targets share: a field's text described by fuzzed
// pieces (runs of text and sub-fields of several origins), made into host
// fields and items, and the host's counters checked after every step.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <tqfdui/fieldcode/FieldItem.h>
#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>
#include <tqhost/database/FieldMarkers.h>
#include <tqhost/testing/HostTesting.h>
#include "FuzzSupport.h"

namespace TqFuzz {

inline TqDbDatabase* workingDatabase() { return tqdbHostApplicationServices()->workingDatabase(); }

// A field made from code in memory; its sub-fields are read from the markers.
inline TqDbField* memoryField(const std::wstring& code) { return TqHostTesting::newMemoryField(code.c_str()); }

// A field made from code and attached as "TEXT" to a new text object of the
// working drawing, closed; its id.
inline TqDbObjectId drawingField(const std::wstring& code) { return TqHostTesting::newDrawingField(code.c_str()); }

// The field a wrapper holds, without leaving it open; null when it cannot be opened.
inline TqDbField* fieldOf(TqField& wrapper) {
  TqDbField* field = wrapper.openObject();
  wrapper.closeObject(field);
  return field;
}

// How many levels of sub-fields lie below the field.
inline int heightOf(const TqDbField* field) {
  int height = 0;
  for (const TqDbField* child : TqHostTesting::subFields(field)) height = std::max(height, 1 + heightOf(child));
  return height;
}

// The code a sub-field stands as inside its parent's code.
inline std::wstring codeForParent(const TqDbField* field) {
  const wchar_t* start = nullptr;
  const wchar_t* end = nullptr;
  tqdbGetFieldMarkers(start, end);
  return start + TqHostTesting::fieldCode(field) + end;
}

// Between two steps nothing is open, nothing was used closed or closed twice,
// and no field was deleted twice.
inline void requireHostBalanced(const char* step) {
  const std::vector<std::string> problems = TqHostTesting::unbalancedObjects();
  for (const std::string& problem : problems) std::fprintf(stderr, "after %s: %s\n", step, problem.c_str());
  require(problems.empty(), "the host's objects are balanced after every step");
}

// A fresh host for each input, on a fixed clock so that date fields evaluate alike.
inline void startInput() {
  inputTrace().clear();
  TqHostTesting::reset();
  std::tm noon{};
  noon.tm_year = 126;
  noon.tm_mon = 2;
  noon.tm_mday = 7;
  noon.tm_hour = 12;
  TqHostTesting::setClock(noon);
}

// At the end of an input, once the caller has deleted what it owned: closing the
// drawings frees every field, so none may be left alive.
inline void finishInput() {
  const std::vector<std::string> problems = TqHostTesting::finishAndFindLeaks();
  for (const std::string& problem : problems) std::fprintf(stderr, "at the end of the input: %s\n", problem.c_str());
  require(problems.empty(), "the host's objects are balanced and none outlives its owner");
}

// One piece of a field's text.
struct Piece {
  enum Kind {
    Text,     // a run of text
    Fresh,    // a new field in memory made from a code, which nobody owns yet
    Drawing,  // a field of another object in the drawing: it belongs elsewhere
    Again,    // the sub-field of the piece before it that is one, listed a second time
  };
  Kind kind = Text;
  std::wstring text;  // the text, or the sub-field's code
};

// Text without the null character, which ends a text item.
inline std::wstring fuzzedText(FuzzedDataProvider& input, std::size_t most) {
  std::wstring text = widen(input.ConsumeRandomLengthString(most));
  text.erase(std::remove(text.begin(), text.end(), L'\0'), text.end());
  return text;
}

// Reads pieces, and adds them to the input's trace.
inline std::vector<Piece> fuzzedPieces(FuzzedDataProvider& input, int most) {
  std::vector<Piece> pieces;
  const int count = input.ConsumeIntegralInRange(0, most);
  inputTrace() += "[";
  for (int i = 0; i < count; ++i) {
    Piece piece;
    piece.kind = static_cast<Piece::Kind>(input.ConsumeIntegralInRange(0, 3));
    if (piece.kind != Piece::Again) piece.text = fuzzedText(input, 160);
    inputTrace() += std::string(" ") + "TFDA"[piece.kind] + "\"" + TqUt::toUtf8(piece.text) + "\"";
    pieces.push_back(std::move(piece));
  }
  inputTrace() += " ]";
  return pieces;
}

// Pieces made into items, with the wrappers and fields they use.
struct PieceItems {
  TqFieldItemArray items;
  std::vector<std::unique_ptr<TqField>> wrappers;
  std::vector<TqDbField*> fresh;  // fields in memory made here that nobody may have taken over

  explicit PieceItems(const std::vector<Piece>& pieces) {
    TqField* last = nullptr;
    for (const Piece& piece : pieces) {
      switch (piece.kind) {
        case Piece::Text: items.addItem(piece.text.c_str()); continue;
        case Piece::Fresh:
          fresh.push_back(memoryField(piece.text));
          wrappers.push_back(std::make_unique<TqField>());
          wrappers.back()->attach(fresh.back());
          last = wrappers.back().get();
          break;
        case Piece::Drawing:
          wrappers.push_back(std::make_unique<TqField>());
          wrappers.back()->attach(drawingField(piece.text));
          last = wrappers.back().get();
          break;
        case Piece::Again:
          if (!last) continue;
      }
      items.append(new TqFieldItem(last));
    }
  }
  PieceItems(const PieceItems&) = delete;
  PieceItems& operator=(const PieceItems&) = delete;
  // Fields in memory that no parent took over are still their maker's.
  ~PieceItems() {
    for (TqDbField* field : fresh)
      if (TqHostTesting::isLiveField(field) && !field->isOwned()) delete field;
  }
};

// Deletes the wrappers of a list's field items, as their owner would.
inline void deleteWrappers(TqFieldItemArray& items) {
  for (const TqFieldItem* item : items)
    if (item) delete item->field();
}

// Text as a field's code holds it: the reference tag never enters a code.
inline std::wstring asInCode(std::wstring text) {
  std::replace(text.begin(), text.end(), kTqDbReferenceTag, L'\xFFFD');
  return text;
}

// True when writing the items into a top field would nest a sub-field deeper
// than the host allows: the host then refuses the code and changes nothing.
inline bool tooDeepForATopField(TqFieldItemArray& items) {
  for (const TqFieldItem* item : items) {
    if (item->type != TqFieldItem::kField) continue;
    const TqDbField* field = fieldOf(*item->field());
    if (field && 1 + heightOf(field) > TqDbField::kMaxNesting) return true;
  }
  return false;
}

}  // namespace TqFuzz

// What the field dialog module knows of catalog fields and field codes: the
// catalog as its insert dialog lists it, new fields made from catalog codes,
// the format choices of a field and its format switch.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CTqFdUiField;
class TqDbField;

namespace TqFieldDialogs {

// A catalog field as a dialog lists it.
struct CatalogEntry {
  CTqFdUiField* field = nullptr;  // the catalog's record, valid until the catalog reloads
  std::wstring displayName;
  std::wstring code;      // the field code that inserting it makes
  std::wstring helpText;  // the help text of its format type; "" when it has none
};

// A category as a dialog lists it, with its fields in catalog order.
struct CatalogGroup {
  std::wstring displayName;
  std::vector<CatalogEntry> entries;
};

// The catalog of the field support library as the insert dialog lists it:
// its categories in file order, each with the fields it lists, then "(No
// category)" with the fields that no category lists, when there are any.
// Categories and fields whose visible value is 0 are left out. Empty for an
// empty catalog.
std::vector<CatalogGroup> browsableCatalog();

// The fields of every group whose display name holds `filter` (without regard
// to case), each field once, in the groups' order; every field for an empty filter.
std::vector<CatalogEntry> matchingEntries(const std::vector<CatalogGroup>& groups, const std::wstring& filter);

// A new field in memory, belonging to the caller, with the code (sub-fields
// read from the markers).
TqDbField* newFieldWithCode(const std::wstring& code);
// The catalog field's code as a new field in memory (the caller's); null for null.
TqDbField* newFieldOfCatalogField(CTqFdUiField* entry);
// What a field with the code shows when evaluated in the working drawing.
std::wstring shownText(const std::wstring& code);

// The evaluator that a code names ("TqDate" for \TqDate \f "M/d/yyyy"); "" when
// the code does not start with one.
std::wstring evaluatorOf(const std::wstring& code);

// One format a field can take: what the list shows and its format string.
struct FormatChoice {
  std::wstring shown;
  std::wstring formatString;
};
struct FormatChoices {
  std::wstring formatType;  // "" when the catalog knows no format type for the field
  std::vector<FormatChoice> choices;
};
// The formats of the format type of the catalog field that the code was made
// from (one with the same code but for its format switch; else the first with
// the code's evaluator and a format type the catalog knows), from the library's
// format queries, as a format list shows them (dates as today's date in their
// picture).
FormatChoices formatChoicesFor(const std::wstring& code);

// The value of the code's own format switch (\f "..."), outside its sub-fields
// and quoted texts; nothing when it has none.
std::optional<std::wstring> formatOf(const std::wstring& code);
// The code with its own format switch set to `format`: replaced where it
// stands, else added at the end; an empty format removes the switch.
std::wstring withFormat(const std::wstring& code, const std::wstring& format);

}  // namespace TqFieldDialogs

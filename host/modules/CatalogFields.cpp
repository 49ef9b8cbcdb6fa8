// What the field dialog module knows of catalog fields and field codes.
#include "CatalogFields.h"

#include <cwctype>
#include <memory>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/formats/DataTypeQueries.h>
#include <tqfdui/formats/FormatInfo.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/Documents.h>
#include "database/FieldEvaluator.h"

namespace TqFieldDialogs {
namespace {

// Resolving writes into the string it is given, so a catalog record passed here keeps the resolved
// text afterwards. The null module selects the host's current resource module, and the lookup is
// repeated on every call rather than taken from an earlier result.
std::wstring resolved(TqUtResString& text) {
  text.LoadFromResource(nullptr);
  return text.GetText().c_str();
}

// Builds one list line from a catalog record. The entry keeps the record's pointer but holds its
// own copies of the texts. A field whose display name resolves to nothing is listed under its
// plain name, so it does not appear as a blank line.
CatalogEntry entryOf(CTqFdUiFieldCatalog& catalog, CTqFdUiField* field) {
  CatalogEntry entry;
  entry.field = field;
  entry.displayName = resolved(field->displayName);
  if (entry.displayName.empty()) entry.displayName = field->name.c_str();
  entry.code = resolved(field->fieldCode);
  const CTqFdUiFieldFormatType* formatType = nullptr;
  if (catalog.GetFormatType(field, formatType) && formatType) {
    // The catalog gives the format type as const, and resolving changes the string, so a copy is
    // resolved.
    TqUtResString help = formatType->helpText;
    entry.helpText = resolved(help);
  }
  return entry;
}

// A piece of a code's own text: a switch's place and its value.
struct FormatSwitch {
  std::size_t start = 0;  // the backslash
  std::size_t end = 0;    // just after the value
  std::wstring value;
};

// The characters of a code that belong to its sub-fields: those between a pair
// of markers, the markers included.
std::vector<bool> subFieldCharacters(const std::wstring& code) {
  std::vector<bool> inside(code.size(), false);
  int depth = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code.compare(i, 2, L"<<") == 0) {
      ++depth;
      inside[i] = inside[i + 1] = true;
      ++i;
      continue;
    }
    if (depth > 0 && code.compare(i, 2, L">>") == 0) {
      --depth;
      inside[i] = inside[i + 1] = true;
      ++i;
      continue;
    }
    inside[i] = depth > 0;
  }
  return inside;
}

// Finds the code's own \f switch, read as the evaluator reads it: outside
// sub-fields and quoted texts, and not a longer word such as \File.
std::optional<FormatSwitch> findFormatSwitch(const std::wstring& code) {
  const std::vector<TqHost::CodeToken> tokens = TqHost::readCodeTokens(code, subFieldCharacters(code));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TqHost::CodeToken& token = tokens[i];
    if (token.kind != TqHost::CodeToken::kName || (token.text != L"f" && token.text != L"F")) continue;
    FormatSwitch found;
    found.start = token.start;
    found.end = token.end;
    if (i + 1 < tokens.size()) {
      const TqHost::CodeToken& value = tokens[i + 1];
      if (value.kind != TqHost::CodeToken::kName && value.kind != TqHost::CodeToken::kLoneBackslash) {
        found.value =
            value.kind == TqHost::CodeToken::kSubField ? code.substr(value.start, value.end - value.start) : value.text;
        found.end = value.end;
      }
    }
    return found;
  }
  return std::nullopt;
}

// The reverse of how findFormatSwitch reads a quoted value: a"b becomes "a""b" and is read back as
// a"b.
std::wstring quoted(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    out += c;
    if (c == L'"') out += L'"';
  }
  return out + L"\"";
}

// The code without its format switch and without blanks at its ends.
std::wstring withoutFormat(const std::wstring& code) {
  // An empty format makes withFormat remove the switch, so \TqDate \f "M/d/yyyy" becomes \TqDate.
  // Trimming the ends lets two codes be compared without regard to blanks around them.
  std::wstring plain = withFormat(code, L"");
  const std::size_t first = plain.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return plain.substr(first, plain.find_last_not_of(L" \t") - first + 1);
}

}  // namespace

std::vector<CatalogGroup> browsableCatalog() {
  std::vector<CatalogGroup> groups;
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  if (!catalog) return groups;
  for (int i = 0; i < catalog->GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* category = catalog->GetCategoryAt(i);
    if (!category || category->visible == 0) continue;
    CatalogGroup group;
    group.displayName = resolved(category->displayName);
    if (group.displayName.empty()) group.displayName = category->name.c_str();
    for (CTqFdUiField* field : category->fields) {
      if (field && field->visible != 0) group.entries.push_back(entryOf(*catalog, field));
    }
    // The category is listed even when none of its fields are visible. A field that belongs to
    // several visible categories appears under each of them.
    groups.push_back(std::move(group));
  }
  CatalogGroup uncategorised;
  uncategorised.displayName = L"(No category)";
  for (int i = 0; i < catalog->GetFieldCount(); ++i) {
    CTqFdUiField* field = catalog->GetFieldAt(i);
    CTypedPtrArray<CTqFdUiFieldCategory*> categories;
    if (!field || field->visible == 0 || catalog->GetCategory(field, categories) > 0) continue;
    uncategorised.entries.push_back(entryOf(*catalog, field));
  }
  if (!uncategorised.entries.empty()) groups.push_back(std::move(uncategorised));
  return groups;
}

std::vector<CatalogEntry> matchingEntries(const std::vector<CatalogGroup>& groups, const std::wstring& filter) {
  auto lowered = [](std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
  };
  const std::wstring wanted = lowered(filter);
  std::vector<CatalogEntry> out;
  for (const CatalogGroup& group : groups) {
    for (const CatalogEntry& entry : group.entries) {
      if (lowered(entry.displayName).find(wanted) == std::wstring::npos) continue;
      bool listed = false;
      for (const CatalogEntry& e : out) listed = listed || e.field == entry.field;
      if (!listed) out.push_back(entry);
    }
  }
  return out;
}

TqDbField* newFieldWithCode(const std::wstring& code) {
  auto* field = new TqDbField;
  field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, nullptr);
  return field;
}

TqDbField* newFieldOfCatalogField(CTqFdUiField* entry) {
  if (!entry) return nullptr;
  return newFieldWithCode(resolved(entry->fieldCode));
}

std::wstring shownText(const std::wstring& code) {
  // The field exists only for this call: it is owned here and deleted once its evaluated text has
  // been copied into the result.
  std::unique_ptr<TqDbField> field(newFieldWithCode(code));
  field->evaluate(0, tqdbHostApplicationServices()->workingDatabase());
  return field->getFieldCode(TqDbField::kEvaluatedText);
}

std::wstring evaluatorOf(const std::wstring& code) {
  std::size_t at = 0;
  while (at < code.size() && std::iswspace(static_cast<wint_t>(code[at]))) ++at;
  if (at >= code.size() || code[at] != L'\\') return {};
  // The name starts after the backslash and runs through letters, digits and underscores. A lone
  // backslash gives an empty name.
  std::size_t start = ++at;
  while (at < code.size() && (std::iswalnum(static_cast<wint_t>(code[at])) || code[at] == L'_')) ++at;
  return code.substr(start, at - start);
}

FormatChoices formatChoicesFor(const std::wstring& code) {
  FormatChoices out;
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  const std::wstring evaluator = evaluatorOf(code);
  if (!catalog || evaluator.empty()) return out;
  CStdContainer<CStdStr> identifiers;
  identifiers.Add(CStdStr(evaluator.c_str()));
  CTypedPtrArray<CTqFdUiField*> fields;
  catalog->GetField(&identifiers, fields);
  // The catalog field that the code was made from (the same code but for the
  // format), else the first with the evaluator and a format type.
  const std::wstring unformatted = withoutFormat(code);
  // A match by code is final: if that field has no known format type, the second loop does not
  // look for another and the choices stay empty.
  CTqFdUiField* chosen = nullptr;
  for (CTqFdUiField* field : fields) {
    if (withoutFormat(resolved(field->fieldCode)) == unformatted) {
      chosen = field;
      break;
    }
  }
  for (CTqFdUiField* field : fields) {
    if (chosen) break;
    if (!field->fieldFormatType.IsEmpty() && catalog->GetFormatType(field->fieldFormatType)) chosen = field;
  }
  // Tested again because a field chosen by its code has not had its format type checked yet.
  if (chosen && !chosen->fieldFormatType.IsEmpty() && catalog->GetFormatType(chosen->fieldFormatType)) {
    const CStdStr& formatType = chosen->fieldFormatType;
    CTypedPtrArray<TQFDUI_FORMAT_INFO*> formats;
    TqFdUiGetFormats(formatType, formats);
    std::vector<std::unique_ptr<TQFDUI_FORMAT_INFO>> records;  // the caller's, deleted on every path
    try {
      records.reserve(static_cast<std::size_t>(formats.GetSize()));
    } catch (...) {
      for (TQFDUI_FORMAT_INFO* info : formats) delete info;
      throw;
    }
    // The space was reserved beforehand, so no insertion can fail here and leave the remaining
    // records without an owner.
    for (TQFDUI_FORMAT_INFO* info : formats) records.emplace_back(info);
    for (const auto& info : records) {
      // The list shows what a caller holding only the record is given.
      TQFDUI_FORMAT entry;
      entry.displayName.SetText(info->displayName);
      entry.formatString.SetText(info->formatString);
      entry.version = info->version;
      out.choices.push_back({GetFormatDisplayName(&entry, formatType).c_str(), info->formatString.c_str()});
    }
    // Set even when the query returned no formats, so a known type with an empty list differs from
    // no type at all.
    out.formatType = formatType.c_str();
  }
  return out;
}

// A switch with an empty value, \f "", returns an empty string, which is not the same as no
// switch.
std::optional<std::wstring> formatOf(const std::wstring& code) {
  std::optional<FormatSwitch> found = findFormatSwitch(code);
  if (!found) return std::nullopt;
  return found->value;
}

std::wstring withFormat(const std::wstring& code, const std::wstring& format) {
  std::optional<FormatSwitch> found = findFormatSwitch(code);
  if (!found) {
    if (format.empty()) return code;
    // Avoids a second blank when the code already ends in one.
    const bool blank = !code.empty() && std::iswspace(static_cast<wint_t>(code.back()));
    return code + (blank ? L"" : L" ") + L"\\f " + quoted(format);
  }
  // The switch is written anew as \f with a quoted value, even if it stood as \F or unquoted. The
  // text on both sides stays as it was.
  if (!format.empty()) return code.substr(0, found->start) + L"\\f " + quoted(format) + code.substr(found->end);
  // Removed with the blank in front of it.
  std::size_t start = found->start;
  // Taking one space along keeps the neighbours a single blank apart: \A \f "x" \B becomes \A \B.
  if (start > 0 && code[start - 1] == L' ') --start;
  return code.substr(0, start) + code.substr(found->end);
}

}  // namespace TqFieldDialogs

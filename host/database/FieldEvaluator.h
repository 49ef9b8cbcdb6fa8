// The field evaluator: what a field's code shows. Private to the host library.
#pragma once

#include <string>
#include <vector>

class TqDbDatabase;

namespace TqHost {

// The text a field shows. `code` is the field's code with each sub-field replaced
// by its evaluated text; `fromChild` marks the characters that came from
// sub-fields, which are never syntax. A code that begins, after blanks, with a
// backslash of its own names an evaluator: \TqDate [\f "picture"], \TqFileName
// [\f "path" | \f "noext"], \TqText "text", \TqDocProp \p "name" (names and
// switches without regard to case; a quote inside a quoted text is written
// twice). An unknown evaluator, a malformed argument, or no drawing where one is
// needed gives "####". Any other code shows as it stands.
std::wstring evaluateCode(const std::wstring& code, const std::vector<bool>& fromChild, TqDbDatabase* database);

// What a field that cannot be evaluated shows.
inline constexpr const wchar_t* kUnevaluableText = L"####";

}  // namespace TqHost

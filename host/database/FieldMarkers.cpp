// Field code markers and child references.
#include <tqhost/database/FieldMarkers.h>

#include <cwchar>
#include <string>

#include "database/FieldReferences.h"

namespace {

// Writes and reads the references that stand for child fields inside a code: start marker, tag,
// kind name, one blank, a decimal number and end marker. The table of kinds serves both
// directions, so what appendReference writes readReference can read back. The public functions
// build on these two, one testing whether a whole string is a reference and the other renumbering
// the references within a longer code.
struct ReferenceKind {
  std::wstring_view name;
  int type;
};

constexpr ReferenceKind kKinds[] = {
    {L"\\_FldIdx", 1},
    {L"\\_FldId", 2},
    {L"\\_FldPtr", 3},
    {L"\\_ObjRef", 4},
};

constexpr wchar_t kStartMarker[] = L"<<";
constexpr wchar_t kEndMarker[] = L">>";

}  // namespace

namespace TqHost {

void appendReference(std::wstring& out, int type, unsigned number) {
  for (const ReferenceKind& kind : kKinds) {
    if (kind.type != type) continue;
    out += kFieldStartMarker;
    out += kTqDbReferenceTag;
    out += kind.name;
    out += L' ';
    // The digits written by hand: a formatted write costs more than the rest of the reference.
    wchar_t digits[10];
    std::size_t n = 0;
    do {
      digits[n++] = static_cast<wchar_t>(L'0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (n > 0) out += digits[--n];
    out += kFieldEndMarker;
    return;
  }
}

bool readReference(std::wstring_view text, std::size_t at, int& type, unsigned& number, std::size_t& length) {
  // The start is limited to the text's length because substr throws beyond it.
  std::wstring_view rest = text.substr(at < text.size() ? at : text.size());
  if (!rest.starts_with(kFieldStartMarker)) return false;
  std::size_t i = kFieldStartMarker.size();
  if (i >= rest.size() || rest[i] != kTqDbReferenceTag) return false;
  ++i;
  const ReferenceKind* found = nullptr;
  for (const ReferenceKind& kind : kKinds) {
    std::wstring_view tail = rest.substr(i);
    // The blank must follow the name directly, since \_FldId is also the beginning of \_FldIdx.
    if (tail.starts_with(kind.name) && tail.size() > kind.name.size() && tail[kind.name.size()] == L' ') {
      found = &kind;
      break;
    }
  }
  if (!found) return false;
  i += found->name.size() + 1;
  std::size_t digits = 0;
  unsigned long long value = 0;
  while (i < rest.size() && rest[i] >= L'0' && rest[i] <= L'9') {
    value = value * 10 + static_cast<unsigned>(rest[i] - L'0');
    // Checked after each digit, so value stays far from the limit of its own 64-bit type however
    // many digits follow.
    if (value > 0xFFFFFFFFull) return false;
    ++i;
    ++digits;
  }
  if (digits == 0 || !rest.substr(i).starts_with(kFieldEndMarker)) return false;
  // The outputs are set only here, so a failed read leaves the caller's variables as they were.
  type = found->type;
  number = static_cast<unsigned>(value);
  length = i + kFieldEndMarker.size();
  return true;
}

}  // namespace TqHost

void tqdbGetFieldMarkers(const wchar_t*& startMarker, const wchar_t*& endMarker) {
  startMarker = kStartMarker;
  endMarker = kEndMarker;
}

bool tqdbIsReferenceField(const wchar_t* code, int& type, unsigned* number) {
  type = 0;
  if (!code) return false;
  std::wstring_view text(code, std::wcslen(code));
  int found = 0;
  unsigned value = 0;
  std::size_t length = 0;
  // The reference must fill the whole string; trailing text makes it fail.
  if (!TqHost::readReference(text, 0, found, value, length) || length != text.size()) return false;
  type = found;
  if (number) *number = value;
  return true;
}

int tqdbConvertFieldReferences(TqString& code, int mode) {
  if (mode != 1) return -1;
  const std::wstring& text = code.str();
  std::wstring lead(TqHost::kFieldStartMarker);
  lead += kTqDbReferenceTag;
  std::size_t at = text.find(lead);
  if (at == std::wstring::npos) return 0;
  std::wstring out;
  out.reserve(text.size());
  std::size_t done = 0;
  unsigned index = 0;
  while (at != std::wstring::npos) {
    int type = 0;
    unsigned number = 0;
    std::size_t length = 0;
    // Types 1 to 3 are rewritten as type 1, numbered from 0 in order of appearance: ids 7 and 9
    // become indexes 0 and 1. Type 4 stays as it is.
    if (TqHost::readReference(text, at, type, number, length) && type >= 1 && type <= 3) {
      out.append(text, done, at - done);
      TqHost::appendReference(out, 1, index++);
      done = at + length;
      at = text.find(lead, done);
    } else {
      // Nothing is copied yet; done stays behind, so the skipped text goes out with the next
      // append.
      at = text.find(lead, at + 1);
    }
  }
  out.append(text, done, std::wstring::npos);
  // text refers to the string inside code, so the swap has to wait until the last piece is copied.
  code.str().swap(out);
  return static_cast<int>(index);
}

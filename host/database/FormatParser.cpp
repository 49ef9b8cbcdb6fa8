// The host's format string parser.
#include <tqhost/database/FormatParser.h>

#include <cstddef>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/HostState.h"

namespace {

using Elements = std::vector<std::unique_ptr<TQFD_FORMAT>>;

// What argument a code takes.
enum class Argument { Number, NumberOrText, PrefixSuffix };

// One row of the code table: the two letters after the percent sign, the kind of element they
// produce and the form of argument they accept.
struct Code {
  wchar_t first;
  wchar_t second;
  std::int32_t kind;
  Argument argument;
};

// Each letter pair must be unique, as findCode stops at the first match, and in lower case, as
// readCode turns away other letters before the lookup.
constexpr Code kCodes[] = {
    {L'l', L'u', TqFdFormatKind::kLinearUnits, Argument::Number},
    {L'a', L'u', TqFdFormatKind::kAngularUnits, Argument::Number},
    {L'p', L'r', TqFdFormatKind::kPrecision, Argument::Number},
    {L'c', L't', TqFdFormatKind::kConversion, Argument::Number},
    {L'q', L'f', TqFdFormatKind::kDisplayFlags, Argument::Number},
    {L'd', L's', TqFdFormatKind::kDecimalSeparator, Argument::NumberOrText},
    {L't', L'h', TqFdFormatKind::kThousandsSeparator, Argument::NumberOrText},
    {L'p', L's', TqFdFormatKind::kPrefixSuffix, Argument::PrefixSuffix},
    {L't', L'c', TqFdFormatKind::kTextCase, Argument::Number},
};

bool isLower(wchar_t c) { return c >= L'a' && c <= L'z'; }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

const Code* findCode(wchar_t first, wchar_t second) {
  for (const Code& code : kCodes)
    if (code.first == first && code.second == second) return &code;
  return nullptr;
}

std::unique_ptr<TQFD_FORMAT> makeElement(std::int32_t kind, std::int32_t number) {
  auto element = std::make_unique<TQFD_FORMAT>();
  element->kind = kind;
  element->number = number;
  return element;
}

// Goes through the text once: run gathers literal characters in literal_ and passes each code to
// readCode. An instance serves one run, because literal_ and sawCode_ are not reset at the start,
// and the viewed text must outlive it.
class Parser {
public:
  explicit Parser(std::wstring_view text) : text_(text) {}

  // Fills `out`; returns the status, and on failure sets the offset of the bad code.
  int run(Elements& out, std::size_t& errorAt) {
    std::size_t i = 0;
    while (i < text_.size()) {
      if (text_[i] != L'%') {
        literal_ += text_[i++];
        continue;
      }
      if (i + 1 < text_.size() && text_[i + 1] == L'%') {
        literal_ += L'%';
        i += 2;
        continue;
      }
      // Waiting text goes out before the code is read, which keeps the elements in text order and
      // still judges that text by the codes before it.
      flushLiteral(out);
      // Set before reading, so on failure it points at the percent sign of the bad code. After
      // success it has no meaning.
      errorAt = i;
      int status = readCode(i, out);
      if (status != TqFdFormatStatus::kOk) return status;
      sawCode_ = true;
    }
    flushLiteral(out);
    return TqFdFormatStatus::kOk;
  }

private:
  // A run of literal text: before the first code a prefix, after one a suffix.
  void flushLiteral(Elements& out) {
    if (literal_.empty()) return;
    auto element = makeElement(TqFdFormatKind::kPrefixSuffix, 0);
    // Two texts are appended, prefix first and one of them empty. In ab%lu2cd, ab becomes a
    // prefix, the code gives number 2, and cd becomes a suffix. Text between two codes counts as a
    // suffix too.
    element->texts.append(sawCode_ ? TqString() : TqString(literal_));
    element->texts.append(sawCode_ ? TqString(literal_) : TqString());
    out.push_back(std::move(element));
    literal_.clear();
  }

  // Reads the code at `i` (its '%'), appends its element and moves `i` past it.
  int readCode(std::size_t& i, Elements& out) {
    if (i + 2 >= text_.size() || !isLower(text_[i + 1]) || !isLower(text_[i + 2]))
      return TqFdFormatStatus::kUnknownCode;
    const Code* code = findCode(text_[i + 1], text_[i + 2]);
    if (!code) return TqFdFormatStatus::kUnknownCode;
    std::size_t at = i + 3;
    if (at >= text_.size()) return TqFdFormatStatus::kMissingArgument;

    if (text_[at] == L'[') {
      if (code->argument == Argument::Number) return TqFdFormatStatus::kWrongArgument;
      // The first closing bracket ends the text; there is no way to write one inside it.
      std::size_t close = text_.find(L']', at + 1);
      if (close == std::wstring_view::npos) return TqFdFormatStatus::kUnclosedText;
      std::wstring_view inside = text_.substr(at + 1, close - at - 1);
      auto element = makeElement(code->kind, 0);
      if (code->argument == Argument::PrefixSuffix) {
        // Only the first bar divides: [a|b|c] gives prefix a and suffix b|c, and [a] leaves the
        // suffix empty.
        std::size_t bar = inside.find(L'|');
        std::wstring_view prefix = bar == std::wstring_view::npos ? inside : inside.substr(0, bar);
        std::wstring_view suffix = bar == std::wstring_view::npos ? std::wstring_view() : inside.substr(bar + 1);
        element->texts.append(TqString(prefix));
        element->texts.append(TqString(suffix));
      } else {
        element->texts.append(TqString(inside));
      }
      out.push_back(std::move(element));
      // i moves only on success; a failed code leaves it at the percent sign.
      i = close + 1;
      return TqFdFormatStatus::kOk;
    }

    bool negative = text_[at] == L'-';
    std::size_t digits = negative ? at + 1 : at;
    if (digits >= text_.size() || !isDigit(text_[digits])) return TqFdFormatStatus::kMissingArgument;
    // Tested after the digit check, so %ps5 has the wrong argument while %psx counts as having
    // none.
    if (code->argument == Argument::PrefixSuffix) return TqFdFormatStatus::kWrongArgument;
    // The magnitude may reach 2^31 for a negative number; stop as soon as it cannot fit.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t value = 0;
    for (; digits < text_.size() && isDigit(text_[digits]); ++digits) {
      value = value * 10 + (text_[digits] - L'0');
      // Stopping at the first excess digit also keeps value from overflowing 64 bits. 2147483648
      // passes with a minus sign and fails without one.
      if (value > limit) return TqFdFormatStatus::kNumberOutOfRange;
    }
    // The sign is applied in 64 bits before narrowing, so the lowest 32-bit number comes out
    // exactly.
    out.push_back(makeElement(code->kind, static_cast<std::int32_t>(negative ? -value : value)));
    // Stops at the first character that is no digit: %pr2.5 gives precision 2 and then the literal
    // text .5.
    i = digits;
    return TqFdFormatStatus::kOk;
  }

  std::wstring_view text_;
  std::wstring literal_;
  bool sawCode_ = false;
};

}  // namespace

TQFD_FORMAT::TQFD_FORMAT() { ++TqHost::state().counters.liveFormatElements; }

// A copy is one more live element, and the destructor will count it down, so it must be counted
// here too.
TQFD_FORMAT::TQFD_FORMAT(const TQFD_FORMAT& other) : kind(other.kind), number(other.number), texts(other.texts) {
  ++TqHost::state().counters.liveFormatElements;
}

TQFD_FORMAT::~TQFD_FORMAT() { --TqHost::state().counters.liveFormatElements; }

// Parses into a private list first and adds to the caller's list only when the whole format is
// good. Elements already in the list stay in front, and a failure leaves the list at its former
// length. The caller owns the new elements and can free them with tqdbDeleteArray.
int tqdbParseFormat(const wchar_t* format, TqArray<TQFD_FORMAT*>& elements, int* errorOffset) {
  if (errorOffset) *errorOffset = -1;
  // A null format is treated as an empty one, which succeeds and adds nothing.
  std::wstring_view text = format ? std::wstring_view(format) : std::wstring_view();
  int before = elements.length();
  try {
    Elements parsed;
    std::size_t errorAt = 0;
    int status = Parser(text).run(parsed, errorAt);
    if (status != TqFdFormatStatus::kOk) {
      if (errorOffset) *errorOffset = static_cast<int>(errorAt);
      // parsed still owns what was read before the bad code and frees it on return.
      return status;
    }
    // The list takes each element over only once it holds the pointer.
    for (auto& element : parsed) {
      elements.append(element.get());
      static_cast<void>(element.release());
    }
    return TqFdFormatStatus::kOk;
  } catch (const std::bad_alloc&) {
    // Elements already handed over are taken back and freed; the rest free themselves.
    for (int k = elements.length() - 1; k >= before; --k) delete elements[k];
    // Cuts off the pointers just deleted, so the caller's own elements remain alone.
    elements.setLogicalLength(before);
    // No single code is to blame here, so the offset is the length of the text.
    if (errorOffset) *errorOffset = static_cast<int>(text.size());
    return TqFdFormatStatus::kNoMemory;
  }
}

void tqdbDeleteArray(TqArray<TQFD_FORMAT*>& elements) {
  // Frees each element in the list, so they must all come from new and belong to the list alone.
  for (TQFD_FORMAT* element : elements) delete element;
  // Empties the list, so that a second call finds nothing to delete again.
  elements.removeAll();
}

// Returns string literals, which stay valid and must not be freed; a status without a case still
// gets a text.
const wchar_t* tqdbFormatStatusText(int status) {
  switch (status) {
    case TqFdFormatStatus::kOk: return L"no error";
    case TqFdFormatStatus::kUnknownCode: return L"unknown code";
    case TqFdFormatStatus::kMissingArgument: return L"code without its number or text";
    case TqFdFormatStatus::kUnclosedText: return L"'[' without ']'";
    case TqFdFormatStatus::kNumberOutOfRange: return L"number outside 32 bits";
    case TqFdFormatStatus::kWrongArgument: return L"argument of the wrong form for its code";
    case TqFdFormatStatus::kNoMemory: return L"out of memory";
    default: return L"unknown status";
  }
}

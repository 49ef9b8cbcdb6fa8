// Fuzz target: the host's format parser on arbitrary input. Besides running
// clean under the sanitizers, every parse must keep the parser's promises.
#include <cstddef>
#include <cstdint>
#include <string>

#include <tqhost/base/TqArray.h>
#include <tqhost/database/FormatParser.h>
#include <tqhost/testing/HostTesting.h>
#include "FuzzSupport.h"

namespace {

using TqFuzz::require;

// A kind without a case here fails check's element test, so a kind added to the parser needs its
// case added too.
bool knownKind(std::int32_t kind) {
  switch (kind) {
    case TqFdFormatKind::kPrecision:
    case TqFdFormatKind::kPrefixSuffix:
    case TqFdFormatKind::kConversion:
    case TqFdFormatKind::kDisplayFlags:
    case TqFdFormatKind::kDecimalSeparator:
    case TqFdFormatKind::kThousandsSeparator:
    case TqFdFormatKind::kTextCase:
    case TqFdFormatKind::kLinearUnits:
    case TqFdFormatKind::kAngularUnits: return true;
    default: return false;
  }
}

void check(const std::wstring& format) {
  const int liveBefore = TqHostTesting::counters().liveFormatElements;
  TqArray<TQFD_FORMAT*> list;
  // Neither outcome accepts -2: success must write -1 and a failure must write 0 or more, so a
  // parse that leaves the offset unwritten is noticed both ways.
  int offset = -2;
  const int status = tqdbParseFormat(format.c_str(), list, &offset);
  if (status == TqFdFormatStatus::kOk) {
    require(offset == -1, "success sets no offset");
    for (const TQFD_FORMAT* element : list) {
      require(element != nullptr, "no null element");
      require(knownKind(element->kind), "every element of a known kind");
      require(element->texts.length() <= 2, "at most two texts");
      if (element->kind == TqFdFormatKind::kPrefixSuffix)
        require(element->texts.length() == 2, "a prefix and a suffix");
      if (!element->texts.isEmpty()) require(element->number == 0, "a text argument has no number");
    }
  } else {
    require(list.isEmpty(), "a failed parse appends nothing");
    require(status > TqFdFormatStatus::kOk && status <= TqFdFormatStatus::kNoMemory, "a failure has its status");
    // The bound is tested before the offset is used as an index below. An offset equal to the size
    // passes here, but then reads the string's terminating null and fails the '%' check.
    require(offset >= 0 && static_cast<std::size_t>(offset) <= format.size(), "the offset lies in the format");
    require(status == TqFdFormatStatus::kNoMemory || format[static_cast<std::size_t>(offset)] == L'%',
            "the offset is the rejected code's '%'");
  }
  // Runs after success and failure alike, and has to come before the live count is compared with
  // the one taken before the parse.
  tqdbDeleteArray(list);
  require(list.isEmpty(), "deleting empties the list");
  require(TqHostTesting::counters().liveFormatElements == liveBefore, "no element stays alive");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each byte as a character, which reaches every part of the syntax quickly...
  std::wstring bytes;
  // Zero bytes are skipped because the parser gets a null-terminated string and would see nothing
  // after them.
  for (std::size_t k = 0; k < size; ++k)
    if (data[k] != 0) bytes += static_cast<wchar_t>(data[k]);
  check(bytes);
  // ...and every four bytes as one 32-bit character, for characters outside 8 bits.
  std::wstring wide;
  // One to three bytes left at the end are ignored: 10 bytes give characters from positions 0 and
  // 4 only.
  for (std::size_t k = 0; k + 4 <= size; k += 4) {
    // The lowest byte comes first, so the bytes 25 00 00 00 (hex) make '%'.
    std::uint32_t value = static_cast<std::uint32_t>(data[k]) | static_cast<std::uint32_t>(data[k + 1]) << 8 |
                          static_cast<std::uint32_t>(data[k + 2]) << 16 | static_cast<std::uint32_t>(data[k + 3]) << 24;
    if (value != 0) wide += static_cast<wchar_t>(value);
  }
  check(wide);
  return 0;
}

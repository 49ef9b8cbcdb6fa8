// Fuzz target: the host's wide formatter with an argument area of exactly the
// size that the format's directives take, read from the formatter's documented
// syntax; the area ends where unreadable memory begins, so a read past it is a
// crash. Output cut at any cap must be the start of the full output.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tqhost/base/CStdStr.h>
#include <tqhost/base/WideFormat.h>
#include "../tests/base/ArgumentArea.h"
#include "FuzzSupport.h"

#ifndef TQ_HAVE_ARGUMENT_AREA
#error "this target lays arguments out as x86-64 Linux passes them"
#endif

namespace {

using TqFuzz::require;

// What one argument is, as va_arg reads it: an 8-byte slot (integers, pointers,
// doubles) or a 16-byte aligned long double.
enum class Kind { Integer, Double, LongDouble, Text };

// The arguments a format takes, by the syntax its header documents: '%%' takes
// none; a directive is '%', flags from "-+ #0", a width (digits or '*'), a
// precision ('.' then digits or '*'), a length and a conversion; a '*' takes an
// int, before the value; a malformed directive and everything after it take none.
std::vector<Kind> argumentsOf(std::wstring_view format) {
  std::vector<Kind> kinds;
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < format.size() ? format[k] : L'\0'; };
  while (i < format.size()) {
    if (format[i++] != L'%') continue;
    if (at(i) == L'%') {
      ++i;
      continue;
    }
    std::vector<Kind> directive;
    while (std::wstring_view(L"-+ #0").find(at(i)) != std::wstring_view::npos && at(i) != L'\0') ++i;
    auto number = [&] {
      if (at(i) == L'*') {
        directive.push_back(Kind::Integer);
        ++i;
        return;
      }
      while (at(i) >= L'0' && at(i) <= L'9') ++i;
    };
    number();
    if (at(i) == L'.') {
      ++i;
      number();
    }
    bool longDouble = false;
    const std::wstring_view rest = format.substr(std::min(i, format.size()));
    for (std::wstring_view length : {L"hh", L"h", L"ll", L"l", L"w", L"I64", L"I32", L"I", L"z", L"t", L"j", L"L"}) {
      if (!rest.starts_with(length)) continue;
      longDouble = length == L"L";
      i += length.size();
      break;
    }
    const wchar_t conversion = at(i++);
    if (conversion == L'\0' || std::wstring_view(L"sScCdiuoxXeEfFgGaAp").find(conversion) == std::wstring_view::npos)
      return kinds;
    if (std::wstring_view(L"eEfFgGaA").find(conversion) != std::wstring_view::npos)
      directive.push_back(longDouble ? Kind::LongDouble : Kind::Double);
    else if (conversion == L's' || conversion == L'S')
      directive.push_back(Kind::Text);
    else
      directive.push_back(Kind::Integer);
    kinds.insert(kinds.end(), directive.begin(), directive.end());
  }
  return kinds;
}

// A text of exactly its own size, readable as a wide text and, up to its first
// zero byte, as an 8-bit one.
struct ExactText {
  explicit ExactText(const std::wstring& text) : characters(new wchar_t[text.size() + 1]) {
    std::copy(text.begin(), text.end(), characters.get());
    characters[text.size()] = L'\0';
  }
  std::unique_ptr<wchar_t[]> characters;
};

std::wstring formatted(const wchar_t* format, const ArgumentArea& area, std::size_t maxLength) {
  return area.call([&](std::va_list args) {
    std::wstring out;
    TqUt::formatWide(out, format, args, maxLength);
    return out;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t cap = input.ConsumeIntegralInRange<std::size_t>(0, 3000);
  std::wstring format = TqFuzz::widen(input.ConsumeRandomLengthString(400));
  format = format.substr(0, format.find(L'\0'));

  std::vector<ExactText> texts;
  ArgumentArea area;
  for (Kind kind : argumentsOf(format)) {
    switch (kind) {
      case Kind::Integer: area.add(input.ConsumeIntegral<long long>()); break;
      case Kind::Double: area.add(input.ConsumeFloatingPoint<double>()); break;
      case Kind::LongDouble: area.add(static_cast<long double>(input.ConsumeFloatingPoint<double>())); break;
      case Kind::Text:
        if (input.ConsumeIntegralInRange(0, 7) == 0) {
          area.add(static_cast<const void*>(nullptr));
        } else {
          texts.emplace_back(TqFuzz::widen(input.ConsumeRandomLengthString(40)));
          area.add(static_cast<const void*>(texts.back().characters.get()));
        }
    }
  }

  // Widths and precisions can ask for any size; the full output here is cut
  // further out than any cap tried.
  constexpr std::size_t kFull = 8192;
  const std::wstring full = formatted(format.c_str(), area, kFull);
  require(full.size() <= kFull, "the output stays within its cap");
  const std::wstring cut = formatted(format.c_str(), area, cap);
  require(cut == full.substr(0, cap), "output cut at the cap is the start of the full output");
  if (format.find(L'%') == std::wstring::npos)
    require(full == format.substr(0, kFull), "a format without directives is its own output");

  // CStdStr's formatting is the formatter with the format's length plus 1023 characters.
  const std::size_t ownCap = format.size() + 1023;
  if (ownCap <= kFull) {
    CStdStr viaString;
    area.call([&](std::va_list args) {
      viaString.FormatV(format.c_str(), args);
      return 0;
    });
    require(viaString.str() == full.substr(0, ownCap), "CStdStr formats as the formatter does");
  }
  return 0;
}

// The host's printf-style wide formatter.
#include <tqhost/base/WideFormat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string_view>
#include <type_traits>

#include <tqhost/base/StringUtil.h>

namespace TqUt {
namespace {

enum class Length { None, Char, Short, Long, LongLong, Int32, Int64, Size, LongDouble };

// One conversion as written. A width or precision written as '*' is read from
// the arguments, but only once the whole directive is known to be well formed.
struct Directive {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  bool widthArgument = false, precisionArgument = false;
  int width = 0;
  int precision = -1;  // -1: none
  Length length = Length::None;
  wchar_t conversion = 0;
};

// Numbers and their widths are formatted in full up to this many characters
// past the cap, so that what is cut at the cap is exactly the start of the full
// output: more than a floating-point value's exact decimal digits (a long
// double's smallest value has 16445 after the point), so that rounding at a
// clamped precision never reaches the characters that are kept.
constexpr int kNumberSlack = 16500;

// The conversions the formatter knows.
bool knownConversion(wchar_t c) {
  return c != L'\0' && std::wstring_view(L"sScCdiuoxXeEfFgGaAp").find(c) != std::wstring_view::npos;
}

// Reads a directive's flags, width, precision, length and conversion from p
// (just after its '%'), reading no argument; p is left on the conversion.
Directive readDirective(const wchar_t*& p) {
  Directive directive;
  for (;; ++p) {
    if (*p == L'-')
      directive.left = true;
    else if (*p == L'+')
      directive.plus = true;
    else if (*p == L' ')
      directive.space = true;
    else if (*p == L'#')
      directive.alt = true;
    else if (*p == L'0')
      directive.zero = true;
    else
      break;
  }
  auto readNumber = [&p](int& target, bool& fromArgument) {
    if (*p == L'*') {
      fromArgument = true;
      ++p;
      return;
    }
    long long value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) value = std::min<long long>(value * 10 + (*p - L'0'), INT_MAX);
    target = static_cast<int>(value);
  };
  readNumber(directive.width, directive.widthArgument);
  if (*p == L'.') {
    ++p;
    directive.precision = 0;
    readNumber(directive.precision, directive.precisionArgument);
  }
  if (p[0] == L'h' && p[1] == L'h') {
    directive.length = Length::Char;
    p += 2;
  } else if (*p == L'h') {
    directive.length = Length::Short;
    ++p;
  } else if (p[0] == L'l' && p[1] == L'l') {
    directive.length = Length::LongLong;
    p += 2;
  } else if (*p == L'l' || *p == L'w') {
    directive.length = Length::Long;
    ++p;
  } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
    directive.length = Length::Int64;
    p += 3;
  } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
    directive.length = Length::Int32;
    p += 3;
  } else if (*p == L'I' || *p == L'z' || *p == L't' || *p == L'j') {
    directive.length = Length::Size;
    ++p;
  } else if (*p == L'L') {
    directive.length = Length::LongDouble;
    ++p;
  }
  directive.conversion = *p;
  return directive;
}

// The padding of a body whose full length is `length`, as many blanks as the
// output can still show (`room`) at most.
std::size_t padding(const Directive& directive, std::size_t length, std::size_t room) {
  std::size_t width = static_cast<std::size_t>(directive.width);
  return std::min(width > length ? width - length : 0, room);
}

// Appends `body` padded to the directive's width (strings and characters),
// writing no more than `room` characters of either.
void appendPadded(std::wstring& out, std::wstring_view body, const Directive& directive, std::size_t room) {
  std::size_t pad = padding(directive, body.size(), room);
  if (!directive.left) out.append(pad, L' ');
  out.append(body.substr(0, room));
  if (directive.left) out.append(pad, L' ');
}

// Builds the narrow printf directive for a numeric conversion and formats one
// value. A precision beyond what the output can show is clamped (the digits it
// adds are zeros, or exact digits that end sooner), and the width then pads
// as much as it would have for the full precision, so the characters kept are
// those of the full output.
template <typename T>
void appendNumber(std::wstring& out, const Directive& directive, const char* lengthText, char conversion, T value,
                  int room) {
  char fmt[32];
  int n = 0;
  fmt[n++] = '%';
  if (directive.left) fmt[n++] = '-';
  if (directive.plus) fmt[n++] = '+';
  if (directive.space) fmt[n++] = ' ';
  if (directive.alt) fmt[n++] = '#';
  if (directive.zero) fmt[n++] = '0';
  fmt[n++] = '*';
  fmt[n++] = '.';
  fmt[n++] = '*';
  for (const char* p = lengthText; *p; ++p) fmt[n++] = *p;
  fmt[n++] = conversion;
  fmt[n] = '\0';
  int precision = std::min(directive.precision, room + kNumberSlack);
  int size = std::snprintf(nullptr, 0, fmt, 0, precision, value);
  if (size <= 0) return;
  // What the full precision would have added: zeros, except for %g without '#',
  // whose exact digits all fit below the clamp and whose trailing zeros go, and
  // for infinities and NaNs, which have no digits.
  long long fullSize = size;
  bool grows = conversion != 'g' && conversion != 'G' ? true : directive.alt;
  if constexpr (std::is_floating_point_v<T>) grows = grows && std::isfinite(value);
  if (precision < directive.precision && grows) fullSize += directive.precision - precision;
  long long pad = std::min<long long>(std::max<long long>(directive.width - fullSize, 0), room);
  int width = static_cast<int>(size + pad);
  size = std::snprintf(nullptr, 0, fmt, width, precision, value);
  if (size <= 0) return;
  std::string buffer(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(buffer.data(), buffer.size(), fmt, width, precision, value);
  buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(size), static_cast<std::size_t>(room)));
  out.append(buffer.begin(), buffer.end());  // printf output for numbers is ASCII
}

}  // namespace

void formatWide(std::wstring& out, const wchar_t* format, std::va_list args, std::size_t maxLength) {
  out.clear();
  if (!format) return;
  // Output past the cap is cut, so no piece writes more than the room left
  // (kept below INT_MAX / 4 so that sizes derived from it fit in an int).
  const std::size_t cap = std::min<std::size_t>(maxLength, INT_MAX / 4);
  std::va_list ap;
  va_copy(ap, args);
  const wchar_t* p = format;
  while (*p && out.size() < cap) {
    if (*p != L'%') {
      const wchar_t* run = p;
      while (*p && *p != L'%') ++p;
      out.append(run, static_cast<std::size_t>(p - run));
      continue;
    }
    const wchar_t* directiveStart = p++;
    if (*p == L'%') {
      out.push_back(L'%');
      ++p;
      continue;
    }
    Directive directive = readDirective(p);
    if (!knownConversion(directive.conversion)) {
      out.append(directiveStart);  // malformed: the rest of the format goes out as it stands
      break;
    }
    // Well formed: now the arguments it names are read, in order.
    if (directive.widthArgument) {
      int width = va_arg(ap, int);
      if (width < 0) {  // a negative * width means left-justified
        directive.left = true;
        width = width == INT_MIN ? INT_MAX : -width;
      }
      directive.width = width;
    }
    if (directive.precisionArgument) {
      int precision = va_arg(ap, int);
      directive.precision = precision < 0 ? -1 : precision;
    }
    const std::size_t room = cap - out.size();
    const int numberRoom = static_cast<int>(room);

    switch (directive.conversion) {
      case L's':
      case L'S': {
        bool wide = directive.conversion == L's' ? directive.length != Length::Short : directive.length == Length::Long;
        std::size_t limit = directive.precision >= 0 ? static_cast<std::size_t>(directive.precision) : SIZE_MAX;
        if (wide) {
          const wchar_t* s = va_arg(ap, const wchar_t*);
          if (!s) s = L"(null)";
          std::size_t n = 0;
          while (n < limit && s[n]) ++n;
          appendPadded(out, std::wstring_view(s, n), directive, room);
        } else {
          const char* s = va_arg(ap, const char*);
          std::wstring converted = fromUtf8(s ? s : "(null)");
          if (converted.size() > limit) converted.resize(limit);
          appendPadded(out, converted, directive, room);
        }
        break;
      }
      case L'c':
      case L'C': {
        int value = va_arg(ap, int);
        bool wide = directive.conversion == L'c' ? directive.length != Length::Short : directive.length == Length::Long;
        wchar_t ch = wide ? static_cast<wchar_t>(value) : static_cast<wchar_t>(static_cast<unsigned char>(value));
        appendPadded(out, std::wstring_view(&ch, 1), directive, room);
        break;
      }
      case L'd':
      case L'i':
      case L'u':
      case L'o':
      case L'x':
      case L'X': {
        bool isSigned = directive.conversion == L'd' || directive.conversion == L'i';
        char conv = static_cast<char>(directive.conversion == L'i' ? L'd' : directive.conversion);
        long long value = 0;
        unsigned long long uvalue = 0;
        switch (directive.length) {
          case Length::Long:
            value = va_arg(ap, long);
            uvalue = static_cast<unsigned long>(value);
            break;
          case Length::LongLong:
          case Length::Int64:
            value = va_arg(ap, long long);
            uvalue = static_cast<unsigned long long>(value);
            break;
          case Length::Size:
            value = static_cast<long long>(va_arg(ap, std::intptr_t));
            uvalue = static_cast<std::uintptr_t>(value);
            break;
          default: {
            int v = va_arg(ap, int);
            if (directive.length == Length::Char) {
              // %hhd prints the argument as a signed char: its sign extends on purpose.
              value = static_cast<signed char>(v);  // NOLINT(bugprone-signed-char-misuse)
              uvalue = static_cast<unsigned char>(v);
            } else if (directive.length == Length::Short) {
              value = static_cast<short>(v);
              uvalue = static_cast<unsigned short>(v);
            } else {
              value = v;
              uvalue = static_cast<unsigned int>(v);
            }
          }
        }
        if (isSigned)
          appendNumber(out, directive, "ll", conv, value, numberRoom);
        else
          appendNumber(out, directive, "ll", conv, uvalue, numberRoom);
        break;
      }
      case L'e':
      case L'E':
      case L'f':
      case L'F':
      case L'g':
      case L'G':
      case L'a':
      case L'A': {
        char conv = static_cast<char>(directive.conversion);
        if (directive.length == Length::LongDouble)
          appendNumber(out, directive, "L", conv, va_arg(ap, long double), numberRoom);
        else
          appendNumber(out, directive, "", conv, va_arg(ap, double), numberRoom);
        break;
      }
      default: {  // L'p'
        Directive hex = directive;
        hex.precision = 16;
        hex.alt = hex.plus = hex.space = hex.zero = false;
        auto value = reinterpret_cast<std::uintptr_t>(va_arg(ap, void*));
        appendNumber(out, hex, "ll", 'X', static_cast<unsigned long long>(value), numberRoom);
      }
    }
    ++p;
  }
  va_end(ap);
  if (out.size() > maxLength) out.resize(maxLength);
}

}  // namespace TqUt

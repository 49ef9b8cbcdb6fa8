// The host's printf-style wide formatter.
#include <tqhost/base/WideFormat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include <tqhost/base/StringUtil.h>

namespace TqUt {
namespace {

// Formats wide printf-style text into a string and cuts it to a maximum length. formatWide walks
// the format once, copying plain runs and parsing each % directive into a Directive, whose
// conversion letter then picks the branch that fetches the argument. Strings and characters are
// padded by appendPadded, while numbers go through appendNumber, which leaves the work to
// snprintf. Arguments come strictly in format order, so a branch has to fetch exactly the type its
// directive stands for, or the later ones are misread.
enum class Length { None, Char, Short, Long, LongLong, Int32, Int64, Size, LongDouble };

// A precision of -1 means none was given, while 0 is a real precision, as in "%.0f".
struct Directive {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;
  Length length = Length::None;
  wchar_t conversion = 0;
};

// Appends `body` padded to the directive's width (strings and characters).
void appendPadded(std::wstring& out, std::wstring_view body, const Directive& directive) {
  // The width is not negative here, because formatWide turns a negative one into the left flag
  // first. Width 5 with "abc" gives two spaces; a longer body is never cut.
  std::size_t width = static_cast<std::size_t>(directive.width);
  std::size_t pad = width > body.size() ? width - body.size() : 0;
  if (!directive.left) out.append(pad, L' ');
  out.append(body);
  if (directive.left) out.append(pad, L' ');
}

// Builds the narrow printf directive for a numeric conversion and formats one value.
template <typename T>
void appendNumber(std::wstring& out, const Directive& directive, const char* lengthText, char conversion, T value) {
  // The longest directive is a percent sign, five flags, "*.*", a two-letter length, the
  // conversion and the terminator, 13 characters in all.
  char fmt[32];
  int n = 0;
  fmt[n++] = '%';
  if (directive.left) fmt[n++] = '-';
  if (directive.plus) fmt[n++] = '+';
  if (directive.space) fmt[n++] = ' ';
  if (directive.alt) fmt[n++] = '#';
  if (directive.zero) fmt[n++] = '0';
  // Width and precision travel as int arguments, so one directive shape serves every case;
  // snprintf takes a negative precision as if none were given.
  fmt[n++] = '*';
  fmt[n++] = '.';
  fmt[n++] = '*';
  for (const char* p = lengthText; *p; ++p) fmt[n++] = *p;
  fmt[n++] = conversion;
  fmt[n] = '\0';
  int width = directive.width;
  int precision = directive.precision;
  // The first call only measures. A negative result is an error, and zero is possible too, as when
  // the value 0 is printed with precision 0 and no width.
  int size = std::snprintf(nullptr, 0, fmt, width, precision, value);
  if (size <= 0) return;
  // One character more than the text, for the terminator that snprintf writes; the resize below
  // takes it off again.
  std::string buffer(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(buffer.data(), buffer.size(), fmt, width, precision, value);
  buffer.resize(static_cast<std::size_t>(size));
  out.append(buffer.begin(), buffer.end());  // printf output for numbers is ASCII
}

}  // namespace

// The output is replaced, not extended, and a null format leaves it empty. It is cleared before
// the format is read, so neither the format nor a string argument may point into it.
void formatWide(std::wstring& out, const wchar_t* format, std::va_list args, std::size_t maxLength) {
  out.clear();
  if (!format) return;
  // Widths and precisions beyond the cap only make output that is cut anyway.
  const int limit = static_cast<int>(std::min<std::size_t>(maxLength + 1, INT_MAX / 2));
  std::va_list ap;
  // Working on a copy leaves the caller's list where it was. The loop is left only by its
  // condition or by break, so va_end is always reached.
  va_copy(ap, args);
  const wchar_t* p = format;
  // Stops once the output has passed the maximum; later directives are then not parsed and their
  // arguments not fetched.
  while (*p && out.size() <= maxLength) {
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
    // Leaves the target alone when neither a star nor a digit follows. Capping after each digit
    // prevents overflow while still consuming the whole number: with a limit of 101, "250" goes 2,
    // 25, 101.
    auto readNumber = [&](int& target) {
      if (*p == L'*') {
        target = va_arg(ap, int);
        ++p;
        return;
      }
      if (*p < L'0' || *p > L'9') return;
      long long value = 0;
      while (*p >= L'0' && *p <= L'9') {
        value = std::min<long long>(value * 10 + (*p - L'0'), limit);
        ++p;
      }
      target = static_cast<int>(value);
    };
    readNumber(directive.width);
    if (directive.width < 0) {  // a negative * width means left-justified
      directive.left = true;
      // INT_MIN has no positive counterpart, so it becomes the limit; -8 simply becomes
      // left-justified 8.
      directive.width = directive.width == INT_MIN ? limit : -directive.width;
    }
    if (*p == L'.') {
      ++p;
      // A dot with no number after it means precision 0.
      directive.precision = 0;
      readNumber(directive.precision);
      if (directive.precision < -1) directive.precision = -1;
    }
    // Numbers taken from a star have not been capped by readNumber, so both are capped here.
    directive.width = std::min(directive.width, limit);
    directive.precision = std::min(directive.precision, limit);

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
    // At the end of the format this is the terminator, which falls to the default case, so the
    // step past the conversion below is not reached.
    directive.conversion = *p;

    bool ok = true;
    switch (directive.conversion) {
      case L's':
      case L'S': {
        // Plain s takes wide text and hs narrow text; plain S takes narrow text and lS wide text.
        bool wide = directive.conversion == L's' ? directive.length != Length::Short : directive.length == Length::Long;
        std::wstring_view body;
        std::wstring converted;
        if (wide) {
          const wchar_t* s = va_arg(ap, const wchar_t*);
          if (!s) s = L"(null)";
          std::size_t n = 0;
          // The precision also bounds the reading, so wide text needs no terminator within that
          // many characters.
          std::size_t cap = directive.precision >= 0 ? static_cast<std::size_t>(directive.precision) : SIZE_MAX;
          while (n < cap && s[n]) ++n;
          body = std::wstring_view(s, n);
        } else {
          const char* s = va_arg(ap, const char*);
          // The whole narrow text is converted before the cut, so the precision counts wide
          // characters, not bytes.
          converted = fromUtf8(s ? s : "(null)");
          if (directive.precision >= 0 && converted.size() > static_cast<std::size_t>(directive.precision))
            converted.resize(static_cast<std::size_t>(directive.precision));
          body = converted;
        }
        appendPadded(out, body, directive);
        break;
      }
      case L'c':
      case L'C': {
        int value = va_arg(ap, int);
        bool wide = directive.conversion == L'c' ? directive.length != Length::Short : directive.length == Length::Long;
        // The narrow form keeps only the low byte: 0x141 becomes 0x41, the letter A.
        wchar_t ch = wide ? static_cast<wchar_t>(value) : static_cast<wchar_t>(static_cast<unsigned char>(value));
        appendPadded(out, std::wstring_view(&ch, 1), directive);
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
        // Both readings of the argument are kept, since all integers are printed as long long. The
        // unsigned one is first narrowed to the argument's own width, so -1 under %x prints
        // ffffffff and not sixteen digits.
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
            // Char and short arguments are promoted to int when passed, so they are fetched as int
            // and narrowed afterwards.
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
          appendNumber(out, directive, "ll", conv, value);
        else
          appendNumber(out, directive, "ll", conv, uvalue);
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
          appendNumber(out, directive, "L", conv, va_arg(ap, long double));
        else
          appendNumber(out, directive, "", conv, va_arg(ap, double));
        break;
      }
      case L'p': {
        // Pointers print as sixteen upper-case hex digits, so 0x1F gives 000000000000001F; only
        // the width and the left flag of the directive still count.
        Directive hex = directive;
        hex.precision = 16;
        hex.alt = hex.plus = hex.space = hex.zero = false;
        auto value = reinterpret_cast<std::uintptr_t>(va_arg(ap, void*));
        appendNumber(out, hex, "ll", 'X', static_cast<unsigned long long>(value));
        break;
      }
      default: ok = false;
    }
    if (!ok) {
      out.append(directiveStart);  // malformed: the rest of the format goes out as it stands
      break;
    }
    ++p;
  }
  va_end(ap);
  if (out.size() > maxLength) out.resize(maxLength);
}

}  // namespace TqUt

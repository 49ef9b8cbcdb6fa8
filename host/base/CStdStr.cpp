// CStdStr: the host's wide string.
#include <tqhost/base/CStdStr.h>

#include <cwchar>
#include <functional>
#include <locale>

#include <tqhost/base/WideFormat.h>
#include <tqhost/runtime/ResourceModules.h>

namespace {

std::wstring lowered(std::wstring text, const std::locale& locale) {
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(locale);
  ct.tolower(text.data(), text.data() + text.size());
  return text;
}

}  // namespace

CStdStr::CStdStr(const wchar_t* text) {
  if (TqIsResourceId(text)) {
    Load(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text)));
  } else if (text) {
    text_ = text;
  }
}

CStdStr::CStdStr(wchar_t ch) : text_(1, ch) {}

CStdStr::CStdStr(const wchar_t* text, std::size_t length) {
  if (text) text_.assign(text, length);
}

CStdStr::CStdStr(std::wstring_view text) : text_(text) {}

CStdStr::CStdStr(std::wstring text) noexcept : text_(std::move(text)) {}

CStdStr& CStdStr::operator=(const wchar_t* text) {
  if (!text) {
    text_.clear();
    return *this;
  }
  std::wstring copy(text);  // the text may point into this string
  text_.swap(copy);
  return *this;
}

CStdStr& CStdStr::operator=(wchar_t ch) {
  text_.assign(1, ch);
  return *this;
}

wchar_t CStdStr::GetAt(int index) const noexcept {
  return index >= 0 && index < GetLength() ? text_[static_cast<std::size_t>(index)] : L'\0';
}

CStdStr& CStdStr::operator+=(const wchar_t* text) {
  if (text) Append(text, std::wcslen(text));
  return *this;
}

CStdStr& CStdStr::operator+=(const CStdStr& text) { return Append(text.text_.data(), text.text_.size()); }

CStdStr& CStdStr::operator+=(wchar_t ch) {
  text_.push_back(ch);
  return *this;
}

CStdStr& CStdStr::Append(const wchar_t* text, std::size_t length) {
  if (!text || length == 0) return *this;
  const std::less_equal<const wchar_t*> notAfter;
  const wchar_t* own = text_.data();
  if (notAfter(own, text) && notAfter(text, own + text_.size())) {
    // The text lies in this string, which may move as it grows: append by offset.
    const std::size_t from = static_cast<std::size_t>(text - own);
    const std::size_t size = text_.size();
    text_.resize(size + length);
    std::wmemmove(text_.data() + size, text_.data() + from, length);
    return *this;
  }
  text_.append(text, length);
  return *this;
}

bool CStdStr::Load(unsigned id, HINSTANCE module) {
  if (!module) module = AfxGetResourceHandle();
  CStdStr loaded = loadStringFromWin32ResourceDLL(module, id);
  if (loaded.IsEmpty()) return false;
  text_ = std::move(loaded.text_);
  return true;
}

void CStdStr::Fmt(const wchar_t* format, ...) {
  std::va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CStdStr::FormatV(const wchar_t* format, std::va_list args) {
  std::wstring out;
  std::size_t length = format ? std::wcslen(format) : 0;
  // A buffer of the format's length plus 1024 characters, its terminating null included.
  TqUt::formatWide(out, format, args, length + 1024 - 1);
  text_.swap(out);
}

int CStdStr::CompareNoCase(const wchar_t* text) const {
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
  const wchar_t* other = text ? text : L"";
  std::size_t i = 0;
  for (;; ++i) {
    wchar_t a = i < text_.size() ? ct.tolower(text_[i]) : L'\0';
    wchar_t b = ct.tolower(other[i]);
    if (a != b) return a < b ? -1 : 1;
    if (i >= text_.size()) return other[i] ? -1 : 0;
  }
}

int CStdStr::CollateNoCase(const wchar_t* text) const {
  std::locale global;
  std::wstring a = lowered(text_, global);
  std::wstring b = lowered(text ? text : L"", global);
  const auto& coll = std::use_facet<std::collate<wchar_t>>(global);
  return coll.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

std::wstring CStdStr::CollateKeyNoCase() const {
  std::locale global;
  std::wstring a = lowered(text_, global);
  const auto& coll = std::use_facet<std::collate<wchar_t>>(global);
  return coll.transform(a.data(), a.data() + a.size());
}

CStdStr& CStdStr::MakeUpper() {
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(std::locale());
  ct.toupper(text_.data(), text_.data() + text_.size());
  return *this;
}

CStdStr& CStdStr::MakeLower() {
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(std::locale());
  ct.tolower(text_.data(), text_.data() + text_.size());
  return *this;
}

CStdStr& CStdStr::TrimLeft() {
  std::locale global;
  std::size_t i = 0;
  while (i < text_.size() && std::isspace(text_[i], global)) ++i;
  text_.erase(0, i);
  return *this;
}

CStdStr& CStdStr::TrimRight() {
  std::locale global;
  std::size_t n = text_.size();
  while (n > 0 && std::isspace(text_[n - 1], global)) --n;
  text_.resize(n);
  return *this;
}

CStdStr& CStdStr::Trim() { return TrimRight().TrimLeft(); }

CStdStr& CStdStr::TrimRight(wchar_t ch) {
  std::size_t n = text_.size();
  while (n > 0 && text_[n - 1] == ch) --n;
  text_.resize(n);
  return *this;
}

int CStdStr::Find(const wchar_t* text, int start) const {
  if (!text || !*text) return -1;
  if (start < 0) start = 0;
  if (start > GetLength()) return -1;
  std::size_t at = text_.find(text, static_cast<std::size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CStdStr::Find(wchar_t ch, int start) const {
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  std::size_t at = text_.find(ch, static_cast<std::size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CStdStr::Replace(const wchar_t* oldText, const wchar_t* newText) {
  if (!oldText || !*oldText) return 0;
  std::wstring from(oldText);
  std::wstring to(newText ? newText : L"");  // copies: either may point into this string
  std::size_t at = text_.find(from);
  if (at == std::wstring::npos) return 0;
  std::wstring out;
  out.reserve(text_.size());
  std::size_t done = 0;
  int count = 0;
  while (at != std::wstring::npos) {
    out.append(text_, done, at - done);
    out += to;
    done = at + from.size();
    ++count;
    at = text_.find(from, done);
  }
  out.append(text_, done, std::wstring::npos);
  text_.swap(out);
  return count;
}

CStdStr CStdStr::Left(int count) const {
  if (count <= 0) return {};
  return CStdStr(std::wstring_view(text_).substr(0, static_cast<std::size_t>(count)));
}

CStdStr CStdStr::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (first >= GetLength()) return {};
  std::size_t n = count < 0 ? std::wstring::npos : static_cast<std::size_t>(count);
  return CStdStr(std::wstring_view(text_).substr(static_cast<std::size_t>(first), n));
}

CStdStr CStdStr::Right(int count) const {
  if (count <= 0) return {};
  std::size_t n = static_cast<std::size_t>(count);
  if (n >= text_.size()) return *this;
  return CStdStr(std::wstring_view(text_).substr(text_.size() - n));
}

CStdStr operator+(const CStdStr& a, const CStdStr& b) {
  CStdStr out(a);
  out += b;
  return out;
}

CStdStr operator+(const CStdStr& a, const wchar_t* b) {
  CStdStr out(a);
  out += b;
  return out;
}

CStdStr operator+(const wchar_t* a, const CStdStr& b) {
  CStdStr out(a);
  out += b;
  return out;
}

// TqString: the drawing database's own wide string class.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string>
#include <string_view>

#include <tqhost/base/HostExport.h>

// A wide text, empty by default; a null pointer gives an empty text.
class TQHOST_API TqString {
public:
  TqString() = default;
  TqString(const wchar_t* text);     // NOLINT(google-explicit-constructor)
  TqString(std::wstring_view text);  // NOLINT(google-explicit-constructor)
  TqString(const TqString&) = default;
  TqString(TqString&&) noexcept = default;
  TqString& operator=(const TqString&) = default;
  TqString& operator=(TqString&&) noexcept = default;
  TqString& operator=(const wchar_t* text);
  ~TqString() = default;

  // Never null: an empty text gives a pointer to a terminating null. The pointer lasts only until
  // the text is changed or this object is destroyed.
  const wchar_t* kwszPtr() const noexcept { return text_.c_str(); }
  operator const wchar_t*() const noexcept { return text_.c_str(); }  // NOLINT
  const std::wstring& str() const noexcept { return text_; }
  std::wstring& str() noexcept { return text_; }
  // Counts wchar_t units, embedded nulls included: a text holding L'a', L'\0', L'b' has length 3,
  // though a reader of kwszPtr() stops after 1.
  int length() const noexcept { return static_cast<int>(text_.size()); }
  bool isEmpty() const noexcept { return text_.empty(); }
  TqString& operator+=(const wchar_t* text);
  TqString& operator+=(wchar_t ch);

  friend bool operator==(const TqString& a, const TqString& b) noexcept { return a.text_ == b.text_; }
  // Matches a raw pointer exactly, so characters are compared, not addresses. Null equals an empty
  // text, and b is read only up to its first null.
  friend bool operator==(const TqString& a, const wchar_t* b) noexcept { return b ? a.text_ == b : a.text_.empty(); }

private:
  std::wstring text_;
};

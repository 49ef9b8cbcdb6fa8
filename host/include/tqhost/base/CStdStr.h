// CStdStr: the host's length-counted wide string of 32-bit characters.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <tqhost/base/HostExport.h>
#include <tqhost/base/HostTypes.h>

// A wide text that is always followed by a terminating null character and is
// empty by default. It converts implicitly to `const wchar_t*`, so it can be
// passed wherever the host takes a wide text.
//
// Copies share one buffer until one of them changes (the buffer's count of
// holders is kept atomically whenever the process runs more than one thread),
// so records that copy the same text many times hold it once; a pointer from
// c_str() stays valid while that string lives unchanged. An empty string holds
// no buffer.
class TQHOST_API CStdStr {
public:
  CStdStr() = default;
  // A null pointer gives an empty string. A value from 1 to 65535 is not a
  // pointer but a string resource id: the text is loaded from the host's
  // current resource module (empty when the resource is missing).
  CStdStr(const wchar_t* text);  // NOLINT(google-explicit-constructor)
  // A one-character string.
  explicit CStdStr(wchar_t ch);
  CStdStr(const wchar_t* text, std::size_t length);
  CStdStr(std::wstring_view text);         // NOLINT(google-explicit-constructor)
  CStdStr(const std::wstring& text);       // NOLINT(google-explicit-constructor)
  CStdStr(const CStdStr& other) noexcept;  // shares other's buffer
  CStdStr(CStdStr&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  ~CStdStr() { release(rep_); }

  CStdStr& operator=(const CStdStr& other) noexcept;
  CStdStr& operator=(CStdStr&& other) noexcept;
  // A null text empties the string; the text may point into this string itself.
  CStdStr& operator=(const wchar_t* text);
  CStdStr& operator=(wchar_t ch);

  operator const wchar_t*() const noexcept { return c_str(); }  // NOLINT
  const wchar_t* c_str() const noexcept { return rep_ ? rep_->chars() : L""; }
  // A copy of the text.
  std::wstring str() const { return std::wstring(view()); }
  std::wstring_view view() const noexcept { return rep_ ? std::wstring_view(rep_->chars(), rep_->size) : L""; }

  int GetLength() const noexcept { return rep_ ? static_cast<int>(rep_->size) : 0; }
  bool IsEmpty() const noexcept { return !rep_ || rep_->size == 0; }
  void Empty() noexcept;
  // The character at index, or 0 when the index lies outside the text.
  wchar_t GetAt(int index) const noexcept;

  CStdStr& operator+=(const wchar_t* text);
  CStdStr& operator+=(const CStdStr& text);
  CStdStr& operator+=(wchar_t ch);
  CStdStr& Append(const wchar_t* text, std::size_t length);

  // A buffer of `length` characters for the caller to fill: the text's first
  // characters as they were, the others unspecified, then a null character.
  // ReleaseBuffer ends the filling. A negative length counts as 0.
  wchar_t* GetBufferSetLength(int length);
  // Ends GetBufferSetLength: the text becomes the first `length` characters of
  // the buffer (at most the length asked for); -1 takes them up to the first
  // null character.
  void ReleaseBuffer(int length = -1) noexcept;

  // Loads string resource `id` from `module` (null: the host's current resource
  // module). A missing or empty resource leaves the string unchanged and gives false.
  bool Load(unsigned id, HINSTANCE module = nullptr);

  // printf-style formatting in the dialect of the Windows wide formatting
  // functions (%s takes a wide text, %S a UTF-8 text; see WideFormat.h for every
  // conversion). The output is cut to the format's length plus 1023 characters.
  void Fmt(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, std::va_list args);

  // Compares after lowering each character in the classic locale; 0 means equal.
  // A null text compares like an empty one.
  int CompareNoCase(const wchar_t* text) const;
  // Lowers copies of both texts with the global locale and compares them with
  // the global locale's collation; 0 means equal.
  int CollateNoCase(const wchar_t* text) const;
  // A key such that two strings' keys are equal exactly when CollateNoCase gives 0
  // (the global locale's collation key of the lowered text).
  std::wstring CollateKeyNoCase() const;

  CStdStr& MakeUpper();
  CStdStr& MakeLower();
  // Remove characters of the global locale's space class from either end.
  CStdStr& TrimLeft();
  CStdStr& TrimRight();
  CStdStr& Trim();
  // Removes trailing occurrences of ch.
  CStdStr& TrimRight(wchar_t ch);

  // First occurrence of text at or after start; -1 when there is none, when the
  // text is null or empty, or when start lies past the end. A negative start counts as 0.
  int Find(const wchar_t* text, int start = 0) const;
  int Find(wchar_t ch, int start = 0) const;

  // Replaces every occurrence of oldText, left to right, never rescanning the
  // inserted text; a null or empty oldText replaces nothing. A null newText
  // counts as empty. Returns the number of replacements.
  int Replace(const wchar_t* oldText, const wchar_t* newText);

  // Substrings, clamped to the text.
  CStdStr Left(int count) const;
  CStdStr Mid(int first, int count = -1) const;
  CStdStr Right(int count) const;

  friend bool operator==(const CStdStr& a, const CStdStr& b) noexcept {
    return a.rep_ == b.rep_ || a.view() == b.view();
  }
  friend bool operator==(const CStdStr& a, const wchar_t* b) noexcept {
    return b ? a.view() == std::wstring_view(b) : a.IsEmpty();
  }
  friend bool operator<(const CStdStr& a, const CStdStr& b) noexcept { return a.view() < b.view(); }
  friend CStdStr operator+(const CStdStr& a, const CStdStr& b);
  friend CStdStr operator+(const CStdStr& a, const wchar_t* b);
  friend CStdStr operator+(const wchar_t* a, const CStdStr& b);

private:
  // A buffer: its holders, its length and capacity in characters, then the
  // characters and a terminating null character.
  struct Rep {
    int refs;  // the holders: changed only through the .cpp's count functions
    std::uint32_t size;
    std::uint32_t capacity;
    wchar_t* chars() noexcept { return reinterpret_cast<wchar_t*>(this + 1); }
  };
  static_assert(sizeof(Rep) % alignof(wchar_t) == 0, "the characters follow the header");

  static Rep* allocate(std::size_t capacity);
  static void release(Rep* rep) noexcept;
  void assign(const wchar_t* text, std::size_t length);
  // Makes the buffer this string's own with room for `capacity` characters,
  // keeping the first `keep` characters; returns them. Nothing changes when
  // the allocation fails.
  wchar_t* reserveOwn(std::size_t capacity, std::size_t keep);
  void setSize(std::size_t size) noexcept;
  void appendChars(const wchar_t* text, std::size_t length);

  Rep* rep_ = nullptr;
};

// The concatenations, exported with the class.
TQHOST_API CStdStr operator+(const CStdStr& a, const CStdStr& b);
TQHOST_API CStdStr operator+(const CStdStr& a, const wchar_t* b);
TQHOST_API CStdStr operator+(const wchar_t* a, const CStdStr& b);

// True for a pointer value that names a string resource id instead of a text.
inline bool TqIsResourceId(const wchar_t* text) noexcept {
  auto value = reinterpret_cast<std::uintptr_t>(text);
  return value >= 1 && value <= 65535;
}

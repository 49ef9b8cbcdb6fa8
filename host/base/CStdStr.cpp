// CStdStr: the host's wide string.
#include <tqhost/base/CStdStr.h>

#include <ext/atomicity.h>

#include <cwchar>
#include <limits>
#include <locale>
#include <new>
#include <type_traits>

#include <tqhost/base/WideFormat.h>
#include <tqhost/runtime/ResourceModules.h>

namespace {

// Maps a copy character by character, so the length stays the same. CollateNoCase and
// CollateKeyNoCase both fold through here; folding differently in one of them would make keys and
// comparisons disagree.
std::wstring lowered(std::wstring_view text, const std::locale& locale) {
  std::wstring out(text);
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(locale);
  ct.tolower(out.data(), out.data() + out.size());
  // Greek's final sigma is the letter sigma: ΣΟΣ and Σος are one name.
  for (wchar_t& c : out)
    if (c == L'\u03C2') c = L'\u03C3';
  return out;
}

// The most characters a buffer holds: its length and capacity are 32-bit.
constexpr std::size_t kMaxLength = std::numeric_limits<std::uint32_t>::max() - 1;

// The count of a buffer's holders, as the standard library counts the owners
// of a shared pointer: with atomic operations once the process runs a second
// thread, with plain ones while it runs one.
static_assert(std::is_same_v<_Atomic_word, int>, "the count is the library's atomic word");
// The caller must reach the count through a holder that is still there; a count that has fallen to
// zero belongs to a buffer being freed.
void hold(int& refs) { __gnu_cxx::__atomic_add_dispatch(&refs, 1); }
// True when this holder was the last.
bool letGo(int& refs) { return __gnu_cxx::__exchange_and_add_dispatch(&refs, -1) == 1; }
// The acquire load pairs with the decrement of a holder leaving on another thread, so what that
// holder did with the buffer comes before this one writes in place.
bool onlyHolder(const int& refs) { return __atomic_load_n(&refs, __ATOMIC_ACQUIRE) == 1; }

}  // namespace

// Buffers ---------------------------------------------------------------------

CStdStr::Rep* CStdStr::allocate(std::size_t capacity) {
  // Tested before the capacity is narrowed to 32 bits below: a larger one would wrap to a small
  // number that no longer describes the block.
  if (capacity > kMaxLength) throw std::bad_alloc();
  // Header and characters share one block. The extra character is for the terminating null, which
  // capacity leaves out: a capacity of 5 has room for 6.
  void* block = ::operator new(sizeof(Rep) + (capacity + 1) * sizeof(wchar_t));
  Rep* rep = new (block) Rep;
  // The one holder is the caller, who must store the buffer in rep_ or release it.
  rep->refs = 1;
  rep->size = 0;
  rep->capacity = static_cast<std::uint32_t>(capacity);
  rep->chars()[0] = L'\0';
  return rep;
}

void CStdStr::release(Rep* rep) noexcept {
  if (!rep || !letGo(rep->refs)) return;
  // The header was built by placement new in raw memory, so it is destroyed by hand before the
  // block is given back.
  rep->~Rep();
  ::operator delete(rep);
}

// Gives a buffer that this string alone holds, with room for capacity characters. keep must not
// exceed the current length or capacity. A buffer that already fits is returned as it is, its size
// and text untouched, so the caller sets the size itself.
wchar_t* CStdStr::reserveOwn(std::size_t capacity, std::size_t keep) {
  if (rep_ && rep_->capacity >= capacity && onlyHolder(rep_->refs)) return rep_->chars();
  // Allocated before anything changes: if this throws, the string still has its old text.
  Rep* fresh = allocate(capacity);
  if (keep) std::wmemcpy(fresh->chars(), rep_->chars(), keep);
  fresh->size = static_cast<std::uint32_t>(keep);
  fresh->chars()[keep] = L'\0';
  release(rep_);
  rep_ = fresh;
  return fresh->chars();
}

// Checks neither of its conditions: the buffer must have no other holder, or their text would
// change too, and size must be within capacity. Without a buffer there is nothing to set.
void CStdStr::setSize(std::size_t size) noexcept {
  if (!rep_) return;
  rep_->size = static_cast<std::uint32_t>(size);
  rep_->chars()[size] = L'\0';
}

void CStdStr::assign(const wchar_t* text, std::size_t length) {
  // Comes before any use of text, so an empty view with a null pointer is fine here.
  if (length == 0) {
    Empty();
    return;
  }
  if (length > kMaxLength) throw std::bad_alloc();
  // The text may lie inside this string's own buffer: a buffer that stays is
  // written with a move, a new one is filled before the old one goes.
  if (rep_ && rep_->capacity >= length && onlyHolder(rep_->refs)) {
    std::wmemmove(rep_->chars(), text, length);
    // Only after the move, since the null could otherwise overwrite a character still to be
    // copied.
    setSize(length);
    return;
  }
  Rep* fresh = allocate(length);
  std::wmemcpy(fresh->chars(), text, length);
  fresh->size = static_cast<std::uint32_t>(length);
  fresh->chars()[length] = L'\0';
  release(rep_);
  rep_ = fresh;
}

void CStdStr::appendChars(const wchar_t* text, std::size_t length) {
  if (length == 0) return;
  const std::size_t size = static_cast<std::size_t>(GetLength());
  // Written as a subtraction because size + length could wrap around and pass the test.
  if (length > kMaxLength - size) throw std::bad_alloc();
  const std::size_t needed = size + length;
  if (rep_ && rep_->capacity >= needed && onlyHolder(rep_->refs)) {
    // In place: the text, even one inside this buffer, lies before the end.
    std::wmemmove(rep_->chars() + size, text, length);
    setSize(needed);
    return;
  }
  // Grows by half again at least, so that appending piece by piece stays linear.
  std::size_t capacity = rep_ ? rep_->capacity : 0;
  // A capacity of 10 grows to 15. A capacity of 1 stays 1 by this rule, so the next line raises it
  // to what is needed; a first append gets exactly its own length.
  capacity = capacity > kMaxLength / 2 ? kMaxLength : capacity + capacity / 2;
  if (capacity < needed) capacity = needed;
  Rep* fresh = allocate(capacity);
  if (size) std::wmemcpy(fresh->chars(), rep_->chars(), size);
  std::wmemcpy(fresh->chars() + size, text, length);  // the old buffer still holds the text
  fresh->size = static_cast<std::uint32_t>(needed);
  fresh->chars()[needed] = L'\0';
  release(rep_);
  rep_ = fresh;
}  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): the old buffer goes with its last holder

// Construction and assignment -----------------------------------------------------

CStdStr::CStdStr(const wchar_t* text) {
  // A resource id is a small number carried in the pointer, so it has to be recognised before
  // wcslen reads through it.
  if (TqIsResourceId(text)) {
    Load(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text)));
  } else if (text) {
    assign(text, std::wcslen(text));
  }
}

// The length is given, not measured, so even a null character makes a string of length 1.
CStdStr::CStdStr(wchar_t ch) { assign(&ch, 1); }

// Null characters within the length are kept. A null pointer gives an empty string whatever the
// length says.
CStdStr::CStdStr(const wchar_t* text, std::size_t length) {
  if (text) assign(text, length);
}

CStdStr::CStdStr(std::wstring_view text) { assign(text.data(), text.size()); }

CStdStr::CStdStr(const std::wstring& text) { assign(text.data(), text.size()); }

// Copies share one buffer and only the count changes. Methods that write must therefore first make
// sure they are the only holder, or move to a buffer of their own.
CStdStr::CStdStr(const CStdStr& other) noexcept : rep_(other.rep_) {
  if (rep_) hold(rep_->refs);
}

CStdStr& CStdStr::operator=(const CStdStr& other) noexcept {
  if (&other == this || other.rep_ == rep_) return *this;
  if (other.rep_) hold(other.rep_->refs);
  release(rep_);
  rep_ = other.rep_;
  return *this;
}

CStdStr& CStdStr::operator=(CStdStr&& other) noexcept {
  // Without this test a self-move would release the buffer and then lose the text.
  if (&other == this) return *this;
  release(rep_);
  // The other's hold passes over with the pointer, so the count stays as it is.
  rep_ = other.rep_;
  other.rep_ = nullptr;
  return *this;
}

// Unlike the constructor, this reads any non-null pointer as text and does not look for a resource
// id.
CStdStr& CStdStr::operator=(const wchar_t* text) {
  if (!text) {
    Empty();
    return *this;
  }
  assign(text, std::wcslen(text));
  return *this;
}

CStdStr& CStdStr::operator=(wchar_t ch) {
  assign(&ch, 1);
  return *this;
}

void CStdStr::Empty() noexcept {
  if (!rep_) return;
  // A shared buffer cannot be cut to zero, since the other holders would lose their text; this
  // string lets go of it instead.
  if (onlyHolder(rep_->refs)) {
    setSize(0);  // the buffer stays for what comes next
    return;
  }
  release(rep_);
  rep_ = nullptr;
}

// An index outside the text gives the null character, which a string may also contain, so the
// result alone does not mark the end.
wchar_t CStdStr::GetAt(int index) const noexcept {
  return index >= 0 && index < GetLength() ? rep_->chars()[index] : L'\0';
}

CStdStr& CStdStr::operator+=(const wchar_t* text) {
  if (text) appendChars(text, std::wcslen(text));
  return *this;
}

CStdStr& CStdStr::operator+=(const CStdStr& text) {
  if (!rep_ && text.rep_) return *this = text;  // nothing to keep: share the other's text
  std::wstring_view more = text.view();
  // Appending a string to itself works: the view points into the buffer that appendChars either
  // extends past its end or copies before releasing.
  appendChars(more.data(), more.size());
  return *this;
}

CStdStr& CStdStr::operator+=(wchar_t ch) {
  appendChars(&ch, 1);
  return *this;
}

CStdStr& CStdStr::Append(const wchar_t* text, std::size_t length) {
  if (text) appendChars(text, length);
  return *this;
}

// Keeps as much old text as fits: "abc" set to 5 keeps all three characters and leaves the last
// two for the caller to fill, set to 2 it keeps "ab". A negative length counts as 0, and even then
// the result is a real buffer, not null.
wchar_t* CStdStr::GetBufferSetLength(int length) {
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  const std::size_t size = static_cast<std::size_t>(GetLength());
  wchar_t* chars = reserveOwn(n, size < n ? size : n);
  setSize(n);
  return chars;
}

void CStdStr::ReleaseBuffer(int length) noexcept {
  if (!rep_ || !onlyHolder(rep_->refs)) return;  // never a shared buffer
  // A negative length means up to the first null character the caller wrote.
  std::size_t n = length < 0 ? std::wcslen(rep_->chars()) : static_cast<std::size_t>(length);
  // Can only shorten: after GetBufferSetLength(10), a length of 20 still gives 10.
  if (n > rep_->size) n = rep_->size;
  setSize(n);
}

bool CStdStr::Load(unsigned id, HINSTANCE module) {
  if (!module) module = AfxGetResourceHandle();
  // Loaded aside, so a failure leaves the present text alone. A resource that exists but is empty
  // also counts as a failure.
  CStdStr loaded = loadStringFromWin32ResourceDLL(module, id);
  if (loaded.IsEmpty()) return false;
  *this = std::move(loaded);
  return true;
}

void CStdStr::Fmt(const wchar_t* format, ...) {
  std::va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CStdStr::FormatV(const wchar_t* format, std::va_list args) {
  // The output is built apart from this string, so the format or an argument may point into its
  // buffer.
  std::wstring out;
  // The cap follows the format, not the arguments: "%s" allows 2 + 1023 = 1025 characters, and
  // longer output is cut there.
  std::size_t length = format ? std::wcslen(format) : 0;
  // A buffer of the format's length plus 1024 characters, its terminating null included.
  TqUt::formatWide(out, format, args, length + 1024 - 1);
  assign(out.data(), out.size());
}

// Comparing ------------------------------------------------------------------------

int CStdStr::CompareNoCase(const wchar_t* text) const {
  // The classic locale keeps the result the same whatever global locale the process sets;
  // CollateNoCase is the one that follows it.
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
  const wchar_t* other = text ? text : L"";
  const std::wstring_view mine = view();
  // This string ends at its length (it may hold null characters), the other
  // text at its first null character; neither is read further.
  for (std::size_t i = 0;; ++i) {
    // The shorter text comes first: "abc" against "ab" gives 1 here at index 2, and "ab" against
    // "abc" gives -1 on the next line.
    if (!other[i]) return i < mine.size() ? 1 : 0;
    if (i >= mine.size()) return -1;
    const wchar_t a = ct.tolower(mine[i]);
    const wchar_t b = ct.tolower(other[i]);
    if (a != b) return a < b ? -1 : 1;
  }
}

int CStdStr::CollateNoCase(const wchar_t* text) const {
  // Takes a copy of the global locale, so folding and collating use the same one even if it is
  // replaced meanwhile.
  std::locale global;
  std::wstring a = lowered(view(), global);
  std::wstring b = lowered(text ? text : L"", global);
  const auto& coll = std::use_facet<std::collate<wchar_t>>(global);
  return coll.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

// Comparing two such keys as plain strings orders them as CollateNoCase would, which saves folding
// again at each comparison in a sort. Keys made under different global locales do not compare
// meaningfully.
std::wstring CStdStr::CollateKeyNoCase() const {
  std::locale global;
  std::wstring a = lowered(view(), global);
  const auto& coll = std::use_facet<std::collate<wchar_t>>(global);
  return coll.transform(a.data(), a.data() + a.size());
}

// Changing in place ---------------------------------------------------------------

CStdStr& CStdStr::MakeUpper() {
  if (IsEmpty()) return *this;
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(std::locale());
  const std::size_t size = static_cast<std::size_t>(GetLength());
  // Separates this string from its copies before the mapping writes in place; they keep their
  // case.
  wchar_t* chars = reserveOwn(size, size);
  ct.toupper(chars, chars + size);
  return *this;
}

CStdStr& CStdStr::MakeLower() {
  if (IsEmpty()) return *this;
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(std::locale());
  const std::size_t size = static_cast<std::size_t>(GetLength());
  // As in MakeUpper, the buffer must be this string's own before it is written.
  wchar_t* chars = reserveOwn(size, size);
  ct.tolower(chars, chars + size);
  return *this;
}

CStdStr& CStdStr::TrimLeft() {
  std::locale global;
  std::wstring_view text = view();
  std::size_t i = 0;
  while (i < text.size() && std::isspace(text[i], global)) ++i;
  // The source lies in this string's own buffer, which assign allows: "  ab" moves two characters
  // from index 2 to 0. All blanks leave length 0 and an empty string; no blanks leave a shared
  // buffer shared.
  if (i) assign(text.data() + i, text.size() - i);
  return *this;
}

CStdStr& CStdStr::TrimRight() {
  std::locale global;
  std::wstring_view text = view();
  std::size_t n = text.size();
  while (n > 0 && std::isspace(text[n - 1], global)) --n;
  if (n < text.size()) assign(text.data(), n);
  return *this;
}

// The right end goes first, so that trimming the left has fewer characters to move.
CStdStr& CStdStr::Trim() { return TrimRight().TrimLeft(); }

CStdStr& CStdStr::TrimRight(wchar_t ch) {
  std::wstring_view text = view();
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ch) --n;
  if (n < text.size()) assign(text.data(), n);
  return *this;
}

// Searching and replacing ------------------------------------------------------------

int CStdStr::Find(const wchar_t* text, int start) const {
  // Empty search text is never found, where the view's own find would report a match at start.
  if (!text || !*text) return -1;
  if (start < 0) start = 0;
  if (start > GetLength()) return -1;
  std::size_t at = view().find(text, static_cast<std::size_t>(start));
  return at == std::wstring_view::npos ? -1 : static_cast<int>(at);
}

int CStdStr::Find(wchar_t ch, int start) const {
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  std::size_t at = view().find(ch, static_cast<std::size_t>(start));
  return at == std::wstring_view::npos ? -1 : static_cast<int>(at);
}

int CStdStr::Replace(const wchar_t* oldText, const wchar_t* newText) {
  if (!oldText || !*oldText) return 0;
  std::wstring from(oldText);
  std::wstring to(newText ? newText : L"");  // copies: either may point into this string
  // Stays valid through the loop because this string is not changed until the final assign.
  std::wstring_view text = view();
  std::size_t at = text.find(from);
  if (at == std::wstring_view::npos) return 0;
  std::wstring out;
  out.reserve(text.size());
  std::size_t done = 0;
  int count = 0;
  while (at != std::wstring_view::npos) {
    out.append(text, done, at - done);
    out += to;
    done = at + from.size();
    ++count;
    // The search resumes after the match in the old text, so inserted text is never matched again.
    // Replacing "aa" by "b" in "aaa" matches at 0, goes on from 2, finds no more and gives "ba"
    // with a count of 1.
    at = text.find(from, done);
  }
  out.append(text.substr(done));
  assign(out.data(), out.size());
  return count;
}

CStdStr CStdStr::Left(int count) const {
  if (count <= 0) return {};
  // Asking for the whole text shares the buffer instead of copying it.
  if (static_cast<std::size_t>(count) >= static_cast<std::size_t>(GetLength())) return *this;
  return CStdStr(view().substr(0, static_cast<std::size_t>(count)));
}

// A negative count means to the end. In "abcdef", Mid(2, 3) is "cde" and Mid(4, 9) is "ef", as
// substr stops at the end.
CStdStr CStdStr::Mid(int first, int count) const {
  if (first < 0) first = 0;
  // Also keeps substr from throwing, as it does for a start past the end.
  if (first >= GetLength()) return {};
  if (first == 0 && (count < 0 || count >= GetLength())) return *this;
  std::size_t n = count < 0 ? std::wstring_view::npos : static_cast<std::size_t>(count);
  return CStdStr(view().substr(static_cast<std::size_t>(first), n));
}

CStdStr CStdStr::Right(int count) const {
  if (count <= 0) return {};
  std::size_t n = static_cast<std::size_t>(count);
  std::wstring_view text = view();
  // Must come before the subtraction below, which would wrap for a count above the length.
  // Right(2) of "abcdef" starts at 6 - 2 = 4.
  if (n >= text.size()) return *this;
  return CStdStr(text.substr(text.size() - n));
}

CStdStr operator+(const CStdStr& a, const CStdStr& b) {
  // Starts by sharing a's buffer; the append then finds it shared and builds a new one, so a keeps
  // its text.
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
  // Uses the constructor, so a resource id on the left loads its string.
  CStdStr out(a);
  out += b;
  return out;
}

// TqString: the drawing database's own wide string class.
#include <tqhost/base/TqString.h>

TqString::TqString(const wchar_t* text) : text_(text ? text : L"") {}

TqString::TqString(std::wstring_view text) : text_(text) {}

TqString& TqString::operator=(const wchar_t* text) {
  if (!text) {
    text_.clear();
  } else {
    std::wstring copy(text);  // the text may point into this string
    text_.swap(copy);
  }
  return *this;
}

TqString& TqString::operator+=(const wchar_t* text) {
  if (text) {
    std::wstring copy(text);
    text_ += copy;
  }
  return *this;
}

TqString& TqString::operator+=(wchar_t ch) {
  text_.push_back(ch);
  return *this;
}

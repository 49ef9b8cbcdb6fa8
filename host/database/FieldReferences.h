// Writing and reading child references. Private to the host library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TqHost {

inline constexpr std::wstring_view kFieldStartMarker = L"<<";
inline constexpr std::wstring_view kFieldEndMarker = L">>";

// Appends a reference of the type (1 to 4) with the number.
void appendReference(std::wstring& out, int type, unsigned number);
// The most characters that appendReference writes.
inline constexpr std::size_t kLongestReference = 2 + 1 + 8 + 1 + 10 + 2;
// Reads a reference that begins at `at`; its type, number and length on success.
bool readReference(std::wstring_view text, std::size_t at, int& type, unsigned& number, std::size_t& length);

}  // namespace TqHost

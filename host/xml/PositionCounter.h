// Where each node starts in a document: the line and column counter of the
// builder. Private to the host's XML tree.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TqXmlBuild {

// Where a node starts in the input: line and column as the parser counts them
// (1-based, columns in characters), and the byte offset.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::uint32_t offset = 0;
};

// Counts lines and columns over a document in UTF-8 as the parser counts
// them: a line ends at LF, at CR LF and at a lone CR; a column is a character
// (a byte that is no continuation byte). It moves forward from one position to
// the next, so that a whole parse reads each byte once, sixteen at a time
// where the processor compares that many at once.
class PositionCounter {
public:
  PositionCounter() = default;
  PositionCounter(const char* input, std::size_t size) : input_(input), size_(size) {}

  std::uint64_t line() const { return line_; }
  std::uint64_t column() const { return column_; }  // 0-based, as the parser gives it

  // Moves to `offset`, at most the input's size. An offset behind the current
  // one (no parse gives one) is counted again from the start.
  void moveTo(std::size_t offset) {
    if (offset < offset_) *this = PositionCounter(input_, size_);
    const char* p = input_ + offset_;
    const char* const end = input_ + offset;
    offset_ = offset;
#if defined(__SSE2__)
    while (end - p >= 16) {
      block(p, 16);
      p += 16;
    }
    // The last bytes, in a block read past `end` when the input goes on.
    if (p < end && input_ + size_ - p >= 16) {
      block(p, static_cast<unsigned>(end - p));
      return;
    }
#endif
    bytes(p, end);
  }

private:
  static unsigned ones(unsigned bits) {
    unsigned n = 0;
    for (; bits != 0; bits &= bits - 1) ++n;
    return n;
  }

#if defined(__SSE2__)
  // The first `take` of the sixteen bytes at `p`.
  void block(const char* p, unsigned take) {
    const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned keep = (1u << take) - 1;
    const auto mask = [&](__m128i matches) { return static_cast<unsigned>(_mm_movemask_epi8(matches)) & keep; };
    const unsigned lf = mask(_mm_cmpeq_epi8(bytes16, _mm_set1_epi8('\n')));
    const unsigned cr = mask(_mm_cmpeq_epi8(bytes16, _mm_set1_epi8('\r')));
    const unsigned continuation = mask(_mm_cmpeq_epi8(_mm_and_si128(bytes16, _mm_set1_epi8(static_cast<char>(0xC0))),
                                                      _mm_set1_epi8(static_cast<char>(0x80))));
    if (cr != 0) {
      bytes(p, p + take);  // byte by byte (a CR LF document takes this way at each line)
      return;
    }
    if (lf == 0) {
      column_ += take - ones(continuation);
    } else {
      line_ += ones(lf) - (afterCr_ && (lf & 1) != 0 ? 1 : 0);  // the LF of a CR LF ends no line
      const unsigned last = 31 - static_cast<unsigned>(__builtin_clz(lf));
      column_ = take - 1 - last - ones(continuation >> (last + 1));
    }
    afterCr_ = false;
  }
#endif

  void bytes(const char* p, const char* end) {
    for (; p < end; ++p) {
      const auto byte = static_cast<unsigned char>(*p);
      if (byte == '\n') {
        if (!afterCr_) ++line_;
        column_ = 0;
      } else if (byte == '\r') {
        ++line_;
        column_ = 0;
      } else if ((byte & 0xC0) != 0x80) {
        ++column_;
      }
      afterCr_ = byte == '\r';
    }
  }

  const char* input_ = nullptr;
  std::size_t size_ = 0;
  std::size_t offset_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 0;
  bool afterCr_ = false;  // the last byte passed over was a CR
};

}  // namespace TqXmlBuild

// The sizes and limits of the host's XML tree, in one place. Private to the host.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "system/SystemServices.h"

namespace TqXmlTuning {

// Limits that keep the memory of a hostile document in proportion to its size:
// the parser keeps about a hundred bytes for each open element and the tree
// some two hundred for each distinct name, where the document spends a few
// bytes on either. A catalog nests a handful of levels and uses a few dozen names.
inline constexpr std::size_t kMaxDepth = 10000;
inline constexpr std::size_t kMaxNames = std::size_t{1} << 16;

// The largest document the tree takes (2 GB): its nodes count bytes and lines in 32 bits.
inline constexpr std::uint64_t kMaxDocument = INT_MAX - 1;
// The largest document that the parser takes in one piece. In one piece the
// parser works fastest and the builder counts lines and columns itself; the
// buffer, as large as the document, goes when the parse ends, before the
// tree's readers take their memory. A larger document comes in pieces, so that
// the buffer stays small however large the document.
inline constexpr std::uint64_t kWholeDocument = std::uint64_t{256} * 1024 * 1024;
// The first piece of a document read in pieces; pieces double while the parser
// keeps much of one to read again.
inline constexpr std::size_t kFirstPiece = std::size_t{256} * 1024;
// From this size on, a buffer of the parser is mapped as huge pages.
inline constexpr std::size_t kMappedParserBlock = std::size_t{8} * 1024 * 1024;

// The pool of strings and attributes: blocks grow from this size by doubling
// up to a huge page, mapped on its own.
inline constexpr std::size_t kFirstPoolBlock = std::size_t{16} * 1024;
inline constexpr std::size_t kHugeBlock = TqSystem::kHugePage;
// Nodes live in blocks of this size, aligned to it; the first few are taken one
// by one, later ones are cut from mappings of huge pages.
inline constexpr std::size_t kNodeBlockBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kSingleNodeBlocks = 8;
// Attributes are kept in arrays of this many, carved out of the pool.
inline constexpr std::uint32_t kAttributesPerChunk = 1024;

// The builder's caches: texts up to this many bytes met again lately are held
// once, in a table of this many slots; names and attribute names likewise.
inline constexpr std::size_t kSharedTextMax = 64;
inline constexpr std::size_t kRecentTexts = 4096;
inline constexpr std::size_t kRecentNames = 256;
inline constexpr std::size_t kRecentAttributes = 64;

}  // namespace TqXmlTuning

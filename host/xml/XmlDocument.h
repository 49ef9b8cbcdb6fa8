// The storage of a parsed document: its nodes, attributes, names and texts.
// Private to the host's XML tree.
//
// A document keeps its nodes in arrays of small records that refer to each
// other by index: the children of a node lie next to each other, so a child is
// found by its index at once. Names are held once per document and known by
// number; texts and names live in one pool of large blocks, and a short text
// met again is held once. Tearing down frees the blocks, without recursion
// however deep the nesting.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tqhost/xml/XmlTree.h>
#include "xml/XmlTuning.h"

struct TqXmlDocument;

// One node. Indexes name other nodes of the same document; what a node holds
// besides its kind, name and line depends on the kind.
struct TqXmlNode {
  std::uint32_t parent;    // index of the parent; kNoNode for the document
  std::uint32_t line;      // 1-based; 0 for the document
  std::uint32_t column;    // 1-based, in characters as the parser counts them; 0 for the document
  std::uint32_t offset;    // bytes from the start of the input
  std::uint32_t kindName;  // the kind in the top 4 bits, the name's number below them (0: none)
  std::uint32_t a;         // document, element, document type: index of the first child
  std::uint32_t b;         // the same: number of children
  std::uint32_t c;         // element: index of the first attribute
  std::uint32_t d;         // element: number of attributes
  // Text, CDATA section, comment and processing instruction keep their text's
  // address in a and b instead.
};
static_assert(sizeof(TqXmlNode) == 36, "nodes stay small: a large document is mostly nodes");

namespace TqXmlStore {

inline constexpr std::uint32_t kNoNode = UINT32_MAX;
inline constexpr std::uint32_t kNameBits = 28;
inline constexpr std::uint32_t kNameMask = (1u << kNameBits) - 1;

// Thrown when a document outgrows the numbers that its nodes use, or the
// limits of the tree; `what` says which.
struct TooLargeForTree {
  const wchar_t* what = L"document too large";
};

inline TqXmlNodeKind kindOf(const TqXmlNode& node) { return static_cast<TqXmlNodeKind>(node.kindName >> kNameBits); }
inline std::uint32_t nameOf(const TqXmlNode& node) { return node.kindName & kNameMask; }
inline std::uint32_t makeKindName(TqXmlNodeKind kind, std::uint32_t name) {
  return (static_cast<std::uint32_t>(kind) << kNameBits) | name;
}
inline bool hasChildren(TqXmlNodeKind kind) {
  return kind == TqXmlNodeKind::Document || kind == TqXmlNodeKind::Element || kind == TqXmlNodeKind::DocumentType;
}
inline bool hasText(TqXmlNodeKind kind) {
  return kind == TqXmlNodeKind::Text || kind == TqXmlNodeKind::CDataSection || kind == TqXmlNodeKind::Comment ||
         kind == TqXmlNodeKind::ProcessingInstruction;
}

// The reference count of a string of the tree, which is never counted: a
// text, or a name of the document (which carries its numbers in front of it).
inline constexpr std::int32_t kTreeString = -1;
inline constexpr std::int32_t kTreeName = -3;

// A name of the document as its string: the document and the name's numbers,
// then the string itself. The string that a node hands out for its name is
// this one, so a caller that passes it back is known at once.
struct NameHeader {
  const TqXmlDocument* doc;
  std::uint32_t exact;   // the name's number
  std::uint32_t folded;  // the number of its case-folded form
};
inline const NameHeader* nameHeaderOf(CFStringRef string) {
  if (!string || string->refs != kTreeName) return nullptr;
  return reinterpret_cast<const NameHeader*>(reinterpret_cast<const char*>(string) - sizeof(NameHeader));
}
static_assert(sizeof(NameHeader) % alignof(TqCFString) == 0);

// A string's address kept in two 32-bit halves of a record.
inline void storeString(std::uint32_t* halves, CFStringRef string) {
  auto bits = reinterpret_cast<std::uintptr_t>(string);
  halves[0] = static_cast<std::uint32_t>(bits);
  halves[1] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(bits) >> 32);
}
inline CFStringRef loadString(const std::uint32_t* halves) {
  auto bits = static_cast<std::uintptr_t>(halves[0] | static_cast<std::uint64_t>(halves[1]) << 32);
  return reinterpret_cast<CFStringRef>(bits);
}
// A string's bytes, read in place.
inline std::string_view bytesOf(CFStringRef string) { return std::string_view(string->bytes(), string->size); }

// One attribute: the number of its name and the address of its value.
struct Attribute {
  std::uint32_t name;
  std::uint32_t value[2];
};

// Bump allocator for strings and attribute arrays; nothing is freed before the
// whole pool. Blocks grow from small (a small document stays small) to a huge
// page; blocks of that size are mapped on their own, aligned, and offered to
// the system as huge pages, so that a large document costs few page faults.
class Pool {
public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();

  // `align` is a power of two.
  void* allocate(std::size_t size, std::size_t align) {
    std::size_t pad = padding(next_, align);
    if (!next_ || size + pad > left_) {
      if (size + align > nextSize_ / 4) return ownBlock(size + align, align);
      newBlock();
      pad = padding(next_, align);
    }
    char* at = next_ + pad;
    next_ = at + size;
    left_ -= size + pad;
    return at;
  }

private:
  static std::size_t padding(const char* at, std::size_t align) {
    return (0 - reinterpret_cast<std::uintptr_t>(at)) & (align - 1);
  }

  struct Block {
    char* base;
    std::size_t size;
    bool mapped;
  };

  void newBlock();
  void* ownBlock(std::size_t size, std::size_t align);

  std::vector<Block> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t nextSize_ = TqXmlTuning::kFirstPoolBlock;
};

// Nodes live in blocks aligned to their size, each opening with its document,
// so that a node finds its document from its address alone. The nodes fill
// their block.
struct NodeBlockHeader {
  TqXmlDocument* doc;
  std::uint32_t first;   // the index of the block's first node
  std::uint32_t mapped;  // 1 for a block cut from a mapping, which goes with its mapping
};
inline constexpr std::uint32_t kNodesPerBlock =
    static_cast<std::uint32_t>((TqXmlTuning::kNodeBlockBytes - sizeof(NodeBlockHeader)) / sizeof(TqXmlNode));
struct NodeBlock {
  NodeBlockHeader header;
  TqXmlNode nodes[kNodesPerBlock];
};
static_assert(sizeof(NodeBlock) <= TqXmlTuning::kNodeBlockBytes);
inline constexpr std::size_t kNodeBlocksPerMapping = TqSystem::kHugePage / TqXmlTuning::kNodeBlockBytes;

// A name of the document: its string and the number of its case-folded form.
struct NameEntry {
  CFStringRef string;
  std::uint32_t folded;
};

struct ViewHash {
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
  std::size_t operator()(std::u32string_view text) const noexcept { return std::hash<std::u32string_view>()(text); }
};

}  // namespace TqXmlStore

struct TqXmlDocument {
  TqXmlDocument() = default;
  TqXmlDocument(const TqXmlDocument&) = delete;
  TqXmlDocument& operator=(const TqXmlDocument&) = delete;
  ~TqXmlDocument();

  TqXmlNode& node(std::uint32_t index) const {
    return nodeBlocks[index / TqXmlStore::kNodesPerBlock]->nodes[index % TqXmlStore::kNodesPerBlock];
  }
  // A new block at the end of the node blocks, for the nodes from `first` on.
  TqXmlStore::NodeBlock& newNodeBlock(std::uint32_t first);

  const TqXmlStore::Attribute& attribute(std::uint32_t index) const {
    return attributeChunks[index / TqXmlTuning::kAttributesPerChunk][index % TqXmlTuning::kAttributesPerChunk];
  }
  CFStringRef nameString(std::uint32_t name) const { return name ? names[name].string : nullptr; }

  // The number of a name as written; 0 when no node of the document has it.
  std::uint32_t findExact(std::string_view name) const {
    auto it = exactNames.find(name);
    return it == exactNames.end() ? 0 : it->second;
  }
  // A string of the pool: its header, then its bytes and a terminating null byte.
  CFStringRef makeString(std::string_view text);
  // A new name (one that findExact does not know) and its number.
  std::uint32_t addName(std::string_view name);

  TqXmlStore::Pool pool;
  std::vector<TqXmlStore::NodeBlock*> nodeBlocks;
  std::vector<char*> nodeMappings;  // of huge pages, each cut into blocks
  std::size_t mappingLeft = 0;      // blocks still to cut from the last mapping
  std::uint32_t nodeCount = 0;
  std::vector<TqXmlStore::Attribute*> attributeChunks;  // in the pool
  std::uint32_t attributeCount = 0;
  std::vector<TqXmlStore::NameEntry> names{TqXmlStore::NameEntry{nullptr, 0}};           // by number; 0 is no name
  std::unordered_map<std::string_view, std::uint32_t, TqXmlStore::ViewHash> exactNames;  // views of the pool's strings
  std::unordered_map<std::u32string_view, std::uint32_t, TqXmlStore::ViewHash> foldedNames;  // folded forms in the pool
  std::uint32_t foldedCount = 0;
  int refs = 1;
};

namespace TqXmlStore {

inline NodeBlock* blockOf(const TqXmlNode* node) {
  return reinterpret_cast<NodeBlock*>(reinterpret_cast<std::uintptr_t>(node) & ~(TqXmlTuning::kNodeBlockBytes - 1));
}
inline TqXmlDocument& documentOf(const TqXmlNode* node) { return *blockOf(node)->header.doc; }

}  // namespace TqXmlStore

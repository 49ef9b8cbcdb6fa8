// The platform's XML tree, built from the events of the expat parser.
//
// A document keeps its nodes in arrays of small records that refer to each
// other by index: the children of a node lie next to each other, so a child is
// found by its index at once. Names are held once per document and known by
// number; texts and names live in one pool of large blocks, and a short text
// met again is held once. Building is a run of appends and tearing down frees
// the blocks, without recursion however deep the nesting.
#include <tqhost/xml/XmlTree.h>

#include <expat.h>
#include <fcntl.h>
#include <iconv.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <tqhost/base/StringUtil.h>
#include <tqhost/xml/CaseFold.h>
#include "runtime/HostState.h"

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

namespace {

constexpr std::uint32_t kNoNode = UINT32_MAX;
constexpr std::uint32_t kNameBits = 28;
constexpr std::uint32_t kNameMask = (1u << kNameBits) - 1;

// Thrown when a document outgrows the numbers that its nodes use, or the
// limits below; `what` says which.
struct TooLargeForTree {
  const wchar_t* what = L"document too large";
};

// Limits that keep the memory of a hostile document in proportion to its size:
// the parser keeps about a hundred bytes for each open element and the tree
// some two hundred for each distinct name, where the document spends a few
// bytes on either. A catalog nests a handful of levels and uses a few dozen names.
constexpr std::size_t kMaxDepth = 10000;
constexpr std::size_t kMaxNames = std::size_t{1} << 16;

TqXmlNodeKind kindOf(const TqXmlNode& node) { return static_cast<TqXmlNodeKind>(node.kindName >> kNameBits); }
std::uint32_t nameOf(const TqXmlNode& node) { return node.kindName & kNameMask; }
std::uint32_t makeKindName(TqXmlNodeKind kind, std::uint32_t name) {
  return (static_cast<std::uint32_t>(kind) << kNameBits) | name;
}
bool hasChildren(TqXmlNodeKind kind) {
  return kind == TqXmlNodeKind::Document || kind == TqXmlNodeKind::Element || kind == TqXmlNodeKind::DocumentType;
}
bool hasText(TqXmlNodeKind kind) {
  return kind == TqXmlNodeKind::Text || kind == TqXmlNodeKind::CDataSection || kind == TqXmlNodeKind::Comment ||
         kind == TqXmlNodeKind::ProcessingInstruction;
}

// The reference count of a string of the tree, which is never counted: one
// node holds it, or several.
constexpr std::int32_t kTreeString = -1;
constexpr std::int32_t kSharedTreeString = -2;

// A string's address kept in two 32-bit halves of a record.
void storeString(std::uint32_t* halves, CFStringRef string) {
  auto bits = reinterpret_cast<std::uintptr_t>(string);
  halves[0] = static_cast<std::uint32_t>(bits);
  halves[1] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(bits) >> 32);
}
CFStringRef loadString(const std::uint32_t* halves) {
  auto bits = static_cast<std::uintptr_t>(halves[0] | static_cast<std::uint64_t>(halves[1]) << 32);
  return reinterpret_cast<CFStringRef>(bits);
}

// One attribute: the number of its name and the address of its value.
struct Attribute {
  std::uint32_t name;
  std::uint32_t value[2];
};

// The size of the system's huge pages.
constexpr std::size_t kHugePage = std::size_t{2} * 1024 * 1024;

// A mapping of `size` bytes that starts on a huge page, advised as huge
// pages, so that the system fills it a huge page at a time: a large buffer
// costs few page faults. Null when the system gives none.
char* mapHugePages(std::size_t size) {
  if (size > SIZE_MAX - kHugePage) return nullptr;
  void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(raw);
  std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  std::uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(aligned);
}

// How many processors this process may run on (its affinity mask, which a
// container or taskset narrows), at least one: work is spread over threads
// only where they can run at once.
unsigned usableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Mappings of one huge page each, made and filled with their page on a
// thread of their own ahead of their use, so that the builder of a large
// document does not wait while the system clears each page that it touches
// first. A mapping taken is the taker's, to unmap. The thread runs from
// start() to stop(), which unmaps the mappings still waiting.
class HugePageSupply {
public:
  HugePageSupply() = default;
  HugePageSupply(const HugePageSupply&) = delete;
  HugePageSupply& operator=(const HugePageSupply&) = delete;
  ~HugePageSupply() { stop(); }

  // Starts the thread; without one to be had, take() gives null.
  void start() noexcept {
    if (thread_.joinable()) return;
    try {
      thread_ = std::thread([this] { run(); });
    } catch (...) {
      // No thread: the takers map their own.
    }
  }
  // A mapping of kHugePage bytes whose page is in place; null when none is
  // ready (the caller maps its own).
  char* take() noexcept {
    if (!thread_.joinable()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (ready_ == 0) return nullptr;
    char* mapping = waiting_[--ready_];
    wake_.notify_one();
    return mapping;
  }
  void stop() noexcept {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    for (std::size_t i = 0; i < ready_; ++i) ::munmap(waiting_[i], kHugePage);
    ready_ = 0;
  }

private:
  static constexpr std::size_t kAhead = 2;
  void run() noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || ready_ < kAhead; });
      if (stopping_) return;
      lock.unlock();
      char* mapping = mapHugePages(kHugePage);
      // A byte written on each small page brings in the page (the huge one
      // at the first).
      if (mapping)
        for (std::size_t at = 0; at < kHugePage; at += 4096) static_cast<volatile char*>(mapping)[at] = 0;
      lock.lock();
      if (!mapping) return;  // the system gives no more: the takers map their own
      waiting_[ready_++] = mapping;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  char* waiting_[kAhead] = {};
  std::size_t ready_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

// Bump allocator for strings and attribute arrays; nothing is freed before the
// whole pool. Blocks grow from small (a small document stays small) to 2 MB;
// blocks of that size are mapped on their own, aligned, and offered to the
// system as huge pages, so that a large document costs few page faults.
class Pool {
public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    for (const Block& block : blocks_) {
      if (block.mapped)
        ::munmap(block.base, block.size);
      else
        ::operator delete(block.base);
    }
  }

  // Where huge pages come from, when they are made ahead.
  void supplyFrom(HugePageSupply* supply) { supply_ = supply; }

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
  static constexpr std::size_t kFirstBlock = std::size_t{16} * 1024;
  static constexpr std::size_t kHugeBlock = kHugePage;

  // The list has room for the new block before the block is made, so that
  // a block once made is always in the list and goes with the pool. Blocks
  // are not cleared: every piece is written before it is read.
  void newBlock() {
    blocks_.reserve(blocks_.size() + 1);
    std::size_t size = nextSize_;
    char* base = nullptr;
    if (size == kHugeBlock && supply_) base = supply_->take();
    if (!base && size >= kHugeBlock) base = mapHugePages(size);
    bool mapped = base != nullptr;
    if (!base) base = static_cast<char*>(::operator new(size));
    blocks_.push_back({base, size, mapped});
    if (nextSize_ < kHugeBlock) nextSize_ *= 2;
    next_ = base;
    left_ = size;
  }
  // A block of its own for a large piece, so that the current block stays in use.
  void* ownBlock(std::size_t size, std::size_t align) {
    blocks_.reserve(blocks_.size() + 1);
    char* base = static_cast<char*>(::operator new(size));
    blocks_.push_back({base, size, false});
    return base + padding(base, align);
  }

  std::vector<Block> blocks_;
  HugePageSupply* supply_ = nullptr;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t nextSize_ = kFirstBlock;
};

// Nodes live in blocks aligned to their size, each opening with its document,
// so that a node finds its document from its address alone. The nodes fill
// their block. The first blocks of a document are taken one by one; later
// ones are cut from mappings of huge pages, so that a large document costs
// few page faults.
constexpr std::size_t kNodeBlockBytes = std::size_t{64} * 1024;
struct NodeBlockHeader {
  TqXmlDocument* doc;
  std::uint32_t first;   // the index of the block's first node
  std::uint32_t mapped;  // 1 for a block cut from a mapping, which goes with its mapping
};
constexpr std::uint32_t kNodesPerBlock =
    static_cast<std::uint32_t>((kNodeBlockBytes - sizeof(NodeBlockHeader)) / sizeof(TqXmlNode));
struct NodeBlock {
  NodeBlockHeader header;
  TqXmlNode nodes[kNodesPerBlock];
};
static_assert(sizeof(NodeBlock) <= kNodeBlockBytes);
// Blocks taken one by one before they are cut from mappings of huge pages.
constexpr std::size_t kSingleNodeBlocks = 8;
constexpr std::size_t kNodeBlocksPerMapping = kHugePage / kNodeBlockBytes;

// Attributes are kept in arrays of this many, carved out of the pool.
constexpr std::uint32_t kAttributesPerChunk = 1024;

// A name of the document: its string and the number of its case-folded form.
struct NameEntry {
  CFStringRef string;
  std::uint32_t folded;
};

struct ViewHash {
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
  std::size_t operator()(std::u32string_view text) const noexcept { return std::hash<std::u32string_view>()(text); }
};

}  // namespace

struct TqXmlDocument {
  TqXmlDocument() { pool.supplyFrom(&supply); }
  TqXmlDocument(const TqXmlDocument&) = delete;
  TqXmlDocument& operator=(const TqXmlDocument&) = delete;
  ~TqXmlDocument() {
    for (NodeBlock* block : nodeBlocks)
      if (!block->header.mapped) ::operator delete(block, std::align_val_t(kNodeBlockBytes));
    for (char* mapping : nodeMappings) ::munmap(mapping, kHugePage);
  }

  TqXmlNode& node(std::uint32_t index) const {
    return nodeBlocks[index / kNodesPerBlock]->nodes[index % kNodesPerBlock];
  }

  // A new block at the end of the node blocks, for the nodes from `first` on.
  NodeBlock& newNodeBlock(std::uint32_t first) {
    nodeBlocks.reserve(nodeBlocks.size() + 1);
    void* block = nullptr;
    std::uint32_t mapped = 0;
    if (nodeBlocks.size() >= kSingleNodeBlocks) {
      if (mappingLeft == 0) {
        nodeMappings.reserve(nodeMappings.size() + 1);
        char* mapping = supply.take();
        if (!mapping) mapping = mapHugePages(kHugePage);
        if (mapping) {
          nodeMappings.push_back(mapping);
          mappingLeft = kNodeBlocksPerMapping;
        }
      }
      if (mappingLeft > 0) {
        block = nodeMappings.back() + (kNodeBlocksPerMapping - mappingLeft) * kNodeBlockBytes;
        --mappingLeft;
        mapped = 1;
      }
    }
    if (!block) block = ::operator new(sizeof(NodeBlock), std::align_val_t(kNodeBlockBytes));
    auto* made = static_cast<NodeBlock*>(block);
    made->header = NodeBlockHeader{this, first, mapped};
    nodeBlocks.push_back(made);
    return *made;
  }
  const Attribute& attribute(std::uint32_t index) const {
    return attributeChunks[index / kAttributesPerChunk][index % kAttributesPerChunk];
  }
  CFStringRef nameString(std::uint32_t name) const { return name ? names[name].string : nullptr; }

  // The number of a name as written; 0 when no node of the document has it.
  std::uint32_t findExact(std::string_view name) const {
    auto it = exactNames.find(name);
    return it == exactNames.end() ? 0 : it->second;
  }
  // The number of a name's case-folded form; 0 when no node has it in any case.
  std::uint32_t findFolded(std::string_view name) const {
    if (std::uint32_t exact = findExact(name)) return names[exact].folded;
    auto it = foldedNames.find(TqUt::foldedCharacters(name));
    return it == foldedNames.end() ? 0 : it->second;
  }

  HugePageSupply supply;  // huge pages made ahead while the tree is built
  Pool pool;
  std::vector<NodeBlock*> nodeBlocks;
  std::vector<char*> nodeMappings;  // of huge pages, each cut into blocks
  std::size_t mappingLeft = 0;      // blocks still to cut from the last mapping
  std::uint32_t nodeCount = 0;
  std::vector<Attribute*> attributeChunks;  // in the pool
  std::uint32_t attributeCount = 0;
  std::vector<NameEntry> names{NameEntry{nullptr, 0}};                           // by number; 0 is no name
  std::unordered_map<std::string_view, std::uint32_t, ViewHash> exactNames;      // views of the pool's strings
  std::unordered_map<std::u32string_view, std::uint32_t, ViewHash> foldedNames;  // folded forms in the pool
  std::uint32_t foldedCount = 0;
  int refs = 1;
};

namespace {

NodeBlock* blockOf(const TqXmlNode* node) {
  return reinterpret_cast<NodeBlock*>(reinterpret_cast<std::uintptr_t>(node) & ~(kNodeBlockBytes - 1));
}
TqXmlDocument& documentOf(const TqXmlNode* node) { return *blockOf(node)->header.doc; }

// Where a node starts in the input: line and column as the parser counts them
// (1-based, columns in characters), and the byte offset.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::uint32_t offset = 0;
};

bool isXmlSpace(char c) {
  constexpr std::uint64_t kSpaces = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r';
  auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (kSpaces >> byte & 1);
}

// True when the bytes are all white space. Indentation is mostly spaces, taken
// eight and four at a time.
bool isBlank(const char* s, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s + i, sizeof word);
    if (word != 0x2020202020202020ull) break;
  }
  if (i + 4 <= n) {
    std::uint32_t word;
    std::memcpy(&word, s + i, sizeof word);
    if (word == 0x20202020u) i += 4;
  }
  for (; i < n; ++i)
    if (!isXmlSpace(s[i])) return false;
  return true;
}

// A string's bytes, read in place (the exported reader is for other modules).
std::string_view bytesOf(CFStringRef string) { return std::string_view(string->bytes(), string->size); }

std::uint64_t load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::uint32_t load32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A quick hash of a short text, for the caches of the builder.
std::uint64_t shortHash(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n > 8) {
    h = (h ^ load64(p)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    p += 8;
    n -= 8;
  }
  // The last one to eight bytes, read as two loads that may overlap.
  std::uint64_t tail = 0;
  if (n >= 4)
    tail = load32(p) | static_cast<std::uint64_t>(load32(p + n - 4)) << 32;
  else if (n > 0)
    tail = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
           static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

// True when two texts are the same but for the case of ASCII letters, as the
// parser compares the names of encodings.
bool sameLetters(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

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

// Builds a document from the parser's events. Every handler catches what it
// throws (allocation, or a document too large for the tree's numbers) and
// stops the parser: no exception may pass through the parser's C frames.
//
// The children of each open node wait in `pending_` until the node closes;
// then they move, side by side, to the document's node arrays, and the
// closing node learns where they went. A node's own index is known only when
// its parent closes, so that is when its children learn their parent.
class Builder {
public:
  Builder(XML_Parser parser, unsigned options) : parser_(parser), options_(options) {
    doc_ = std::make_unique<TqXmlDocument>();
    // The document is node 0; its record is written when the parse ends.
    std::uint32_t index = appendNodes(nullptr, 1);
    TqXmlNode& document = doc_->node(index);
    document = TqXmlNode{kNoNode, 0, 0, 0, makeKindName(TqXmlNodeKind::Document, 0), 0, 0, 0, 0};
    open_.push_back({kNoNode, 0});
  }

  bool failed() const { return failed_; }
  TqXmlStatus failure() const { return failure_; }
  const wchar_t* failureText() const { return failureText_; }

  // The innermost element still open: the one that a stray end tag or the end
  // of the input leaves unclosed. False when none is.
  bool openElement(std::string_view& name, std::uint32_t& line) const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      if (it->node == kNoNode) continue;
      const TqXmlNode& node = pending_[it->node];
      if (kindOf(node) != TqXmlNodeKind::Element) continue;
      name = bytesOf(doc_->nameString(nameOf(node)));
      line = node.line;
      return true;
    }
    return false;
  }

  // Closes the last text run and whatever is still open, the document last.
  std::unique_ptr<TqXmlDocument> finish() {
    flushText();
    while (open_.size() > 1) close();
    std::size_t count = pending_.size();
    std::uint32_t first = placeChildren(0, count, 0);
    TqXmlNode& document = doc_->node(0);
    document.a = first;
    document.b = static_cast<std::uint32_t>(count);
    pending_.clear();
    open_.clear();
    doc_->supply.stop();
    return std::move(doc_);
  }

  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** atts) {
    static_cast<Builder*>(self)->guard([&](Builder& b) { b.startElement(name, atts); });
  }
  static void XMLCALL onEnd(void* self, const XML_Char*) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.flushText();
      if (b.open_.size() > 1) b.close();
    });
  }
  static void XMLCALL onText(void* self, const XML_Char* s, int len) {
    static_cast<Builder*>(self)->guard([&](Builder& b) { b.characters(s, len); });
  }
  static void XMLCALL onComment(void* self, const XML_Char* data) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.flushText();
      CFStringRef text = b.text(data);
      TqXmlNode& node = b.newNode(TqXmlNodeKind::Comment, 0, b.currentPosition());
      storeString(&node.a, text);
    });
  }
  static void XMLCALL onInstruction(void* self, const XML_Char* target, const XML_Char* data) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.flushText();
      std::uint32_t name = b.name(target);
      CFStringRef text = b.text(data);
      TqXmlNode& node = b.newNode(TqXmlNodeKind::ProcessingInstruction, name, b.currentPosition());
      storeString(&node.a, text);
    });
  }
  static void XMLCALL onCdataStart(void* self) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.flushText();
      b.inCdata_ = true;
      b.cdata_.clear();
      b.cdataAt_ = b.currentPosition();
    });
  }
  static void XMLCALL onCdataEnd(void* self) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.inCdata_ = false;
      CFStringRef text = b.text(b.cdata_);
      TqXmlNode& node = b.newNode(TqXmlNodeKind::CDataSection, 0, b.cdataAt_);
      storeString(&node.a, text);
    });
  }
  static void XMLCALL onDoctypeStart(void* self, const XML_Char* doctypeName, const XML_Char*, const XML_Char*, int) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.flushText();
      std::uint32_t name = b.name(doctypeName);
      b.newNode(TqXmlNodeKind::DocumentType, name, b.currentPosition());
      b.open();  // comments and instructions of the internal subset go inside
    });
  }
  static void XMLCALL onDoctypeEnd(void* self) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      if (b.open_.size() > 1 && kindOf(b.pending_[b.open_.back().node]) == TqXmlNodeKind::DocumentType) b.close();
    });
  }
  static void XMLCALL onSkippedEntity(void* self, const XML_Char* entityName, int isParameterEntity) {
    if (isParameterEntity) return;
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.flushText();
      std::uint32_t name = b.name(entityName);
      b.newNode(TqXmlNodeKind::EntityReference, name, b.currentPosition());
    });
  }

private:
  template <class F>
  void guard(F&& work) {
    if (failed_) return;
    try {
      work(*this);
    } catch (const TooLargeForTree& tooLarge) {
      fail(TqXmlStatus::TooLarge, tooLarge.what);
    } catch (...) {
      fail(TqXmlStatus::OutOfMemory, L"out of memory");
    }
  }
  void fail(TqXmlStatus status, const wchar_t* why) {
    failed_ = true;
    failure_ = status;
    failureText_ = why;
    XML_StopParser(parser_, XML_FALSE);
  }

  // Where the parser's current event starts.
  Position currentPosition() {
    const XML_Index offset = XML_GetCurrentByteIndex(parser_);
    if (counting_) return positionAt(offset);
    Position at;
    at.offset = offset < 0 ? 0 : clamp(static_cast<std::uint64_t>(offset));
    at.line = clamp(XML_GetCurrentLineNumber(parser_));
    at.column = clamp(XML_GetCurrentColumnNumber(parser_) + 1);
    return at;
  }
  // The position at an offset of the input that the builder counts over.
  Position positionAt(XML_Index offset) {
    Position at;
    const std::size_t within = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), inputSize_);
    at.offset = clamp(within);
    counter_.moveTo(within);
    at.line = clamp(counter_.line());
    at.column = clamp(counter_.column() + 1);
    return at;
  }
  static std::uint32_t clamp(std::uint64_t value) {
    return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
  }

public:
  // The whole input, which the parser takes in one piece: over a document in
  // UTF-8 the builder counts lines and columns itself, as the parser counts
  // them only by stepping through each byte on its own. Not over UTF-16 (a
  // byte order mark, or a null byte among the first two bytes) nor over a
  // document that declares another encoding.
  void countOver(const char* input, std::size_t size) {
    auto byte = [&](std::size_t i) { return i < size ? static_cast<unsigned char>(input[i]) : 0x20u; };
    const bool utf16 = (size > 0 && byte(0) == 0) || (size > 1 && byte(1) == 0) ||
                       (byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE);
    counter_ = PositionCounter(input, size);
    inputSize_ = size;
    counting_ = !utf16;
    // A large document's tree takes many huge pages: they are made ahead.
    if (size >= kSuppliedFrom && usableProcessors() > 1) doc_->supply.start();
  }
  static void XMLCALL onXmlDecl(void* self, const XML_Char*, const XML_Char* encoding, int) {
    // The count knows UTF-8 alone, and US-ASCII within it.
    auto& b = *static_cast<Builder*>(self);
    if (encoding && !sameLetters(encoding, "UTF-8") && !sameLetters(encoding, "US-ASCII")) b.counting_ = false;
  }

private:
  // Room for `count` more nodes at the end of the document's arrays, filled
  // from `from` when it is not null; returns the index of the first.
  std::uint32_t appendNodes(const TqXmlNode* from, std::size_t count) {
    TqXmlDocument& doc = *doc_;
    if (count > kNoNode - 1 - doc.nodeCount) throw TooLargeForTree();
    const std::uint32_t first = doc.nodeCount;
    std::size_t done = 0;
    while (done < count) {
      std::uint32_t at = doc.nodeCount % kNodesPerBlock;
      if (at == 0 && doc.nodeCount / kNodesPerBlock == doc.nodeBlocks.size()) doc.newNodeBlock(doc.nodeCount);
      std::size_t room = std::min<std::size_t>(kNodesPerBlock - at, count - done);
      if (from) std::memcpy(&doc.nodeBlocks.back()->nodes[at], from + done, room * sizeof(TqXmlNode));
      doc.nodeCount += static_cast<std::uint32_t>(room);
      done += room;
    }
    return first;
  }

  // Moves pending_[from, from + count) to the document's arrays as the children
  // of the node at index `parent`, and tells the children of each moved node
  // where their parent went. Returns the index of the first child.
  std::uint32_t placeChildren(std::size_t from, std::size_t count, std::uint32_t parent) {
    if (count == 0) return 0;
    std::uint32_t first = appendNodes(pending_.data() + from, count);
    for (std::size_t k = 0; k < count; ++k) {
      TqXmlNode& child = doc_->node(first + static_cast<std::uint32_t>(k));
      child.parent = parent;
      if (!hasChildren(kindOf(child))) continue;
      for (std::uint32_t g = 0; g < child.b; ++g)
        doc_->node(child.a + g).parent = first + static_cast<std::uint32_t>(k);
    }
    return first;
  }

  // A new node, the last child so far of the innermost open node.
  TqXmlNode& newNode(TqXmlNodeKind kind, std::uint32_t name, const Position& at) {
    pending_.push_back(TqXmlNode{kNoNode, at.line, at.column, at.offset, makeKindName(kind, name), 0, 0, 0, 0});
    return pending_.back();
  }

  // The last node made becomes the innermost open node.
  void open() { open_.push_back({pending_.size() - 1, pending_.size()}); }

  // Gives the innermost open node its children, side by side in document
  // order, and closes it. Every node is closed once, so building is linear
  // however deep the nesting. The node's parent, and so its own index, is
  // still to come: the indexes of its children are fixed when it moves.
  void close() {
    Open top = open_.back();
    std::size_t count = pending_.size() - top.firstChild;
    std::uint32_t first = placeChildren(top.firstChild, count, kNoNode);
    TqXmlNode& node = pending_[top.node];
    node.a = first;
    node.b = static_cast<std::uint32_t>(count);
    pending_.resize(top.firstChild);
    open_.pop_back();
  }

  // A string of the pool: its header, then its bytes and a terminating null byte.
  CFStringRef string(std::string_view text) {
    if (text.size() > UINT32_MAX - 1) throw TooLargeForTree();
    void* block = doc_->pool.allocate(sizeof(TqCFString) + text.size() + 1, alignof(TqCFString));
    auto* s = new (block) TqCFString();
    char* bytes = reinterpret_cast<char*>(s + 1);
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    s->size = static_cast<std::uint32_t>(text.size());
    s->refs = kTreeString;  // borrowed from the tree
    return s;
  }

  // A text of a node. Short texts repeat (every field of a catalog names one of
  // a few evaluators, formats and dialogs), so one seen lately is held once.
  // The slot keeps the text's hash, so that a text not seen lately costs no
  // visit to the string that the slot holds.
  CFStringRef text(std::string_view value) {
    if (value.size() > kSharedTextMax) return string(value);
    const std::uint64_t hash = shortHash(value);
    RecentText& slot = recentTexts_[hash % kRecentTexts];
    if (slot.hash == hash && slot.string && bytesOf(slot.string) == value) {
      slot.string->refs = kSharedTreeString;
      return slot.string;
    }
    CFStringRef made = string(value);
    slot = {hash, made};
    return made;
  }
  CFStringRef text(const XML_Char* value) { return text(std::string_view(value ? value : "")); }

  // The number of a name, each name held once for the document.
  std::uint32_t name(const XML_Char* raw) {
    std::string_view key(raw ? raw : "");
    RecentName& recent = recentNames_[shortHash(key) % kRecentNames];
    if (recent.id && bytesOf(doc_->names[recent.id].string) == key) return recent.id;
    std::uint32_t id = doc_->findExact(key);
    if (!id) id = addName(key);
    recent.id = id;
    return id;
  }
  template <class Map>
  static void roomForOneMore(Map& map) {
    if (static_cast<double>(map.size() + 1) > static_cast<double>(map.bucket_count()) * map.max_load_factor())
      map.reserve(2 * map.size() + 16);
  }
  std::uint32_t addName(std::string_view key) {
    TqXmlDocument& doc = *doc_;
    if (doc.names.size() >= kNameMask || doc.names.size() > kMaxNames)
      throw TooLargeForTree{L"more than 65536 distinct names"};
    std::u32string folded = TqUt::foldedCharacters(key);
    auto found = doc.foldedNames.find(folded);
    std::uint32_t foldedId = found == doc.foldedNames.end() ? 0 : found->second;
    // Everything that can fail comes first, so the tables never hold half a name.
    if (doc.names.size() == doc.names.capacity()) doc.names.reserve(2 * doc.names.size() + 16);
    CFStringRef exact = string(key);
    std::u32string_view foldedKey;
    if (!foldedId) {
      auto* chars = static_cast<char32_t*>(doc.pool.allocate(folded.size() * sizeof(char32_t) + 1, alignof(char32_t)));
      std::copy_n(folded.data(), folded.size(), chars);
      foldedKey = std::u32string_view(chars, folded.size());
    }
    // Room grows by doubling: a reserve of one more each time would copy or
    // rehash every name on each new one (a million distinct attribute names).
    roomForOneMore(doc.exactNames);
    roomForOneMore(doc.foldedNames);
    auto id = static_cast<std::uint32_t>(doc.names.size());
    if (!foldedId) {
      foldedId = ++doc.foldedCount;
      doc.foldedNames.emplace(foldedKey, foldedId);
    }
    doc.exactNames.emplace(bytesOf(exact), id);
    doc.names.push_back({exact, foldedId});
    return id;
  }

  // The parser keeps one copy of each attribute name for the whole document,
  // so its address finds the name's number again; the text confirms it.
  std::uint32_t attributeName(const XML_Char* raw) {
    RecentAttribute& recent = recentAttributes_[(reinterpret_cast<std::uintptr_t>(raw) >> 3) % kRecentAttributes];
    if (recent.raw == raw && std::strcmp(doc_->names[recent.id].string->bytes(), raw) == 0) return recent.id;
    std::uint32_t id = name(raw);
    recent = {raw, id};
    return id;
  }

  // Room for `count` attributes, side by side; returns the index of the first.
  std::uint32_t appendAttributes(std::uint32_t count) {
    TqXmlDocument& doc = *doc_;
    if (count > kNoNode - 1 - doc.attributeCount) throw TooLargeForTree();
    std::uint32_t first = doc.attributeCount;
    std::uint64_t end = static_cast<std::uint64_t>(first) + count;
    while (doc.attributeChunks.size() * static_cast<std::uint64_t>(kAttributesPerChunk) < end) {
      doc.attributeChunks.reserve(doc.attributeChunks.size() + 1);
      auto* chunk =
          static_cast<Attribute*>(doc.pool.allocate(sizeof(Attribute) * kAttributesPerChunk, alignof(Attribute)));
      doc.attributeChunks.push_back(chunk);
    }
    doc.attributeCount += count;
    return first;
  }

  void startElement(const XML_Char* elementName, const XML_Char** atts) {
    flushText();
    std::uint32_t name = this->name(elementName);
    std::size_t pairs = 0;
    while (atts && atts[2 * pairs]) ++pairs;
    if (pairs > kNoNode) throw TooLargeForTree();
    const auto count = static_cast<std::uint32_t>(pairs);
    std::uint32_t first = count ? appendAttributes(count) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      Attribute& attribute =
          doc_->attributeChunks[(first + i) / kAttributesPerChunk][(first + i) % kAttributesPerChunk];
      attribute.name = attributeName(atts[std::size_t{2} * i]);
      storeString(attribute.value, text(atts[std::size_t{2} * i + 1]));
    }
    if (open_.size() > kMaxDepth) throw TooLargeForTree{L"elements nested more than 10000 levels deep"};
    TqXmlNode& node = newNode(TqXmlNodeKind::Element, name, currentPosition());
    node.c = first;
    node.d = count;
    open();
  }

  // Character data comes in pieces: a run of them, up to the next node of
  // another kind, makes one text node, which starts where the run does.
  void characters(const XML_Char* s, int len) {
    if (len <= 0) return;
    if (inCdata_) {
      cdata_.append(s, static_cast<std::size_t>(len));
      return;
    }
    if (text_.empty()) {
      // Counted positions wait for the run's end, which drops a blank run.
      if (counting_)
        textOffset_ = XML_GetCurrentByteIndex(parser_);
      else
        textAt_ = currentPosition();
      blank_ = true;
    }
    if (blank_ && !isBlank(s, static_cast<std::size_t>(len))) blank_ = false;
    text_.append(s, static_cast<std::size_t>(len));
  }

  // Ends the current run of character data: one text node, unless the run is
  // only white space and the options drop such runs.
  void flushText() {
    if (text_.empty()) return;
    if (!(blank_ && (options_ & kCFXMLParserSkipWhitespace))) {
      CFStringRef value = text(text_);
      TqXmlNode& node = newNode(TqXmlNodeKind::Text, 0, counting_ ? positionAt(textOffset_) : textAt_);
      storeString(&node.a, value);
    }
    text_.clear();
  }

  static constexpr std::size_t kSuppliedFrom = std::size_t{16} * 1024 * 1024;
  static constexpr std::size_t kSharedTextMax = 64;
  static constexpr std::size_t kRecentTexts = 4096;
  static constexpr std::size_t kRecentNames = 256;
  static constexpr std::size_t kRecentAttributes = 64;
  struct RecentText {
    std::uint64_t hash = 0;
    CFStringRef string = nullptr;
  };
  struct RecentName {
    std::uint32_t id = 0;
  };
  struct RecentAttribute {
    const XML_Char* raw = nullptr;
    std::uint32_t id = 0;
  };
  struct Open {
    std::size_t node;        // its place in pending_; kNoNode for the document
    std::size_t firstChild;  // where its children begin in pending_
  };

  XML_Parser parser_;
  unsigned options_;
  std::unique_ptr<TqXmlDocument> doc_;
  std::vector<Open> open_;          // the document, then the open nodes
  std::vector<TqXmlNode> pending_;  // the children made so far of every open node
  std::vector<RecentText> recentTexts_ = std::vector<RecentText>(kRecentTexts);
  std::vector<RecentName> recentNames_ = std::vector<RecentName>(kRecentNames);
  std::vector<RecentAttribute> recentAttributes_ = std::vector<RecentAttribute>(kRecentAttributes);
  std::string text_;
  Position textAt_;
  XML_Index textOffset_ = 0;
  bool blank_ = true;
  std::string cdata_;
  Position cdataAt_;
  bool inCdata_ = false;
  std::size_t inputSize_ = 0;  // of the whole input, when the builder counts positions over it
  PositionCounter counter_;
  bool counting_ = false;
  bool failed_ = false;
  TqXmlStatus failure_ = TqXmlStatus::Ok;
  const wchar_t* failureText_ = L"";
};

// An encoding name as the XML declaration allows it: a letter, then letters,
// digits, '.', '_' and '-'. Anything else never reaches the converter.
bool isEncodingName(const char* name) {
  if (!name) return false;
  std::size_t n = std::strlen(name);
  if (n == 0 || n > 64) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!alpha(name[0])) return false;
  for (std::size_t i = 1; i < n; ++i) {
    char c = name[i];
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// Encodings other than the parser's own: each single-byte encoding that the
// system's converter knows becomes a table of 256 characters. An encoding in
// which some byte does not stand for one character on its own (a multi-byte or
// stateful encoding) is refused.
int XMLCALL onUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  if (!isEncodingName(name)) return XML_STATUS_ERROR;
  iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return XML_STATUS_ERROR;
  bool ok = true;
  for (int b = 0; b < 256 && ok; ++b) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char in = static_cast<char>(b);
    char* inPtr = &in;
    std::size_t inLeft = 1;
    unsigned char out[16];
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof(out);
    std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == EILSEQ) {
        info->map[b] = -1;  // a byte that stands for nothing
        continue;
      }
      ok = false;  // EINVAL: the byte starts a longer sequence
      break;
    }
    // Whatever a stateful converter still holds must come out now.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      ok = false;
      break;
    }
    std::size_t produced = sizeof(out) - outLeft;
    if (inLeft != 0 || produced != 4) {
      ok = false;
      break;
    }
    std::uint32_t c = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
    info->map[b] = c <= 0xFFFF ? static_cast<int>(c) : -1;
  }
  iconv_close(cd);
  if (!ok) return XML_STATUS_ERROR;
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// A name as a message shows it: a long one is cut after 200 bytes, at the start
// of a character.
std::string shownName(std::string_view name) {
  constexpr std::size_t kLongest = 200;
  if (name.size() <= kLongest) return std::string(name);
  std::size_t cut = kLongest;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut)) + "...";
}

// The name of the end tag at which the parser stopped (it stops at the name,
// right after "</"), read from the input; empty when the input there is not in
// an encoding of 8-bit units (UTF-16) or the parser keeps no input.
std::string endTagName(XML_Parser parser) {
  int offset = 0;
  int size = 0;
  const char* input = XML_GetInputContext(parser, &offset, &size);
  if (!input || offset < 2 || offset > size || input[offset - 2] != '<' || input[offset - 1] != '/') return {};
  std::string_view rest(input + offset, static_cast<std::size_t>(size - offset));
  std::size_t end = 0;
  while (end < rest.size() && !isXmlSpace(rest[end]) && rest[end] != '>') ++end;
  return shownName(rest.substr(0, end));
}

// What the parser saw where it stopped: its own words, and for an end tag that
// closes another element or an input that ends inside one, that element.
std::wstring errorText(XML_Parser parser, XML_Error code, const Builder& builder) {
  const XML_LChar* words = XML_ErrorString(code);
  std::string text = words ? words : "not well-formed";
  std::string_view open;
  std::uint32_t line = 0;
  if ((code == XML_ERROR_TAG_MISMATCH || code == XML_ERROR_NO_ELEMENTS) && builder.openElement(open, line)) {
    text += ": " + shownName(open) + " opened at line " + std::to_string(line);
    if (code == XML_ERROR_NO_ELEMENTS) {
      text += " is not closed";
    } else {
      std::string closing = endTagName(parser);
      if (!closing.empty()) text += ", closed by " + closing;
    }
  }
  return TqUt::fromUtf8(text);
}

// Writes the outcome of a parse. It never throws, as it also reports that
// memory ran out: a description that finds no memory stays empty.
void setResult(TqXmlParseResult* result, TqXmlStatus status, int line, int column,
               std::wstring_view description) noexcept {
  if (!result) return;
  result->status = status;
  result->line = line;
  result->column = column;
  try {
    result->description.assign(description);
  } catch (...) {
    result->description.clear();
  }
}

// The parser's own allocations go through the C++ allocator like every other
// allocation of a load, but for its buffer of a document taken whole, which is
// mapped as huge pages. Each block keeps its size, and the length of its
// mapping when it has one, in front of it, as realloc and free need them, in a
// header that keeps the block aligned as malloc's are.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);
static_assert(kBlockHeader >= 2 * sizeof(std::size_t));
constexpr std::size_t kMappedBlock = std::size_t{8} * 1024 * 1024;  // from this size on
void* parserMalloc(std::size_t size) {
  if (size > SIZE_MAX - kHugePage - kBlockHeader) return nullptr;
  std::size_t mapped = 0;
  char* block = nullptr;
  if (size >= kMappedBlock) {
    mapped = (size + kBlockHeader + kHugePage - 1) / kHugePage * kHugePage;
    block = mapHugePages(mapped);
    if (!block) mapped = 0;
  }
  if (!block) block = static_cast<char*>(::operator new(size + kBlockHeader, std::nothrow));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  std::memcpy(block + sizeof size, &mapped, sizeof mapped);
  return block + kBlockHeader;
}
void parserFree(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kBlockHeader;
  std::size_t mapped;
  std::memcpy(&mapped, block + sizeof(std::size_t), sizeof mapped);
  if (mapped)
    ::munmap(block, mapped);
  else
    ::operator delete(block);
}
void* parserRealloc(void* p, std::size_t size) {
  if (!p) return parserMalloc(size);
  std::size_t old;
  std::memcpy(&old, static_cast<char*>(p) - kBlockHeader, sizeof old);
  void* fresh = parserMalloc(size);
  if (!fresh) return nullptr;  // the old block stays, as realloc leaves it
  std::memcpy(fresh, p, old < size ? old : size);
  parserFree(p);
  return fresh;
}
const XML_Memory_Handling_Suite kParserMemory = {&parserMalloc, &parserRealloc, &parserFree};

// Owns the parser for one parse.
struct ParserHandle {
  XML_Parser parser = XML_ParserCreate_MM(nullptr, &kParserMemory, nullptr);
  ParserHandle() = default;
  ParserHandle(const ParserHandle&) = delete;
  ParserHandle& operator=(const ParserHandle&) = delete;
  ~ParserHandle() {
    if (parser) XML_ParserFree(parser);
  }
};

void installHandlers(XML_Parser parser, Builder& builder) {
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, &Builder::onStart, &Builder::onEnd);
  XML_SetCharacterDataHandler(parser, &Builder::onText);
  XML_SetCommentHandler(parser, &Builder::onComment);
  XML_SetProcessingInstructionHandler(parser, &Builder::onInstruction);
  XML_SetCdataSectionHandler(parser, &Builder::onCdataStart, &Builder::onCdataEnd);
  XML_SetDoctypeDeclHandler(parser, &Builder::onDoctypeStart, &Builder::onDoctypeEnd);
  XML_SetSkippedEntityHandler(parser, &Builder::onSkippedEntity);
  XML_SetXmlDeclHandler(parser, &Builder::onXmlDecl);
  XML_SetUnknownEncodingHandler(parser, &onUnknownEncoding, nullptr);
  // No external entity handler: external entities and the external document
  // type are never read. Parameter entities are not parsed, and the parser's
  // protection against entity amplification stays as it is.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

// The largest document the tree takes (2 GB): its nodes count bytes and lines
// in 32 bits.
constexpr std::uint64_t kMaxDocument = INT_MAX - 1;
// The largest document that the parser takes in one piece. In one piece the
// parser works fastest and the builder counts lines and columns itself; the
// buffer, as large as the document, goes when the parse ends, before the
// tree's readers take their memory. A larger document comes in pieces, so that
// the buffer stays small however large the document.
constexpr std::uint64_t kWholeDocument = std::uint64_t{256} * 1024 * 1024;

// Hands a document of `size` bytes to the parser, whole or in pieces. A piece
// ends a token only by chance: the parser keeps what it could not finish and
// reads it again with the next piece, so when that much grows large (a long
// start tag, comment or attribute), the pieces grow with it and the rereading
// stays in proportion to the document. `read` (buffer, room) fills the buffer
// and returns the bytes it gave, fewer when the document ended early, or -1
// after writing the failure into `fed`.
template <class Read>
XML_Status feedDocument(XML_Parser parser, Builder& builder, TqXmlParseResult& fed, std::uint64_t size, Read&& read) {
  auto bufferFor = [&](std::size_t bytes) -> char* {
    void* buffer = XML_GetBuffer(parser, static_cast<int>(bytes));
    if (!buffer) {
      fed.status = TqXmlStatus::OutOfMemory;
      fed.description = L"out of memory";
    }
    return static_cast<char*>(buffer);
  };
  const std::uint64_t whole =
      TqHost::state().xmlWholeDocumentLimit ? TqHost::state().xmlWholeDocumentLimit : kWholeDocument;
  if (size > 0 && size <= whole) {
    char* buffer = bufferFor(static_cast<std::size_t>(size));
    if (!buffer) return XML_STATUS_ERROR;
    long long n = read(buffer, static_cast<std::size_t>(size));
    if (n < 0) return XML_STATUS_ERROR;
    builder.countOver(buffer, static_cast<std::size_t>(n));
    return XML_ParseBuffer(parser, static_cast<int>(n), XML_TRUE);
  }
  constexpr std::size_t kFirstPiece = std::size_t{256} * 1024;
  std::size_t piece = kFirstPiece;
  std::uint64_t total = 0;
  while (total < size) {
    std::size_t want = size - total < piece ? static_cast<std::size_t>(size - total) : piece;
    char* buffer = bufferFor(want);
    if (!buffer) return XML_STATUS_ERROR;
    long long n = read(buffer, want);
    if (n < 0) return XML_STATUS_ERROR;
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    if (XML_ParseBuffer(parser, static_cast<int>(n), XML_FALSE) != XML_STATUS_OK) return XML_STATUS_ERROR;
    XML_Index parsed = XML_GetCurrentByteIndex(parser);
    std::uint64_t waiting = parsed < 0 ? 0 : total - static_cast<std::uint64_t>(parsed);
    if (waiting > piece / 2 && piece <= kMaxDocument / 2) piece *= 2;
  }
  // The end: XML_Parse, which unlike XML_ParseBuffer needs no buffer asked for
  // first (an empty document has none).
  return XML_Parse(parser, nullptr, 0, XML_TRUE);
}

// Runs the parse over what `feed` hands the parser and makes the document.
template <class Feed>
TqXmlNode* parseWith(unsigned options, TqXmlParseResult* result, Feed&& feed) {
  try {
    ParserHandle handle;
    if (!handle.parser) {
      setResult(result, TqXmlStatus::OutOfMemory, 0, 0, L"out of memory");
      return nullptr;
    }
    Builder builder(handle.parser, options);
    installHandlers(handle.parser, builder);
    TqXmlParseResult fed;
    XML_Status status = feed(handle.parser, builder, fed);
    if (!fed) {
      setResult(result, fed.status, 0, 0, std::move(fed.description));
      return nullptr;
    }
    if (builder.failed()) {
      setResult(result, builder.failure(), 0, 0, builder.failureText());
      return nullptr;
    }
    if (status != XML_STATUS_OK) {
      XML_Error code = XML_GetErrorCode(handle.parser);
      TqXmlStatus kind = TqXmlStatus::Malformed;
      if (code == XML_ERROR_UNKNOWN_ENCODING || code == XML_ERROR_INCORRECT_ENCODING)
        kind = TqXmlStatus::UnsupportedEncoding;
      else if (code == XML_ERROR_NO_MEMORY)
        kind = TqXmlStatus::OutOfMemory;
      else if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH)
        kind = TqXmlStatus::EntityLimit;
      XML_Size line = XML_GetErrorLineNumber(handle.parser);
      XML_Size column = XML_GetErrorColumnNumber(handle.parser);
      setResult(result, kind, line > INT_MAX ? INT_MAX : static_cast<int>(line),
                column >= INT_MAX ? INT_MAX : static_cast<int>(column) + 1, errorText(handle.parser, code, builder));
      return nullptr;
    }
    std::unique_ptr<TqXmlDocument> doc = builder.finish();
    ++TqHost::state().counters.liveXmlDocuments;
    setResult(result, TqXmlStatus::Ok, 0, 0, {});
    return &doc.release()->node(0);
  } catch (const TooLargeForTree&) {
    setResult(result, TqXmlStatus::TooLarge, 0, 0, L"document too large");
    return nullptr;
  } catch (...) {
    setResult(result, TqXmlStatus::OutOfMemory, 0, 0, L"out of memory");
    return nullptr;
  }
}

std::wstring systemText(int error) {
  char buffer[256];
  const char* text = strerror_r(error, buffer, sizeof(buffer));
  return TqUt::fromUtf8(text ? text : "unknown error");
}

// Reads up to `room` bytes of a file from `offset` on, fewer only where the
// file ends; on failure `error` receives the system's error number.
std::size_t readPart(int fd, char* buffer, std::size_t room, std::uint64_t offset, int& error) {
  std::size_t have = 0;
  while (have < room) {
    ssize_t n = ::pread(fd, buffer + have, room - have, static_cast<off_t>(offset + have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return have;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  return have;
}

// readPart for any amount: a large one is read in parts on several threads at
// once, as filling fresh memory (the system clears each page it hands out,
// then copies the file into it) takes each thread as long as the parser takes
// for a good part of what it fills. What comes back ends where the first part
// that the file did not fill ends.
std::size_t readFile(int fd, char* buffer, std::size_t room, std::uint64_t offset, int& error) {
  constexpr std::size_t kPart = std::size_t{4} * 1024 * 1024;
  constexpr std::size_t kMostParts = 8;
  const std::size_t parts = std::min({kMostParts, room / kPart, std::size_t{usableProcessors()}});
  if (parts < 2) return readPart(fd, buffer, room, offset, error);
  struct Part {
    std::size_t from = 0;
    std::size_t size = 0;
    std::size_t have = 0;
    int error = 0;
  };
  std::vector<Part> split(parts);
  std::vector<std::thread> threads;
  threads.reserve(parts);
  auto readOne = [&](Part& part) {
    part.have = readPart(fd, buffer + part.from, part.size, offset + part.from, part.error);
  };
  for (std::size_t i = 0; i < parts; ++i) {
    split[i].from = room / parts * i;
    split[i].size = i + 1 == parts ? room - split[i].from : room / parts;
  }
  for (std::size_t i = 1; i < parts; ++i) {
    try {
      threads.emplace_back(readOne, std::ref(split[i]));
    } catch (...) {
      readOne(split[i]);  // no thread to be had: read here
    }
  }
  readOne(split[0]);
  for (std::thread& thread : threads) thread.join();
  std::size_t have = 0;
  for (const Part& part : split) {
    if (part.error) {
      error = part.error;
      return have;
    }
    have += part.have;
    if (part.have < part.size) break;
  }
  return have;
}

// Closes a descriptor when the read is over.
struct FileHandle {
  int fd = -1;
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

TqXmlNode* TqXmlParseFile(const wchar_t* path, unsigned options, TqXmlParseResult* result) {
  if (!path || !*path) {
    setResult(result, TqXmlStatus::NoPath, 0, 0, L"no path");
    return nullptr;
  }
  try {
    std::string file = TqUt::toUtf8(path);
    return parseWith(options, result, [&](XML_Parser parser, Builder& builder, TqXmlParseResult& fed) -> XML_Status {
      FileHandle handle;
      // Non-blocking, so that opening a pipe never waits for a writer.
      handle.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (handle.fd < 0) {
        int error = errno;
        fed.status = error == EISDIR ? TqXmlStatus::NotAFile : TqXmlStatus::CannotOpen;
        fed.description = systemText(error);
        return XML_STATUS_ERROR;
      }
      struct stat info {};
      if (::fstat(handle.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        fed.status = TqXmlStatus::NotAFile;
        fed.description = S_ISDIR(info.st_mode) ? L"is a folder" : L"not a plain file";
        return XML_STATUS_ERROR;
      }
      if (static_cast<std::uint64_t>(info.st_size) > kMaxDocument) {
        fed.status = TqXmlStatus::TooLarge;
        fed.description = L"file too large";
        return XML_STATUS_ERROR;
      }
      // Up to the size the file had when it was opened; a file that becomes
      // shorter meanwhile is parsed as far as it goes.
      std::uint64_t at = 0;
      return feedDocument(parser, builder, fed, static_cast<std::uint64_t>(info.st_size),
                          [&](char* buffer, std::size_t room) -> long long {
                            int error = 0;
                            const std::size_t have = readFile(handle.fd, buffer, room, at, error);
                            if (error) {
                              fed.status = TqXmlStatus::ReadFailed;
                              fed.description = systemText(error);
                              return -1;
                            }
                            at += have;
                            return static_cast<long long>(have);
                          });
    });
  } catch (...) {
    setResult(result, TqXmlStatus::OutOfMemory, 0, 0, L"out of memory");
    return nullptr;
  }
}

TqXmlNode* TqXmlParseMemory(std::string_view data, unsigned options, TqXmlParseResult* result) {
  return parseWith(options, result, [&](XML_Parser parser, Builder& builder, TqXmlParseResult& fed) -> XML_Status {
    if (data.size() > kMaxDocument) {
      fed.status = TqXmlStatus::TooLarge;
      fed.description = L"document too large";
      return XML_STATUS_ERROR;
    }
    std::size_t offset = 0;
    return feedDocument(parser, builder, fed, data.size(), [&](char* buffer, std::size_t room) -> long long {
      std::memcpy(buffer, data.data() + offset, room);
      offset += room;
      return static_cast<long long>(room);
    });
  });
}

TqXmlNode* CFXMLTreeCreateWithDataFromURL(void*, CFURLRef url, unsigned options, int) {
  if (!url) return nullptr;
  // The path string goes back on every path; nothing below throws.
  CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  if (!path) return nullptr;
  CStdStr wide;
  bool converted = CFString2CString(path, wide);
  CFRelease(path);
  return converted ? TqXmlParseFile(wide.c_str(), options, nullptr) : nullptr;
}

TqXmlNode* CFRetain(TqXmlNode* node) {
  if (node) ++documentOf(node).refs;
  return node;
}

void CFRelease(TqXmlNode* node) {
  if (!node) return;
  TqXmlDocument* doc = &documentOf(node);
  if (--doc->refs > 0) return;
  delete doc;
  --TqHost::state().counters.liveXmlDocuments;
}

TqXmlNodeKind TqXmlNodeGetKind(const TqXmlNode* node) { return node ? kindOf(*node) : TqXmlNodeKind::None; }

int TqXmlNodeGetChildCount(const TqXmlNode* node) {
  if (!node || !hasChildren(kindOf(*node))) return 0;
  return node->b > INT_MAX ? INT_MAX : static_cast<int>(node->b);
}

TqXmlNode* TqXmlNodeGetChildAtIndex(const TqXmlNode* node, int index) {
  if (!node || index < 0 || !hasChildren(kindOf(*node)) || static_cast<std::uint32_t>(index) >= node->b) return nullptr;
  return &documentOf(node).node(node->a + static_cast<std::uint32_t>(index));
}

TqXmlNode* TqXmlNodeGetParent(const TqXmlNode* node) {
  if (!node || node->parent == kNoNode) return nullptr;
  return &documentOf(node).node(node->parent);
}

CFStringRef TqXmlNodeGetName(const TqXmlNode* node) {
  if (!node) return nullptr;
  return documentOf(node).nameString(nameOf(*node));
}

CFStringRef TqXmlNodeGetText(const TqXmlNode* node) {
  if (!node || !hasText(kindOf(*node))) return nullptr;
  return loadString(&node->a);
}

bool TqXmlStringIsShared(CFStringRef string) { return string && string->refs == kSharedTreeString; }

CFStringRef TqXmlNodeGetFirstText(const TqXmlNode* node) {
  if (!node || !hasChildren(kindOf(*node))) return nullptr;
  const TqXmlDocument& doc = documentOf(node);
  for (std::uint32_t i = 0; i < node->b; ++i) {
    const TqXmlNode& child = doc.node(node->a + i);
    if (kindOf(child) == TqXmlNodeKind::Text) return loadString(&child.a);
  }
  return nullptr;
}

int TqXmlNodeGetTextPieces(const TqXmlNode* node, CFStringRef* only) {
  if (only) *only = nullptr;
  if (!node || !hasChildren(kindOf(*node))) return 0;
  const TqXmlDocument& doc = documentOf(node);
  int pieces = 0;
  CFStringRef first = nullptr;
  for (std::uint32_t i = 0; i < node->b; ++i) {
    const TqXmlNode& child = doc.node(node->a + i);
    TqXmlNodeKind kind = kindOf(child);
    if (kind != TqXmlNodeKind::Text && kind != TqXmlNodeKind::CDataSection) continue;
    if (pieces < INT_MAX) ++pieces;
    if (!first) first = loadString(&child.a);
  }
  if (only && pieces == 1) *only = first;
  return pieces;
}

int TqXmlNodeGetAttributeCount(const TqXmlNode* node) {
  if (!node || kindOf(*node) != TqXmlNodeKind::Element) return 0;
  return node->d > INT_MAX ? INT_MAX : static_cast<int>(node->d);
}

CFStringRef TqXmlNodeGetAttributeName(const TqXmlNode* node, int index) {
  if (index < 0 || index >= TqXmlNodeGetAttributeCount(node)) return nullptr;
  const TqXmlDocument& doc = documentOf(node);
  return doc.nameString(doc.attribute(node->c + static_cast<std::uint32_t>(index)).name);
}

CFStringRef TqXmlNodeGetAttributeValue(const TqXmlNode* node, int index) {
  if (index < 0 || index >= TqXmlNodeGetAttributeCount(node)) return nullptr;
  return loadString(documentOf(node).attribute(node->c + static_cast<std::uint32_t>(index)).value);
}

CFStringRef TqXmlNodeFindAttribute(const TqXmlNode* node, CFStringRef name) {
  if (!node || !name || kindOf(*node) != TqXmlNodeKind::Element) return nullptr;
  const TqXmlDocument& doc = documentOf(node);
  std::string_view wanted = TqCFStringGetUtf8(name);
  for (std::uint32_t i = 0; i < node->d; ++i) {
    const Attribute& attribute = doc.attribute(node->c + i);
    if (TqCFStringGetUtf8(doc.nameString(attribute.name)) == wanted) return loadString(attribute.value);
  }
  return nullptr;
}

bool TqXmlNodeIsElementNamed(const TqXmlNode* node, CFStringRef name) {
  if (!node || !name || kindOf(*node) != TqXmlNodeKind::Element) return false;
  return TqUt::equalFolded(TqCFStringGetUtf8(TqXmlNodeGetName(node)), TqCFStringGetUtf8(name));
}

int TqXmlNodeGetLine(const TqXmlNode* node) {
  if (!node) return 0;
  return node->line > INT_MAX ? INT_MAX : static_cast<int>(node->line);
}

int TqXmlNodeGetColumn(const TqXmlNode* node) {
  if (!node) return 0;
  return node->column > INT_MAX ? INT_MAX : static_cast<int>(node->column);
}

int TqXmlNodeGetOffset(const TqXmlNode* node) {
  if (!node || kindOf(*node) == TqXmlNodeKind::Document) return -1;
  return node->offset > INT_MAX ? INT_MAX : static_cast<int>(node->offset);
}

TqXmlNode* TqXmlNodeGetDocument(const TqXmlNode* node) { return node ? &documentOf(node).node(0) : nullptr; }

TqXmlName TqXmlDocumentFindName(const TqXmlNode* node, CFStringRef name) {
  if (!node || !name) return {};
  try {
    const TqXmlDocument& doc = documentOf(node);
    std::string_view text = TqCFStringGetUtf8(name);
    std::uint32_t exact = doc.findExact(text);
    return {&doc, exact, exact ? doc.names[exact].folded : doc.findFolded(text)};
  } catch (...) {
    return {};  // folding the name needed memory: a name never found
  }
}

CFStringRef TqXmlNodeFindAttributeNamed(const TqXmlNode* node, const TqXmlName& name) {
  if (!node || !name.exact || kindOf(*node) != TqXmlNodeKind::Element) return nullptr;
  const TqXmlDocument& doc = documentOf(node);
  if (name.document != &doc) return nullptr;
  for (std::uint32_t i = 0; i < node->d; ++i) {
    const Attribute& attribute = doc.attribute(node->c + i);
    if (attribute.name == name.exact) return loadString(attribute.value);
  }
  return nullptr;
}

bool TqXmlNodeHasName(const TqXmlNode* node, const TqXmlName& name) {
  if (!node || !name.folded || kindOf(*node) != TqXmlNodeKind::Element) return false;
  const TqXmlDocument& doc = documentOf(node);
  return name.document == &doc && doc.names[nameOf(*node)].folded == name.folded;
}

TqXmlNode* TqXmlNodeFindChildNamed(const TqXmlNode* node, const TqXmlName& name) {
  if (!node || !name.folded || !hasChildren(kindOf(*node))) return nullptr;
  const TqXmlDocument& doc = documentOf(node);
  if (name.document != &doc) return nullptr;
  for (std::uint32_t i = 0; i < node->b; ++i) {
    TqXmlNode& child = doc.node(node->a + i);
    if (kindOf(child) == TqXmlNodeKind::Element && doc.names[nameOf(child)].folded == name.folded) return &child;
  }
  return nullptr;
}

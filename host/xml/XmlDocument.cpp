// The storage of a parsed document.
#include "xml/XmlDocument.h"

#include <algorithm>
#include <cstring>

#include <tqhost/base/StringUtil.h>
#include <tqhost/xml/CaseFold.h>

using namespace TqXmlStore;
using TqXmlTuning::kHugeBlock;

namespace {

template <class Map>
void roomForOneMore(Map& map) {
  if (static_cast<double>(map.size() + 1) > static_cast<double>(map.bucket_count()) * map.max_load_factor())
    map.reserve(2 * map.size() + 16);
}

}  // namespace

Pool::~Pool() {
  for (const Block& block : blocks_) {
    if (block.mapped)
      TqSystem::unmapMemory(block.base, block.size);
    else
      ::operator delete(block.base);
  }
}

// The list has room for the new block before the block is made, so that a
// block once made is always in the list and goes with the pool. Blocks are not
// cleared: every piece is written before it is read.
void Pool::newBlock() {
  blocks_.reserve(blocks_.size() + 1);
  std::size_t size = nextSize_;
  char* base = size >= kHugeBlock ? TqSystem::mapMemory(size) : nullptr;
  bool mapped = base != nullptr;
  if (!base) base = static_cast<char*>(::operator new(size));
  blocks_.push_back({base, size, mapped});
  if (nextSize_ < kHugeBlock) nextSize_ *= 2;
  next_ = base;
  left_ = size;
}

// A block of its own for a large piece, so that the current block stays in use.
void* Pool::ownBlock(std::size_t size, std::size_t align) {
  blocks_.reserve(blocks_.size() + 1);
  char* base = static_cast<char*>(::operator new(size));
  blocks_.push_back({base, size, false});
  return base + padding(base, align);
}

TqXmlDocument::~TqXmlDocument() {
  for (NodeBlock* block : nodeBlocks)
    if (!block->header.mapped) ::operator delete(block, std::align_val_t(TqXmlTuning::kNodeBlockBytes));
  for (char* mapping : nodeMappings) TqSystem::unmapMemory(mapping, TqSystem::kHugePage);
}

NodeBlock& TqXmlDocument::newNodeBlock(std::uint32_t first) {
  nodeBlocks.reserve(nodeBlocks.size() + 1);
  void* block = nullptr;
  std::uint32_t mapped = 0;
  if (nodeBlocks.size() >= TqXmlTuning::kSingleNodeBlocks) {
    if (mappingLeft == 0) {
      nodeMappings.reserve(nodeMappings.size() + 1);
      if (char* mapping = TqSystem::mapMemory(TqSystem::kHugePage)) {
        nodeMappings.push_back(mapping);
        mappingLeft = kNodeBlocksPerMapping;
      }
    }
    if (mappingLeft > 0) {
      block = nodeMappings.back() + (kNodeBlocksPerMapping - mappingLeft) * TqXmlTuning::kNodeBlockBytes;
      --mappingLeft;
      mapped = 1;
    }
  }
  if (!block) block = ::operator new(sizeof(NodeBlock), std::align_val_t(TqXmlTuning::kNodeBlockBytes));
  auto* made = static_cast<NodeBlock*>(block);
  made->header = NodeBlockHeader{this, first, mapped};
  nodeBlocks.push_back(made);
  return *made;
}

CFStringRef TqXmlDocument::makeString(std::string_view text) {
  if (text.size() > UINT32_MAX - 1) throw TooLargeForTree();
  void* block = pool.allocate(sizeof(TqCFString) + text.size() + 1, alignof(TqCFString));
  auto* s = new (block) TqCFString();
  char* bytes = reinterpret_cast<char*>(s + 1);
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = '\0';
  s->size = static_cast<std::uint32_t>(text.size());
  s->refs = kTreeString;  // borrowed from the tree
  return s;
}

std::uint32_t TqXmlDocument::addName(std::string_view key) {
  if (names.size() >= kNameMask || names.size() > TqXmlTuning::kMaxNames)
    throw TooLargeForTree{L"more than 65536 distinct names"};
  std::u32string folded = TqUt::foldedCharacters(key);
  auto found = foldedNames.find(folded);
  std::uint32_t foldedId = found == foldedNames.end() ? 0 : found->second;
  // Everything that can fail comes first, so the tables never hold half a name.
  if (names.size() == names.capacity()) names.reserve(2 * names.size() + 16);
  if (key.size() > UINT32_MAX - 1) throw TooLargeForTree();
  void* block = pool.allocate(sizeof(NameHeader) + sizeof(TqCFString) + key.size() + 1, alignof(NameHeader));
  auto* header = static_cast<NameHeader*>(block);
  auto* exact = new (header + 1) TqCFString();
  char* bytes = reinterpret_cast<char*>(exact + 1);
  if (!key.empty()) std::memcpy(bytes, key.data(), key.size());
  bytes[key.size()] = '\0';
  exact->size = static_cast<std::uint32_t>(key.size());
  exact->refs = kTreeName;
  std::u32string_view foldedKey;
  if (!foldedId) {
    auto* chars = static_cast<char32_t*>(pool.allocate(folded.size() * sizeof(char32_t) + 1, alignof(char32_t)));
    std::copy_n(folded.data(), folded.size(), chars);
    foldedKey = std::u32string_view(chars, folded.size());
  }
  // Room grows by doubling: a reserve of one more each time would copy or
  // rehash every name on each new one (a million distinct attribute names).
  roomForOneMore(exactNames);
  roomForOneMore(foldedNames);
  auto id = static_cast<std::uint32_t>(names.size());
  if (!foldedId) {
    foldedId = ++foldedCount;
    foldedNames.emplace(foldedKey, foldedId);
  }
  *header = NameHeader{this, id, foldedId};
  exactNames.emplace(bytesOf(exact), id);
  names.push_back({exact, foldedId});
  return id;
}

// The builder of a document: it makes the tree from the events of the expat
// parser. Private to the host's XML tree.
#pragma once

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/PositionCounter.h"
#include "xml/XmlDocument.h"

namespace TqXmlBuild {

using namespace TqXmlStore;
using TqXmlTuning::kAttributesPerChunk;
using TqXmlTuning::kMaxDepth;

inline bool isXmlSpace(char c) {
  constexpr std::uint64_t kSpaces = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r';
  auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (kSpaces >> byte & 1);
}

// True when the bytes are all white space. Indentation is mostly spaces, taken
// eight and four at a time.
inline bool isBlank(const char* s, std::size_t n) {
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

inline std::uint64_t load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline std::uint32_t load32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A quick hash of a short text, for the caches of the builder.
inline std::uint64_t shortHash(std::string_view text) {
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
inline bool sameLetters(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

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

  CFStringRef string(std::string_view text) { return doc_->makeString(text); }

  // A text of a node. Short texts repeat (every field of a catalog names one of
  // a few evaluators, formats and dialogs), so one seen lately is held once.
  // The slot keeps the text's hash, so that a text not seen lately costs no
  // visit to the string that the slot holds.
  CFStringRef text(std::string_view value) {
    if (value.size() > kSharedTextMax) return string(value);
    const std::uint64_t hash = shortHash(value);
    RecentText& slot = recentTexts_[hash % kRecentTexts];
    if (slot.hash == hash && slot.string && bytesOf(slot.string) == value) {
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
  std::uint32_t addName(std::string_view key) { return doc_->addName(key); }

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

  static constexpr std::size_t kSharedTextMax = TqXmlTuning::kSharedTextMax;
  static constexpr std::size_t kRecentTexts = TqXmlTuning::kRecentTexts;
  static constexpr std::size_t kRecentNames = TqXmlTuning::kRecentNames;
  static constexpr std::size_t kRecentAttributes = TqXmlTuning::kRecentAttributes;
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

}  // namespace TqXmlBuild

// The platform's XML tree, built from the events of the expat parser.
//
// A document is one arena: nodes, attribute arrays, strings and their bytes are
// carved out of large blocks, so that building is a run of appends and tearing
// down frees the blocks, without recursion however deep the nesting.
#include <tqhost/xml/XmlTree.h>

#include <expat.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <tqhost/base/StringUtil.h>
#include <tqhost/xml/CaseFold.h>
#include "runtime/HostState.h"

namespace {

struct Attribute {
  CFStringRef name;
  CFStringRef value;
};

// Bump allocator; nothing is freed before the whole arena. Blocks grow from
// small (a small document stays small) to 2 MB; blocks of that size are mapped
// on their own, aligned, and offered to the system as huge pages, so that a
// large document costs few page faults.
class Arena {
public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    for (const Block& block : blocks_) {
      if (block.mapped)
        ::munmap(block.base, block.size);
      else
        delete[] block.base;
    }
  }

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

  template <class T>
  T* make() {
    return new (allocate(sizeof(T), alignof(T))) T();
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
  static constexpr std::size_t kHugeBlock = std::size_t{2} * 1024 * 1024;

  // Blocks are not cleared: every piece is written before it is read.
  void newBlock() {
    std::size_t size = nextSize_;
    if (nextSize_ < kHugeBlock) nextSize_ *= 2;
    char* base = size >= kHugeBlock ? mapHuge(size) : nullptr;
    bool mapped = base != nullptr;
    if (!base) base = new char[size];
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back({base, size, mapped});
    next_ = base;
    left_ = size;
  }
  // A block of its own for a large piece, so that the current block stays in use.
  void* ownBlock(std::size_t size, std::size_t align) {
    blocks_.reserve(blocks_.size() + 1);
    char* base = new char[size];
    blocks_.push_back({base, size, false});
    return base + padding(base, align);
  }
  // A mapping of `size` bytes aligned to its size, advised as huge pages; null
  // when the system gives none (the caller then takes ordinary memory).
  static char* mapHuge(std::size_t size) {
    void* raw = ::mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (start + size - 1) / size * size;
    if (aligned > start) ::munmap(raw, aligned - start);
    std::uintptr_t end = start + 2 * size;
    if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
  }

  std::vector<Block> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t nextSize_ = kFirstBlock;
};

}  // namespace

struct TqXmlDocument {
  Arena arena;
  TqXmlNode* root = nullptr;
  int refs = 1;
};

// One node; nothing here points back to the document but the root's payload,
// so that a node stays at 56 bytes.
struct TqXmlNode {
  TqXmlNode* parent = nullptr;  // null for the document
  TqXmlNode** children = nullptr;
  CFStringRef name = nullptr;  // element, instruction target, document type, entity reference
  // What the node holds besides its name, by kind: an element its attributes,
  // the document its TqXmlDocument, every other node its text.
  union Payload {
    const Attribute* attributes;
    CFStringRef text;
    TqXmlDocument* doc;
  } payload{nullptr};
  std::uint32_t childCount = 0;
  std::uint32_t attributeCount = 0;  // elements only
  std::uint32_t line = 0;            // 1-based; 0 for the document
  std::uint32_t column = 0;          // 1-based, in characters; 0 for the document
  std::uint32_t offset = 0;          // bytes from the start of the input
  TqXmlNodeKind kind = TqXmlNodeKind::None;

  bool hasText() const {
    return kind == TqXmlNodeKind::Text || kind == TqXmlNodeKind::CDataSection || kind == TqXmlNodeKind::Comment ||
           kind == TqXmlNodeKind::ProcessingInstruction;
  }
  void setText(CFStringRef value) { payload.text = value; }
  CFStringRef text() const { return hasText() ? payload.text : nullptr; }
  const Attribute* attributes() const { return kind == TqXmlNodeKind::Element ? payload.attributes : nullptr; }
  // The document that holds the node: the payload of the root of its tree.
  TqXmlDocument* document() const {
    const TqXmlNode* top = this;
    while (top->parent) top = top->parent;
    return top->payload.doc;
  }
};
static_assert(sizeof(TqXmlNode) <= 56, "nodes stay small: a large document is mostly nodes");

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where a node starts in the input: line and column as the parser counts them
// (1-based, columns in characters), and the byte offset.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::uint32_t offset = 0;
};

// Builds a document from the parser's events. Every handler catches what it
// throws (only allocation can fail) and stops the parser: no exception may
// pass through the parser's C frames.
class Builder {
public:
  Builder(XML_Parser parser, unsigned options) : parser_(parser), options_(options) {
    doc_ = std::make_unique<TqXmlDocument>();
    auto* document = doc_->arena.make<TqXmlNode>();
    document->payload.doc = doc_.get();
    document->kind = TqXmlNodeKind::Document;
    doc_->root = document;
    open_.push_back({document, 0});
  }

  bool outOfMemory() const { return outOfMemory_; }

  // The innermost element still open, or null: the one that a stray end tag or
  // the end of the input leaves unclosed.
  const TqXmlNode* openElement() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
      if (it->node->kind == TqXmlNodeKind::Element) return it->node;
    return nullptr;
  }

  // Closes the last text run and whatever is still open, the document last.
  std::unique_ptr<TqXmlDocument> finish() {
    flushText();
    while (!open_.empty()) close();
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
      TqXmlNode* node = b.newNode(TqXmlNodeKind::Comment);
      node->setText(b.string(data));
    });
  }
  static void XMLCALL onInstruction(void* self, const XML_Char* target, const XML_Char* data) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.flushText();
      TqXmlNode* node = b.newNode(TqXmlNodeKind::ProcessingInstruction);
      node->name = b.name(target);
      node->setText(b.string(data));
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
      TqXmlNode* node = b.newNode(TqXmlNodeKind::CDataSection);
      place(node, b.cdataAt_);
      node->setText(b.string(b.cdata_));
    });
  }
  static void XMLCALL onDoctypeStart(void* self, const XML_Char* doctypeName, const XML_Char*, const XML_Char*, int) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.flushText();
      TqXmlNode* node = b.newNode(TqXmlNodeKind::DocumentType);
      node->name = b.name(doctypeName);
      b.open(node);  // comments and instructions of the internal subset go inside
    });
  }
  static void XMLCALL onDoctypeEnd(void* self) {
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      if (b.open_.size() > 1 && b.open_.back().node->kind == TqXmlNodeKind::DocumentType) b.close();
    });
  }
  static void XMLCALL onSkippedEntity(void* self, const XML_Char* entityName, int isParameterEntity) {
    if (isParameterEntity) return;
    static_cast<Builder*>(self)->guard([&](Builder& b) {
      b.flushText();
      TqXmlNode* node = b.newNode(TqXmlNodeKind::EntityReference);
      node->name = b.name(entityName);
    });
  }

private:
  template <class F>
  void guard(F&& work) {
    if (outOfMemory_) return;
    try {
      work(*this);
    } catch (...) {
      outOfMemory_ = true;
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  Position currentPosition() const {
    auto clamp = [](XML_Size value) { return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value); };
    Position at;
    at.line = clamp(XML_GetCurrentLineNumber(parser_));
    at.column = clamp(XML_GetCurrentColumnNumber(parser_) + 1);
    XML_Index offset = XML_GetCurrentByteIndex(parser_);
    at.offset = offset < 0 ? 0 : clamp(static_cast<XML_Size>(offset));
    return at;
  }
  static void place(TqXmlNode* node, const Position& at) {
    node->line = at.line;
    node->column = at.column;
    node->offset = at.offset;
  }

  // A new node, the last child so far of the innermost open node.
  TqXmlNode* newNode(TqXmlNodeKind kind) {
    pending_.push_back(nullptr);  // room first: once the node exists, nothing below can fail
    TqXmlNode* node = doc_->arena.make<TqXmlNode>();
    node->parent = open_.back().node;
    node->kind = kind;
    place(node, currentPosition());
    pending_.back() = node;
    return node;
  }

  // Makes a node the innermost open one: the nodes made from now on until it
  // is closed are its children.
  void open(TqXmlNode* node) { open_.push_back({node, pending_.size()}); }

  // Gives the innermost open node its children, in document order, as one
  // array, and closes it. Every node is closed once, so building is linear
  // however deep the nesting.
  void close() {
    Open top = open_.back();
    std::size_t count = pending_.size() - top.firstChild;
    if (count) {
      // The children are an array of node pointers.
      auto** children = static_cast<TqXmlNode**>(
          doc_->arena.allocate(sizeof(TqXmlNode*) * count, alignof(TqXmlNode*)));  // NOLINT(bugprone-sizeof-expression)
      std::copy_n(pending_.data() + top.firstChild, count, children);
      top.node->children = children;
      top.node->childCount = static_cast<std::uint32_t>(count);
    }
    pending_.resize(top.firstChild);
    open_.pop_back();
  }

  // A string of the tree: its header, then its bytes and a terminating null byte.
  CFStringRef string(std::string_view text) {
    if (text.size() > UINT32_MAX - 1) throw std::bad_alloc();
    void* block = doc_->arena.allocate(sizeof(TqCFString) + text.size() + 1, alignof(TqCFString));
    auto* s = new (block) TqCFString();
    char* bytes = reinterpret_cast<char*>(s + 1);
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    s->data = bytes;
    s->size = static_cast<std::uint32_t>(text.size());
    s->refs = -1;  // borrowed from the tree
    return s;
  }
  CFStringRef string(const XML_Char* text) { return string(std::string_view(text ? text : "")); }

  // Names repeat (every Field element has the same ones): each is stored once.
  CFStringRef name(const XML_Char* text) {
    std::string_view key(text ? text : "");
    auto it = names_.find(key);
    if (it != names_.end()) return it->second;
    CFStringRef s = string(key);
    names_.emplace(TqCFStringGetUtf8(s), s);
    return s;
  }

  // The parser keeps one copy of each attribute name for the whole document,
  // so its address identifies the name.
  CFStringRef attributeName(const XML_Char* text) {
    auto it = attributeNames_.find(text);
    if (it != attributeNames_.end()) return it->second;
    CFStringRef s = name(text);
    attributeNames_.emplace(text, s);
    return s;
  }

  void startElement(const XML_Char* elementName, const XML_Char** atts) {
    flushText();
    TqXmlNode* node = newNode(TqXmlNodeKind::Element);
    node->name = name(elementName);
    std::size_t count = 0;
    while (atts && atts[2 * count]) ++count;
    if (count) {
      auto* list = static_cast<Attribute*>(doc_->arena.allocate(sizeof(Attribute) * count, alignof(Attribute)));
      for (std::size_t i = 0; i < count; ++i) {
        list[i].name = attributeName(atts[2 * i]);
        list[i].value = string(atts[2 * i + 1]);
      }
      node->payload.attributes = list;
      node->attributeCount = static_cast<std::uint32_t>(count);
    }
    open(node);
  }

  void characters(const XML_Char* s, int len) {
    if (len <= 0) return;
    if (inCdata_) {
      cdata_.append(s, static_cast<std::size_t>(len));
      return;
    }
    if (text_.empty()) textAt_ = currentPosition();
    text_.append(s, static_cast<std::size_t>(len));
  }

  // Ends the current run of character data: one text node, unless the run is
  // only white space and the options drop such runs.
  void flushText() {
    if (text_.empty()) return;
    bool blank = true;
    for (char c : text_)
      if (!isXmlSpace(c)) {
        blank = false;
        break;
      }
    if (!(blank && (options_ & kCFXMLParserSkipWhitespace))) {
      TqXmlNode* node = newNode(TqXmlNodeKind::Text);
      place(node, textAt_);
      node->setText(string(text_));
    }
    text_.clear();
  }

  XML_Parser parser_;
  unsigned options_;
  std::unique_ptr<TqXmlDocument> doc_;
  struct Open {
    TqXmlNode* node;
    std::size_t firstChild;  // where its children begin in pending_
  };
  std::vector<Open> open_;           // the document, then the open elements
  std::vector<TqXmlNode*> pending_;  // the children made so far of every open node
  std::unordered_map<std::string_view, CFStringRef> names_;
  std::unordered_map<const XML_Char*, CFStringRef> attributeNames_;
  std::string text_;
  Position textAt_;
  std::string cdata_;
  Position cdataAt_;
  bool inCdata_ = false;
  bool outOfMemory_ = false;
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
std::wstring errorText(XML_Parser parser, XML_Error code, const TqXmlNode* open) {
  const XML_LChar* words = XML_ErrorString(code);
  std::string text = words ? words : "not well-formed";
  if (open && (code == XML_ERROR_TAG_MISMATCH || code == XML_ERROR_NO_ELEMENTS)) {
    text += ": " + shownName(TqCFStringGetUtf8(open->name)) + " opened at line " + std::to_string(open->line);
    if (code == XML_ERROR_NO_ELEMENTS) {
      text += " is not closed";
    } else {
      std::string closing = endTagName(parser);
      if (!closing.empty()) text += ", closed by " + closing;
    }
  }
  return TqUt::fromUtf8(text);
}

void setResult(TqXmlParseResult* result, TqXmlStatus status, int line, int column, std::wstring description) {
  if (!result) return;
  result->status = status;
  result->line = line;
  result->column = column;
  result->description = std::move(description);
}

// Owns the parser for one parse.
struct ParserHandle {
  XML_Parser parser = XML_ParserCreate(nullptr);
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
  XML_SetUnknownEncodingHandler(parser, &onUnknownEncoding, nullptr);
  // No external entity handler: external entities and the external document
  // type are never read. Parameter entities are not parsed, and the parser's
  // protection against entity amplification stays as it is.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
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
    XML_Status status = feed(handle.parser, fed);
    if (!fed) {
      setResult(result, fed.status, 0, 0, std::move(fed.description));
      return nullptr;
    }
    if (builder.outOfMemory()) {
      setResult(result, TqXmlStatus::OutOfMemory, 0, 0, L"out of memory");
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
                column >= INT_MAX ? INT_MAX : static_cast<int>(column) + 1,
                errorText(handle.parser, code, builder.openElement()));
      return nullptr;
    }
    std::unique_ptr<TqXmlDocument> doc = builder.finish();
    ++TqHost::state().counters.liveXmlDocuments;
    setResult(result, TqXmlStatus::Ok, 0, 0, {});
    return doc.release()->root;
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

// Closes a descriptor when the read is over.
struct FileHandle {
  int fd = -1;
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
  std::string file = TqUt::toUtf8(path);
  return parseWith(options, result, [&](XML_Parser parser, TqXmlParseResult& fed) -> XML_Status {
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
    if (info.st_size > INT_MAX - 1) {
      fed.status = TqXmlStatus::TooLarge;
      fed.description = L"file too large";
      return XML_STATUS_ERROR;
    }
    // The file goes straight into the parser's own buffer and is parsed in one
    // call: fed in pieces, this parser would scan long tokens again and again.
    int size = static_cast<int>(info.st_size);
    void* buffer = XML_GetBuffer(parser, size > 0 ? size : 1);
    if (!buffer) {
      fed.status = TqXmlStatus::OutOfMemory;
      fed.description = L"out of memory";
      return XML_STATUS_ERROR;
    }
    std::size_t have = 0;
    while (have < static_cast<std::size_t>(size)) {
      ssize_t n = ::read(handle.fd, static_cast<char*>(buffer) + have, static_cast<std::size_t>(size) - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fed.status = TqXmlStatus::ReadFailed;
        fed.description = systemText(errno);
        return XML_STATUS_ERROR;
      }
      if (n == 0) break;  // the file became shorter: parse what is there
      have += static_cast<std::size_t>(n);
    }
    return XML_ParseBuffer(parser, static_cast<int>(have), XML_TRUE);
  });
}

TqXmlNode* TqXmlParseMemory(std::string_view data, unsigned options, TqXmlParseResult* result) {
  return parseWith(options, result, [&](XML_Parser parser, TqXmlParseResult& fed) -> XML_Status {
    if (data.size() > static_cast<std::size_t>(INT_MAX - 1)) {
      fed.status = TqXmlStatus::TooLarge;
      fed.description = L"document too large";
      return XML_STATUS_ERROR;
    }
    return XML_Parse(parser, data.data(), static_cast<int>(data.size()), XML_TRUE);
  });
}

TqXmlNode* CFXMLTreeCreateWithDataFromURL(void*, CFURLRef url, unsigned options, int) {
  if (!url) return nullptr;
  CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  CStdStr wide;
  CFString2CString(path, wide);
  CFRelease(path);
  return TqXmlParseFile(wide.c_str(), options, nullptr);
}

TqXmlNode* CFRetain(TqXmlNode* node) {
  if (node) ++node->document()->refs;
  return node;
}

void CFRelease(TqXmlNode* node) {
  if (!node) return;
  TqXmlDocument* doc = node->document();
  if (--doc->refs > 0) return;
  delete doc;
  --TqHost::state().counters.liveXmlDocuments;
}

TqXmlNodeKind TqXmlNodeGetKind(const TqXmlNode* node) { return node ? node->kind : TqXmlNodeKind::None; }

int TqXmlNodeGetChildCount(const TqXmlNode* node) { return node ? static_cast<int>(node->childCount) : 0; }

TqXmlNode* TqXmlNodeGetChildAtIndex(const TqXmlNode* node, int index) {
  if (!node || index < 0 || static_cast<std::uint32_t>(index) >= node->childCount) return nullptr;
  return node->children[index];
}

TqXmlNode* TqXmlNodeGetParent(const TqXmlNode* node) { return node ? node->parent : nullptr; }

CFStringRef TqXmlNodeGetName(const TqXmlNode* node) { return node ? node->name : nullptr; }

CFStringRef TqXmlNodeGetText(const TqXmlNode* node) { return node ? node->text() : nullptr; }

int TqXmlNodeGetAttributeCount(const TqXmlNode* node) { return node ? static_cast<int>(node->attributeCount) : 0; }

CFStringRef TqXmlNodeGetAttributeName(const TqXmlNode* node, int index) {
  if (!node || index < 0 || static_cast<std::uint32_t>(index) >= node->attributeCount) return nullptr;
  return node->attributes()[index].name;
}

CFStringRef TqXmlNodeGetAttributeValue(const TqXmlNode* node, int index) {
  if (!node || index < 0 || static_cast<std::uint32_t>(index) >= node->attributeCount) return nullptr;
  return node->attributes()[index].value;
}

CFStringRef TqXmlNodeFindAttribute(const TqXmlNode* node, CFStringRef name) {
  if (!node || !name || node->kind != TqXmlNodeKind::Element) return nullptr;
  std::string_view wanted = TqCFStringGetUtf8(name);
  for (std::uint32_t i = 0; i < node->attributeCount; ++i)
    if (TqCFStringGetUtf8(node->payload.attributes[i].name) == wanted) return node->payload.attributes[i].value;
  return nullptr;
}

bool TqXmlNodeIsElementNamed(const TqXmlNode* node, CFStringRef name) {
  if (!node || !name || node->kind != TqXmlNodeKind::Element) return false;
  return TqUt::equalFolded(TqCFStringGetUtf8(node->name), TqCFStringGetUtf8(name));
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
  if (!node || node->kind == TqXmlNodeKind::Document) return -1;
  return node->offset > INT_MAX ? INT_MAX : static_cast<int>(node->offset);
}

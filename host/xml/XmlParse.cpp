// The parse of a document: the expat parser, fed from a file or from memory,
// with the builder making the tree from its events.
#include <tqhost/xml/XmlTree.h>

#include <expat.h>
#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <tqhost/base/StringUtil.h>
#include "runtime/HostState.h"
#include "system/SystemServices.h"
#include "xml/XmlBuilder.h"
#include "xml/XmlTuning.h"

using namespace TqXmlStore;
using TqXmlBuild::Builder;
using TqXmlBuild::isXmlSpace;

namespace {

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
void* parserMalloc(std::size_t size) {
  if (size > SIZE_MAX - TqSystem::kHugePage - kBlockHeader) return nullptr;
  std::size_t mapped = 0;
  char* block = nullptr;
  if (size >= TqXmlTuning::kMappedParserBlock) {
    mapped = (size + kBlockHeader + TqSystem::kHugePage - 1) / TqSystem::kHugePage * TqSystem::kHugePage;
    block = TqSystem::mapMemory(mapped);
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
    TqSystem::unmapMemory(block, mapped);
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

// Writes why the input is refused or why feeding it stopped, and stops the parse.
XML_Status refuse(TqXmlParseResult& fed, TqXmlStatus status, std::wstring words) {
  fed.status = status;
  fed.description = std::move(words);
  return XML_STATUS_ERROR;
}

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
    if (!buffer) refuse(fed, TqXmlStatus::OutOfMemory, L"out of memory");
    return static_cast<char*>(buffer);
  };
  const std::uint64_t whole =
      TqHost::state().xmlWholeDocumentLimit ? TqHost::state().xmlWholeDocumentLimit : TqXmlTuning::kWholeDocument;
  if (size > 0 && size <= whole) {
    char* buffer = bufferFor(static_cast<std::size_t>(size));
    if (!buffer) return XML_STATUS_ERROR;
    long long n = read(buffer, static_cast<std::size_t>(size));
    if (n < 0) return XML_STATUS_ERROR;
    builder.countOver(buffer, static_cast<std::size_t>(n));
    return XML_ParseBuffer(parser, static_cast<int>(n), XML_TRUE);
  }
  std::size_t piece = TqXmlTuning::kFirstPiece;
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
    if (waiting > piece / 2 && piece <= TqXmlTuning::kMaxDocument / 2) piece *= 2;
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

}  // namespace

TqXmlNode* TqXmlParseFile(const wchar_t* path, unsigned options, TqXmlParseResult* result) {
  if (!path || !*path) {
    setResult(result, TqXmlStatus::NoPath, 0, 0, L"no path");
    return nullptr;
  }
  try {
    std::string path8 = TqUt::toUtf8(path);
    return parseWith(options, result, [&](XML_Parser parser, Builder& builder, TqXmlParseResult& fed) -> XML_Status {
      TqSystem::ReadFile file;
      std::wstring error;
      switch (file.open(path8, error)) {
        case TqSystem::OpenOutcome::Opened: break;
        case TqSystem::OpenOutcome::NotFound: return refuse(fed, TqXmlStatus::CannotOpen, std::move(error));
        case TqSystem::OpenOutcome::NotAFile: return refuse(fed, TqXmlStatus::NotAFile, std::move(error));
      }
      if (file.size() > TqXmlTuning::kMaxDocument) return refuse(fed, TqXmlStatus::TooLarge, L"file too large");
      // Up to the size the file had when it was opened; a file that becomes
      // shorter meanwhile is parsed as far as it goes.
      std::uint64_t at = 0;
      return feedDocument(parser, builder, fed, file.size(), [&](char* buffer, std::size_t room) -> long long {
        std::size_t have = 0;
        if (!file.read(buffer, room, at, have, error)) {
          refuse(fed, TqXmlStatus::ReadFailed, std::move(error));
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
    if (data.size() > TqXmlTuning::kMaxDocument) return refuse(fed, TqXmlStatus::TooLarge, L"document too large");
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

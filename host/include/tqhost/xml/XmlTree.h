// The platform's XML tree: a document read from a file into nodes that are
// walked by index, with their kinds, names, attributes, texts and positions.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <tqhost/base/HostExport.h>
#include <tqhost/xml/CFString.h>
#include <tqhost/xml/CFURL.h>

// One node of a parsed document. Every node belongs to its document's tree and
// is valid while the document lives (see CFRetain and CFRelease below).
struct TqXmlNode;

enum class TqXmlNodeKind : std::uint8_t {
  None,                   // no node (asked of a null node)
  Document,               // the document itself: its children are the top-level nodes
  Element,                // a tag: a name, attributes and children
  Text,                   // character data: adjacent pieces (lines, entity references) make one node
  CDataSection,           // the text of a CDATA section, kept apart from the text around it
  Comment,                // the comment's text
  ProcessingInstruction,  // its target as name, the rest as text
  DocumentType,           // the document type declaration, by its root name
  EntityReference,        // a reference to an entity that was declared outside the file and not read
};

// Parser options, combined by OR.
// Drops every text node that holds only white space (space, tab, line end).
inline constexpr unsigned kCFXMLParserSkipWhitespace = 8;

enum class TqXmlStatus {
  Ok,
  NoPath,               // a null or empty path
  CannotOpen,           // the file does not exist or cannot be opened
  NotAFile,             // the path names a folder, a device or another thing that is not a plain file
  ReadFailed,           // the file could not be read to its end
  TooLarge,             // larger than the tree takes (2 GB, more names or nodes than it numbers, more than
                        // 65536 distinct names, elements nested more than 10000 levels deep)
  Malformed,            // not well-formed XML
  UnsupportedEncoding,  // an encoding that is neither the parser's own nor a single-byte one
  EntityLimit,          // entity expansion beyond the parser's amplification limit
  OutOfMemory,
};

// The outcome of a parse: a status, where the parser stopped and why.
struct TqXmlParseResult {
  TqXmlStatus status = TqXmlStatus::Ok;
  int line = 0;              // 1-based line of the error; 0 when the file was not parsed
  int column = 0;            // 1-based column of the error; 0 when the file was not parsed
  std::wstring description;  // empty on success, and when memory ran out before it could be written

  explicit operator bool() const { return status == TqXmlStatus::Ok; }
};

// Parses a file into a document and returns it with one reference, or null
// with the reason in `result` (may be null). The parse runs on the caller's
// thread from start to end and starts no thread. Files up to 2 GB (2^31 - 2
// bytes) are read; a larger one is TooLarge without being read. Nothing
// outside the file is ever read: no external entity, no external document
// type; internal entities are expanded within the parser's amplification
// limit. Encodings: UTF-8, UTF-16, ISO-8859-1, US-ASCII and the single-byte
// encodings that the system's converter knows (windows-1252 ...).
TQHOST_API TqXmlNode* TqXmlParseFile(const wchar_t* path, unsigned options, TqXmlParseResult* result = nullptr);
// The same for a document held in memory.
TQHOST_API TqXmlNode* TqXmlParseMemory(std::string_view data, unsigned options, TqXmlParseResult* result = nullptr);
// The platform's form: parses the file at a file URL. `allocator` is for future
// use (pass null); `version` is the node version, 1.
TQHOST_API TqXmlNode* CFXMLTreeCreateWithDataFromURL(void* allocator, CFURLRef url, unsigned options, int version);

// Takes one reference on the document that holds the node and returns the
// node; any node keeps its whole document alive. Null is returned unchanged.
TQHOST_API TqXmlNode* CFRetain(TqXmlNode* node);
// Gives back one reference on the node's document; the document and every node
// and text of it go with its last reference. Null is ignored.
TQHOST_API void CFRelease(TqXmlNode* node);

// The node's kind; None for null.
TQHOST_API TqXmlNodeKind TqXmlNodeGetKind(const TqXmlNode* node);
// Children of every kind, in document order; 0 for null.
TQHOST_API int TqXmlNodeGetChildCount(const TqXmlNode* node);
// The child at a zero-based index; null for a null node or an index outside 0 .. count - 1.
TQHOST_API TqXmlNode* TqXmlNodeGetChildAtIndex(const TqXmlNode* node, int index);
// The parent; null for the document and for null.
TQHOST_API TqXmlNode* TqXmlNodeGetParent(const TqXmlNode* node);
// The name of an element, the target of a processing instruction, the root
// name of a document type, the name of an entity reference; null otherwise.
// Borrowed, and the same string for every node of the document with that name:
// passed back to TqXmlNodeIsElementNamed or TqXmlNodeFindAttribute, it is
// compared at once.
TQHOST_API CFStringRef TqXmlNodeGetName(const TqXmlNode* node);
// The text of a text node, CDATA section or comment, the data of a processing
// instruction; null otherwise. Borrowed.
TQHOST_API CFStringRef TqXmlNodeGetText(const TqXmlNode* node);
// The number of attributes of an element (0 for other nodes and for null).
TQHOST_API int TqXmlNodeGetAttributeCount(const TqXmlNode* node);
// The name and value of the attribute at an index, in document order; null
// outside 0 .. count - 1. Borrowed.
TQHOST_API CFStringRef TqXmlNodeGetAttributeName(const TqXmlNode* node, int index);
TQHOST_API CFStringRef TqXmlNodeGetAttributeValue(const TqXmlNode* node, int index);
// The value of the attribute whose name is exactly `name` (case counts); null
// when the node is not an element or has no such attribute. Borrowed.
TQHOST_API CFStringRef TqXmlNodeFindAttribute(const TqXmlNode* node, CFStringRef name);
// True for an element whose name equals `name` without regard to case.
TQHOST_API bool TqXmlNodeIsElementNamed(const TqXmlNode* node, CFStringRef name);
// The 1-based line on which the node starts in its file; 0 for the document and for null.
TQHOST_API int TqXmlNodeGetLine(const TqXmlNode* node);
// The 1-based column at which the node starts on its line, in characters as
// the parser counts them (the '<' of a tag, the first character of a text);
// 0 for the document and for null.
TQHOST_API int TqXmlNodeGetColumn(const TqXmlNode* node);
// The offset in bytes from the start of the parsed input to where the node
// starts (the '<' of a tag); -1 for the document and for null.
TQHOST_API int TqXmlNodeGetOffset(const TqXmlNode* node);

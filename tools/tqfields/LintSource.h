// The text of a catalog file that lint reads: parsed into the platform's XML
// tree as the loader parses it, with its bytes at hand for the positions of
// attributes, which the tree does not keep.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tqhost/xml/XmlTree.h>

namespace TqTool {

// A place in a file: 1-based line and column, the column in characters as the
// parser counts them; 0 and 0 for the file as a whole.
struct Position {
  int line = 0;
  int column = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// Where a node starts.
Position positionOf(const TqXmlNode* node);

// The bytes of a parsed file, read again where attribute positions are needed.
class SourceBytes {
public:
  virtual ~SourceBytes() = default;
  // Up to `size` bytes from `offset` on (fewer at the end of the file, none
  // past it or when the file can no longer be read).
  virtual std::string_view read(std::size_t offset, std::size_t size) = 0;
};

// A catalog file parsed as the loader parses it.
struct ParsedCatalog {
  TqXmlNode* document = nullptr;  // one reference, released by the destructor
  TqXmlParseResult result;        // why there is no document
  std::unique_ptr<SourceBytes> bytes;

  ParsedCatalog() = default;
  ParsedCatalog(const ParsedCatalog&) = delete;
  ParsedCatalog& operator=(const ParsedCatalog&) = delete;
  ~ParsedCatalog();
};

// Parses a file the way the loader does (the same checks, limits and
// messages); the bytes are read again from the file when asked for.
std::unique_ptr<ParsedCatalog> parseCatalogFile(const std::string& path);
// Parses a document held in memory; the catalog keeps its own copy.
std::unique_ptr<ParsedCatalog> parseCatalogText(std::string text);

// The positions of an element's attributes, found in its start tag in the
// file's bytes; an attribute whose place cannot be told (a file in UTF-16, an
// attribute defaulted by the document type) is given the element's position.
class AttributePositions {
public:
  explicit AttributePositions(SourceBytes* bytes);
  // One position per attribute of the element, in the order of the tree.
  std::vector<Position> of(const TqXmlNode* element);

private:
  enum class Units { Unknown, Utf8, Bytes, None };
  Units units();

  SourceBytes* bytes_;
  Units units_ = Units::Unknown;
};

}  // namespace TqTool

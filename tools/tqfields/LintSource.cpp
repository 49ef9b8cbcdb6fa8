// The text of a catalog file that lint reads.
#include "LintSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <tqhost/base/StringUtil.h>

namespace TqTool {

namespace {

// The bytes of a document held in memory.
class MemoryBytes final : public SourceBytes {
public:
  explicit MemoryBytes(std::string text) : text_(std::move(text)) {}
  std::string_view read(std::size_t offset, std::size_t size) override {
    if (offset >= text_.size()) return {};
    return std::string_view(text_).substr(offset, size);
  }
  std::string_view all() const { return text_; }

private:
  std::string text_;
};

// The bytes of a file, read again in pieces where they are asked for.
class FileBytes final : public SourceBytes {
public:
  explicit FileBytes(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() override {
    if (fd_ >= 0) ::close(fd_);
  }
  std::string_view read(std::size_t offset, std::size_t size) override {
    if (fd_ < 0 || size == 0) return {};
    if (offset < start_ || offset >= start_ + window_.size()) fill(offset);
    if (offset < start_ || offset >= start_ + window_.size()) return {};
    return std::string_view(window_).substr(offset - start_, size);
  }

private:
  static constexpr std::size_t kWindow = std::size_t{64} * 1024;
  void fill(std::size_t offset) {
    window_.resize(kWindow);
    std::size_t have = 0;
    while (have < kWindow) {
      ssize_t n = ::pread(fd_, window_.data() + have, kWindow - have, static_cast<off_t>(offset + have));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    window_.resize(have);
    start_ = offset;
  }

  int fd_;
  std::string window_;
  std::size_t start_ = 0;
};

// Walks the bytes forward from an offset, counting lines and columns as the
// parser does: a line ends at LF, CR LF or a lone CR; a column is a character
// (in UTF-8, the bytes that do not continue a character) or a byte.
class Cursor {
public:
  Cursor(SourceBytes& bytes, std::size_t offset, Position at, bool utf8)
      : bytes_(bytes), offset_(offset), at_(at), utf8_(utf8) {}

  // The byte here, or -1 at the end.
  int peek() {
    if (piece_.empty()) {
      piece_ = bytes_.read(offset_, 4096);
      if (piece_.empty()) return -1;
    }
    return static_cast<unsigned char>(piece_.front());
  }
  void advance() {
    int c = peek();
    if (c < 0) return;
    piece_.remove_prefix(1);
    ++offset_;
    if (c == '\n') {
      if (!afterCr_) newLine();
      afterCr_ = false;
      return;
    }
    afterCr_ = c == '\r';
    if (afterCr_) {
      newLine();
      return;
    }
    if (!utf8_ || (c & 0xC0) != 0x80) ++at_.column;
  }
  Position at() const { return at_; }

private:
  void newLine() {
    ++at_.line;
    at_.column = 1;
  }

  SourceBytes& bytes_;
  std::size_t offset_;
  Position at_;
  bool utf8_;
  bool afterCr_ = false;
  std::string_view piece_;
};

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An encoding name of the XML declaration that the parser reads as UTF-8.
bool isUtf8Name(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii";
}

}  // namespace

Position positionOf(const TqXmlNode* node) { return {TqXmlNodeGetLine(node), TqXmlNodeGetColumn(node)}; }

ParsedCatalog::~ParsedCatalog() { CFRelease(document); }

std::unique_ptr<ParsedCatalog> parseCatalogFile(const std::string& path) {
  auto parsed = std::make_unique<ParsedCatalog>();
  std::wstring wide = TqUt::fromUtf8(path);
  parsed->document = TqXmlParseFile(wide.c_str(), kCFXMLParserSkipWhitespace, &parsed->result);
  if (parsed->document) parsed->bytes = std::make_unique<FileBytes>(path);
  return parsed;
}

std::unique_ptr<ParsedCatalog> parseCatalogText(std::string text) {
  auto parsed = std::make_unique<ParsedCatalog>();
  auto bytes = std::make_unique<MemoryBytes>(std::move(text));
  parsed->document = TqXmlParseMemory(bytes->all(), kCFXMLParserSkipWhitespace, &parsed->result);
  parsed->bytes = std::move(bytes);
  return parsed;
}

AttributePositions::AttributePositions(SourceBytes* bytes) : bytes_(bytes) {}

AttributePositions::Units AttributePositions::units() {
  if (units_ != Units::Unknown) return units_;
  units_ = Units::None;
  if (!bytes_) return units_;
  std::string_view head = bytes_->read(0, 512);
  // UTF-16 (with or without its byte order mark) is not scanned.
  if (head.size() >= 2 &&
      (head[0] == '\0' || head[1] == '\0' || (head.substr(0, 2) == "\xFF\xFE") || (head.substr(0, 2) == "\xFE\xFF")))
    return units_;
  units_ = Units::Utf8;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") return units_;
  if (head.substr(0, 5) != "<?xml") return units_;
  std::size_t end = head.find("?>");
  std::size_t at = head.find("encoding");
  if (at == std::string_view::npos || (end != std::string_view::npos && at > end)) return units_;
  std::size_t quote = head.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return units_;
  std::size_t close = head.find(head[quote], quote + 1);
  if (close == std::string_view::npos) return units_;
  // Any other encoding the parser takes is one of a byte a character.
  if (!isUtf8Name(std::string(head.substr(quote + 1, close - quote - 1)))) units_ = Units::Bytes;
  return units_;
}

std::vector<Position> AttributePositions::of(const TqXmlNode* element) {
  const int count = TqXmlNodeGetAttributeCount(element);
  const Position start = positionOf(element);
  std::vector<Position> positions(static_cast<std::size_t>(count), start);
  const int offset = TqXmlNodeGetOffset(element);
  const Units kind = units();
  if (count == 0 || offset < 0 || kind == Units::None) return positions;

  Cursor cursor(*bytes_, static_cast<std::size_t>(offset), start, kind == Units::Utf8);
  if (cursor.peek() != '<') return positions;
  cursor.advance();
  auto skip = [&](auto&& until) {
    for (int c = cursor.peek(); c >= 0 && !until(c); c = cursor.peek()) cursor.advance();
  };
  skip([](int c) { return isSpace(c) || c == '/' || c == '>'; });  // the element's name
  for (int i = 0; i < count; ++i) {
    skip([](int c) { return !isSpace(c); });
    int c = cursor.peek();
    if (c < 0 || c == '/' || c == '>') break;  // the rest come from the document type
    positions[static_cast<std::size_t>(i)] = cursor.at();
    skip([](int b) { return isSpace(b) || b == '='; });
    skip([](int b) { return b == '='; });
    cursor.advance();
    skip([](int b) { return b == '"' || b == '\''; });
    const int quote = cursor.peek();
    if (quote < 0) break;
    cursor.advance();
    skip([quote](int b) { return b == quote; });
    cursor.advance();
  }
  return positions;
}

}  // namespace TqTool

// A program that only parses an XML file and exits 0 when it was well-formed:
// the yardsticks that the whole `tqfields stats` process is measured against.
// Built once per parser, each linking its parser alone, so that the process
// carries nothing else:
//   TQ_YARDSTICK_EXPAT    expat's bare parse: the whole file read into the
//                         parser's buffer and parsed in one call, handlers
//                         that do nothing (no tree is built);
//   TQ_YARDSTICK_PUGIXML  pugixml's document load (a tree);
//   TQ_YARDSTICK_LIBXML2  libxml2's document load (a tree, blank texts dropped).
#include <cstdio>

#if defined(TQ_YARDSTICK_EXPAT)
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

namespace {
void XMLCALL ignoreStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ignoreEnd(void*, const XML_Char*) {}
void XMLCALL ignoreText(void*, const XML_Char*, int) {}

bool parse(const char* path) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return false;
  XML_SetElementHandler(parser, ignoreStart, ignoreEnd);
  XML_SetCharacterDataHandler(parser, ignoreText);
  int fd = open(path, O_RDONLY);
  struct stat info {};
  bool parsed = false;
  if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size < 0x7fffffff) {
    void* buffer = XML_GetBuffer(parser, static_cast<int>(info.st_size));
    std::size_t have = 0;
    while (buffer && have < static_cast<std::size_t>(info.st_size)) {
      ssize_t n = read(fd, static_cast<char*>(buffer) + have, static_cast<std::size_t>(info.st_size) - have);
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    parsed = buffer && XML_ParseBuffer(parser, static_cast<int>(have), XML_TRUE) == XML_STATUS_OK;
  }
  if (fd >= 0) close(fd);
  XML_ParserFree(parser);
  return parsed;
}
}  // namespace
#elif defined(TQ_YARDSTICK_PUGIXML)
#include <pugixml.hpp>

namespace {
bool parse(const char* path) {
  pugi::xml_document document;
  return static_cast<bool>(document.load_file(path));
}
}  // namespace
#elif defined(TQ_YARDSTICK_LIBXML2)
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {
bool parse(const char* path) {
  xmlDocPtr document = xmlReadFile(path, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
  if (!document) return false;
  xmlFreeDoc(document);
  return true;
}
}  // namespace
#else
#error "name the parser: TQ_YARDSTICK_EXPAT, TQ_YARDSTICK_PUGIXML or TQ_YARDSTICK_LIBXML2"
#endif

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  return parse(argv[1]) ? 0 : 1;
}

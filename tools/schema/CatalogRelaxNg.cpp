// Writes the RELAX NG schema of the catalog file from the catalog schema, so
// that catalog authors get validation and completion in their XML editors.
// The build runs it; the schema is installed beside the bundled catalog.
//
//   tq_catalog_relaxng OUTPUT
//
// Every element and attribute the loader reads is in it, with its type; what
// the loader passes over is not, except the conversions named for tools. The
// schema spells element names as the catalog does, although the loader also
// takes them in any letter case. What only the whole file tells (duplicates,
// names of categories and format types, format strings that parse) is left to
// tqfields lint: a file that lint finds clean is valid by this schema.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>

#include "CatalogSchema.h"

namespace {

using namespace TqCatalogSchema;

std::string narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);  // the schema's names are ASCII
  return out;
}

std::string nameOf(Tag tag) { return narrow(text(tag)); }

// A word in any letter case, as an XML Schema pattern: "Area" is "[Aa][Rr][Ee][Aa]".
std::string anyCase(const wchar_t* word) {
  std::string out;
  for (; *word; ++word) {
    const auto c = static_cast<char>(*word);
    if (!std::iswalpha(static_cast<wint_t>(*word))) {
      out.push_back(c);
      continue;
    }
    out.push_back('[');
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    out.push_back(']');
  }
  return out;
}

std::string wordChoice(Words words) {
  std::string out;
  for (const TqWordMapEntry& entry : wordsOf(words)) {
    if (!out.empty()) out.push_back('|');
    out += anyCase(entry.word);
  }
  return "(" + out + ")";
}

// The pattern of a value type word (one word) or of a list of words, where
// the loader trims each word and passes over empty ones.
std::string wordsPattern(Words words) {
  const std::string word = wordChoice(words);
  if (words == Words::ValueType) return word;
  return "\\s*" + word + "?\\s*(,\\s*" + word + "?\\s*)*";
}

// The name of the pattern that an attribute's value matches, or "" for text.
std::string valuePattern(const Item& item) {
  switch (item.type) {
    case Type::Identifier: return item.minusOneIsId ? "identifierOrNone" : "identifier";
    case Type::Integer: return "integer";
    case Type::Number: return "number";
    case Type::ResourceId: return "resourceId";
    case Type::Words:
      switch (item.words) {
        case Words::ValueType: return "valueTypeWord";
        case Words::UnitType: return "unitTypeWords";
        case Words::UnitFormat: return "unitFormatWords";
        case Words::None: break;
      }
      return "";
    default: return "";
  }
}

const char* typeText(const Item& item) {
  switch (item.type) {
    case Type::Identifier: return "an unsigned 32-bit id";
    case Type::Integer: return "a 32-bit integer";
    case Type::Number: return "a decimal number";
    case Type::Text: return "a text";
    case Type::Words: return item.words == Words::ValueType ? "a value type word" : "words separated by commas";
    case Type::Resource: return "a text, or the host string its resId names";
    case Type::ResourceId: return "a host string resource id, 1 to 65535";
    case Type::FirstText: return "a text";
    case Type::Record: return "an element";
    case Type::List: return "a list";
  }
  return "";
}

bool placed(Tag element) {
  if (element == kRoot) return true;
  for (const Item& item : kItems)
    if (item.kind == Kind::Element && item.name == element) return true;
  return false;
}

bool hasItems(Tag element, Kind kind) {
  for (const Item& item : kItems)
    if (item.parent == element && item.kind == kind) return true;
  return false;
}

// The type of the element itself: what its items say it holds.
Type elementType(Tag element) {
  for (const Item& item : kItems)
    if (item.kind == Kind::Element && item.name == element) return item.type;
  return Type::Record;
}

void writeElement(std::string& out, Tag element) {
  const std::string name = nameOf(element);
  out += "  <define name=\"" + name + "\">\n    <element name=\"" + name + "\">\n";
  forEachItem(element, Kind::Attribute, [&](const Item& item) {
    out += "      <!-- " + nameOf(item.name) + ": " + typeText(item);
    if (item.fallback) out += std::string("; absent: ") + (*item.fallback ? item.fallback : "empty");
    if (!item.read) out += "; for tools, not read by the loader";
    out += " -->\n      <optional><attribute name=\"" + nameOf(item.name) + "\">";
    const std::string pattern = valuePattern(item);
    out += pattern.empty() ? "<text/>" : "<ref name=\"" + pattern + "\"/>";
    out += "</attribute></optional>\n";
  });
  const Type type = elementType(element);
  if (type == Type::Resource || type == Type::FirstText) {
    out += "      <text/>\n";
  } else if (hasItems(element, Kind::Element)) {
    out += "      <interleave>\n";
    forEachItem(element, Kind::Element, [&](const Item& item) {
      const char* occurs = item.occurs == Occurs::Each ? "zeroOrMore" : "optional";
      out += std::string("        <") + occurs + "><ref name=\"" + nameOf(item.name) + "\"/></" + occurs + ">";
      out +=
          std::string("  <!-- ") + typeText(item) + (item.read ? "" : ", for tools, not read by the loader") + " -->\n";
    });
    out += "      </interleave>\n";
  } else if (!hasItems(element, Kind::Attribute)) {
    out += "      <empty/>\n";
  }
  out += "    </element>\n  </define>\n";
}

std::string schema() {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- The field catalog of TqFields (Support/TqFields.fdc) in RELAX NG, made from the\n"
      "     library's catalog schema when it is built. Element names are spelled as the\n"
      "     catalog spells them (the loader also takes them in any letter case), and any\n"
      "     element may come in any order. What only the whole file tells, such as\n"
      "     duplicate names and the categories that fields name, is for tqfields lint. -->\n"
      "<grammar xmlns=\"http://relaxng.org/ns/structure/1.0\"\n"
      "         datatypeLibrary=\"http://www.w3.org/2001/XMLSchema-datatypes\">\n"
      "  <start><ref name=\"" +
      nameOf(kRoot) + "\"/></start>\n";
  bool written[kTagCount] = {};
  auto write = [&](Tag element) {
    if (written[static_cast<std::size_t>(element)] || !placed(element)) return;
    written[static_cast<std::size_t>(element)] = true;
    writeElement(out, element);
  };
  write(kRoot);
  for (const Item& item : kItems)
    if (item.kind == Kind::Element) write(item.name);
  out +=
      "  <!-- Numbers as the loader reads them: decimal digits, an optional sign, blanks around. -->\n"
      "  <define name=\"identifier\"><choice>\n"
      "    <data type=\"unsignedInt\"/>\n"
      "    <data type=\"string\"><param name=\"pattern\">\\s*-0+\\s*</param></data>\n"
      "  </choice></define>\n"
      "  <!-- An id, or -1: 4294967295, which lookups pass over. -->\n"
      "  <define name=\"identifierOrNone\"><choice>\n"
      "    <ref name=\"identifier\"/>\n"
      "    <data type=\"string\"><param name=\"pattern\">\\s*-0*1\\s*</param></data>\n"
      "  </choice></define>\n"
      "  <define name=\"integer\"><data type=\"int\"/></define>\n"
      "  <define name=\"number\"><data type=\"double\"/></define>\n"
      "  <define name=\"resourceId\"><data type=\"unsignedShort\"><param "
      "name=\"minInclusive\">1</param></data></define>\n";
  for (Words words : {Words::ValueType, Words::UnitType, Words::UnitFormat}) {
    const char* name = words == Words::ValueType  ? "valueTypeWord"
                       : words == Words::UnitType ? "unitTypeWords"
                                                  : "unitFormatWords";
    out += std::string("  <define name=\"") + name + "\"><data type=\"string\"><param name=\"pattern\">" +
           wordsPattern(words) + "</param></data></define>\n";
  }
  out += "</grammar>\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tq_catalog_relaxng OUTPUT\n");
    return 2;
  }
  const std::string text = schema();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "tq_catalog_relaxng: cannot write %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  return 0;
}

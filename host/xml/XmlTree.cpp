// The platform's XML tree: the node operations over a parsed document.
#include <tqhost/xml/XmlTree.h>

#include <climits>

#include <tqhost/xml/CaseFold.h>
#include "runtime/HostState.h"
#include "xml/XmlDocument.h"

using namespace TqXmlStore;

// Answers questions about the nodes of a parsed document and manages the document's lifetime. A
// node finds its document through documentOf, and the one count kept there serves the whole tree,
// so retaining any node keeps all of it alive. Children and attributes are reached as a start
// number plus an index, within a count kept in the node. A null node gets a neutral answer such as
// null, 0 or None.
TqXmlNode* CFRetain(TqXmlNode* node) {
  if (node) ++documentOf(node).refs;
  return node;
}

void CFRelease(TqXmlNode* node) {
  if (!node) return;
  TqXmlDocument* doc = &documentOf(node);
  // Releasing through a different node than the one retained is fine, but after the last release
  // no node of the document may be used.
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
  // The kind is tested before the child range is read, because a text node keeps its string in the
  // same place. A negative index must go before the cast, which would turn -1 into 4294967295.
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

int TqXmlNodeGetAttributeCount(const TqXmlNode* node) {
  if (!node || kindOf(*node) != TqXmlNodeKind::Element) return 0;
  return node->d > INT_MAX ? INT_MAX : static_cast<int>(node->d);
}

CFStringRef TqXmlNodeGetAttributeName(const TqXmlNode* node, int index) {
  // The count is 0 for a null node or a non-element, so this test also protects the reads below.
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
  // A name that the document handed out is known by its number.
  if (const NameHeader* known = nameHeaderOf(name); known && known->doc == &doc) {
    // Comparing numbers suffices only while equal spellings share one number within a document.
    for (std::uint32_t i = 0; i < node->d; ++i) {
      const Attribute& attribute = doc.attribute(node->c + i);
      if (attribute.name == known->exact) return loadString(attribute.value);
    }
    return nullptr;
  }
  // A name from elsewhere is compared by its bytes, so case counts: "Name" does not find "name".
  const std::string_view wanted = bytesOf(name);
  for (std::uint32_t i = 0; i < node->d; ++i) {
    const Attribute& attribute = doc.attribute(node->c + i);
    if (bytesOf(doc.nameString(attribute.name)) == wanted) return loadString(attribute.value);
  }
  return nullptr;
}

// Ignores case, unlike TqXmlNodeFindAttribute, trying the cheapest test first: same string, then
// same folded number, then folded text.
bool TqXmlNodeIsElementNamed(const TqXmlNode* node, CFStringRef name) {
  if (!node || !name || kindOf(*node) != TqXmlNodeKind::Element) return false;
  const TqXmlDocument& doc = documentOf(node);
  const std::uint32_t own = nameOf(*node);
  CFStringRef ownString = doc.nameString(own);
  if (ownString == name) return true;  // the very name the node hands out
  if (const NameHeader* known = nameHeaderOf(name); known && known->doc == &doc)
    return doc.names[own].folded == known->folded;
  return TqUt::equalFolded(bytesOf(ownString), bytesOf(name));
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
  // -1 cannot be mistaken for a real offset, which starts at 0.
  if (!node || kindOf(*node) == TqXmlNodeKind::Document) return -1;
  return node->offset > INT_MAX ? INT_MAX : static_cast<int>(node->offset);
}

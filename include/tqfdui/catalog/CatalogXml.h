// XML access for the catalog readers: open a catalog file into a tree, find
// child elements by name, read attributes, texts and children by index.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/xml/CFString.h>
#include <tqhost/xml/CFURL.h>
#include <tqhost/xml/XmlTree.h>

// Every node handed out is borrowed from its tree and valid while the tree
// lives; the one exception is the root element from CreateDOMDocument, which
// holds a reference that the caller gives back with ReleaseDOMDocument. Texts
// returned as CFStringRef are borrowed the same way; the CStdStr forms copy.

// Parses a catalog file and hands back its top-level "FieldCatalog" element
// (the first of that name in any case) with one reference. False for a null
// path (root untouched, nothing shown); false with message 1001 for a file that
// cannot be read or is not well-formed (root untouched); false without a
// message, root set to null, for a document without that element.
TQFD_API bool CreateDOMDocument(const wchar_t* path, TqXmlNode*& root);
// Gives back the reference of CreateDOMDocument; null is ignored.
TQFD_API void ReleaseDOMDocument(TqXmlNode* node);
// A file URL for the path, which the caller releases; null for a null path.
TQFD_API CFURLRef CreateFieldXMLURL(const wchar_t* path);

// The first child element whose name equals `name` without regard to case;
// direct children only. Null for a null node or name, or when there is none.
TQFD_API TqXmlNode* GetChildTree(TqXmlNode* node, const wchar_t* name);
// Stores GetChildTree (node, name) in *out (null included) and tells whether it
// is not null. A null out is not written.
TQFD_API bool GetChildNode(TqXmlNode* node, const wchar_t* name, TqXmlNode** out);
// The text of the node's first text child; null for a null node, a node
// without children or without a text child. Text after another child is not joined.
TQFD_API CFStringRef GetTreeValue(TqXmlNode* node);
// GetTreeValue of the named child element; null when there is none.
TQFD_API CFStringRef GetChildTreeValue(TqXmlNode* node, const wchar_t* name);
// Copies the text of the named child element into out; false (out unchanged)
// when the child is missing or has no text child.
TQFD_API bool GetChildNodeValue(TqXmlNode* node, const wchar_t* name, CStdStr& out);

// The text of the attribute named exactly `name` (case counts); null for a null
// node, a node that is not an element, or no such attribute.
TQFD_API CFStringRef GetAttributeValue(TqXmlNode* node, const wchar_t* name);
// Copies the attribute's text into out, an empty one included; false (out
// unchanged) when the attribute is absent.
TQFD_API bool GetAttributeValue(TqXmlNode* node, const wchar_t* name, CStdStr& out);
// Reads the attribute as an integer (ms_wtoi); false (out unchanged) when it is absent or empty.
TQFD_API bool GetAttributeValue(TqXmlNode* node, const wchar_t* name, int& out);
// Reads the attribute as a floating-point number (ms_wtof); false (out
// unchanged) when it is absent or empty.
TQFD_API bool GetAttributeValue(TqXmlNode* node, const wchar_t* name, double& out);

// The number of children of every kind; 0 for a null node.
TQFD_API int GetChildCount(TqXmlNode* node);
// Sets out to the node itself, the list that GetItemAtIndex walks; false (out
// unchanged) for a null node.
TQFD_API bool GetChildNodes(TqXmlNode* node, TqXmlNode*& out);
// Sets out to the child at a zero-based index and tells whether there is one
// (an index outside 0 .. count - 1 gives null). A null node gives false and
// leaves out unchanged.
TQFD_API bool GetItemAtIndex(TqXmlNode* node, int index, TqXmlNode*& out);
// Copies an element's name as written into out; false (out unchanged) for a
// null node or one that is not an element.
TQFD_API bool GetNodeName(TqXmlNode* node, CStdStr& out);
// True exactly for a non-null element.
TQFD_API bool IsNodeElementType(TqXmlNode* node);
// A CStdStr holding the string's text; empty for null.
TQFD_API CStdStr ConvertCFStringToCString(CFStringRef string);

namespace TqCatalogXml {

// CreateDOMDocument with the outcome of its parse in `parse`: its status (Ok
// when the file was parsed, whether or not it holds a FieldCatalog element),
// and where and why a file that is not well-formed failed. Message 1001 is
// shown for a file that cannot be read or parsed, but not when memory ran out
// (the file is then not known to be at fault); never throws.
bool OpenCatalog(const wchar_t* path, TqXmlNode*& root, TqXmlParseResult& parse) noexcept;

// True for an element whose name equals `name` without regard to case, the
// test that the record readers apply to the children of a list.
bool IsElementNamed(TqXmlNode* node, const wchar_t* name);

// A name that readers look for in one tree, and how it is matched: element
// names without regard to case, attribute names exactly.
struct Name {
  const wchar_t* text;
  bool element;  // false: an attribute name
};

// The names that the readers of one tree look for, each made a platform
// string once, with the rules of the functions above (the first match in
// document order). The tree hands out the same name string for many nodes
// (and a platform that does not is only slower): each such string met is
// remembered with the name it matched, so that a node whose name was met
// before is told at once. A set serves one tree, as long as it lives.
class NameSet {
public:
  static constexpr int kMost = 64;
  // Throws std::bad_alloc when a name cannot be made; at most kMost names.
  NameSet(const Name* names, int count);
  NameSet(const NameSet&) = delete;
  NameSet& operator=(const NameSet&) = delete;
  ~NameSet();

  int size() const { return count_; }
  // The index of the element name that the node's name equals; -1 for none,
  // for a node that is not an element and for null.
  int element(TqXmlNode* node);
  // found[i] becomes the first child element of name i (null where there is
  // none; attribute names stay null). `found` has size() entries.
  void children(TqXmlNode* node, TqXmlNode** found);
  // found[i] becomes the text of the attribute of name i (null where absent;
  // element names stay null). `found` has size() entries.
  void attributes(TqXmlNode* node, CFStringRef* found);

private:
  // The index that a name string of the tree stands for (-1: none), from
  // what was remembered or worked out by `match` and remembered.
  template <class Match>
  int lookup(CFStringRef treeName, bool element, Match&& match);

  struct Seen {
    CFStringRef treeName = nullptr;
    int index = -1;
  };
  static constexpr std::size_t kSeen = 256;
  CFStringRef names_[kMost] = {};
  bool isElement_[kMost] = {};
  int count_ = 0;
  Seen seenElements_[kSeen];
  Seen seenAttributes_[kSeen];
};

}  // namespace TqCatalogXml

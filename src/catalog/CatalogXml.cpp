// XML access for the catalog readers.
#include <tqfdui/catalog/CatalogXml.h>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/MessageBoxes.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// Opens a catalog file and reads names, texts and attributes from its tree for the record loaders.
// OpenCatalog parses the file and hands out one reference to the FieldCatalog element, which the
// caller gives back through ReleaseDOMDocument. The lookups below it return nodes and strings
// without retaining them, so these are not the caller's to release. NameSet serves loads that want
// many names of one node: it converts the wanted names once and sorts children or attributes into
// slots in a single pass.
constexpr unsigned kCatalogNotParsed = 1001;

// Gives back a platform object (a string, a URL, a parsed document) when the
// scope ends, whatever path leaves it.
template <class Ref>
class Released {
public:
  explicit Released(Ref ref) : ref_(ref) {}
  // A copy would release the same reference a second time.
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  ~Released() { CFRelease(ref_); }
  Ref get() const { return ref_; }

private:
  Ref ref_;
};

}  // namespace

// Drops the parse outcome; a caller that must tell why opening failed uses OpenCatalog itself.
bool CreateDOMDocument(const wchar_t* path, TqXmlNode*& root) {
  TqXmlParseResult parse;
  return TqCatalogXml::OpenCatalog(path, root, parse);
}

void ReleaseDOMDocument(TqXmlNode* node) { CFRelease(node); }

CFURLRef CreateFieldXMLURL(const wchar_t* path) {
  if (!path) return nullptr;
  Released<CFStringRef> text(CreateCFStringFromUTF32(path));
  if (!text.get()) return nullptr;
  // The false says that the path names a file, not a directory. The URL is the caller's to
  // release.
  return CFURLCreateWithFileSystemPath(nullptr, text.get(), kCFURLPOSIXPathStyle, false);
}

TqXmlNode* GetChildTree(TqXmlNode* node, const wchar_t* name) {
  if (!node || !name) return nullptr;
  TqCFTempString wanted(name);
  // Looks at direct children only and stops at the first match in document order, so later
  // elements of the same name are not seen.
  for (int i = 0, n = TqXmlNodeGetChildCount(node); i < n; ++i) {
    TqXmlNode* child = TqXmlNodeGetChildAtIndex(node, i);
    if (TqXmlNodeIsElementNamed(child, wanted.ref())) return child;
  }
  return nullptr;
}

bool GetChildNode(TqXmlNode* node, const wchar_t* name, TqXmlNode** out) {
  TqXmlNode* child = GetChildTree(node, name);
  // A miss writes null here, whereas the getters that return a value leave `out` alone when there
  // is no text.
  if (out) *out = child;
  return child != nullptr;
}

CFStringRef GetTreeValue(TqXmlNode* node) {
  for (int i = 0, n = TqXmlNodeGetChildCount(node); i < n; ++i) {
    TqXmlNode* child = TqXmlNodeGetChildAtIndex(node, i);
    // Only the first text child counts: for <a>one<b/>two</a> the value is "one". An element
    // without text gives null, not an empty string.
    if (TqXmlNodeGetKind(child) == TqXmlNodeKind::Text) return TqXmlNodeGetText(child);
  }
  return nullptr;
}

CFStringRef GetChildTreeValue(TqXmlNode* node, const wchar_t* name) {
  if (!node || !name) return nullptr;
  TqXmlNode* child = GetChildTree(node, name);
  return child ? GetTreeValue(child) : nullptr;
}

bool GetChildNodeValue(TqXmlNode* node, const wchar_t* name, CStdStr& out) {
  CFStringRef text = GetChildTreeValue(node, name);
  if (!text) return false;
  return CFString2CString(text, out);
}

CFStringRef GetAttributeValue(TqXmlNode* node, const wchar_t* name) {
  if (!node || !name) return nullptr;
  TqCFTempString wanted(name);
  return TqXmlNodeFindAttribute(node, wanted.ref());
}

bool GetAttributeValue(TqXmlNode* node, const wchar_t* name, CStdStr& out) {
  CFStringRef text = GetAttributeValue(node, name);
  if (!text) return false;
  return CFString2CString(text, out);
}

bool GetAttributeValue(TqXmlNode* node, const wchar_t* name, int& out) {
  CStdStr text;
  // An empty attribute counts as absent, so `out` keeps the value the caller put in it; "0" is a
  // real value and returns true.
  if (!GetAttributeValue(node, name, text) || text.IsEmpty()) return false;
  out = ms_wtoi(text);
  return true;
}

bool GetAttributeValue(TqXmlNode* node, const wchar_t* name, double& out) {
  CStdStr text;
  if (!GetAttributeValue(node, name, text) || text.IsEmpty()) return false;
  out = ms_wtof(text);
  return true;
}

int GetChildCount(TqXmlNode* node) { return TqXmlNodeGetChildCount(node); }

bool GetChildNodes(TqXmlNode* node, TqXmlNode*& out) {
  if (!node) return false;
  // A node stands for its own child list: pass `out` on to GetChildCount and GetItemAtIndex.
  out = node;
  return true;
}

bool GetItemAtIndex(TqXmlNode* node, int index, TqXmlNode*& out) {
  if (!node) return false;
  out = TqXmlNodeGetChildAtIndex(node, index);
  return out != nullptr;
}

bool GetNodeName(TqXmlNode* node, CStdStr& out) {
  if (!IsNodeElementType(node)) return false;
  return CFString2CString(TqXmlNodeGetName(node), out);
}

bool IsNodeElementType(TqXmlNode* node) { return TqXmlNodeGetKind(node) == TqXmlNodeKind::Element; }

CStdStr ConvertCFStringToCString(CFStringRef string) {
  CStdStr text;
  CFString2CString(string, text);
  return text;
}

namespace TqCatalogXml {

namespace {

// Writes a status and its words without failing: words that find no memory stay empty.
void noteParse(TqXmlParseResult& parse, TqXmlStatus status, const wchar_t* words) noexcept {
  // The plain members come first because they cannot fail; only the assignment of the words may
  // need memory, and an exception leaving this noexcept function would end the program.
  parse.status = status;
  parse.line = 0;
  parse.column = 0;
  try {
    parse.description = words;
  } catch (...) {
    parse.description.clear();
  }
}

}  // namespace

bool OpenCatalog(const wchar_t* path, TqXmlNode*& root, TqXmlParseResult& parse) noexcept {
  if (!path) {
    noteParse(parse, TqXmlStatus::NoPath, L"no path");
    return false;
  }
  try {
    TqXmlNode* document = TqXmlParseFile(path, kCFXMLParserSkipWhitespace, &parse);
    if (!document) {
      // No message here, since the file is not at fault; CTqFdUiFieldCatalog::Load sees this
      // status and shows the text about memory instead.
      if (parse.status == TqXmlStatus::OutOfMemory) return false;
      CStdStr message;
      message.Fmt(LoadResourceString(kCatalogNotParsed, 1), path);
      AfxMessageBox(message, MB_OK, 0);
      return false;
    }
    Released<TqXmlNode*> held(document);
    TqXmlNode* found = GetChildTree(document, XMLTAG_FIELDCATALOG);
    root = found;
    // The status stays as the parser set it. Load relies on that: a failure with status Ok means a
    // readable file without a FieldCatalog element.
    if (!found) return false;
    CFRetain(found);  // the caller's reference; the document's own goes with `held`
    return true;
  } catch (...) {
    // Also reached when building the message above throws, so a file that did not parse can end
    // with this status.
    noteParse(parse, TqXmlStatus::OutOfMemory, L"out of memory");  // nothing stays open
    return false;
  }
}

bool IsElementNamed(TqXmlNode* node, const wchar_t* name) {
  TqCFTempString wanted(name);
  return TqXmlNodeIsElementNamed(node, wanted.ref());
}

NameSet::NameSet(const Name* names, int count) {
  if (count < 0 || count > kMost) throw std::bad_alloc();
  for (; count_ < count; ++count_) {
    names_[count_] = CreateCFStringFromUTF32(names[count_].text);
    // The destructor does not run for a constructor that throws, so the strings made so far are
    // released here. count_ covers finished names only: a failure at index 2 releases 1, then 0.
    if (!names_[count_]) {
      while (count_ > 0) CFRelease(names_[--count_]);
      throw std::bad_alloc();
    }
    isElement_[count_] = names[count_].element;
  }
}

NameSet::~NameSet() {
  for (int i = 0; i < count_; ++i) CFRelease(names_[i]);
  count_ = 0;
}

template <class Match>
int NameSet::lookup(CFStringRef treeName, bool element, Match&& match) {
  if (!treeName) return -1;
  // Answers are remembered by the address of the name string, not its characters. The names must
  // therefore stay alive while the set is in use, or a new string at an old address would get the
  // old answer.
  const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(treeName);
  // Elements and attributes have separate tables because one string object may name both, with
  // different answers.
  Seen* table = element ? seenElements_ : seenAttributes_;
  // Each address has one possible slot, and a newcomer overwrites what is there; a collision costs
  // a new search, not a wrong answer.
  Seen& seen = table[(key >> 4) % kSeen];
  if (seen.treeName == treeName) return seen.index;
  int index = -1;
  for (int i = 0; i < count_ && index < 0; ++i)
    if (isElement_[i] == element && match(names_[i])) index = i;
  seen.treeName = treeName;
  // Misses are kept too, as -1, so an unwanted name that recurs is not compared with the whole set
  // again.
  seen.index = index;
  return index;
}

int NameSet::element(TqXmlNode* node) {
  if (TqXmlNodeGetKind(node) != TqXmlNodeKind::Element) return -1;
  return lookup(TqXmlNodeGetName(node), true, [&](CFStringRef name) { return TqXmlNodeIsElementNamed(node, name); });
}

void NameSet::children(TqXmlNode* node, TqXmlNode** found) {
  // `found` needs room for as many entries as the set has names; slots without a match stay null.
  std::fill(found, found + count_, nullptr);
  for (int i = 0, n = TqXmlNodeGetChildCount(node); i < n; ++i) {
    TqXmlNode* child = TqXmlNodeGetChildAtIndex(node, i);
    const int index = element(child);
    // The first child of a name wins, as in GetChildTree.
    if (index >= 0 && !found[index]) found[index] = child;
  }
}

void NameSet::attributes(TqXmlNode* node, CFStringRef* found) {
  std::fill(found, found + count_, nullptr);
  for (int i = 0, n = TqXmlNodeGetAttributeCount(node); i < n; ++i) {
    CFStringRef name = TqXmlNodeGetAttributeName(node, i);
    const int index =
        lookup(name, false, [&](CFStringRef wanted) { return CFStringCompare(name, wanted, 0) == kCFCompareEqualTo; });
    if (index >= 0 && !found[index]) found[index] = TqXmlNodeGetAttributeValue(node, i);
  }
}

}  // namespace TqCatalogXml

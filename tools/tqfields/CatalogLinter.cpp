// The catalog linter. It walks the parsed file in document order along the
// shape the loader reads (catalog, lists, records, their children) and says
// at each node what the loader makes of it where that differs from what the
// file says. Names are taken from the exported tag constants and values are
// converted by the loader's own functions, so that what lint predicts is what
// the loader does.
#include "CatalogLinter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <locale>
#include <optional>
#include <unordered_map>
#include <vector>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/catalog/CatalogXml.h>
#include <tqfdui/catalog/FieldCategory.h>
#include <tqfdui/formats/PrecisionFormats.h>
#include <tqfdui/formats/WordMaps.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/database/FormatParser.h>
#include <tqhost/xml/CFString.h>
#include <tqhost/xml/ResourceString.h>
#include "CatalogTool.h"
#include "LintText.h"

namespace TqTool {

const char* severityWord(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

namespace {

std::string nameOf(const TqXmlNode* node) { return std::string(TqCFStringGetUtf8(TqXmlNodeGetName(node))); }

bool isElementNamed(const TqXmlNode* node, const wchar_t* name) {
  TqCFTempString wanted(name);
  return TqXmlNodeIsElementNamed(node, wanted.ref());
}

CStdStr textOf(CFStringRef string) {
  CStdStr text;
  if (string) CFString2CString(string, text);
  return text;
}

// The index of the attribute named exactly `name`, or -1.
int attributeIndex(const TqXmlNode* element, const wchar_t* name) {
  const std::string wanted = utf8(name);
  for (int i = 0, n = TqXmlNodeGetAttributeCount(element); i < n; ++i)
    if (TqCFStringGetUtf8(TqXmlNodeGetAttributeName(element, i)) == wanted) return i;
  return -1;
}

CStdStr attributeText(const TqXmlNode* element, int index) {
  return index < 0 ? CStdStr() : textOf(TqXmlNodeGetAttributeValue(element, index));
}

// Format types whose format strings are not in the host's format syntax: date
// pictures, and the file name options that the file name evaluator reads.
constexpr const wchar_t* kNonNumericFormatTypes[] = {L"Date", L"Filename"};

bool takesNumberFormats(const CStdStr& formatType) {
  for (const wchar_t* name : kNonNumericFormatTypes)
    if (formatType.CollateNoCase(name) == 0) return false;
  return true;
}

// How the catalog compares the names of a kind of record.
enum class Match {
  Collate,  // the case-insensitive collation (fields, categories, format types)
  Classic,  // lowered in the classic locale (units, as format strings name them)
};

// The characters of a UTF-8 text of the tree, one at a time.
class Utf8Characters {
public:
  explicit Utf8Characters(std::string_view text) : text_(text) {}
  // The next character, or -1 at the end.
  long next() {
    if (at_ >= text_.size()) return -1;
    const auto lead = static_cast<unsigned char>(text_[at_++]);
    if (lead < 0x80) return lead;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0) return 0xFFFD;
    long c = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
      if (at_ >= text_.size() || (static_cast<unsigned char>(text_[at_]) & 0xC0) != 0x80) return 0xFFFD;
      c = (c << 6) | (static_cast<unsigned char>(text_[at_++]) & 0x3F);
    }
    return c;
  }

private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Compares names as the catalog compares them. Under the classic collation
// (code point order, as the classic locale and C.UTF-8 have it) two names
// collate equal exactly when their characters, each lowered, are equal, so
// names are hashed and compared a character at a time and never copied,
// however long; under another collation the collation keys are made.
class NameComparer {
public:
  explicit NameComparer(Match match)
      : streaming_(match == Match::Classic || &std::use_facet<std::collate<wchar_t>>(std::locale()) ==
                                                  &std::use_facet<std::collate<wchar_t>>(std::locale::classic())),
        ctype_(std::use_facet<std::ctype<wchar_t>>(match == Match::Classic ? std::locale::classic() : std::locale())) {}

  std::size_t hash(std::string_view utf8Text) const {
    if (!streaming_) return std::hash<std::wstring>()(CStdStr(wide(utf8Text)).CollateKeyNoCase());
    Utf8Characters characters(utf8Text);
    std::size_t h = kSeed;
    for (long c = characters.next(); c >= 0; c = characters.next()) h = mix(h, lowered(static_cast<wchar_t>(c)));
    return h;
  }
  std::size_t hash(std::wstring_view text) const {
    if (!streaming_) return std::hash<std::wstring>()(CStdStr(text).CollateKeyNoCase());
    std::size_t h = kSeed;
    for (wchar_t c : text) h = mix(h, lowered(c));
    return h;
  }
  bool equal(std::string_view a, std::string_view b) const {
    if (!streaming_) return CStdStr(wide(a)).CollateKeyNoCase() == CStdStr(wide(b)).CollateKeyNoCase();
    Utf8Characters x(a), y(b);
    for (;;) {
      long c = x.next(), d = y.next();
      if (c < 0 || d < 0) return c == d;
      if (lowered(static_cast<wchar_t>(c)) != lowered(static_cast<wchar_t>(d))) return false;
    }
  }
  bool equal(std::wstring_view a, std::string_view b) const {
    if (!streaming_) return CStdStr(a).CollateKeyNoCase() == CStdStr(wide(b)).CollateKeyNoCase();
    Utf8Characters y(b);
    for (wchar_t c : a) {
      long d = y.next();
      if (d < 0 || lowered(c) != lowered(static_cast<wchar_t>(d))) return false;
    }
    return y.next() < 0;
  }

private:
  static constexpr std::size_t kSeed = 1469598103934665603ull;
  static std::size_t mix(std::size_t h, wchar_t c) {
    return (h ^ static_cast<std::size_t>(static_cast<std::uint32_t>(c))) * 1099511628211ull;
  }
  // Greek's final sigma lowered as sigma, as the library compares names.
  wchar_t lowered(wchar_t c) const {
    const wchar_t lower = ctype_.tolower(c);
    return lower == L'\u03C2' ? L'\u03C3' : lower;
  }

  bool streaming_;
  const std::ctype<wchar_t>& ctype_;
};

// The text of an attribute as the tree holds it; empty for -1.
std::string_view attributeUtf8(const TqXmlNode* element, int index) {
  return index < 0 ? std::string_view() : TqCFStringGetUtf8(TqXmlNodeGetAttributeValue(element, index));
}

// Where a name was first seen, for the later records of an equal name. Only a
// hash of each name and the place of its text in the tree are kept.
class NameIndex {
public:
  explicit NameIndex(Match match) : comparer_(match) {}

  struct Entry {
    const TqXmlNode* element;
    int attribute;                          // -1: the element has no such attribute (an empty name)
    mutable std::optional<Position> place;  // found when a later record first needs it
  };

  // The first entry of an equal name, or null when there is none, in which
  // case `entry` becomes the first of its name.
  const Entry* firstOrAdd(const Entry& entry) {
    const std::string_view name = attributeUtf8(entry.element, entry.attribute);
    std::vector<Entry>& bucket = byHash_[comparer_.hash(name)];
    for (const Entry& earlier : bucket)
      if (comparer_.equal(attributeUtf8(earlier.element, earlier.attribute), name)) return &earlier;
    bucket.push_back(entry);
    return nullptr;
  }
  bool contains(std::wstring_view name) const {
    auto it = byHash_.find(comparer_.hash(name));
    if (it == byHash_.end()) return false;
    for (const Entry& earlier : it->second)
      if (comparer_.equal(name, attributeUtf8(earlier.element, earlier.attribute))) return true;
    return false;
  }

private:
  NameComparer comparer_;
  std::unordered_map<std::size_t, std::vector<Entry>> byHash_;
};

// A map keyed by wide texts that a view looks up without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::wstring_view text) const noexcept { return std::hash<std::wstring_view>()(text); }
};
template <class T>
using TextMap = std::unordered_map<std::wstring, T, TextHash, std::equal_to<>>;

// Of a list's unknown words or missing names, how many are named one by one;
// the others are counted, so that a list of any length makes a few findings.
constexpr std::size_t kMostNamed = 20;

// The pieces of a list that a check finds wrong: each once, in the order of the
// list, with how often it stands there; past the first kMostNamed only counted.
class WrongPieces {
public:
  void add(std::wstring_view piece) {
    auto it = index_.find(piece);
    if (it != index_.end()) {
      ++named_[it->second].second;
      return;
    }
    if (named_.size() == kMostNamed) {
      ++others_;
      return;
    }
    index_.emplace(std::wstring(piece), named_.size());
    named_.push_back({std::wstring(piece), 1});
  }
  const std::vector<std::pair<std::wstring, int>>& named() const { return named_; }
  std::size_t others() const { return others_; }

private:
  std::vector<std::pair<std::wstring, int>> named_;
  TextMap<std::size_t> index_;
  std::size_t others_ = 0;
};

// The answer of a check for each text it was asked about, as texts repeat in
// lists; forgotten past 100,000 texts, so that the memory stays bounded.
class Answers {
public:
  template <class Check>
  bool of(std::wstring_view text, Check&& check) {
    auto it = answers_.find(text);
    if (it != answers_.end()) return it->second;
    if (answers_.size() > 100000) answers_.clear();
    const bool answer = check(text);
    answers_.emplace(std::wstring(text), answer);
    return answer;
  }

private:
  TextMap<bool> answers_;
};

std::string placeText(const Position& at) {
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

// A number as a message gives what the loader made of a text.
std::string numberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "infinity" : "minus infinity";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  if (std::strtod(text, nullptr) != value) std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// How an integer attribute is read.
struct IntegerRule {
  bool isUnsigned;         // stored as an unsigned 32-bit number
  bool readWhenEmpty;      // an empty value is converted (to 0) rather than taken as absent
  const char* whenAbsent;  // what an absent or empty value leaves ("1" for fieldType)
  bool minusOneAllowed;    // "-1" stands for 4294967295 on purpose
};

class Linter {
public:
  Linter(ParsedCatalog& catalog, const FindingSink& sink) : sink_(sink), positions_(catalog.bytes.get()) {}

  int run(TqXmlNode* document) {
    TqXmlNode* root = GetChildTree(document, XMLTAG_FIELDCATALOG);
    if (!root) {
      TqXmlNode* first = nullptr;
      for (int i = 0; !first && i < TqXmlNodeGetChildCount(document); ++i)
        if (IsNodeElementType(TqXmlNodeGetChildAtIndex(document, i))) first = TqXmlNodeGetChildAtIndex(document, i);
      emit({first ? positionOf(first) : Position{1, 1}, Severity::Error,
            "no FieldCatalog element at the top level: the catalog does not load"});
      return count_;
    }
    collectNames(root);
    visitFieldCatalog(root);
    return count_;
  }

private:
  // ---------------------------------------------------------------------------
  // Findings

  void emit(Finding finding) {
    ++count_;
    sink_(finding);
  }

  // The findings of one start tag: the element's own and its attributes',
  // given out in the order of their places once the tag has been looked at.
  class Tag {
  public:
    Tag(Linter& linter, const TqXmlNode* element) : linter_(linter), element_(element) {}
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag&) = delete;
    ~Tag() { flush(); }

    const TqXmlNode* element() const { return element_; }
    // A finding at the attribute of that index, or at the element for -1.
    void add(int attribute, std::string message) { pending_.push_back({attribute, std::move(message)}); }
    // The place of an attribute (the element's for -1).
    Position at(int attribute) {
      if (attribute < 0) return positionOf(element_);
      if (places_.empty()) places_ = linter_.positions_.of(element_);
      return static_cast<std::size_t>(attribute) < places_.size() ? places_[static_cast<std::size_t>(attribute)]
                                                                  : positionOf(element_);
    }
    void flush() {
      std::vector<Finding> out;
      out.reserve(pending_.size());
      for (Pending& p : pending_) out.push_back({at(p.attribute), Severity::Warning, std::move(p.message)});
      pending_.clear();
      std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
        return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
      });
      for (Finding& f : out) linter_.emit(std::move(f));
    }

  private:
    struct Pending {
      int attribute;
      std::string message;
    };
    Linter& linter_;
    const TqXmlNode* element_;
    std::vector<Pending> pending_;
    std::vector<Position> places_;
  };

  void warn(const TqXmlNode* node, std::string message) {
    emit({positionOf(node), Severity::Warning, std::move(message)});
  }

  // ---------------------------------------------------------------------------
  // What every element is checked for

  // Attribute names are matched exactly: one the element's reader does not
  // know is not read, and one that differs from a known name only in case
  // leaves that member at its default. Namespace declarations are no content.
  void checkAttributeNames(Tag& tag, std::initializer_list<const wchar_t*> known) {
    const TqXmlNode* element = tag.element();
    for (int i = 0, n = TqXmlNodeGetAttributeCount(element); i < n; ++i) {
      std::string_view name = TqCFStringGetUtf8(TqXmlNodeGetAttributeName(element, i));
      if (name == "xmlns" || name.substr(0, 6) == "xmlns:") continue;
      bool exact = false;
      std::vector<std::string> candidates;
      for (const wchar_t* k : known) {
        candidates.push_back(utf8(k));
        exact = exact || candidates.back() == name;
      }
      if (exact) continue;
      std::string message = "attribute " + shownUtf8(name) + " of " + nameOf(element) + " is not read";
      if (std::optional<std::string> near = nearestName(name, candidates)) {
        message += equalIgnoringCase(name, *near) ? " (attribute names are matched with case): did you mean '"
                                                  : ": did you mean '";
        message += *near + "'?";
      }
      tag.add(i, std::move(message));
    }
  }

  // Text where the reader reads none: the text of a list or a record element,
  // a CDATA section, an entity the parser did not expand.
  void checkStrayContent(const TqXmlNode* node, const TqXmlNode* parent) {
    switch (TqXmlNodeGetKind(node)) {
      case TqXmlNodeKind::Text:
        warn(node, "text " + shownUtf8(TqCFStringGetUtf8(TqXmlNodeGetText(node))) + " inside " + nameOf(parent) +
                       " is not read");
        return;
      case TqXmlNodeKind::CDataSection:
        warn(node, "CDATA section " + shownUtf8(TqCFStringGetUtf8(TqXmlNodeGetText(node))) + " inside " +
                       nameOf(parent) + " is not read");
        return;
      case TqXmlNodeKind::EntityReference:
        warn(node, "entity reference " + shownUtf8("&" + nameOf(node) + ";") + " inside " + nameOf(parent) +
                       " is not read: the entity is declared outside the file, which is never read");
        return;
      default: return;
    }
  }

  void notRead(const TqXmlNode* child, const TqXmlNode* parent, const std::vector<std::string>& known,
               const std::string& why = "") {
    std::string name = nameOf(child);
    std::string message = "element " + shownUtf8(name) + " inside " + nameOf(parent) + " is not read" + why;
    if (std::optional<std::string> near = nearestName(name, known)) message += ": did you mean '" + *near + "'?";
    warn(child, std::move(message));
  }

  // The children of an element that the reader finds by name: the first
  // element of each name counts, and everything else is passed over.
  struct Child {
    const wchar_t* name;
    std::function<void(TqXmlNode*)> visit;  // null: read, nothing inside it to check
  };
  void walkChildren(TqXmlNode* element, const std::vector<Child>& children) {
    std::vector<std::string> known;
    for (const Child& c : children) known.push_back(utf8(c.name));
    std::vector<std::optional<Position>> first(children.size());
    for (int i = 0, n = TqXmlNodeGetChildCount(element); i < n; ++i) {
      TqXmlNode* child = TqXmlNodeGetChildAtIndex(element, i);
      if (!IsNodeElementType(child)) {
        checkStrayContent(child, element);
        continue;
      }
      std::size_t match = children.size();
      for (std::size_t k = 0; k < children.size() && match == children.size(); ++k)
        if (isElementNamed(child, children[k].name)) match = k;
      if (match == children.size()) {
        notRead(child, element, known);
        continue;
      }
      if (first[match]) {
        warn(child, "a second " + known[match] + " element inside " + nameOf(element) +
                        " is not read: only the first, at " + placeText(*first[match]) + ", counts");
        continue;
      }
      first[match] = positionOf(child);
      if (children[match].visit) children[match].visit(child);
    }
  }

  // The records of a list element: every element of the record's name, in
  // order; elements of other names are not read.
  void walkRecords(TqXmlNode* list, const wchar_t* recordName, const std::function<void(TqXmlNode*)>& visit) {
    Tag tag(*this, list);
    checkAttributeNames(tag, {});
    tag.flush();
    const std::vector<std::string> known = {utf8(recordName)};
    for (int i = 0, n = TqXmlNodeGetChildCount(list); i < n; ++i) {
      TqXmlNode* child = TqXmlNodeGetChildAtIndex(list, i);
      if (!IsNodeElementType(child)) {
        checkStrayContent(child, list);
        continue;
      }
      if (isElementNamed(child, recordName))
        visit(child);
      else
        notRead(child, list, known, " (a " + nameOf(list) + " list reads " + known[0] + " elements)");
    }
  }

  // An element read by the resource-string reader: its resId and its text
  // (text and CDATA children joined); elements inside it are skipped with their text.
  // `check` looks at the element's text within its tag's findings.
  void visitResourceString(TqXmlNode* element, const std::function<void(Tag&)>& check = nullptr) {
    {
      Tag tag(*this, element);
      checkAttributeNames(tag, {kTqResStringIdAttribute});
      if (check) check(tag);
      const int id = attributeIndex(element, kTqResStringIdAttribute);
      TqUtResString reader;
      if (id >= 0 && reader.Load(element) && reader.GetResourceId() == 0)
        tag.add(id, "resId " + shownUtf8(TqCFStringGetUtf8(TqXmlNodeGetAttributeValue(element, id))) + " of " +
                        nameOf(element) +
                        " is not a resource id (a decimal number from 1 to 65535): the element's own text is used");
    }
    for (int i = 0, n = TqXmlNodeGetChildCount(element); i < n; ++i) {
      TqXmlNode* child = TqXmlNodeGetChildAtIndex(element, i);
      TqXmlNodeKind kind = TqXmlNodeGetKind(child);
      if (kind == TqXmlNodeKind::Element)
        warn(child,
             "element " + shownUtf8(nameOf(child)) + " inside " + nameOf(element) + " is not read: its text is lost");
      else if (kind == TqXmlNodeKind::EntityReference)
        checkStrayContent(child, element);
    }
  }

  // An element without attributes or content that the reader knows.
  void visitEmptyElement(TqXmlNode* element, std::initializer_list<const wchar_t*> attributes) {
    {
      Tag tag(*this, element);
      checkAttributeNames(tag, attributes);
    }
    walkChildren(element, {});
  }

  // ---------------------------------------------------------------------------
  // Numbers and words

  // An integer attribute, read as the loader reads it (ms_wtoi, wrapping as it
  // wraps), against what its text says.
  void checkInteger(Tag& tag, const wchar_t* attribute, const IntegerRule& rule) {
    const int index = attributeIndex(tag.element(), attribute);
    if (index < 0) return;
    const CStdStr text = attributeText(tag.element(), index);
    const std::string name = utf8(attribute);
    if (text.IsEmpty()) {
      tag.add(index, name + " is empty: it loads as " + (rule.readWhenEmpty ? std::string("0") : rule.whenAbsent) +
                         (rule.readWhenEmpty ? "" : ", as if it were absent"));
      return;
    }
    const int loaded = ms_wtoi(text);
    const std::string loadedText =
        rule.isUnsigned ? std::to_string(static_cast<std::uint32_t>(loaded)) : std::to_string(loaded);
    const DecimalInteger said = readDecimalInteger(text.view());
    if (!said.plain) {
      tag.add(index, name + " " + shown(text.view()) + " is not a decimal number: it loads as " + loadedText);
      return;
    }
    if (rule.isUnsigned && said.negative && said.magnitude > 0 && !(rule.minusOneAllowed && said.magnitude == 1)) {
      tag.add(index, name + " " + shown(text.view()) + " is negative: it loads as " + loadedText);
      return;
    }
    const bool fits = rule.isUnsigned ? (said.negative ? said.magnitude <= 1 : said.magnitude <= UINT32_MAX)
                                      : (said.negative ? said.magnitude <= 2147483648ull : said.magnitude <= INT32_MAX);
    if (!said.fits64 || !fits)
      tag.add(index, name + " " + shown(text.view()) + " is outside the range of " +
                         (rule.isUnsigned ? "unsigned " : "") + "32-bit numbers: it loads as " + loadedText);
  }

  // The conversion factor, read as the loader reads it (ms_wtof), against a
  // plain, finite decimal number.
  void checkFactor(Tag& tag) {
    const int index = attributeIndex(tag.element(), XMLTAG_ATTRIB_CONVERSIONFACTOR);
    if (index < 0) return;
    const CStdStr text = attributeText(tag.element(), index);
    const std::string name = utf8(XMLTAG_ATTRIB_CONVERSIONFACTOR);
    if (text.IsEmpty()) {
      tag.add(index, name + " is empty: the factor stays 1, as if it were absent");
      return;
    }
    const double loaded = ms_wtof(text);
    const DecimalNumber said = readDecimalNumber(text.view());
    std::string why;
    if (!said.plain)
      why = std::isfinite(loaded) ? "is not a decimal number" : "is not a finite decimal number";
    else if (said.overflow)
      why = "is too large for a number";
    else if (said.underflow)
      why = "is too small for a number";
    else if (!(loaded == said.value))
      why = "is not read in full";
    if (!why.empty())
      tag.add(index, name + " " + shown(text.view()) + " " + why + ": it loads as " + numberText(loaded));
  }

  // Each word of a comma-separated list must be one of the map's words; an
  // unknown one adds nothing. Each unknown word is named once.
  template <std::size_t N>
  void checkWords(Tag& tag, const wchar_t* attribute, const TqWordMapEntry (&map)[N], const char* what) {
    const int index = attributeIndex(tag.element(), attribute);
    if (index < 0) return;
    const CStdStr words = attributeText(tag.element(), index);
    std::vector<std::string> candidates;
    for (const TqWordMapEntry& entry : map) candidates.push_back(utf8(entry.word));
    WrongPieces unknown;
    Answers known;
    forEachPiece(words.view(), L",", false, [&](std::wstring_view piece) {
      const bool isWord = known.of(piece, [&](std::wstring_view text) {
        const CStdStr word(text);
        for (const TqWordMapEntry& entry : map)
          if (word.CollateNoCase(entry.word) == 0) return true;
        return false;
      });
      if (!isWord) unknown.add(piece);
    });
    for (const auto& [word, times] : unknown.named()) {
      std::string message = std::string(what) + " word " + shown(word) + " is not known: it adds nothing";
      if (times > 1) message += " (named " + std::to_string(times) + " times)";
      if (std::optional<std::string> near = nearestName(utf8(word), candidates))
        message += "; did you mean '" + *near + "'?";
      tag.add(index, std::move(message));
    }
    if (const std::size_t others = unknown.others())
      tag.add(index,
              std::to_string(others) + " more " + what +
                  (others == 1 ? " word is not known: it adds nothing" : " words are not known: they add nothing"));
  }

  // ---------------------------------------------------------------------------
  // Names of the whole file

  // The category and format type names, which fields and data types refer to
  // from anywhere in the file: the lists the loader reads, first of each name.
  void collectNames(TqXmlNode* root) {
    TqXmlNode* torquel = GetChildTree(root, XMLTAG_TORQUEL);
    auto collect = [](TqXmlNode* list, const wchar_t* recordName, NameIndex& index) {
      for (int i = 0, n = TqXmlNodeGetChildCount(list); i < n; ++i) {
        TqXmlNode* record = TqXmlNodeGetChildAtIndex(list, i);
        if (!isElementNamed(record, recordName)) continue;
        index.firstOrAdd({record, attributeIndex(record, XMLTAG_NAME), std::nullopt});
      }
    };
    collect(GetChildTree(torquel, XMLTAG_CATEGORIES), XMLTAG_CATEGORY, categoryNames_);
    collect(GetChildTree(torquel, XMLTAG_FORMATTYPES), XMLTAG_FORMATTYPE, formatTypeNames_);
  }

  bool isFormatType(const CStdStr& name) const { return formatTypeNames_.contains(name.view()); }

  // A later record of an equal name or id is never found: lookups find the first.
  // The place of an attribute of an element that is no longer the current one.
  Position placeOf(const NameIndex::Entry& entry) {
    if (entry.place) return *entry.place;
    entry.place = positionOf(entry.element);
    if (entry.attribute < 0) return *entry.place;
    std::vector<Position> places = positions_.of(entry.element);
    if (static_cast<std::size_t>(entry.attribute) < places.size())
      entry.place = places[static_cast<std::size_t>(entry.attribute)];
    return *entry.place;
  }

  void checkDuplicateName(Tag& tag, NameIndex& index, const std::string& what) {
    const int attribute = attributeIndex(tag.element(), XMLTAG_NAME);
    const NameIndex::Entry* first = index.firstOrAdd({tag.element(), attribute, std::nullopt});
    if (first)
      tag.add(attribute, "duplicate " + what + " name " + shownUtf8(attributeUtf8(tag.element(), attribute)) +
                             " (first at " + placeText(placeOf(*first)) + "): lookups find the first one");
  }

  using IdIndex = std::unordered_map<std::uint32_t, NameIndex::Entry>;
  // `passedOver` is an id that lookups never find, which many records may carry
  // (a pointer rather than an optional: the compiler may compare an optional's
  // value before it tests whether there is one, which valgrind reports as a
  // use of an uninitialised value).
  void checkDuplicateId(Tag& tag, const wchar_t* attribute, IdIndex& ids, const std::string& what,
                        const std::uint32_t* passedOver = nullptr) {
    const int index = attributeIndex(tag.element(), attribute);
    const auto id = static_cast<std::uint32_t>(index < 0 ? 0 : ms_wtoi(attributeText(tag.element(), index)));
    if (passedOver && id == *passedOver) return;
    auto [it, added] = ids.emplace(id, NameIndex::Entry{tag.element(), index, std::nullopt});
    if (!added)
      tag.add(index, "duplicate " + what + " id " + std::to_string(id) + " (first at " +
                         placeText(placeOf(it->second)) + "): lookups find the first one");
  }

  // A format string in the host's number format syntax must parse, and a units
  // mode in it whose precision format type the catalog lacks gets no precision
  // formats. Format strings of the non-numeric format types, and those whose
  // format type is not named, are left alone.
  std::optional<std::string> formatStringProblem(const CStdStr& formatString, const CStdStr& formatType,
                                                 const std::string& whose) {
    if (formatType.IsEmpty() || !takesNumberFormats(formatType)) return std::nullopt;
    TqArray<TQFD_FORMAT*> elements;
    int offset = -1;
    const int status = tqdbParseFormat(formatString, elements, &offset);
    tqdbDeleteArray(elements);
    const std::string shownString = "format string " + shown(formatString.view()) + " " + whose;
    if (status != TqFdFormatStatus::kOk)
      return shownString + " does not parse: " + utf8(tqdbFormatStatusText(status)) + " at offset " +
             std::to_string(offset);
    int kind = 0;
    int number = 0;
    if (!GetDoubleFormat(formatType, formatString, kind, number)) return std::nullopt;
    const CStdStr precisionType = GetPrecisionFormatType(formatType, formatString);
    if (precisionType.IsEmpty() || isFormatType(precisionType)) return std::nullopt;
    return shownString + " has " + (kind == TqFdFormatKind::kAngularUnits ? "angular" : "linear") + " units mode " +
           std::to_string(number) + ", whose precision format type " + shown(precisionType.view()) +
           " is not in the catalog: it offers no precisions";
  }

  void checkFormatTypeReference(Tag& tag, const wchar_t* attribute, const std::string& whose) {
    const int index = attributeIndex(tag.element(), attribute);
    const CStdStr formatType = attributeText(tag.element(), index);
    if (index >= 0 && !formatType.IsEmpty() && !isFormatType(formatType))
      tag.add(index, utf8(attribute) + " " + shown(formatType.view()) + whose + " names no format type");
  }

  // ---------------------------------------------------------------------------
  // The elements of a catalog

  void visitFieldCatalog(TqXmlNode* root) {
    {
      Tag tag(*this, root);
      checkAttributeNames(tag, {});
      if (!GetChildTree(root, XMLTAG_TORQUEL))
        tag.add(-1, "FieldCatalog has no Torquel element: the catalog loads empty");
    }
    walkChildren(root, {{XMLTAG_TORQUEL, [this](TqXmlNode* n) { visitTorquel(n); }}});
  }

  void visitTorquel(TqXmlNode* torquel) {
    {
      Tag tag(*this, torquel);
      checkAttributeNames(tag, {});
    }
    walkChildren(
        torquel,
        {
            {XMLTAG_FIELDS, [this](TqXmlNode* n) { walkRecords(n, XMLTAG_FIELD, fieldVisitor()); }},
            {XMLTAG_CATEGORIES,
             [this](TqXmlNode* n) { walkRecords(n, XMLTAG_CATEGORY, [this](TqXmlNode* c) { visitCategory(c); }); }},
            {XMLTAG_DATATYPES,
             [this](TqXmlNode* n) { walkRecords(n, XMLTAG_DATATYPE, [this](TqXmlNode* d) { visitDataType(d); }); }},
            {XMLTAG_UNITS,
             [this](TqXmlNode* n) { walkRecords(n, XMLTAG_UNIT, [this](TqXmlNode* u) { visitUnit(u); }); }},
            {XMLTAG_FORMATTYPES,
             [this](TqXmlNode* n) { walkRecords(n, XMLTAG_FORMATTYPE, [this](TqXmlNode* t) { visitFormatType(t); }); }},
            // Not read by the loader: conversions for tools, beside the units' own factors.
            {XMLTAG_CONVERSIONFACTORS,
             [this](TqXmlNode* n) {
               walkRecords(n, XMLTAG_CONVERSIONFACTOR, [this](TqXmlNode* f) {
                 visitEmptyElement(f, {XMLTAG_FROM, XMLTAG_TO, XMLTAG_FACTOR});
               });
             }},
        });
  }

  std::function<void(TqXmlNode*)> fieldVisitor() {
    return [this](TqXmlNode* field) { visitField(field); };
  }

  void visitField(TqXmlNode* field) {
    const std::string name = shownUtf8(attributeUtf8(field, attributeIndex(field, XMLTAG_NAME)));
    const std::string whose = " of field " + name;
    {
      Tag tag(*this, field);
      checkAttributeNames(tag, {XMLTAG_FIELDID, XMLTAG_NAME, XMLTAG_FIELDTYPE, XMLTAG_EVALID, XMLTAG_FIELDFORMATTYPE,
                                XMLTAG_FIELDFORMAT, XMLTAG_EVALOPTION, XMLTAG_VISIBLE});
      checkInteger(tag, XMLTAG_FIELDID, {true, true, "0", false});
      checkInteger(tag, XMLTAG_FIELDTYPE, {false, false, "1", false});
      checkInteger(tag, XMLTAG_EVALOPTION, {false, false, "63", false});
      checkInteger(tag, XMLTAG_VISIBLE, {false, false, "-1", false});
      checkDuplicateId(tag, XMLTAG_FIELDID, fieldIds_, "field");
      checkDuplicateName(tag, fieldNames_, "field");
      checkFormatTypeReference(tag, XMLTAG_FIELDFORMATTYPE, whose);
      const int format = attributeIndex(field, XMLTAG_FIELDFORMAT);
      const CStdStr fieldFormat = attributeText(field, format);
      if (!fieldFormat.IsEmpty())
        if (auto problem = formatStringProblem(
                fieldFormat, attributeText(field, attributeIndex(field, XMLTAG_FIELDFORMATTYPE)), whose.substr(1)))
          tag.add(format, std::move(*problem));
    }
    walkChildren(field, {
                            {XMLTAG_DISPLAYNAME, [this](TqXmlNode* n) { visitResourceString(n); }},
                            {XMLTAG_FIELDCODE, [this](TqXmlNode* n) { visitResourceString(n); }},
                            {XMLTAG_FIELDCATEGORIES, [this, &name](TqXmlNode* n) { visitFieldCategories(n, name); }},
                            {XMLTAG_OPTIONDIALOG, [this](TqXmlNode* n) { visitEmptyElement(n, {XMLTAG_CLASS}); }},
                        });
  }

  // The loader takes the element's first text node and nothing else; each
  // piece of it names a category, which must exist.
  // `fieldName` is the field's name as messages show it.
  void visitFieldCategories(TqXmlNode* element, const std::string& fieldName) {
    {
      Tag tag(*this, element);
      checkAttributeNames(tag, {});
    }
    bool textSeen = false;
    for (int i = 0, n = TqXmlNodeGetChildCount(element); i < n; ++i) {
      TqXmlNode* child = TqXmlNodeGetChildAtIndex(element, i);
      switch (TqXmlNodeGetKind(child)) {
        case TqXmlNodeKind::Element:
          warn(child, "element " + shownUtf8(nameOf(child)) + " inside FieldCategories is not read: its text is lost");
          break;
        case TqXmlNodeKind::Text:
          if (textSeen) {
            warn(child, "text " + shownUtf8(TqCFStringGetUtf8(TqXmlNodeGetText(child))) +
                            " of FieldCategories is not read: only its first text, before any comment, element or "
                            "CDATA section, is");
            break;
          }
          textSeen = true;
          checkCategoryNames(child, fieldName);
          break;
        case TqXmlNodeKind::CDataSection:
          warn(child, "CDATA section " + shownUtf8(TqCFStringGetUtf8(TqXmlNodeGetText(child))) +
                          " of FieldCategories is not read: only plain text is");
          break;
        case TqXmlNodeKind::EntityReference: checkStrayContent(child, element); break;
        default: break;
      }
    }
  }

  void checkCategoryNames(TqXmlNode* text, const std::string& fieldName) {
    const CStdStr names = textOf(TqXmlNodeGetText(text));
    WrongPieces missing;
    forEachPiece(names.view(), L",;", true, [&](std::wstring_view piece) {
      if (!knownCategories_.of(piece, [this](std::wstring_view text) { return categoryNames_.contains(text); }))
        missing.add(piece);
    });
    for (const auto& [name, times] : missing.named()) {
      std::string message = "category " + shown(name) + " named by field " + fieldName +
                            " does not exist: the field is not listed under it";
      if (times > 1) message += " (named " + std::to_string(times) + " times)";
      warn(text, std::move(message));
    }
    if (const std::size_t others = missing.others())
      warn(text, std::to_string(others) + " more categor" + (others == 1 ? "y" : "ies") + " named by field " +
                     fieldName + (others == 1 ? " does" : " do") + " not exist");
  }

  void visitCategory(TqXmlNode* category) {
    {
      Tag tag(*this, category);
      checkAttributeNames(tag, {XMLTAG_CATID, XMLTAG_NAME, XMLTAG_VISIBLE});
      checkInteger(tag, XMLTAG_CATID, {true, true, "0", true});
      checkInteger(tag, XMLTAG_VISIBLE, {false, false, "-1", false});
      // 4294967295 ("-1") marks categories that lookups pass over; several may carry it.
      checkDuplicateId(tag, XMLTAG_CATID, categoryIds_, "category", &kTqNoCategoryId);
      checkDuplicateName(tag, categoryNamesSeen_, "category");
    }
    walkChildren(category, {{XMLTAG_DISPLAYNAME, [this](TqXmlNode* n) { visitResourceString(n); }}});
  }

  void visitDataType(TqXmlNode* dataType) {
    {
      Tag tag(*this, dataType);
      checkAttributeNames(tag, {XMLTAG_NAME, XMLTAG_ATTRIB_DATATYPE, XMLTAG_ATTRIB_UNITTYPE, XMLTAG_ATTRIB_FORMATTYPE,
                                XMLTAG_ATTRIB_FORMAT});
      const int word = attributeIndex(dataType, XMLTAG_ATTRIB_DATATYPE);
      const CStdStr valueType = attributeText(dataType, word);
      if (word >= 0 && DataTypeStringToDataType(valueType) == 0) {
        std::vector<std::string> candidates;
        for (const TqWordMapEntry& entry : kTqValueTypeWords) candidates.push_back(utf8(entry.word));
        std::string message = "data type word " + shown(valueType.view()) + " is not known: the value type is 0";
        if (std::optional<std::string> near = nearestName(trimmedUtf8(valueType.view()), candidates))
          message += "; did you mean '" + *near + "'?";
        tag.add(word, std::move(message));
      }
      checkWords(tag, XMLTAG_ATTRIB_UNITTYPE, kTqUnitTypeWords, "unit type");
      const CStdStr name = attributeText(dataType, attributeIndex(dataType, XMLTAG_NAME));
      checkFormatTypeReference(tag, XMLTAG_ATTRIB_FORMATTYPE, "");
      const int format = attributeIndex(dataType, XMLTAG_ATTRIB_FORMAT);
      const CStdStr formatString = attributeText(dataType, format);
      if (!formatString.IsEmpty())
        if (auto problem = formatStringProblem(
                formatString, attributeText(dataType, attributeIndex(dataType, XMLTAG_ATTRIB_FORMATTYPE)),
                "of data type " + shown(name.view())))
          tag.add(format, std::move(*problem));
    }
    walkChildren(dataType, {{XMLTAG_DISPLAYNAME, [this](TqXmlNode* n) { visitResourceString(n); }}});
  }

  void visitUnit(TqXmlNode* unit) {
    {
      Tag tag(*this, unit);
      checkAttributeNames(tag, {XMLTAG_NAME, XMLTAG_ATTRIB_POSITION, XMLTAG_ATTRIB_UNITTYPE, XMLTAG_ATTRIB_UNITFORMAT,
                                XMLTAG_ATTRIB_CONVERSIONFACTOR});
      checkInteger(tag, XMLTAG_ATTRIB_POSITION, {false, false, "3", false});
      checkWords(tag, XMLTAG_ATTRIB_UNITTYPE, kTqUnitTypeWords, "unit type");
      checkWords(tag, XMLTAG_ATTRIB_UNITFORMAT, kTqUnitFormatWords, "unit format");
      checkFactor(tag);
      checkDuplicateName(tag, unitNames_, "unit");
    }
    walkChildren(unit, {{XMLTAG_DISPLAYNAME, [this](TqXmlNode* n) { visitResourceString(n); }}});
  }

  void visitFormatType(TqXmlNode* formatType) {
    const CStdStr name = attributeText(formatType, attributeIndex(formatType, XMLTAG_NAME));
    {
      Tag tag(*this, formatType);
      checkAttributeNames(tag, {XMLTAG_NAME});
      checkDuplicateName(tag, formatTypeNamesSeen_, "format type");
    }
    walkChildren(formatType, {
                                 {XMLTAG_HELPTEXT, [this](TqXmlNode* n) { visitResourceString(n); }},
                                 {XMLTAG_FORMATS,
                                  [this, &name](TqXmlNode* n) {
                                    walkRecords(n, XMLTAG_FORMAT,
                                                [this, &name](TqXmlNode* f) { visitFormat(f, name); });
                                  }},
                             });
  }

  void visitFormat(TqXmlNode* format, const CStdStr& formatTypeName) {
    {
      Tag tag(*this, format);
      checkAttributeNames(tag, {XMLTAG_VERSION});
    }
    walkChildren(format,
                 {
                     {XMLTAG_DISPLAYNAME, [this](TqXmlNode* n) { visitResourceString(n); }},
                     {XMLTAG_FORMATSTRING,
                      [this, &formatTypeName](TqXmlNode* n) {
                        visitResourceString(n, [&](Tag& tag) {
                          TqUtResString text;
                          text.Load(n);
                          text.LoadFromResource(nullptr);
                          if (auto problem = formatStringProblem(text.GetText(), formatTypeName,
                                                                 "of format type " + shown(formatTypeName.view())))
                            tag.add(-1, std::move(*problem));
                        });
                      }},
                 });
  }

  const FindingSink& sink_;
  AttributePositions positions_;
  int count_ = 0;
  NameIndex categoryNames_{Match::Collate};    // the categories that fields can name
  NameIndex formatTypeNames_{Match::Collate};  // the format types that can be named
  NameIndex fieldNames_{Match::Collate};
  NameIndex categoryNamesSeen_{Match::Collate};
  NameIndex formatTypeNamesSeen_{Match::Collate};
  NameIndex unitNames_{Match::Classic};
  IdIndex fieldIds_;
  IdIndex categoryIds_;
  Answers knownCategories_;  // whether a category of each name as fields write it exists
};

}  // namespace

int lintCatalog(ParsedCatalog& catalog, const FindingSink& sink) {
  if (!catalog.document) {
    const TqXmlParseResult& r = catalog.result;
    sink({{r.line, r.column}, Severity::Error, parseFailureText(r)});
    return 1;
  }
  Linter linter(catalog, sink);
  return linter.run(catalog.document);
}

}  // namespace TqTool

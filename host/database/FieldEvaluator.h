// The field evaluator: what a field's code shows, and why it shows "####" when
// it cannot be evaluated; and the lexer of a code's own text, which the dialog
// module uses too. Private to the host's library and its modules.
#pragma once

#include <cwctype>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TqDbDatabase;

namespace TqHost {

// One piece of a code.
struct CodeToken {
  enum Kind {
    kName,           // a backslash and a word (letters, digits, "_"): \TqDate, \f, \File
    kLoneBackslash,  // a backslash followed by no word
    kQuoted,         // a quoted text, its doubled quotes read as one
    kUnclosedQuote,  // a quote that no quote closes: the text to the end
    kSubField,       // characters of a sub-field
    kBare,           // any other run of characters up to a blank
  };
  Kind kind = kBare;
  std::size_t start = 0;  // the first character
  std::size_t end = 0;    // just after the last
  std::wstring text;      // the word without its backslash, the quoted text, the characters
};

// The pieces of `code` in order, blanks between them left out. `fromChild`
// (one flag per character, or empty for none) marks the characters of
// sub-fields: they are never syntax, and a run of them is one piece, or part
// of a quoted text.
// (Defined here, so that the host's modules read codes with the very same lexer
// without the host exporting it.)
namespace CodeLexer {

// Blanks and word characters as the C library tells them, ASCII answered here
// (the same in every locale), the rest asked.
inline bool isBlank(wchar_t c) {
  if (c < 0x80) return c == L' ' || (c >= L'\t' && c <= L'\r');
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}
inline bool isWordCharacter(wchar_t c) {
  if (c < 0x80) return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
  return std::iswalnum(static_cast<wint_t>(c)) != 0;
}

// readCodeTokens with `own(i)` telling whether character i is the code's own.
template <class Own>
std::vector<CodeToken> read(std::wstring_view code, Own own) {
  auto isWord = [&](std::size_t i) { return own(i) && isWordCharacter(code[i]); };
  std::vector<CodeToken> tokens;
  tokens.reserve(8);  // an evaluator's name and its arguments
  std::size_t at = 0;
  while (at < code.size()) {
    if (own(at) && isBlank(code[at])) {
      ++at;
      continue;
    }
    CodeToken token;
    token.start = at;
    // Runs of characters are taken whole, not one character at a time.
    if (!own(at)) {
      token.kind = CodeToken::kSubField;
      while (at < code.size() && !own(at)) ++at;
      token.text.assign(code.substr(token.start, at - token.start));
    } else if (code[at] == L'\\') {
      ++at;
      const std::size_t word = at;
      while (at < code.size() && isWord(at)) ++at;
      token.text.assign(code.substr(word, at - word));
      token.kind = token.text.empty() ? CodeToken::kLoneBackslash : CodeToken::kName;
    } else if (code[at] == L'"') {
      token.kind = CodeToken::kUnclosedQuote;
      std::size_t run = ++at;  // the start of the characters not yet taken
      for (; at < code.size(); ++at) {
        if (!own(at) || code[at] != L'"') continue;
        token.text.append(code.substr(run, at - run));
        if (at + 1 < code.size() && own(at + 1) && code[at + 1] == L'"') {
          token.text += L'"';  // a doubled quote inside a quoted text
          run = at + 2;
          ++at;
          continue;
        }
        run = at;
        ++at;
        token.kind = CodeToken::kQuoted;
        break;
      }
      if (token.kind == CodeToken::kUnclosedQuote) token.text.append(code.substr(run));
    } else {
      token.kind = CodeToken::kBare;
      while (at < code.size() && own(at) && !isBlank(code[at]) && code[at] != L'"' && code[at] != L'\\') ++at;
      token.text.assign(code.substr(token.start, at - token.start));
    }
    token.end = at;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace CodeLexer

inline std::vector<CodeToken> readCodeTokens(std::wstring_view code, const std::vector<bool>& fromChild) {
  // Most codes hold no sub-field's characters: every character is their own.
  if (fromChild.empty()) return CodeLexer::read(code, [](std::size_t) { return true; });
  return CodeLexer::read(code, [&](std::size_t i) { return i >= fromChild.size() || !fromChild[i]; });
}

// Whether a code names an evaluator: its first character that is no blank of
// its own is a backslash of its own. Any other code shows as it stands, so its
// pieces need not be read.
inline bool namesEvaluator(std::wstring_view code, const std::vector<bool>& fromChild) {
  auto own = [&](std::size_t i) { return i >= fromChild.size() || !fromChild[i]; };
  std::size_t at = 0;
  while (at < code.size() && own(at) && CodeLexer::isBlank(code[at])) ++at;
  return at < code.size() && own(at) && code[at] == L'\\';
}

// What evaluating a code gives: the text shown, and why it is "####" when it is.
struct Evaluation {
  std::wstring text;
  std::wstring reason;  // "" when the code evaluates
};

// The text a field shows. `code` is the field's code with each sub-field replaced
// by its evaluated text; `fromChild` marks the characters that came from
// sub-fields, which are never syntax. A code that begins, after blanks, with a
// backslash of its own names an evaluator: \TqDate [\f "picture"], \TqFileName
// [\f "path" | \f "noext"], \TqText "text", \TqDocProp \p "name" (names and
// switches without regard to case; a quote inside a quoted text is written
// twice). An unknown evaluator, a malformed argument, or no drawing where one is
// needed gives "####", with the reason. Any other code shows as it stands.
Evaluation evaluateCodeWithReason(const std::wstring& code, const std::vector<bool>& fromChild, TqDbDatabase* database);
inline std::wstring evaluateCode(const std::wstring& code, const std::vector<bool>& fromChild, TqDbDatabase* database) {
  return evaluateCodeWithReason(code, fromChild, database).text;
}

// While one lives (the outermost of those alive), evaluating a code that holds
// no sub-field's characters again in the same drawing gives the result it gave
// the first time: the fields of one evaluation show one moment, and a code
// repeated over many fields is read once. When the outermost goes, the results go.
class EvaluationPass {
public:
  EvaluationPass();
  EvaluationPass(const EvaluationPass&) = delete;
  EvaluationPass& operator=(const EvaluationPass&) = delete;
  ~EvaluationPass();
};

// The results kept by the evaluation passes alive (see EvaluationPass).
struct EvaluationMemo {
  int passes = 0;
  const TqDbDatabase* database = nullptr;  // the drawing the results are of
  std::unordered_map<std::wstring, Evaluation> results;
};

// What a field that cannot be evaluated shows.
inline constexpr const wchar_t* kUnevaluableText = L"####";

}  // namespace TqHost

// The field evaluator.
#include "database/FieldEvaluator.h"

#include <algorithm>
#include <cwctype>
#include <locale>
#include <memory>
#include <string_view>

#include <tqhost/base/StringUtil.h>
#include <tqhost/base/TqArray.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DateValue.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/Documents.h>
#include <tqhost/database/FieldEvaluation.h>
#include <tqhost/database/FieldMarkers.h>
#include "database/DatabaseState.h"

namespace {

using TqHost::CodeToken;
using TqHost::Evaluation;

// The evaluation of a code that names an evaluator, as evaluateCodeWithReason says.
Evaluation evaluateEvaluatorCode(const std::wstring& code, const std::vector<bool>& fromChild, TqDbDatabase* database);

// One argument of an evaluator code: a switch letter (0 for none) and its text.
struct Argument {
  wchar_t letter = 0;
  std::wstring text;
};

// The arguments of an evaluator code, from the pieces after its name: each a
// quoted text or a sub-field's characters, after a one-letter switch or none.
// False, with the reason, when they are anything else.
bool readArguments(std::vector<CodeToken>& tokens, std::vector<Argument>& out, std::wstring& reason) {
  out.reserve(tokens.size());
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    Argument argument;
    CodeToken* token = &tokens[i];
    if (token->kind == CodeToken::kLoneBackslash) {
      reason = L"a backslash that starts no switch";
      return false;
    }
    if (token->kind == CodeToken::kName) {
      if (token->text.size() != 1 || !std::iswalpha(static_cast<wint_t>(token->text[0]))) {
        reason = L"\\" + token->text + L" is not a switch (a switch is a backslash and one letter)";
        return false;
      }
      argument.letter = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(token->text[0])));
      if (++i >= tokens.size()) {
        reason = L"the switch \\" + token->text + L" has no value";
        return false;
      }
      token = &tokens[i];
    }
    switch (token->kind) {
      case CodeToken::kQuoted:
      case CodeToken::kSubField:
        argument.text = std::move(token->text);  // the token is read only once
        out.push_back(std::move(argument));
        continue;
      case CodeToken::kUnclosedQuote:
        reason = L"the quote before \"" + token->text + L"\" is never closed";
        return false;
      case CodeToken::kBare: reason = L"\"" + token->text + L"\" is not in quotes"; return false;
      default: reason = L"a switch where its value should be"; return false;
    }
  }
  return true;
}

// Whether a word is `b` without regard to case, as ms_wcsicmp compares them
// (one lower-case character for one): words of another length differ at once,
// and only characters that differ are folded.
bool sameWord(const std::wstring& a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  static const auto& lower = std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (a[i] != b[i] && lower.tolower(a[i]) != lower.tolower(b[i])) return false;
  }
  return true;
}

Evaluation failed(std::wstring reason) { return {TqHost::kUnevaluableText, std::move(reason)}; }

// The one argument with the letter, when the arguments are exactly that (or none
// when `optional`); null when they are anything else, with the reason.
Argument* single(std::vector<Argument>& arguments, wchar_t letter, bool optional, const wchar_t* name,
                 std::wstring& reason) {
  auto wanted = [letter] { return letter ? std::wstring(L"\\") + letter + L" \"...\"" : L"one quoted text"; };
  if (arguments.empty()) {
    if (!optional) reason = std::wstring(L"\\") + name + L" needs " + wanted();
    return nullptr;
  }
  if (arguments.size() != 1 || arguments[0].letter != letter) {
    reason = std::wstring(L"\\") + name + (optional ? L" takes nothing but " : L" takes exactly ") + wanted();
    return nullptr;
  }
  return &arguments[0];
}

Evaluation fileNameText(const Argument* format, TqDbDatabase* database) {
  if (!database) return failed(L"no drawing to take the file name from");
  std::wstring path = database->fileName();
  std::size_t slash = path.rfind(L'/');
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (!format) return {name, L""};
  if (sameWord(format->text, L"path")) return {path, L""};
  if (sameWord(format->text, L"noext")) {
    std::size_t dot = name.rfind(L'.');
    return {dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot), L""};
  }
  return failed(L"the file name format \"" + format->text + L"\" is none of \"path\" and \"noext\"");
}

// The characters of a field's code that came from its sub-fields, with the
// code as its evaluator reads it, and the first reason of a sub-field.
struct ReadCode {
  std::wstring code;
  std::vector<bool> fromChild;
  std::wstring childReason;
};

ReadCode readField(TqDbField& field, TqDbDatabase* database) {
  ReadCode out;
  TqArray<TqDbField*> children;
  const std::wstring withReferences = field.getFieldCode(TqDbField::kChildFieldList, &children);
  const wchar_t* start = nullptr;
  const wchar_t* end = nullptr;
  tqdbGetFieldMarkers(start, end);
  const std::wstring startMarker = start;
  const std::wstring endMarker = end;
  std::size_t at = 0;
  int next = 0;
  while (at < withReferences.size()) {
    const bool reference = withReferences.compare(at, startMarker.size(), startMarker) == 0 &&
                           at + startMarker.size() < withReferences.size() &&
                           withReferences[at + startMarker.size()] == kTqDbReferenceTag;
    const std::size_t close = reference ? withReferences.find(endMarker, at) : std::wstring::npos;
    if (close == std::wstring::npos || next >= children.length()) {
      out.code += withReferences[at];
      out.fromChild.push_back(false);
      ++at;
      continue;
    }
    TqDbField* child = children[next++];
    const std::wstring shown = child ? child->getFieldCode(TqDbField::kEvaluatedText) : L"";
    if (child && out.childReason.empty()) {
      const std::wstring childCode = child->getFieldCode(0);
      out.childReason = tqdbUnevaluableReason(childCode.c_str(), database);
    }
    out.code += shown;
    out.fromChild.insert(out.fromChild.end(), shown.size(), true);
    at = close + endMarker.size();
  }
  return out;
}

}  // namespace

namespace TqHost {

EvaluationPass::EvaluationPass() { ++databaseState().evaluationMemo.passes; }

EvaluationPass::~EvaluationPass() {
  EvaluationMemo& memo = databaseState().evaluationMemo;
  if (--memo.passes > 0) return;
  memo.results.clear();
  memo.database = nullptr;
}

Evaluation evaluateCodeWithReason(const std::wstring& code, const std::vector<bool>& fromChild,
                                  TqDbDatabase* database) {
  if (!namesEvaluator(code, fromChild)) return {code, L""};
  EvaluationMemo& memo = databaseState().evaluationMemo;
  const bool kept = memo.passes > 0 && std::find(fromChild.begin(), fromChild.end(), true) == fromChild.end();
  if (!kept) return evaluateEvaluatorCode(code, fromChild, database);
  if (memo.database != database) {
    memo.results.clear();
    memo.database = database;
  }
  if (auto known = memo.results.find(code); known != memo.results.end()) return known->second;
  Evaluation result = evaluateEvaluatorCode(code, fromChild, database);
  memo.results.emplace(code, result);
  return result;
}

}  // namespace TqHost

namespace {

using TqHost::currentLocalTime;
using TqHost::readCodeTokens;

Evaluation evaluateEvaluatorCode(const std::wstring& code, const std::vector<bool>& fromChild, TqDbDatabase* database) {
  std::vector<CodeToken> tokens = readCodeTokens(code, fromChild);
  if (tokens.empty() || (tokens[0].kind != CodeToken::kName && tokens[0].kind != CodeToken::kLoneBackslash))
    return {code, L""};
  const std::wstring& name = tokens[0].text;
  if (tokens[0].kind == CodeToken::kLoneBackslash) return failed(L"a backslash that names no field");
  std::vector<Argument> arguments;
  std::wstring reason;
  if (!readArguments(tokens, arguments, reason)) return failed(reason);

  if (sameWord(name, L"TqDate")) {
    const Argument* picture = single(arguments, L'f', true, L"TqDate", reason);
    if (!reason.empty()) return failed(reason);
    TqString out;
    const wchar_t* pictureText = picture ? picture->text.c_str() : L"M/d/yyyy";
    if (!TqValue(currentLocalTime()).format(pictureText, out))
      return failed(L"the date picture \"" + std::wstring(pictureText) + L"\" is refused");
    return {std::move(out.str()), L""};
  }
  if (sameWord(name, L"TqFileName")) {
    const Argument* format = single(arguments, L'f', true, L"TqFileName", reason);
    return reason.empty() ? fileNameText(format, database) : failed(reason);
  }
  if (sameWord(name, L"TqText")) {
    Argument* text = single(arguments, 0, false, L"TqText", reason);
    return reason.empty() ? Evaluation{std::move(text->text), L""} : failed(reason);
  }
  if (sameWord(name, L"TqDocProp")) {
    const Argument* property = single(arguments, L'p', false, L"TqDocProp", reason);
    if (!reason.empty()) return failed(reason);
    if (!database) return failed(L"no drawing to take the property from");
    return {database->summaryProperty(property->text.c_str()), L""};
  }
  if (sameWord(name, L"TqObjProp"))
    return failed(L"an object field without its object: \\TqObjProp shows a property of the object it is made for");
  return failed(L"the field \\" + name + L" is unknown to the drawing");
}

}  // namespace

std::wstring tqdbUnevaluableReason(const wchar_t* code, TqDbDatabase* database) {
  if (!code) return {};
  if (!database) database = tqdbHostApplicationServices()->workingDatabase();
  std::unique_ptr<TqDbField> field(new TqDbField);
  field->setFieldCode(code, TqDbField::kTakeChildren, nullptr);
  field->evaluate(0, database);
  ReadCode read = readField(*field, database);
  const Evaluation own = TqHost::evaluateCodeWithReason(read.code, read.fromChild, database);
  if (!own.reason.empty()) return own.reason;
  if (!read.childReason.empty()) return L"a sub-field: " + read.childReason;
  return {};
}

// The field evaluator.
#include "database/FieldEvaluator.h"

#include <cwctype>
#include <optional>

#include <tqhost/base/StringUtil.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DateValue.h>
#include "database/DatabaseState.h"

namespace {

// One argument of an evaluator code: a switch letter (0 for none) and its text.
struct Argument {
  wchar_t letter = 0;
  std::wstring text;
};

// Reads the arguments of an evaluator code. Characters that came from sub-fields
// are text wherever they stand: inside quotes, or as an argument of their own.
class ArgumentReader {
public:
  // Keeps references only, so both must outlive the reader, and fromChild needs one entry for each
  // character of code.
  ArgumentReader(const std::wstring& code, const std::vector<bool>& fromChild, std::size_t at)
      : code_(code), fromChild_(fromChild), at_(at) {}

  // The arguments, or nothing when they are malformed.
  std::optional<std::vector<Argument>> read() {
    std::vector<Argument> out;
    for (;;) {
      skipBlanks();
      if (at_ >= code_.size()) return out;
      Argument argument;
      if (own(at_) && code_[at_] == L'\\') {
        // The switch letter must follow its backslash directly, and neither may come from a
        // sub-field.
        if (at_ + 1 >= code_.size() || !own(at_ + 1) || !std::iswalpha(static_cast<wint_t>(code_[at_ + 1])))
          return std::nullopt;
        argument.letter = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(code_[at_ + 1])));
        at_ += 2;
        skipBlanks();
      }
      // A switch at the very end of the code has no value, so readValue fails and the whole list
      // is malformed.
      std::optional<std::wstring> value = readValue();
      if (!value) return std::nullopt;
      argument.text = std::move(*value);
      out.push_back(std::move(argument));
    }
  }

private:
  bool own(std::size_t i) const { return !fromChild_[i]; }

  void skipBlanks() {
    while (at_ < code_.size() && own(at_) && std::iswspace(static_cast<wint_t>(code_[at_]))) ++at_;
  }

  std::optional<std::wstring> readValue() {
    if (at_ >= code_.size()) return std::nullopt;
    std::wstring text;
    // A run of sub-field characters is one argument whatever it contains, so the results of two
    // adjoining sub-fields merge into one.
    if (!own(at_)) {
      while (at_ < code_.size() && !own(at_)) text += code_[at_++];
      return text;
    }
    if (code_[at_] != L'"') return std::nullopt;
    ++at_;
    while (at_ < code_.size()) {
      if (own(at_) && code_[at_] == L'"') {
        // A doubled quote stands for one and reading goes on: "a""b" yields a"b.
        if (at_ + 1 < code_.size() && own(at_ + 1) && code_[at_ + 1] == L'"') {
          text += L'"';
          at_ += 2;
          continue;
        }
        ++at_;
        return text;
      }
      // A quote that came from a sub-field lands here as plain text and cannot end the argument.
      text += code_[at_++];
    }
    return std::nullopt;  // unterminated
  }

  const std::wstring& code_;
  const std::vector<bool>& fromChild_;
  std::size_t at_;
};

bool sameWord(const std::wstring& a, const wchar_t* b) { return ms_wcsicmp(a.c_str(), b) == 0; }

// The one argument with the letter, when the arguments are exactly that (or none
// when `optional`); null when they are anything else.
const Argument* single(const std::vector<Argument>& arguments, wchar_t letter, bool optional, bool& ok) {
  // Null comes back both for an allowed absence and for a mismatch, so callers must look at ok
  // first.
  ok = true;
  if (arguments.empty()) {
    ok = optional;
    return nullptr;
  }
  if (arguments.size() != 1 || arguments[0].letter != letter) {
    ok = false;
    return nullptr;
  }
  return &arguments[0];
}

std::wstring fileNameText(const Argument* format, TqDbDatabase* database) {
  if (!database) return TqHost::kUnevaluableText;
  std::wstring path = database->fileName();
  std::size_t slash = path.rfind(L'/');
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (!format) return name;
  if (sameWord(format->text, L"path")) return path;
  if (sameWord(format->text, L"noext")) {
    std::size_t dot = name.rfind(L'.');
    // Only the last extension goes, and a leading dot does not start one: plan.v2.dwg gives
    // plan.v2, while .cfg stays whole.
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
  }
  return TqHost::kUnevaluableText;
}

}  // namespace

namespace TqHost {

// Reads the evaluator's name here, leaves the rest to ArgumentReader, and then lets one branch per
// evaluator check its own arguments through single. fromChild must be as long as code, since both
// are indexed together.
std::wstring evaluateCode(const std::wstring& code, const std::vector<bool>& fromChild, TqDbDatabase* database) {
  std::size_t at = 0;
  while (at < code.size() && !fromChild[at] && std::iswspace(static_cast<wint_t>(code[at]))) ++at;
  // The backslash must be the code's own; otherwise the whole code is returned, leading blanks
  // included.
  if (at >= code.size() || fromChild[at] || code[at] != L'\\') return code;
  ++at;
  std::size_t nameStart = at;
  while (at < code.size() && !fromChild[at] && (std::iswalnum(static_cast<wint_t>(code[at])) || code[at] == L'_')) ++at;
  std::wstring name = code.substr(nameStart, at - nameStart);
  // Arguments are read before the name is compared, so malformed ones give the same result for
  // known and unknown names.
  std::optional<std::vector<Argument>> arguments = ArgumentReader(code, fromChild, at).read();
  if (!arguments) return kUnevaluableText;

  bool ok = true;
  if (sameWord(name, L"TqDate")) {
    const Argument* picture = single(*arguments, L'f', true, ok);
    if (!ok) return kUnevaluableText;
    TqString out;
    // Without a picture the date is month, day and four-digit year.
    std::wstring pictureText = picture ? picture->text : L"M/d/yyyy";
    if (!TqValue(currentLocalTime()).format(pictureText.c_str(), out)) return kUnevaluableText;
    return out.str();
  }
  if (sameWord(name, L"TqFileName")) {
    const Argument* format = single(*arguments, L'f', true, ok);
    return ok ? fileNameText(format, database) : kUnevaluableText;
  }
  if (sameWord(name, L"TqText")) {
    // Letter 0 asks for an argument without a switch. As it is not optional, text cannot be null
    // when ok is true.
    const Argument* text = single(*arguments, 0, false, ok);
    return ok ? text->text : kUnevaluableText;
  }
  if (sameWord(name, L"TqDocProp")) {
    const Argument* property = single(*arguments, L'p', false, ok);
    // The arguments are checked along with the database, so property is not null below.
    if (!ok || !database) return kUnevaluableText;
    return database->summaryProperty(property->text.c_str());
  }
  return kUnevaluableText;
}

}  // namespace TqHost

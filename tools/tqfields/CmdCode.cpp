// tqfields code: how the library reads a field code into items and writes them back.
#include <fcntl.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqhost/database/DbField.h>
#include "CatalogInput.h"
#include "Command.h"
#include "Json.h"
#include "Text.h"

namespace {

using namespace TqTool;

// What the library makes of one code: its items, the code they compose and the value.
struct CodeReading {
  // The flag decides how the string is to be read, so whatever prints an item has to look at both
  // members.
  struct Item {
    bool field;
    CStdStr text;  // a text item's text, or a sub-field's code with its markers
  };
  // Kept in the order in which the library hands the items over.
  std::vector<Item> items;
  // Taken after the items are written back, so comparing it with the input shows what the round
  // trip changed.
  std::wstring composed;
  CStdStr value;
};

// The order of steps matters: split the code, copy the items out, write them back, ask for the
// composed code and the value, and only then delete what was allocated. The caller gets nothing
// but the reading.
CodeReading read(const std::wstring& code) {
  CodeReading reading;
  // A field in memory made from the code, as the host makes one from a catalog code.
  auto* field = new TqDbField;
  field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, nullptr);
  TqField wrapper;
  wrapper.attach(field);

  TqFieldItemArray items;
  wrapper.getSubFields(items);
  // An item that is neither text nor has a field adds nothing to the reading, so the reading can
  // be shorter than the array.
  for (const TqFieldItem* item : items) {
    // A text item's data is its text (null: an empty one).
    if (item->type == TqFieldItem::kText)
      reading.items.push_back({false, CStdStr(static_cast<const wchar_t*>(item->data))});
    else if (TqField* sub = item->field())
      reading.items.push_back({true, sub->fieldCodeText()});
  }
  // Written back unchanged, the items give the code again.
  wrapper.setSubFields(items);
  // Asked only after setSubFields, so that the code comes from the items written back and not
  // straight from the input.
  reading.composed = field->getFieldCode(0, nullptr, 0);
  reading.value = wrapper.evaluatedText();

  // The sub-fields are reachable only through the items, so they go before clear() drops the
  // array. Deleting a null pointer does nothing, so an item without a field needs no test.
  for (const TqFieldItem* item : items) delete item->field();
  items.clear();
  // Made with new in this function and deleted here, after the last call that reads from it.
  delete field;
  return reading;
}

// Each line is a keyword and one quoted string. A code split into the text A and a sub-field gives
// a text line and a field line between the code line and the composed line; a code without items
// gives neither.
void printText(const std::wstring& code, const CodeReading& reading) {
  std::printf("code %s\n", doubleQuoted(code).c_str());
  for (const CodeReading::Item& item : reading.items)
    std::printf("%s %s\n", item.field ? "field" : "text", doubleQuoted(item.text.view()).c_str());
  std::printf("composed %s\n", doubleQuoted(reading.composed).c_str());
  std::printf("value %s\n", doubleQuoted(reading.value.view()).c_str());
}

// The key of an item's string follows its kind: "text" for a text item, "code" for a sub-field. A
// reader of the JSON has to look at "kind" first.
Json asJson(const std::wstring& code, const CodeReading& reading) {
  Json items = Json::array();
  for (const CodeReading::Item& item : reading.items)
    items.push_back(
        {{"kind", item.field ? "field" : "text"}, {item.field ? "code" : "text", jsonString(item.text.view())}});
  return {
      {"code", jsonString(code)},
      {"items", std::move(items)},
      {"composed", jsonString(reading.composed)},
      {"value", jsonString(reading.value.view())},
  };
}

class CodeCommand final : public Command {
public:
  CodeCommand()
      : Command({
            .name = "code",
            .synopsis = "[--json] [--file FILE] [CODE...]",
            .summary = "split field codes into text and sub-fields and write them back",
            .description = "Makes a field in memory from each code, as the host makes one from a catalog code, and "
                           "prints the items the library reads from it (texts and sub-fields, each sub-field by its "
                           "code between << and >>), the code those items compose when written back, and the "
                           "field's value. Every line holds one text between double quotes, escaped as a JSON "
                           "string is (\\\" \\\\ \\n \\t, other control characters as \\uXXXX), so that a code "
                           "with a line break or a control character stays readable. A code that begins with '-' "
                           "goes after --.\n\n"
                           "--file reads more codes from a file, one a line, after those of the line ('-' reads "
                           "standard input, a pipe too): a code too long for the command line (the system takes "
                           "128 KiB an argument) goes this way. Each line is a code as it stands, an empty line "
                           "an empty code; a line break cannot be part of one.",
            .examples = {"tqfields code 'Sheet <<\\TqText \"A1\">> of <<\\TqText \"A9\">>'",
                         "tqfields code --json -- '-<<\\TqFileName>>'", "generate-codes | tqfields code --file -"},
            .exitStatuses = {{kExitOk, "every code was read"},
                             {kExitFailure, "a failure (out of memory)"},
                             {kExitUsage,
                              "a usage error (no code), a file of codes that cannot be read, or output "
                              "that cannot be written"}},
            .json = "{\"codes\": [{\"code\": CODE, \"items\": [{\"kind\": \"text\", \"text\": TEXT} | {\"kind\": "
                    "\"field\", "
                    "\"code\": SUB-FIELD CODE}...], \"composed\": CODE, \"value\": TEXT}...]}: one object a "
                    "code, in the order given, those of the line first.",
            .rank = 60,
        }) {}

  void declare(CLI::App& app) override {
    app.add_flag("--json", json_, "print the readings as JSON");
    app.add_option("--file", file_, "read more codes from FILE, one a line; - reads standard input")->type_name("FILE");
    // Not marked as required, because --file alone is enough; run() makes that check.
    app.add_option("CODE", codes_, "field codes, sub-fields between << and >>")->type_name("CODE");
  }

  int run(const GlobalOptions&) override {
    // Comes before the test and the loop below, since it appends to the same list: codes from the
    // command line keep the first places.
    if (!file_.empty() && !readCodes()) return kExitUsage;
    // An empty file given with --file passes this test. The loop then has nothing to do and the
    // command succeeds.
    if (codes_.empty() && file_.empty()) return usageError("CODE is required (or --file FILE)");
    // Holds a writer only with --json, and its presence selects the output form in the loop. No
    // call here ends the list or the object; that is left to the writer.
    std::optional<JsonObjectWriter> writer;
    if (json_) writer.emplace(stdout).beginList("codes");
    // Each code is read and written out before the next is touched, so no more than one reading is
    // held at a time.
    for (std::size_t i = 0; i < codes_.size(); ++i) {
      const std::wstring code = wide(codes_[i]);
      const CodeReading reading = read(code);
      if (writer) {
        writer->element(asJson(code, reading));
        continue;
      }
      // Separates the blocks without a blank line at either end: three codes give two blank lines.
      if (i > 0) std::printf("\n");
      printText(code, reading);
    }
    return kExitOk;
  }

private:
  // Adds the lines of --file to the codes; false after saying why it cannot be read.
  bool readCodes() {
    // Only the bare "-" means standard input; a file of that name can still be given as "./-".
    const bool fromStdin = file_ == "-";
    const std::string shown = fromStdin ? kStdinName : file_;
    const int fd = fromStdin ? STDIN_FILENO : ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "tqfields: %s: cannot open the file: %s\n", shown.c_str(), std::strerror(errno));
      return false;
    }
    std::string text;
    std::string reason;
    const bool read = readStream(fd, text, reason);
    // Closed before the result is tested, so that both outcomes release it. Standard input was not
    // opened here and stays open.
    if (!fromStdin) ::close(fd);
    if (!read) {
      std::fprintf(stderr, "tqfields: %s: %s\n", shown.c_str(), reason.c_str());
      return false;
    }
    // A line break ends a line and does not start another. "a", break, break, "b" gives the three
    // codes a, empty and b; "a" with one break gives just a, because start then equals the size.
    // An empty file gives none.
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      codes_.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return true;
  }

  bool json_ = false;
  std::string file_;
  // Filled from the command line first, then extended by readCodes().
  std::vector<std::string> codes_;
};

// The class is in an unnamed namespace, so other files cannot name it; this object is what makes
// the command known.
const Registration<CodeCommand> registration;

}  // namespace

// tqfields edit: the terminal field editor (tools/tqfields/edit).
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "CatalogTool.h"
#include "Command.h"
#include "EditCommand.h"
#include "EditorKeys.h"

namespace {

using namespace TqTool;

class EditCommand final : public Command {
public:
  EditCommand()
      : Command({
            .name = "edit",
            .synopsis = "[CODE]",
            .summary = "edit a field's code in the terminal, then print it",
            .description = "Edits the field of a new text object, starting with CODE (empty without one), on the "
                           "controlling terminal, with the catalog of the base folder loaded; standard input and "
                           "output may be anything else. On quit, what is typed is committed and the field's code "
                           "is printed on standard output: one line, since the editor types no line break (only a "
                           "CODE given with one keeps it).",
            .examples = {"tqfields edit 'Drawing <<\\TqFileName \\f \"noext\">>'"},
            .exitStatuses = {{kExitOk, "after Ctrl-Q"},
                             {kExitFailure,
                              "the library or the field could not be made, the terminal went away, or "
                              "the program was asked to stop by a signal (SIGTERM, SIGHUP, SIGINT and every other "
                              "one it can catch); what was typed is committed and the code is still printed "
                              "when there is one"},
                             {kExitUsage, "a usage error, or no terminal to draw on (nothing is done then)"}},
            .json = "",
            .rank = 65,
            .tables = {{"Keys", TqEdit::keysHelp()}},
        }) {}

  void declare(CLI::App& app) override {
    code_ =
        app.add_option("CODE", codeText_, "the field code to start with; quote a code with blanks")->type_name("CODE");
  }

  int run(const GlobalOptions& options) override {
    std::vector<std::string> args;
    if (code_->count() > 0) args.push_back(codeText_);
    return TqEdit::runEditor(baseFolder(options), args);
  }

private:
  CLI::Option* code_ = nullptr;
  std::string codeText_;
};

const Registration<EditCommand> registration;

}  // namespace

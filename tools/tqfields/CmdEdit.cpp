// tqfields edit: the terminal field editor (tools/tqfields/edit).
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CatalogTool.h"
#include "Command.h"
#include "EditCommand.h"
#include "EditorKeys.h"

namespace {

using namespace TqTool;

// Gives the editor at most one starting code, taken from CODE or from --file, and returns the
// editor's own result as the exit status. declare has to run before run: it fills the two option
// pointers through which run learns what was given. A file is read to its end before the editor
// starts, so a read failure leaves the terminal untouched.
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
                           "CODE given with one keeps it).\n\n"
                           "--file reads the code from FILE instead ('-' reads standard input): a code of any "
                           "length, longer than a command line may be; one line break at its end is dropped.",
            .examples = {"tqfields edit 'Drawing <<\\TqFileName \\f \"noext\">>'", "tqfields edit --file title.code"},
            .exitStatuses = {{kExitOk, "after Ctrl-Q"},
                             {kExitFailure,
                              "the library or the field could not be made, the terminal went away, or "
                              "the program was asked to stop by a signal (SIGTERM, SIGHUP, SIGINT and every other "
                              "one it can catch); what was typed is committed and the code is still printed "
                              "when there is one"},
                             {kExitUsage,
                              "a usage error, a code file that cannot be read, or no terminal to draw on (nothing "
                              "is done then)"}},
            .json = "",
            .rank = 65,
            .tables = {{"Keys", TqEdit::keysHelp()}},
        }) {}

  void declare(CLI::App& app) override {
    code_ =
        app.add_option("CODE", codeText_, "the field code to start with; quote a code with blanks")->type_name("CODE");
    // The excludes call needs code_, so CODE has to be added first. The exclusion also keeps the
    // argument list that run builds to one entry at most.
    file_ = app.add_option("--file", fileName_, "read the code from FILE; - reads standard input")
                ->type_name("FILE")
                ->excludes(code_);
  }

  int run(const GlobalOptions& options) override {
    std::vector<std::string> args;
    // The count says whether CODE was given, not whether it has text: an empty CODE in quotes
    // still adds one empty entry, while no CODE leaves the list empty.
    if (code_->count() > 0) args.push_back(codeText_);
    if (file_->count() > 0) {
      std::string text;
      // readCode has already said on standard error what went wrong, so only the status is left to
      // return.
      if (!readCode(text)) return kExitUsage;
      args.push_back(std::move(text));
    }
    return TqEdit::runEditor(baseFolder(options), args);
  }

private:
  // The whole of --file as the code, without the one line break that ends a
  // file's last line; false after saying why it cannot be read.
  bool readCode(std::string& text) const {
    const bool fromStdin = fileName_ == "-";
    const char* shown = fromStdin ? "standard input" : fileName_.c_str();
    // Only the exact name "-" means standard input; a file of that name can be reached as "./-".
    // O_CLOEXEC keeps the descriptor from passing to a program started with exec.
    const int fd = fromStdin ? STDIN_FILENO : ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "tqfields: %s: cannot open the file: %s\n", shown, std::strerror(errno));
      return false;
    }
    char buffer[65536];
    ssize_t got = 0;
    // A read may return fewer bytes than asked for, so the loop goes on until it returns 0, the
    // end of the input. A read interrupted by a signal is tried again; any other failure leaves
    // the loop with got at -1, which is tested after the descriptor is closed.
    while ((got = ::read(fd, buffer, sizeof(buffer))) != 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    // Saved before close, which may set errno itself and so replace the reason for the failed
    // read. The value means something only when got is negative.
    const int error = errno;
    // Standard input was not opened here, so it stays open.
    if (!fromStdin) ::close(fd);
    if (got < 0) {
      std::fprintf(stderr, "tqfields: %s: cannot read the file: %s\n", shown, std::strerror(error));
      return false;
    }
    // Drops one line break only: "a\r\n" gives "a", and "a\n\n" gives "a\n". A carriage return
    // goes only together with the line feed after it, so "a\r" stays as it is. An empty file gives
    // an empty code, which is not an error.
    if (!text.empty() && text.back() == '\n') {
      text.pop_back();
      if (!text.empty() && text.back() == '\r') text.pop_back();
    }
    return true;
  }

  // Both options belong to the CLI11 app; these pointers only refer to them and are null until
  // declare has run.
  CLI::Option* code_ = nullptr;
  CLI::Option* file_ = nullptr;
  std::string codeText_;
  std::string fileName_;
};

const Registration<EditCommand> registration;

}  // namespace

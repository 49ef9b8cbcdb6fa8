// Hostile catalog files, made in a temporary folder, given to tqfields stats,
// dump and lint as child processes: each ends with a correct load or a clear
// error and its exit status, and (in a build without sanitizers, whose shadow
// memory has nothing to do with ours) the child's peak resident memory, from
// wait4, stays within a bound over the file's size.
//
// The bound: peak - start-up <= factor * file size + 32 MB, where start-up is
// the peak of the same command on a one-field catalog in the same run. The
// factor is 10, except for the element with a million attributes, 16: the
// parser itself keeps about a hundred bytes for each attribute of a start tag
// (9 times that file) before the tree sees any of them. The sanitizer build
// runs the same inputs at a hundredth of the sizes that need memory, and
// checks outcomes only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgramRun.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasured = false;
constexpr long kScale = 100;
#else
constexpr bool kMeasured = true;
constexpr long kScale = 1;
#endif

constexpr long kSlackKilobytes = 32 * 1024;

// Writes a file through a buffer, piece by piece.
class Writer {
public:
  explicit Writer(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() {
    if (file_) std::fclose(file_);
  }
  Writer& operator<<(const std::string& text) {
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
    return *this;
  }
  Writer& repeat(const std::string& text, long times) {
    for (long i = 0; i < times; ++i) *this << text;
    return *this;
  }

private:
  std::FILE* file_;
};

const std::string kHead = "<?xml version=\"1.0\"?>\n<FieldCatalog><Torquel><Fields>\n";
const std::string kTail = "</Fields></Torquel></FieldCatalog>\n";

// What a command should end with: a load (status 0, `fields` records, and for
// lint its findings' status), or a refusal whose reason the message names.
struct Outcome {
  long fields = -1;         // the records a load holds; -1: the file is refused
  std::string reason;       // the refusal's words, as the program prints them
  int lintStatus = 0;       // lint's exit status on a file that loads
  std::string notInOutput;  // a text that no output may hold
  bool unreadable = false;  // refused as a file (status 2, on standard error), not for its content
};

Outcome loads(long fields, int lintStatus = 0, std::string notInOutput = {}) {
  return Outcome{fields, {}, lintStatus, std::move(notInOutput), false};
}
Outcome refused(std::string reason) { return Outcome{-1, std::move(reason), 0, {}, false}; }
Outcome unreadable(std::string reason) { return Outcome{-1, std::move(reason), 0, {}, true}; }

struct Input {
  const char* name;
  // Makes the input at `path` (a file, a pipe or a link); returns false when it cannot.
  std::function<bool(const std::string& path, const std::string& folder)> make;
  Outcome outcome;
  double factor = 10;
  bool bigOutput = false;  // dump's and lint's output are thrown away, not collected
};

std::vector<Input> inputs() {
  const long siblings = 10000000 / kScale;
  const long attributeBytes = 100L * 1024 * 1024 / kScale;
  const long attributes = 1000000 / kScale;
  return {
      {"ten million sibling fields",
       [=](const std::string& path, const std::string&) {
         Writer out(path);
         out << kHead;
         char line[48];
         for (long i = 0; i < siblings; ++i) {
           std::snprintf(line, sizeof line, "<Field fieldId=\"%ld\"/>\n", i);
           out << line;
         }
         out << kTail;
         return true;
       },
       // Nameless fields: lint finds each name after the first a duplicate.
       loads(siblings, 1), 10, true},
      {"a 100 MB attribute",
       [=](const std::string& path, const std::string&) {
         Writer out(path);
         out << kHead << "<Field fieldId=\"1\" name=\"";
         out.repeat(std::string(1024, 'n'), attributeBytes / 1024);
         out << "\"/>\n" << kTail;
         return true;
       },
       loads(1), 10, true},
      {"a million attributes on one element",
       [=](const std::string& path, const std::string&) {
         Writer out(path);
         out << kHead << "<Field fieldId=\"1\"";
         for (long i = 0; i < attributes; ++i) out << " a" + std::to_string(i) + "=\"\"";
         out << "/>\n" << kTail;
         return true;
       },
       // Beyond the tree's names (at every scale: 10000 attributes are fewer).
       kScale == 1 ? refused("more than 65536 distinct names") : loads(1, 1), 16, false},
      {"a million levels of nesting",
       [](const std::string& path, const std::string&) {
         Writer out(path);
         out << kHead << "<Field fieldId=\"1\">";
         out.repeat("<a>", 1000000).repeat("</a>", 1000000);
         out << "</Field>\n" << kTail;
         return true;
       },
       refused("elements nested more than 10000 levels deep"), 10, false},
      {"a billion laughs",
       [](const std::string& path, const std::string&) {
         Writer out(path);
         out << "<?xml version=\"1.0\"?>\n<!DOCTYPE FieldCatalog [\n<!ENTITY l0 \"lol\">\n";
         for (int i = 1; i <= 9; ++i) {
           out << "<!ENTITY l" + std::to_string(i) + " \"";
           out.repeat("&l" + std::to_string(i - 1) + ";", 10);
           out << "\">\n";
         }
         out << "]>\n<FieldCatalog><Torquel><Fields><Field fieldId=\"1\" name=\"&l9;\"/>" << kTail;
         return true;
       },
       refused("limit on input amplification factor (from DTD and entities) breached"), 10, false},
      {"an external entity",
       [](const std::string& path, const std::string& folder) {
         Writer(folder + "/secret.txt") << "SECRET";
         Writer out(path);
         out << "<?xml version=\"1.0\"?>\n<!DOCTYPE FieldCatalog [<!ENTITY e SYSTEM \"" + folder + "/secret.txt\">]>\n"
             << kHead.substr(kHead.find('\n') + 1)
             << "<Field fieldId=\"1\" name=\"n\"><DisplayName>a&e;b</DisplayName></Field>\n"
             << kTail;
         return true;
       },
       loads(1, 0, "SECRET"), 10, false},
      // A pipe is read as standard input is: without a writer, it reads empty.
      {"a pipe without a writer",
       [](const std::string& path, const std::string&) { return ::mkfifo(path.c_str(), 0600) == 0; },
       refused("no element found"), 10, false},
      {"/dev/zero",
       [](const std::string& path, const std::string&) { return ::symlink("/dev/zero", path.c_str()) == 0; },
       unreadable("cannot read the file: not a plain file or a pipe"), 10, false},
      {"a loop of symbolic links",
       [](const std::string& path, const std::string&) {
         return ::symlink((path + ".other").c_str(), path.c_str()) == 0 &&
                ::symlink(path.c_str(), (path + ".other").c_str()) == 0;
       },
       unreadable("cannot open the file: Too many levels of symbolic links"), 10, false},
      {"a sparse file over the size limit",
       [](const std::string& path, const std::string&) {
         { Writer(path) << kHead; }
         return ::truncate(path.c_str(), off_t{3} << 30) == 0;
       },
       refused("file too large"), 10, false},
  };
}

// A command's arguments before the file.
const std::vector<std::vector<std::string>> kCommands = {{"stats", "--json"}, {"dump", "--json"}, {"lint"}};

std::string commandName(const std::vector<std::string>& command) { return command[0]; }

// Runs the command on the file; `limit`, when not 0, caps the address space,
// so that a program that runs away fails on its own instead of taking the machine.
tool_test::RunResult runOn(const std::vector<std::string>& command, const std::string& path, bool discardOutput,
                           long long limit = 0) {
  std::vector<std::string> argv = {tool_test::tqfieldsPath()};
  argv.insert(argv.end(), command.begin(), command.end());
  argv.push_back(path);
  tool_test::RunOptions options;
  if (discardOutput) options.output = "/dev/null";
  options.addressSpaceLimit = limit;
  return tool_test::runProgram(argv, options);
}

// The size the file had, 0 for anything that is not a plain file.
long long fileSize(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return info.st_blocks * 512 < info.st_size ? info.st_blocks * 512
                                             : info.st_size;  // a sparse file's holes take nothing
}

class HostileInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    const std::string one = folder_.path() + "/one.fdc";
    Writer(one) << kHead << "<Field fieldId=\"1\" name=\"one\"/>\n" << kTail;
    for (const auto& command : kCommands) {
      tool_test::RunResult run = runOn(command, one, false);
      ASSERT_EQ(run.status, 0) << commandName(command) << ": " << run.err;
      startup_.push_back(run.peakKilobytes);
    }
  }

  tool_test::TempFolder folder_{"tq-hostile-"};
  std::vector<long> startup_;  // each command's peak on a one-field catalog
};

TEST_F(HostileInputTest, EachEndsWithALoadOrAClearErrorInMemoryBoundedByTheFile) {
  int index = 0;
  for (const Input& input : inputs()) {
    SCOPED_TRACE(input.name);
    const std::string path = folder_.path() + "/input" + std::to_string(index++) + ".fdc";
    ASSERT_TRUE(input.make(path, folder_.path()));
    const long long size = fileSize(path);
    for (std::size_t c = 0; c < kCommands.size(); ++c) {
      const std::vector<std::string>& command = kCommands[c];
      const std::string name = commandName(command);
      SCOPED_TRACE(name);
      const bool discard = input.bigOutput && name != "stats";
      const auto bound = static_cast<long>(input.factor * static_cast<double>(size) / 1024.0) + kSlackKilobytes;
      // Twice the bound and 2 GB for what is mapped but not used; none under the sanitizers' shadow.
      const long long limit = kMeasured ? 2 * 1024LL * (bound + startup_[c]) + (2LL << 30) : 0;
      tool_test::RunResult run = runOn(command, path, discard, limit);
      const Outcome& want = input.outcome;
      if (want.unreadable) {
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_EQ(run.err, "tqfields: " + path + ": " + want.reason + "\n");
      } else if (want.fields < 0) {
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        // lint names the file with the position as a compiler would; the
        // others say it on standard error.
        const std::string& said = name == "lint" ? run.out : run.err;
        EXPECT_NE(said.find(name == "lint" ? "error: " + want.reason : ": " + want.reason), std::string::npos) << said;
      } else {
        EXPECT_EQ(run.status, name == "lint" ? want.lintStatus : 0) << run.err.substr(0, 2000);
        EXPECT_EQ(run.err, "");
        if (name == "stats") {
          nlohmann::json counts = nlohmann::json::parse(run.out, nullptr, false);
          ASSERT_TRUE(counts.is_object()) << run.out;
          EXPECT_EQ(counts["fields"], want.fields);
        }
        if (name == "dump" && !discard) {
          nlohmann::json dump = nlohmann::json::parse(run.out, nullptr, false);
          ASSERT_TRUE(dump.is_object()) << run.out.substr(0, 2000);
          EXPECT_EQ(dump["fields"].size(), static_cast<std::size_t>(want.fields));
        }
      }
      if (!want.notInOutput.empty()) {
        EXPECT_EQ(run.out.find(want.notInOutput), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find(want.notInOutput), std::string::npos) << run.err;
      }
      if (!kMeasured) continue;
      const long above = run.peakKilobytes - startup_[c];
      EXPECT_LE(above, bound) << "peak " << run.peakKilobytes << " KB, start-up " << startup_[c] << " KB, file "
                              << size / 1024 << " KB";
      if (size >= 1024 * 1024)
        std::printf("%-36s %-5s file %7lld KB, peak %8ld KB above start-up: %5.2f times the file\n", input.name,
                    name.c_str(), size / 1024, above, static_cast<double>(above) * 1024.0 / static_cast<double>(size));
    }
    ::unlink(path.c_str());
  }
}

}  // namespace

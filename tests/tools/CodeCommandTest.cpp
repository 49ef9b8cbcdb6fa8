// tqfields code: the items a code splits into and the code written back, as printed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

// Runs the built program with the arguments (no shell in between).
Outcome runTqfields(const std::vector<std::string>& args) {
  std::string program = std::string(TQ_BUILD_BIN_DIR) + "/tqfields";
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  Outcome outcome;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    outcome.out.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(CodeCommand, PrintsTheItemsTheComposedCodeAndTheValue) {
  struct Case {
    std::string code;
    std::string printed;
  };
  const Case cases[] = {
      {"Sheet <<\\TqText \"A1\">> of <<\\TqText \"A9\">>",
       "code Sheet <<\\TqText \"A1\">> of <<\\TqText \"A9\">>\n"
       "text \"Sheet \"\n"
       "field <<\\TqText \"A1\">>\n"
       "text \" of \"\n"
       "field <<\\TqText \"A9\">>\n"
       "composed Sheet <<\\TqText \"A1\">> of <<\\TqText \"A9\">>\n"
       "value \"Sheet A1 of A9\"\n"},
      {"a >> b << c",
       "code a >> b << c\n"
       "text \"a >> b << c\"\n"
       "composed a >> b << c\n"
       "value \"a >> b << c\"\n"},
      {"<<\\TqNoSuch>>",
       "code <<\\TqNoSuch>>\n"
       "field <<\\TqNoSuch>>\n"
       "composed <<\\TqNoSuch>>\n"
       "value \"####\"\n"},
      {"", "code \ncomposed \nvalue \"\"\n"},
      {"say \"hi\\\"\tnow",
       "code say \"hi\\\"\tnow\n"
       "text \"say \\\"hi\\\\\\\"\\tnow\"\n"
       "composed say \"hi\\\"\tnow\n"
       "value \"say \\\"hi\\\\\\\"\\tnow\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Outcome outcome = runTqfields({"code", c.code});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, c.printed);
  }
}

TEST(CodeCommand, SeparatesSeveralCodesByABlankLine) {
  Outcome outcome = runTqfields({"code", "x", "y"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out,
            "code x\ntext \"x\"\ncomposed x\nvalue \"x\"\n\ncode y\ntext \"y\"\ncomposed y\nvalue \"y\"\n");
}

TEST(CodeCommand, WithoutACodeItFailsWithUsage) {
  Outcome outcome = runTqfields({"code"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
}

}  // namespace

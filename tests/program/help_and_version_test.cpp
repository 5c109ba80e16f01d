// SPDX-License-Identifier: MIT
// The command line of the screen programs: --help and --version are answered, everything else is
// refused with one line, and no argument starts the program.

#include "program/help_and_version.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "program/version.h"

namespace {

constexpr const char* kHelp = "Usage: tester [--help | --version]\nWhat the tester is.\n";

struct Answered {
  std::optional<int> status;
  std::string output;
  std::string errors;
};

Answered answer(const std::vector<std::string>& arguments) {
  std::ostringstream output;
  std::ostringstream errors;
  Answered answered;
  answered.status = program::answer_help_and_version("tester", kHelp, arguments, output, errors);
  answered.output = output.str();
  answered.errors = errors.str();
  return answered;
}

TEST(HelpAndVersion, NoArgumentStartsTheProgram) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--"}}) {
    const Answered answered = answer(arguments);
    EXPECT_FALSE(answered.status.has_value()) << arguments.size();
    EXPECT_EQ(answered.output, "");
    EXPECT_EQ(answered.errors, "");
  }
}

TEST(HelpAndVersion, HelpAndVersionAreWrittenToTheOutput) {
  const std::string version = "tester " + std::string(program::kVersion) + "\n";
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"--help"}, kHelp},
      {{"-h"}, kHelp},
      {{"--he"}, kHelp},
      {{"--version"}, version},
      {{"--v"}, version},
      {{"--version", "--help"}, version},  // the first decides
      {{"-h", "--version"}, kHelp},
      {{"-hh"}, kHelp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const Answered answered = answer(c.arguments);
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.output, c.output);
    EXPECT_EQ(answered.errors, "");
  }
}

TEST(HelpAndVersion, AnythingElseIsRefusedInOneLine) {
  // Each refusal names the word it refuses, even beside a good option and whatever the scan
  // before it left behind (the cases run one after the other).
  const struct {
    std::vector<std::string> arguments;
    std::string named;
  } cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"--help=yes"}, "'--help=yes'"},
      {{"--version=2"}, "'--version=2'"},
      {{"-x"}, "'-x'"},
      {{"-V"}, "'-V'"},
      {{"-hx"}, "'-x'"},
      {{"MAIL"}, "'MAIL'"},
      {{"-"}, "'-'"},
      {{"--version", "MAIL"}, "'MAIL'"},
      {{"MAIL", "--help"}, "'MAIL'"},
      {{"--help", "--bogus"}, "'--bogus'"},
      {{"--", "--help"}, "'--help'"},
      {{"\x1b[2J"}, "'\\x1B[2J'"},  // a terminal sequence is shown, never sent
      {{"--"
        "\x7f"},
       "'--\\x7F'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const Answered answered = answer(c.arguments);
    EXPECT_EQ(answered.status, 2);
    EXPECT_EQ(answered.output, "");
    EXPECT_EQ(answered.errors,
              "tester: unrecognized argument " + c.named + "; try 'tester --help'\n");
  }
}

}  // namespace

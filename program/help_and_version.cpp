// SPDX-License-Identifier: MIT
#include "program/help_and_version.h"

#include <getopt.h>

#include "errors/printable.h"
#include "program/version.h"

namespace program {

namespace {

int refuse(std::string_view name, std::string_view word, std::ostream& err) {
  err << name << ": unrecognized argument '" << errors::printable(word) << "'; try '" << name
      << " --help'\n";
  return 2;
}

}  // namespace

std::optional<int> answer_help_and_version(std::string_view name, std::string_view help,
                                           const std::vector<std::string>& arguments,
                                           std::ostream& output, std::ostream& errors) {
  if (arguments.empty()) return std::nullopt;
  // getopt_long works on a C argument vector and may reorder it: a copy of the words.
  std::vector<std::string> words{std::string(name)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  constexpr int kVersionOption = 256;  // no character: --version has no short form
  const option options[] = {{"help", no_argument, nullptr, 'h'},
                            {"version", no_argument, nullptr, kVersionOption},
                            {nullptr, 0, nullptr, 0}};
  optind = 0;  // a fresh scan, whatever an earlier one left
  opterr = 0;  // refusals are written here, in one line
  int chosen = 0;
  for (;;) {
    const int got = getopt_long(argc, argv.data(), ":h", options, nullptr);
    if (got == -1) break;
    if (got == 'h' || got == kVersionOption) {
      if (chosen == 0) chosen = got;
      continue;
    }
    // A refused long option (unknown, or given a value) has used up its whole word; a refused
    // short option is named alone, as it may stand in a group such as -hx.
    if (optopt == 0 || optopt == 'h' || optopt == kVersionOption) {
      return refuse(name, argv[optind - 1], errors);
    }
    return refuse(name, std::string{'-', static_cast<char>(optopt)}, errors);
  }
  if (optind < argc) return refuse(name, argv[optind], errors);
  if (chosen == 'h') output << help;
  if (chosen == kVersionOption) output << name << ' ' << kVersion << '\n';
  if (chosen == 0) return std::nullopt;  // "--" alone
  return 0;
}

}  // namespace program

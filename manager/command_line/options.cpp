// SPDX-License-Identifier: MIT
#include "manager/command_line/options.h"

#include <getopt.h>

namespace manager {

namespace {

enum LongOnly { kVersion = 256, kWait, kReplace, kRepair, kCut, kDryRun };

constexpr option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"wait", no_argument, nullptr, kWait},
    {"replace", no_argument, nullptr, kReplace},
    {"repair", no_argument, nullptr, kRepair},   // check
    {"cut", no_argument, nullptr, kCut},         // restructure
    {"dry-run", no_argument, nullptr, kDryRun},  // restructure
    {nullptr, 0, nullptr, 0},
};

}  // namespace

CommandOptions parse_command_options(const std::vector<std::string>& arguments) {
  CommandOptions options;
  // getopt_long permutes its argument vector: it gets a copy of its own.
  std::vector<std::string> words{"kalidor"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  // The parser keeps its place between calls: 0 starts it afresh. It says nothing itself; the
  // caller writes the one line.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int got = getopt_long(argc, argv.data(), "h", kOptions, nullptr);
    if (got == -1) break;
    switch (got) {
      case 'h':
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case kWait:
        options.wait = true;
        break;
      case kReplace:
        options.replace = true;
        break;
      case kRepair:
        options.repair = true;
        break;
      case kCut:
        options.cut = true;
        break;
      case kDryRun:
        options.dry_run = true;
        break;
      default:
        if (options.usage_error.empty()) {
          options.usage_error =
              optopt != 0 && optopt < 256
                  ? "invalid option -- '" + std::string(1, static_cast<char>(optopt)) + "'"
                  : "unrecognized option '" + std::string(argv[optind - 1]) + "'";
        }
        break;
    }
  }
  for (int i = optind; i < argc; ++i) options.operands.emplace_back(argv[i]);
  return options;
}

}  // namespace manager

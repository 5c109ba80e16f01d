// SPDX-License-Identifier: MIT
#include "manager/command_line/options.h"

#include <getopt.h>

namespace manager {

namespace {

// Turns the argument words into a CommandOptions with one run of getopt_long: options set their
// members as they are met, and the words left over become the operands. Nothing is printed or
// thrown; the first error is stored for the caller, and parsing goes on. The values of the
// long-only options start at 256, above every character, so none can be taken for a short option,
// and the lowest of them serves as the border in the tests below.
enum LongOnly {
  kVersion = 256,
  kWait,
  kReplace,
  kRepair,
  kQuiet,
  kDryRun,
  kIgnoreExtra,
  kCut,
  kNoHeader,
  kFrom,
  kFormat,
  kFields,
  kWhere,
  kDeleted,
  kOrder,
};

// The names are also what the command shapes in command_line.cpp list, so a renamed option must
// change in both places. The entry of nulls ends the table for getopt_long.
constexpr option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"wait", no_argument, nullptr, kWait},
    {"replace", no_argument, nullptr, kReplace},
    {"repair", no_argument, nullptr, kRepair},
    {"quiet", no_argument, nullptr, kQuiet},
    {"dry-run", no_argument, nullptr, kDryRun},
    {"ignore-extra", no_argument, nullptr, kIgnoreExtra},
    {"cut", no_argument, nullptr, kCut},
    {"no-header", no_argument, nullptr, kNoHeader},
    {"from", required_argument, nullptr, kFrom},
    {"format", required_argument, nullptr, kFormat},
    {"fields", required_argument, nullptr, kFields},
    {"where", required_argument, nullptr, kWhere},
    {"deleted", required_argument, nullptr, kDeleted},
    {"order", required_argument, nullptr, kOrder},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

CommandOptions parse_command_options(const std::vector<std::string>& arguments) {
  CommandOptions options;
  // getopt_long permutes its argument vector: it gets a copy of its own.
  std::vector<std::string> words{"kalidor"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of the vector, so it must be complete before this loop and
  // stay unchanged until the operands are copied.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  // The parser keeps its place between calls: 0 starts it afresh. It says nothing itself; the
  // caller writes the one line.
  optind = 0;
  opterr = 0;
  for (;;) {
    int which = -1;
    // The colon at the front of ":hq" makes a missing argument come back as ':' and not as '?',
    // which the error branch relies on.
    const int got = getopt_long(argc, argv.data(), ":hq", kOptions, &which);
    if (got == -1) break;
    // The name is taken from the table, so an abbreviation such as "--ver" is recorded as
    // "version". Short options leave the index at -1 and are not recorded.
    if (which >= 0 && got >= kVersion) options.given.emplace_back(kOptions[which].name);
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
      case 'q':
      case kQuiet:
        options.quiet = true;
        break;
      case kDryRun:
        options.dry_run = true;
        break;
      case kIgnoreExtra:
        options.ignore_extra = true;
        break;
      case kCut:
        options.cut = true;
        break;
      case kNoHeader:
        options.no_header = true;
        break;
      case kFrom:
        options.from = optarg;
        break;
      case kFormat:
        options.format = optarg;
        break;
      case kFields:
        options.fields = optarg;
        break;
      case kWhere:
        // Each --where adds a condition, while the other options with a value keep the last one
        // given.
        options.where.emplace_back(optarg);
        break;
      case kDeleted:
        options.deleted = optarg;
        break;
      case kOrder:
        options.order = optarg;
        break;
      default:
        if (options.usage_error.empty()) {
          // For a long option the parser has already moved past the word, so the one before its
          // place is the word at fault.
          const std::string word = argv[optind - 1];
          if (got == ':') {
            options.usage_error = "option '" + word + "' requires an argument";
          } else if (optopt != 0 && optopt < 256) {
            options.usage_error =
                "invalid option -- '" + std::string(1, static_cast<char>(optopt)) + "'";
          } else if (optopt >= kVersion) {
            // Here optopt holds the value of a known option: "--wait=yes" gives kWait and ends as
            // "option '--wait=yes' doesn't allow an argument".
            options.usage_error = "option '" + word + "' doesn't allow an argument";
          } else {
            options.usage_error = "unrecognized option '" + word + "'";
          }
        }
        break;
    }
  }
  // By now the options have been moved to the front, so "sort --wait MAIL CITY" leaves sort, MAIL
  // and CITY in their order.
  for (int i = optind; i < argc; ++i) options.operands.emplace_back(argv[i]);
  return options;
}

}  // namespace manager

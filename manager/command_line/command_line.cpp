// SPDX-License-Identifier: MIT
// The command line: one command per run, options anywhere (getopt_long), messages on standard
// error in the form "kalidor: COMMAND: WHAT: reason", exit status 0, 1, 2 or 3. It runs without
// the terminal: a Runtime whose console is never used, the header loaded by the loader every
// program uses, and a handler that ends the command at its first failure.

#include "manager/command_line/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "errors/failure.h"
#include "errors/printable.h"
#include "files/errors.h"
#include "manager/command_line/options.h"
#include "manager/command_line/run_command_line.h"
#include "manager/operations/database_files.h"
#include "manager/operations/steps.h"
#include "program/version.h"

namespace manager {

namespace {

// Runs one command from the words of the command line and turns its outcome into messages and an
// exit status. The words are parsed into options and operands, checked against a table of command
// shapes, and only then is a Runtime set up and the command run. Refusals and failed steps come
// back as exceptions, and run_command_line alone turns those into lines on standard error and a
// status. Results go through a stream buffer that remembers the first lost write, so a command
// whose output did not arrive cannot end with status 0.
constexpr const char* kHelpText =
    "Usage: kalidor                          the screen program\n"
    "       kalidor COMMAND [OPTION]... ARGUMENT...\n"
    "The database manager: creates databases, brings records in and out, sorts them and marks\n"
    "them deleted, on the command line or on its screen.\n"
    "\n"
    "Commands:\n"
    "  list [A:|B:]                 the databases of a drive (B: unless named), one line each\n"
    "  info NAME                    a database's fields, records, capacity, files and index\n"
    "  create NAME FIELD:WIDTH...   a new, empty database; a field name ending in # is numeric\n"
    "  create NAME --from FILE      a new database of a CSV file's columns and rows\n"
    "  import NAME FILE             append the rows of a CSV file (a first row of field names)\n"
    "  export NAME [FILE]           the records as CSV (UTF-8), in index order\n"
    "  sort NAME FIELD...           put the index in text order of the fields, the first the\n"
    "                               main key; stable. Numeric fields sort as text too (\" 9\"\n"
    "                               before \"10\"), which is the order the split relies on\n"
    "  delete NAME POSITION...      mark records deleted (field 1 all \"/\") by the positions\n"
    "                               VESPRANO shows; ranges such as 7-9\n"
    "  move FROM TO                 bring a database to another drive (move A:MAIL MAIL after\n"
    "                               a purge or a split), building the index it lacks\n"
    "  purge NAME RESULT            copy the records not deleted into a new database RESULT\n"
    "                               on drive A (A:RESULT, or B:RESULT), as VESPRANO's Alt-F3\n"
    "  split NAME RESULT FIELD LOW HIGH\n"
    "                               copy the records whose FIELD lies from LOW to HIGH in\n"
    "                               text order, in index order up to the first above HIGH,\n"
    "                               as Alt-F5\n"
    "  index NAME                   build the index from the data file, in data-file order\n"
    "  check NAME                   the consistency rules; one line per problem, each with\n"
    "                               what fixes it\n"
    "  check --repair NAME          fix what check finds and can be fixed without guessing:\n"
    "                               the index rebuilt keeping the order of its sound entries,\n"
    "                               a part record at the data file's end cut off (its bytes\n"
    "                               kept in NAME.DTA.PART), end markers restored; one line\n"
    "                               per change\n"
    "  restructure NAME FIELD:WIDTH...\n"
    "                               new fields: an old field kept, widened, narrowed or moved\n"
    "                               by its name, renamed by NEW=OLD:WIDTH; other names new and\n"
    "                               empty; old fields not named dropped. Records, deleted\n"
    "                               marks and the index order stay\n"
    "  sample [NAME]                write the sample database CLIENTS (or NAME) to drive B\n"
    "  browse NAME                  the records on the screen, as F6 of the screen program\n"
    "                               shows them; Esc ends it\n"
    "\n"
    "Options:\n"
    "  --wait             wait while another program holds the database (else exit status 3)\n"
    "  -q, --quiet        no status lines when the command succeeds\n"
    "  --replace          let move, purge and split replace a database of the new name\n"
    "  --from FILE        create: the fields and records of a CSV file\n"
    "  --dry-run          create --from: print the FIELD:WIDTH list it would make, no more;\n"
    "                     restructure: the old and new fields side by side, nothing written\n"
    "  --ignore-extra     import: leave out columns that name no field\n"
    "  --cut              import, create --from, restructure: cut values too long to their\n"
    "                     field's width\n"
    "  --repair           check: repair what it finds\n"
    "  --fields LIST      export: these fields, in this order (names or positions, by commas)\n"
    "  --where F=PATTERN  export: records whose field F matches a shell pattern, letter case\n"
    "                     aside; several must all hold\n"
    "  --deleted WHICH    export: keep (the default), skip or only the deleted records\n"
    "  --order ORDER      export: index (the default) or data, the data file's order\n"
    "  --format FORMAT    export: csv (the default), tsv or jsonl; list: tsv\n"
    "  --no-header        export, list: no row of field names\n"
    "  -h, --help         this text\n"
    "  --version          the version\n"
    "  --                 the words after it are no options\n"
    "\n"
    "NAME is a database on drive B (MAIL or B:MAIL) or on drive A (A:MAIL); the drives are the\n"
    "folders $DRIVE_A and $DRIVE_B, or A and B in the working folder. FILE is a path; - is\n"
    "standard input or output. FIELD is a field's name in any letter case, or its position.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong command line, 3 the database is in use.\n";

constexpr const char* kTryHelp = "Try 'kalidor --help' for more information.\n";

// The operands each command takes after its name: the first `least` of `operands` are needed; a
// last name ending in "..." may repeat.
// `options`: the long options it takes besides those every command takes (--wait, --quiet).
struct CommandShape {
  const char* name;
  // Never empty in the table: wrong_operands looks at the last name of every command it matches.
  // The names appear as they stand in the message about a missing operand.
  std::vector<const char*> operands;
  // At most the number of operands, since the count of words given, while below it, is used as an
  // index into them.
  size_t least;
  std::vector<const char*> options;
};

// wrong_operands finds a command here by its first word, so a command without a row is unknown
// whatever run_command can do. The option names must be spelled as in the table of options.cpp,
// because they are compared with the long names recorded there. Each long option that not every
// command takes needs a row that lists it; otherwise the message built by commands_taking would
// name no command.
const CommandShape kShapes[] = {
    {"list", {"DRIVE"}, 0, {"format", "no-header"}},
    {"info", {"NAME"}, 1, {}},
    {"create", {"NAME", "FIELD:WIDTH..."}, 1, {"from", "dry-run", "cut"}},
    {"import", {"NAME", "FILE"}, 2, {"ignore-extra", "cut"}},
    {"export", {"NAME", "FILE"}, 1, {"fields", "where", "deleted", "order", "format", "no-header"}},
    {"sort", {"NAME", "FIELD..."}, 2, {}},
    {"delete", {"NAME", "POSITION..."}, 2, {}},
    {"move", {"FROM", "TO"}, 2, {"replace"}},
    {"purge", {"NAME", "RESULT"}, 2, {"replace"}},
    {"split", {"NAME", "RESULT", "FIELD", "LOW", "HIGH"}, 5, {"replace"}},
    {"index", {"NAME"}, 1, {}},
    {"check", {"NAME"}, 1, {"repair"}},
    {"restructure", {"NAME", "FIELD:WIDTH..."}, 2, {"cut", "dry-run"}},
    {"browse", {"NAME"}, 1, {}},
    {"sample", {"NAME"}, 0, {}},
};

// The commands that take the option `option`, "move" or "list and export".
std::string commands_taking(std::string_view option) {
  // The names are gathered first because the word before a name depends on whether it is the last.
  // For "replace" the rows give move, purge and split, joined as "move, purge and split"; for
  // "repair" the single name stands alone.
  std::vector<std::string> names;
  for (const CommandShape& shape : kShapes) {
    for (const char* taken : shape.options) {
      if (option == taken) names.emplace_back(shape.name);
    }
  }
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return text;
}

// The one line of an option given a word it does not take, or "".
std::string wrong_choice(const std::string& command, const std::string& option,
                         const std::string& given, const std::vector<const char*>& choices) {
  // An empty --deleted or --order stands for one not given and passes, so the command's default
  // applies.
  if (given.empty() && option != "format") return {};
  for (const char* choice : choices) {
    if (given == choice) return {};
  }
  // The choices are joined as in commands_taking, but with "or". For --order date on export the
  // result is "export: --order takes index or data, not 'date'"; with the one choice of list it is
  // "list: --format takes tsv, not 'csv'".
  std::string text;
  for (size_t i = 0; i < choices.size(); ++i) {
    text += std::string(i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
  }
  return command + ": --" + option + " takes " + text + ", not '" + given + "'";
}

// The one line of options that do not fit the command or each other, or "".
std::string wrong_options(const CommandShape& shape, const CommandOptions& options) {
  const std::string command = shape.name;
  // The list holds full long names in the order given, so the first option that does not fit is
  // the one reported. "info MAIL --replace" gives "info: --replace is for move, purge and split
  // only".
  for (const std::string& option : options.given) {
    if (option == "wait" || option == "quiet" || option == "help" || option == "version") continue;
    const bool taken = std::any_of(shape.options.begin(), shape.options.end(),
                                   [&](const char* name) { return option == name; });
    if (!taken) return command + ": --" + option + " is for " + commands_taking(option) + " only";
  }
  // The table says only that list takes --format. Which words it may be followed by differs
  // between list and export, so each has its own check.
  if (command == "list" && !options.format.empty()) {
    return wrong_choice(command, "format", options.format, {"tsv"});
  }
  if (command == "export") {
    if (!options.format.empty()) {
      if (std::string wrong =
              wrong_choice(command, "format", options.format, {"csv", "tsv", "jsonl"});
          !wrong.empty()) {
        return wrong;
      }
    }
    if (std::string wrong =
            wrong_choice(command, "deleted", options.deleted, {"keep", "skip", "only"});
        !wrong.empty()) {
      return wrong;
    }
    if (std::string wrong = wrong_choice(command, "order", options.order, {"index", "data"});
        !wrong.empty()) {
      return wrong;
    }
  }
  // The row of create allows --dry-run and --cut, so the loop above lets them through. They have a
  // meaning there only with the rows of a CSV file, which is tested here; restructure takes the
  // same two options without --from.
  if (command == "create" && options.from.empty() && options.dry_run) {
    return "create: --dry-run is for create --from only";
  }
  if (command == "create" && options.from.empty() && options.cut) {
    return "create: --cut is for create --from only";
  }
  return {};
}

// The message may quote words of the command line, so it is made printable before it reaches the
// terminal. The status is returned so that the caller can end the run with it in one statement.
int usage_error(std::ostream& err, const std::string& message) {
  err << "kalidor: " << errors::printable(message) << "\n" << kTryHelp;
  return kUsage;
}

// The one line of a wrong command line, or "" when the operands fit a command.
std::string wrong_operands(const CommandOptions& options) {
  const std::vector<std::string>& words = options.operands;
  // Must come before the loop, which reads the first word.
  if (words.empty()) return "missing command";
  for (const CommandShape& shape : kShapes) {
    if (words[0] != shape.name) continue;
    const size_t given = words.size() - 1;
    if (given < shape.least) {
      // The operands are filled in order, so the count given is also the index of the first one
      // missing. "sort MAIL" gives one operand where two are needed: index 1 is "FIELD...", which
      // is shown without its dots as "sort: missing FIELD".
      std::string missing = shape.operands[given];
      if (missing.size() > 3 && missing.ends_with("...")) missing.resize(missing.size() - 3);
      return words[0] + ": missing " + missing;
    }
    // Only the last operand can repeat, and a command whose last one does has no upper limit.
    const bool repeats = std::string_view(shape.operands.back()).ends_with("...");
    if (!repeats && given > shape.operands.size()) {
      // The command itself is word 0, so the first word too many stands one past the number of
      // operands: for "info MAIL EXTRA" that number is 1 and word 2 is "EXTRA".
      return words[0] + ": unexpected argument '" + words[shape.operands.size() + 1] + "'";
    }
    // The row of create ends in a repeating operand, so the count alone would accept field words
    // beside --from. Only the database name may stay, and the first field word is word 2.
    if (words[0] == "create" && !options.from.empty() && given > 1) {
      return "create: --from takes the fields from the file; unexpected argument '" + words[2] +
             "'";
    }
    // Options are looked at last: a command line wrong in both ways is told of its operands first.
    return wrong_options(shape, options);
  }
  return "unknown command '" + words[0] + "'";
}

// Standard output as the commands write it: every write passed on at once, and the reason of
// the first one that fails kept (a write can fail long before the last flush reveals it).
class CheckedOutput : public std::streambuf {
 public:
  // The inner buffer is borrowed and must outlive this one. No buffer area is set up here, so
  // single characters arrive in overflow and longer runs in xsputn, where a failure can be seen.
  explicit CheckedOutput(std::streambuf* inner) : inner_(inner) {}
  // The errno value of the first write or flush that failed; 0 when none did.
  int error() const { return error_; }

 protected:
  // An end-of-file argument carries no character to write, so it is answered with a value that
  // means success. Otherwise the character is passed on, and returning end-of-file makes the
  // stream above mark itself bad.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (!traits_type::eq_int_type(inner_->sputc(traits_type::to_char_type(c)),
                                  traits_type::eof())) {
      return c;
    }
    keep_reason();
    return traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    // A short count is a failure even when some bytes went out. The true count is returned, so the
    // stream above sees the loss as well.
    const std::streamsize written = inner_->sputn(bytes, count);
    if (written < count) keep_reason();
    return written;
  }
  int sync() override {
    if (inner_->pubsync() == 0) return 0;
    keep_reason();
    return -1;
  }

 private:
  void keep_reason() {
    // Only the first reason is kept, since later failures may be mere consequences of it. EIO
    // stands in when errno is 0, because 0 in error_ means that nothing failed.
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }
  std::streambuf* inner_;
  int error_ = 0;
};

// Flushes standard output; when anything written to it was lost, says so ("write error: No space
// left on device") and turns a success into a failure. Returns the status.
int finish_output(std::ostream& out, CheckedOutput& checked, std::ostream& err,
                  const std::string& command, int status) {
  // Cleared so that an error number left over from earlier work is not taken for the reason of a
  // failing flush.
  errno = 0;
  out.flush();
  // Both are asked: the buffer knows the reason, while the stream can be bad without the buffer
  // having noted one. In that case the message below falls back to EIO.
  if (checked.error() == 0 && out) return status;
  err << "kalidor: " << (command.empty() ? "" : command + ": ")
      << "write error: " << std::strerror(checked.error() != 0 ? checked.error() : EIO) << "\n";
  // Only a success is changed. A command that already ended with 3, because the database was in
  // use, keeps 3.
  return status == kDone ? kFailed : status;
}

}  // namespace

int run_command_line(const program::Machine& machine) {
  // Declared before the stream that uses it, so it is destroyed after it. The command gets only
  // that stream, so its results cannot bypass the check.
  CheckedOutput checked(machine.output->rdbuf());
  std::ostream out(&checked);
  std::ostream& err = *machine.errors;
  const CommandOptions options = parse_command_options(machine.arguments);
  // A parsing error comes before --help and --version, so a line with an unknown option ends with
  // status 2 even when it also asks for help.
  if (!options.usage_error.empty()) return usage_error(err, options.usage_error);
  if (options.help) {
    out << kHelpText;
    return finish_output(out, checked, err, "", kDone);
  }
  if (options.version) {
    out << "kalidor " << program::kVersion << "\n";
    return finish_output(out, checked, err, "", kDone);
  }
  // Checked after --help and --version, which need no command: "kalidor --help" would otherwise
  // end as "missing command".
  if (const std::string wrong = wrong_operands(options); !wrong.empty()) {
    return usage_error(err, wrong);
  }
  program::Runtime rt;
  rt.files.fs = machine.fs;
  rt.files.drives = machine.drives;
  // The first failure ends the command: its files are closed, and it is reported below.
  program::arm_handler(rt, [&rt]() -> program::Verdict {
    files::close_all(rt.files);
    program::resume_at(rt, resume::kCommandFailed);
  });
  // The members are filled by position, so this list must follow their order in Command. The empty
  // string is the subject, which the running command sets to say what a failure is about.
  Command command{rt,
                  options.operands[0],
                  out,
                  err,
                  *machine.input,
                  options.wait ? files::LockWait::kWait : files::LockWait::kTry,
                  options.replace,
                  "",
                  options};
  // Word 0 is the command and is left out, so operand 0 is the first word after it. Skipping it is
  // valid because wrong_operands has refused an empty list.
  const std::vector<std::string> operands(options.operands.begin() + 1, options.operands.end());
  int status = kFailed;
  // What the command did besides its work (a replace a stopped program left, finished) is told
  // on standard error, before a refusal or failure.
  const auto tell_notes = [&] {
    // refuse is used for its form and its stream; the status it returns is dropped, so a note
    // alone does not turn a success into a failure.
    for (const std::string& note : rt.notes) command.refuse(note);
    rt.notes.clear();
  };
  try {
    status = run_command(command, operands);
    tell_notes();
  } catch (const Refusal& refusal) {
    tell_notes();
    std::string message = refusal.message;
    // Each line of a refusal gets its own "kalidor: COMMAND: " in front. For "a\nb" the loop
    // reports "a" and removes two characters, and the "b" left over is reported after the loop.
    for (std::string::size_type end; (end = message.find('\n')) != std::string::npos;) {
      command.refuse(message.substr(0, end));
      message.erase(0, end + 1);
    }
    command.refuse(message);
    // A database held by another program has a status of its own, so a script can tell "try again
    // later" from a refusal that would come again.
    status = refusal.in_use ? kInUse : kFailed;
  } catch (const program::ResumeAt&) {
    tell_notes();
    // Only the handler above resumes, at the end of the command.
    command.refuse(failure_text(command));
    status = kFailed;
  } catch (const errors::Failure& failure) {
    // A Failure that arrives here did not pass through the handler, so no step is known for it,
    // and the message gives its bare error number. The status is 70, apart from those of ordinary
    // outcomes.
    command.refuse("internal fault: error " + std::to_string(failure.error_number) +
                   " raised outside every numbered step");
    status = kInternalFault;
  }
  // The handler closes the files only on the path of a failed step; a success, a refusal or an
  // internal fault gets its files closed here.
  files::close_all(rt.files);
  return finish_output(out, checked, err, command.name, status);
}

}  // namespace manager

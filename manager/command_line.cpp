// The command line: one command per run, messages on standard error, exit status 0, 1, 2 or 3. It
// runs without the terminal: a Runtime whose console is never used, the header loaded by the
// loader every program uses, and a handler that ends the command at its first failure.

#include <istream>
#include <iterator>
#include <ostream>
#include <string>

#include "errors/failure.h"
#include "files/dos_names.h"
#include "files/errors.h"
#include "manager/cp437_text.h"
#include "manager/database_files.h"
#include "manager/kalidor.h"
#include "manager/operations.h"
#include "manager/steps.h"

namespace manager {

namespace {

// Runs one command, from argument words to exit status. run_command_line wraps the Runtime and
// streams in a Command, takes out --wait and hands the words to dispatch, which checks their
// number and calls the function for the verb. Those functions print results on command.out and
// report trouble through Command::refuse, whose return value serves as the status. Other failures
// arrive as exceptions: the handler, which must be armed before dispatch runs, closes the files
// and resumes, and the catch blocks turn each kind into a message and a status.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// Comes only from a Refusal with in_use set, so a script can tell a database held elsewhere from a
// command that failed.
constexpr int kInUse = 3;
constexpr int kInternalFault = 70;

constexpr const char* kUsageText =
    "usage: kalidor                                      the screen program\n"
    "       kalidor create NAME FIELD:WIDTH [FIELD:WIDTH ...]\n"
    "       kalidor index NAME         build the index from the data file\n"
    "       kalidor sort NAME FIELD    put the index in text order of FIELD\n"
    "       kalidor check NAME         the consistency rules; one line per problem\n"
    "       kalidor export NAME [FILE] the records as CSV (UTF-8), index order\n"
    "       kalidor import NAME FILE   append the rows of a CSV file\n"
    "       kalidor --help\n"
    "--wait after the command (kalidor import --wait NAME FILE) waits while another program\n"
    "holds the database; without it the command ends at once with status 3.\n"
    "NAME is a database on drive B (MAIL or B:MAIL) or drive A (A:MAIL). FILE is a file on a\n"
    "drive (MAIL.CSV or B:MAIL.CSV on drive B, A:MAIL.CSV on drive A); - is standard input or\n"
    "output.\n";

// run_command_line fills the first four members by position, so their order must match its
// initializer. The Runtime and the streams are references and must outlive the command.
struct Command {
  program::Runtime& rt;
  std::string name;  // the command's name, for messages
  std::ostream& out;
  std::ostream& err;
  files::LockWait wait = files::LockWait::kTry;  // kWait: --wait was given

  // Returning kFailed lets a caller report and end in one return statement.
  int refuse(const std::string& message) const {
    err << "kalidor: " << name << ": " << message << "\n";
    return kFailed;
  }
};

// On false the problem has been reported already: the caller returns kFailed and adds no message
// of its own.
bool database_argument(const Command& command, const std::string& text, DatabaseName* name) {
  std::string problem;
  if (parse_database_name(text, name, &problem)) return true;
  command.refuse(problem);
  return false;
}

// A file on a drive for export and import: drive B when no drive is given.
files::FilePlace file_argument(const Command& command, const std::string& text) {
  const std::string name = program::has_drive_prefix(text) ? text : "B:" + text;
  program::Runtime& rt = command.rt;
  // The lookup runs as a step, so a failure in it is reported under kFindFile.
  return program::run_step(rt, step::kFindFile, [&] {
    return files::locate_file(rt.files.drives, *rt.files.fs,
                              files::parse_file_name(rt.files.drives, name));
  });
}

bool is_database_file(const std::string& text) {
  const std::string::size_type point = text.rfind('.');
  if (point == std::string::npos) return false;
  // Only the first three characters after the last point count, in either case: mail.dta and
  // MAIL.DTAX both match, MAIL.CSV does not.
  const std::string extension = text.substr(point + 1, 3);
  for (const char* own : {"HDR", "DTA", "INX"}) {
    if (files::equal_ignoring_case(extension, own)) return true;
  }
  return false;
}

int create(const Command& command, const std::vector<std::string>& arguments) {
  DatabaseName name;
  if (!database_argument(command, arguments[1], &name)) return kFailed;
  std::vector<NewField> fields;
  for (size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The last colon divides the argument, so a name may hold colons itself: A:B:10 gives the name
    // A:B and the width 10.
    const std::string::size_type colon = argument.rfind(':');
    if (colon == std::string::npos) {
      // Fields start at arguments[2], which is reported as field 1.
      return command.refuse("field " + std::to_string(i - 1) + ": " + argument +
                            " is not NAME:WIDTH");
    }
    NewField field;
    std::string problem;
    if (!utf8_to_cp437(argument.substr(0, colon), &field.name, &problem)) {
      return command.refuse("field " + std::to_string(i - 1) + ": the name " + problem);
    }
    // A width that does not parse goes on to create_database as 0; this loop reports nothing for
    // it.
    if (!parse_width(argument.substr(colon + 1), &field.width)) field.width = 0;
    fields.push_back(field);
  }
  create_database(command.rt, name, fields, command.wait);
  command.out << "created " << name.text() << " with " << fields.size() << " fields\n";
  return kDone;
}

int index(const Command& command, const DatabaseName& name) {
  const int records = index_database(command.rt, name, {}, command.wait);
  command.out << name.text() << ": index of " << records << " records built\n";
  return kDone;
}

int sort(const Command& command, const DatabaseName& name, const std::string& field) {
  std::string field_name;
  std::string problem;
  if (!utf8_to_cp437(field, &field_name, &problem)) {
    return command.refuse("the field name " + problem);
  }
  sort_database(command.rt, name, field_name, {}, command.wait);
  command.out << name.text() << ": sorted by " << field << "\n";
  return kDone;
}

// Problems are the answer asked for, so they go to command.out and not through refuse, but finding
// one still gives status 1.
int check(const Command& command, const DatabaseName& name) {
  const CheckResult result = check_database(command.rt, name, command.wait);
  for (const std::string& problem : result.problems) {
    command.out << name.text() << ": " << problem << "\n";
  }
  if (!result.problems.empty()) return kFailed;
  command.out << name.text() << ": " << result.records << " records, consistent\n";
  return kDone;
}

// A null file means no FILE was given and acts like "-". The CSV is complete in memory before a
// destination is touched, so an export that fails writes nothing.
int export_to(const Command& command, const DatabaseName& name, const std::string* file) {
  const std::string csv = export_database(command.rt, name, command.wait);
  if (file == nullptr || *file == "-") {
    command.out << csv;
    return kDone;
  }
  if (is_database_file(*file)) {
    return command.refuse(*file + " is the name of a database file; choose another");
  }
  write_file_durably(command.rt, file_argument(command, *file), csv);
  return kDone;
}

int import_from(const Command& command, const DatabaseName& name, const std::string& file,
                std::istream& in) {
  std::string csv;
  if (file == "-") {
    csv.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    const files::FilePlace place = file_argument(command, file);
    if (!place.exists) return command.refuse("there is no file " + file);
    csv = read_whole_file(command.rt, place, step::kReadCsv);
  }
  const ImportResult result = import_database(command.rt, name, csv, command.wait);
  if (!result.problems.empty()) {
    for (const std::string& problem : result.problems) command.refuse(problem);
    return command.refuse("nothing was added to " + name.text());
  }
  command.out << name.text() << ": " << result.added << " records added\n";
  // Zero means no row was left over. Otherwise the rows before that line were added and counted
  // above, yet the status is 1 so that a script notices the incomplete import.
  if (result.first_line_left != 0) {
    return command.refuse("stopped at " + std::to_string(kMostRecords) +
                          " records: the rows from line " + std::to_string(result.first_line_left) +
                          " on were not added");
  }
  return kDone;
}

// The command with its arguments checked; kUsage when they do not fit any command.
int dispatch(const Command& command, const std::vector<std::string>& arguments, std::istream& in) {
  // The caller guarantees at least one word and has removed --wait, so count covers the verb and
  // its operands only.
  const std::string& verb = arguments[0];
  const size_t count = arguments.size();
  if (verb == "create" && count >= 2) return create(command, arguments);
  const bool one_name = count == 2;
  // export stands in both groups because FILE is optional. A known verb with the wrong number of
  // operands gets the usage text, just like an unknown verb.
  const bool fits = (one_name && (verb == "index" || verb == "check" || verb == "export")) ||
                    (count == 3 && (verb == "sort" || verb == "export" || verb == "import"));
  if (!fits) return kUsage;
  DatabaseName name;
  if (!database_argument(command, arguments[1], &name)) return kFailed;
  if (verb == "index") return index(command, name);
  if (verb == "check") return check(command, name);
  if (verb == "sort") return sort(command, name, arguments[2]);
  if (verb == "import") return import_from(command, name, arguments[2], in);
  return export_to(command, name, count == 3 ? &arguments[2] : nullptr);
}

// The message of the failure that ended the command: the error and its step.
std::string failure_text(const program::Runtime& rt) {
  return std::string(errors::error_message(program::error_number(rt))) + " in line " +
         std::to_string(program::step_number(rt));
}

}  // namespace

int run_command_line(const program::Machine& machine) {
  const std::vector<std::string>& arguments = machine.arguments;
  std::ostream& out = *machine.output;
  std::ostream& err = *machine.errors;
  // Help counts only as the sole word. With more words after it, it fits no command in dispatch
  // and ends with status 2.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsageText;
    return kDone;
  }
  program::Runtime rt;
  rt.files.fs = machine.fs;
  rt.files.drives = machine.drives;
  // The first failure ends the command: its files are closed, and it is reported below.
  program::arm_handler(rt, [&rt]() -> program::Verdict {
    files::close_all(rt.files);
    program::resume_at(rt, resume::kCommandFailed);
  });
  Command command{rt, arguments.empty() ? "" : arguments[0], out, err};
  // --wait right after the command waits for a database another program holds.
  std::vector<std::string> words = arguments;
  // Only the place right after the verb is looked at: import --wait MAIL X.CSV leaves three words
  // for dispatch. Anywhere else --wait stays an ordinary argument and counts as one.
  if (words.size() >= 2 && words[1] == "--wait") {
    command.wait = files::LockWait::kWait;
    words.erase(words.begin() + 1);
  }
  int status = kUsage;
  try {
    if (!words.empty()) status = dispatch(command, words, *machine.input);
  } catch (const Refusal& refusal) {
    // refuse returns kFailed, so its result is dropped here in favour of kInUse.
    if (refusal.in_use) {
      command.refuse(refusal.message);
      status = kInUse;
    } else {
      std::string message = refusal.message;
      // Each line of a longer refusal gets its own prefix. For "a\nb" the loop reports "a" and
      // cuts it off, and the call after the loop reports "b" and sets the status.
      for (std::string::size_type end; (end = message.find('\n')) != std::string::npos;) {
        command.refuse(message.substr(0, end));
        message.erase(0, end + 1);
      }
      status = command.refuse(message);
    }
  } catch (const program::ResumeAt&) {
    // Only the handler above resumes, at the end of the command.
    const std::string about = words.size() > 1 ? words[1] + ": " : "";
    // words no longer holds --wait, so words[1] is the database name in index --wait MAIL too.
    status = command.refuse(about + failure_text(rt));
  } catch (const errors::Failure& failure) {
    command.refuse("internal fault: error " + std::to_string(failure.error_number) +
                   " raised outside every numbered step");
    status = kInternalFault;
  }
  // Covers the ways out that bypass the handler, such as a Refusal; after a handled failure it
  // runs a second time.
  files::close_all(rt.files);
  if (status == kUsage) err << kUsageText;
  return status;
}

}  // namespace manager

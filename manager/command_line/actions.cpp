// SPDX-License-Identifier: MIT
// The commands of the command line, each over its checked operands.

#include <cstring>
#include <ostream>

#include "errors/printable.h"
#include "files/dos_names.h"
#include "files/errors.h"
#include "manager/command_line/command_line.h"
#include "manager/command_line/copy_commands.h"
#include "manager/command_line/field_operands.h"
#include "manager/command_line/repair_commands.h"
#include "manager/operations/capacity.h"
#include "manager/operations/counted.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/csv_design.h"
#include "manager/operations/database_files.h"
#include "manager/operations/deleting.h"
#include "manager/operations/index_building.h"
#include "manager/operations/moving.h"
#include "manager/operations/operations.h"
#include "manager/operations/output_file.h"
#include "manager/operations/plain_files.h"
#include "manager/operations/sample_database.h"
#include "manager/operations/step_words.h"

namespace manager {

namespace {

// What a new database of `fields` can hold, when that is fewer than a data record number
// allows: "; it can hold 6048 records (records of 1387 bytes)". "" otherwise.
std::string capacity_note(const std::vector<NewField>& fields) {
  const database::FieldList list = new_field_list(fields);
  // The limit follows from the record layout of the fields. The note starts with a semicolon so
  // that callers can append it directly to their "created" line.
  const int most = most_records(list);
  if (most >= kMostRecords) return {};
  return "; it can hold " + records_counted(most) + " (records of " +
         std::to_string(list.data_length) + " bytes)";
}

int create_from(Command& command, const DatabaseName& name) {
  // The whole CSV is read before anything is created, so unreadable input leaves no new database
  // behind. Only the cut option is passed on; ignore_extra is fixed to false here.
  const std::string csv = input_argument(command, command.options.from);
  const ImportChoice choice{.ignore_extra = false, .cut = command.options.cut};
  // A dry run prints the fields found in the CSV as operands and returns before create_from_csv.
  // The list is the result itself, so it goes straight to out and --quiet does not silence it. The
  // name and its drive have been checked by then all the same.
  if (command.options.dry_run) {
    for (const NewField& field : fields_from_csv(csv)) command.out << operand_of(field) << "\n";
    return kDone;
  }
  const CreatedFromCsv created = create_from_csv(command.rt, name, csv, command.wait, choice);
  command.tell("created " + shown(name) + " with " + fields_counted(created.fields.size()) +
               " and " + records_counted(created.records) + capacity_note(created.fields));
  if (created.cut_values > 0) {
    command.tell(shown(name) + ": " + counted(created.cut_values, "value", "values") +
                 " cut to the width of " + (created.cut_values == 1 ? "its" : "their") + " field");
  }
  return kDone;
}

int create(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  // With --from the fields come from the CSV, and operands after the name are not looked at.
  if (!command.options.from.empty()) return create_from(command, name);
  std::vector<NewField> fields;
  // The loop index doubles as the field's number, counted from 1, because operands[0] is the
  // database name.
  for (size_t i = 1; i < operands.size(); ++i) fields.push_back(field_operand(operands[i], i));
  create_database(command.rt, name, fields, command.wait);
  command.tell("created " + shown(name) + " with " + fields_counted(fields.size()) +
               capacity_note(fields));
  return kDone;
}

int sample(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name =
      database_argument(command, operands.empty() ? kSampleName : operands[0]);
  const SampleDatabase sample = sample_database();
  create_database(command.rt, name, sample.fields, command.wait, &sample.records);
  // The index is one string of entries of index_length bytes, and one of the entries is not
  // counted as a record. With entries of 10 bytes, 210 bytes are 21 entries and so 20 records. The
  // cast to a signed type comes before the subtraction, so the result cannot wrap around.
  const size_t records = sample.records.index.size() / new_field_list(sample.fields).index_length;
  command.tell("created " + shown(name) + ", the sample database of " +
               records_counted(static_cast<long long>(records) - 1));
  return kDone;
}

int index(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  const int records = index_database(command.rt, name, {}, command.wait);
  command.tell(shown(name) + ": index of " + records_counted(records) + " built");
  return kDone;
}

// Needs at least one field after the name, since operands[1] is read for the message. All names
// are converted before sort_database is called, so a bad one ends the command before the sort
// starts.
int sort(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  std::vector<std::string> keys;
  for (size_t i = 1; i < operands.size(); ++i) {
    std::string key;
    std::string problem;
    if (!utf8_to_cp437(operands[i], &key, &problem)) throw Refusal{"the field name " + problem};
    keys.push_back(key);
  }
  sort_database(command.rt, name, keys, {}, command.wait);
  // The message is built from the operands as typed, not from keys, which hold CP437 bytes. Their
  // order is the order of the sort keys.
  std::string line = shown(name) + ": sorted by " + errors::printable(operands[1]);
  for (size_t i = 2; i < operands.size(); ++i) line += ", then " + errors::printable(operands[i]);
  command.tell(line);
  return kDone;
}

int check(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  // Repair takes over completely, including the messages and the status.
  if (command.options.repair) return repair(command, name);
  const CheckResult result = check_database(command.rt, name, command.wait);
  print_problems(command, name, result);
  if (!result.problems.empty()) return kFailed;
  command.tell(shown(name) + ": " + records_counted(result.records) + ", consistent");
  return kDone;
}

// The export the options ask for (their words checked on the command line already).
ExportRequest export_request(const Command& command) {
  const CommandOptions& options = command.options;
  ExportRequest request;
  std::string problem;
  if (!utf8_to_cp437(options.fields, &request.fields, &problem)) {
    throw Refusal{"--fields " + problem};
  }
  for (const std::string& where : options.where) {
    std::string typed;
    if (!utf8_to_cp437(where, &typed, &problem)) throw Refusal{"--where " + problem};
    request.where.push_back(typed);
  }
  // Words not listed fall through to the last choice: here kKeep, below kCsv and kIndex. That is
  // also what an option left at another value gets, so a new word needs its own branch.
  request.deleted = options.deleted == "skip"   ? DeletedRecords::kSkip
                    : options.deleted == "only" ? DeletedRecords::kOnly
                                                : DeletedRecords::kKeep;
  request.header = !options.no_header;
  request.format = options.format == "tsv"     ? ExportFormat::kTsv
                   : options.format == "jsonl" ? ExportFormat::kJsonLines
                                               : ExportFormat::kCsv;
  request.order = options.order == "data" ? RecordOrder::kData : RecordOrder::kIndex;
  return request;
}

int export_to(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  const bool to_file = operands.size() == 2 && operands[1] != "-";
  // Checked before the export runs, so a refused name costs no reading of the database.
  if (to_file && named_as_database_file(operands[1])) {
    throw Refusal{operands[1] + " is named as a database file; choose another name"};
  }
  // Holds the text in whatever format was requested, not just CSV. It is complete before
  // write_output is called, so a failing export does not touch the output file.
  const std::string csv = export_database(command.rt, name, command.wait, export_request(command));
  if (!to_file) {
    command.out << csv;
    return kDone;
  }
  write_output(*command.rt.files.fs, command.rt.files.drives, operands[1], csv);
  return kDone;
}

int import_from(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  const std::string csv = input_argument(command, operands[1]);
  const ImportChoice choice{.ignore_extra = command.options.ignore_extra,
                            .cut = command.options.cut};
  const ImportResult result = import_database(command.rt, name, csv, command.wait, choice);
  // All problems travel in one Refusal, one per line, with the closing statement last. Nothing may
  // be told before this point, as the counts below hold only for an accepted import.
  if (!result.problems.empty()) {
    std::string message;
    for (const std::string& problem : result.problems) message += problem + "\n";
    throw Refusal{message + "nothing was added to " + shown(name)};
  }
  command.tell(shown(name) + ": " + records_counted(result.added) + " added");
  if (result.cut_values > 0) {
    command.tell(shown(name) + ": " + counted(result.cut_values, "value", "values") +
                 " cut to the width of " + (result.cut_values == 1 ? "its" : "their") + " field");
  }
  return kDone;
}

int delete_records(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  std::vector<int> positions;
  std::string problem;
  // Positions are parsed together before mark_deleted is called, so one bad operand means that no
  // record is marked.
  if (!parse_positions({operands.begin() + 1, operands.end()}, &positions, &problem)) {
    throw Refusal{problem};
  }
  // A record marked earlier is not an error: it gets its own wording and the status stays kDone.
  for (const MarkedRecord& record : mark_deleted(command.rt, name, positions, command.wait)) {
    command.tell(shown(name) + ": record " + std::to_string(record.position) + " (" +
                 errors::printable(cp437_to_utf8(record.old_value)) + ") " +
                 (record.already ? "was marked deleted already" : "marked deleted"));
  }
  return kDone;
}

int move(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName from = database_argument(command, operands[0]);
  const DatabaseName to = database_argument(command, operands[1]);
  // Each call of database_argument sets the subject, so after the second one it names the target.
  // Setting it back makes failure messages name the database being moved.
  command.subject = shown(from);
  const MoveResult result = move_database(command.rt, from, to, command.replace, command.wait);
  command.tell(shown(from) + " moved to " + shown(to) + ": " + records_counted(result.records) +
               (result.index_built ? ", index built" : "") +
               (result.replaced ? ", the old " + shown(to) + " replaced" : ""));
  return kDone;
}

}  // namespace

// Goes to err whatever --quiet says. The message passes through errors::printable because it may
// repeat text typed by the user or read from a file.
int Command::refuse(const std::string& message) const {
  err << "kalidor: " << name << ": " << errors::printable(message) << "\n";
  return kFailed;
}

// For reports about the work done, which --quiet silences. Output that is the result itself, such
// as exported records, must be written to out directly.
void Command::tell(const std::string& line) const {
  if (!options.quiet) out << line << "\n";
}

std::string failure_text(const Command& command) {
  // The operating system's words when a file-system call failed; else the system's own.
  const int os_error = program::os_error(command.rt);
  std::string reason = os_error != 0
                           ? std::string(std::strerror(os_error))
                           : std::string(errors::error_message(program::error_number(command.rt)));
  // The message grows around the reason: with subject S, words D for the step and L for what is
  // left, reason R becomes "S: D: R; L". Empty parts drop out with their punctuation, so a step
  // without words gives "S: R".
  const StepWords words = step_words(program::step_number(command.rt));
  if (!words.doing.empty()) reason = std::string(words.doing) + ": " + reason;
  if (!words.left.empty()) reason += "; " + std::string(words.left);
  return command.subject.empty() ? reason : command.subject + ": " + reason;
}

// Expects the verb and the number of operands to be checked already: the functions index into
// operands without looking at its size, and any verb not matched ends up in move at the bottom. A
// new command therefore needs its branch above that last line.
int run_command(Command& command, const std::vector<std::string>& operands) {
  const std::string& verb = command.name;
  if (verb == "create") return create(command, operands);
  if (verb == "sample") return sample(command, operands);
  if (verb == "index") return index(command, operands);
  if (verb == "sort") return sort(command, operands);
  if (verb == "check") return check(command, operands);
  if (verb == "export") return export_to(command, operands);
  if (verb == "import") return import_from(command, operands);
  if (verb == "delete") return delete_records(command, operands);
  if (verb == "purge" || verb == "split") return copy_command(command, operands);
  if (verb == "list") return list_databases(command, operands);
  if (verb == "info") return show_info(command, operands);
  if (verb == "restructure") {
    return restructure(command, database_argument(command, operands[0]),
                       {operands.begin() + 1, operands.end()});
  }
  // `kalidor browse NAME` alone is the screen program; with an option it comes here.
  if (verb == "browse") return command.refuse("the browse takes a NAME and no option");
  return move(command, operands);
}

}  // namespace manager

// SPDX-License-Identifier: MIT
// The commands of the command line, each over its checked operands.

#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

#include "errors/printable.h"
#include "files/dos_names.h"
#include "files/errors.h"
#include "manager/command_line/command_line.h"
#include "manager/command_line/copy_commands.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"
#include "manager/operations/deleting.h"
#include "manager/operations/moving.h"
#include "manager/operations/operations.h"
#include "manager/operations/output_file.h"
#include "manager/operations/plain_files.h"
#include "manager/operations/sample_database.h"
#include "manager/operations/step_words.h"

namespace manager {

namespace {

// The folder of a drive as a user finds it from the working folder.
std::string folder_shown(const std::string& folder) {
  if (folder.empty() || folder[0] == '/' || folder.rfind("./", 0) == 0 ||
      folder.rfind("../", 0) == 0) {
    return folder;
  }
  return "./" + folder;
}

}  // namespace

DatabaseName database_argument(Command& command, const std::string& text) {
  std::string typed;
  std::string problem;
  if (!utf8_to_cp437(text, &typed, &problem)) throw Refusal{"the database name " + problem};
  DatabaseName name;
  if (!parse_database_name(typed, &name, &problem)) throw Refusal{problem};
  const std::string folder = files::drive_folder(command.rt.files.drives, name.drive);
  files::FileKind kind = files::FileKind::kMissing;
  const int status = command.rt.files.fs->kind(folder, &kind);
  if (status != 0 || kind != files::FileKind::kFolder) {
    const std::string drive(1, name.drive);
    throw Refusal{"drive " + drive + " (" + folder_shown(folder) + ") " +
                  (status != 0 ? std::string("cannot be used: ") + std::strerror(status)
                   : kind == files::FileKind::kMissing ? "does not exist"
                                                       : "is no folder") +
                  "; set DRIVE_" + drive + " or create it"};
  }
  command.subject = shown(name);
  return name;
}

namespace {

// A refusal about the file `path`, in the operating system's words.
Refusal file_refusal(const std::string& path, int status) {
  return Refusal{path + ": " + std::strerror(status)};
}

int create(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  std::vector<NewField> fields;
  for (size_t i = 1; i < operands.size(); ++i) {
    const std::string& operand = operands[i];
    const std::string where = "field " + std::to_string(i) + ": ";
    const std::string::size_type colon = operand.rfind(':');
    if (colon == std::string::npos) throw Refusal{where + "'" + operand + "' is not NAME:WIDTH"};
    NewField field;
    std::string problem;
    if (!utf8_to_cp437(operand.substr(0, colon), &field.name, &problem)) {
      throw Refusal{where + "the name " + problem};
    }
    if (!parse_width(operand.substr(colon + 1), &field.width)) field.width = 0;
    fields.push_back(field);
  }
  create_database(command.rt, name, fields, command.wait);
  command.out << "created " << shown(name) << " with " << fields.size() << " fields\n";
  return kDone;
}

int sample(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name =
      database_argument(command, operands.empty() ? kSampleName : operands[0]);
  const SampleDatabase sample = sample_database();
  create_database(command.rt, name, sample.fields, command.wait, &sample.records);
  const size_t records = sample.records.index.size() / new_field_list(sample.fields).index_length;
  command.out << "created " << shown(name) << ", the sample database of " << records - 1
              << " records\n";
  return kDone;
}

int index(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  const int records = index_database(command.rt, name, {}, command.wait);
  command.out << shown(name) << ": index of " << records << " records built\n";
  return kDone;
}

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
  command.out << shown(name) << ": sorted by " << errors::printable(operands[1]);
  for (size_t i = 2; i < operands.size(); ++i) {
    command.out << ", then " << errors::printable(operands[i]);
  }
  command.out << "\n";
  return kDone;
}

int check(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  const CheckResult result = check_database(command.rt, name, command.wait);
  for (const std::string& problem : result.problems) {
    command.out << shown(name) << ": " << errors::printable(problem) << "\n";
  }
  if (!result.problems.empty()) return kFailed;
  command.out << shown(name) << ": " << result.records << " records, consistent\n";
  return kDone;
}

int export_to(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  const bool to_file = operands.size() == 2 && operands[1] != "-";
  if (to_file && named_as_database_file(operands[1])) {
    throw Refusal{operands[1] + " is named as a database file; choose another name"};
  }
  const std::string csv = export_database(command.rt, name, command.wait);
  if (!to_file) {
    command.out << csv;
    return kDone;
  }
  write_output(*command.rt.files.fs, command.rt.files.drives, operands[1], csv);
  return kDone;
}

int import_from(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  const std::string& file = operands[1];
  std::string csv;
  if (file == "-") {
    csv.assign(std::istreambuf_iterator<char>(command.in), std::istreambuf_iterator<char>());
    if (command.in.bad()) throw Refusal{"standard input: read error"};
  } else if (const int status = read_path(*command.rt.files.fs, file, &csv); status != 0) {
    throw file_refusal(file, status);
  }
  const ImportResult result = import_database(command.rt, name, csv, command.wait);
  if (!result.problems.empty()) {
    std::string message;
    for (const std::string& problem : result.problems) message += problem + "\n";
    throw Refusal{message + "nothing was added to " + shown(name)};
  }
  command.out << shown(name) << ": " << result.added << " records added\n";
  return kDone;
}

int delete_records(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  std::vector<int> positions;
  std::string problem;
  if (!parse_positions({operands.begin() + 1, operands.end()}, &positions, &problem)) {
    throw Refusal{problem};
  }
  for (const MarkedRecord& record : mark_deleted(command.rt, name, positions, command.wait)) {
    command.out << shown(name) << ": record " << record.position << " ("
                << errors::printable(cp437_to_utf8(record.old_value)) << ") "
                << (record.already ? "was marked deleted already" : "marked deleted") << "\n";
  }
  return kDone;
}

int move(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName from = database_argument(command, operands[0]);
  const DatabaseName to = database_argument(command, operands[1]);
  command.subject = shown(from);
  const MoveResult result = move_database(command.rt, from, to, command.replace, command.wait);
  command.out << shown(from) << " moved to " << shown(to) << ": " << result.records << " records"
              << (result.index_built ? ", index built" : "")
              << (result.replaced ? ", the old " + shown(to) + " replaced" : "") << "\n";
  return kDone;
}

}  // namespace

int Command::refuse(const std::string& message) const {
  err << "kalidor: " << name << ": " << errors::printable(message) << "\n";
  return kFailed;
}

std::string failure_text(const Command& command) {
  // The operating system's words when a file-system call failed; else the system's own.
  const int os_error = program::os_error(command.rt);
  std::string reason = os_error != 0
                           ? std::string(std::strerror(os_error))
                           : std::string(errors::error_message(program::error_number(command.rt)));
  const StepWords words = step_words(program::step_number(command.rt));
  if (!words.doing.empty()) reason = std::string(words.doing) + ": " + reason;
  if (!words.left.empty()) reason += "; " + std::string(words.left);
  return command.subject.empty() ? reason : command.subject + ": " + reason;
}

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
  return move(command, operands);
}

}  // namespace manager

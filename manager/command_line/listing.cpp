// SPDX-License-Identifier: MIT
// list and info: the databases of a drive, one line each, and all that is known of one.

#include <ostream>
#include <string>
#include <vector>

#include "errors/printable.h"
#include "files/drives.h"
#include "manager/command_line/command_line.h"
#include "manager/operations/counted.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"
#include "manager/operations/database_summary.h"

namespace manager {

namespace {

// `text` (PC characters) in UTF-8, padded with blanks to `width` characters.
std::string padded(std::string_view text, size_t width) {
  // The blanks are counted from the CP437 text, where one byte is one character. An accented
  // letter takes two bytes in UTF-8, so counting after the change would put the next column one
  // place too far left. Longer text is not cut, and the comparison keeps the unsigned subtraction
  // from wrapping.
  return errors::printable(cp437_to_utf8(text)) +
         std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Counts bytes, which is enough for the digits and dashes it is given here.
std::string right_aligned(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The dash keeps a number that is not known apart from a true 0.
std::string number_or_dash(const std::optional<int>& number) {
  return number ? std::to_string(*number) : "-";
}

// The index state, or why it is not known.
std::string state_of(const DatabaseSummary& summary) {
  return summary.in_use ? "in use by another program" : summary.index_state;
}

// The drive an operand of list names: "A:" or "B:" (either case, the colon optional).
char drive_operand(const std::string& text) {
  // The length is tested first, so an empty operand is refused before its first character is read.
  // A full name such as "B:MAIL" is refused too.
  if ((text.size() == 1 || (text.size() == 2 && text[1] == ':')) &&
      (text[0] == 'A' || text[0] == 'a' || text[0] == 'B' || text[0] == 'b')) {
    // Clears the bit that tells lower case from upper in ASCII: 'a' is 0x61 and becomes 0x41, 'A',
    // while a capital stays as it is.
    return static_cast<char>(text[0] & ~0x20);
  }
  throw Refusal{"'" + text + "' is no drive (A: or B:)"};
}

}  // namespace

int list_databases(Command& command, const std::vector<std::string>& operands) {
  const char drive = operands.empty() ? 'B' : drive_operand(operands[0]);
  // Comes before the summaries, so a drive without a folder is refused and not listed as empty.
  check_drive(command, drive);
  // Set before the files are read, so that a failing step is reported as being about this drive.
  command.subject = "drive " + std::string(1, drive);
  const std::vector<DatabaseSummary> summaries = summarize_drive(command.rt, drive, command.wait);
  const bool tsv = command.options.format == "tsv";
  const bool header = !command.options.no_header;
  // This form returns before the message about an empty drive, so a program reading it gets rows
  // only: an empty drive gives the header alone, or nothing with --no-header.
  if (tsv) {
    if (header) {
      command.out << "name\trecords\tdeleted\tfields\trecord_length\tdata_bytes\tindex\n";
    }
    for (const DatabaseSummary& s : summaries) {
      // The data size is a plain number with no state for "not known", so it is shown only when
      // the database is not in use and its fields could be read.
      const bool known = !s.in_use && s.fields.count > 0;
      command.out << errors::printable(cp437_to_utf8(s.name.base)) << '\t'
                  << number_or_dash(s.records) << '\t' << number_or_dash(s.deleted) << '\t'
                  << (s.fields.count > 0 ? std::to_string(s.fields.count) : "-") << '\t'
                  << (s.fields.count > 0 ? std::to_string(s.fields.data_length) : "-") << '\t'
                  << (known ? std::to_string(s.data_bytes) : "-") << '\t' << state_of(s) << '\n';
    }
    return kDone;
  }
  if (summaries.empty()) {
    command.tell("drive " + std::string(1, drive) + " (" +
                 folder_shown(files::drive_folder(command.rt.files.drives, drive)) +
                 ") holds no database");
    return kDone;
  }
  // The columns line up with the widths below: "NAME" with its blanks and "RECORDS" take 17
  // places, which is 8 for the name and 9 for the count. A change to one needs the same change to
  // the other.
  if (header) command.out << "NAME      RECORDS  DELETED  FIELDS  LENGTH  DATA BYTES  INDEX\n";
  for (const DatabaseSummary& s : summaries) {
    const bool known = !s.in_use && s.fields.count > 0;
    command.out << padded(s.name.base, 8) << right_aligned(number_or_dash(s.records), 9)
                << right_aligned(number_or_dash(s.deleted), 9)
                << right_aligned(s.fields.count > 0 ? std::to_string(s.fields.count) : "-", 8)
                << right_aligned(s.fields.count > 0 ? std::to_string(s.fields.data_length) : "-", 8)
                << right_aligned(known ? std::to_string(s.data_bytes) : "-", 12) << "  "
                << state_of(s) << "\n";
  }
  return kDone;
}

int show_info(Command& command, const std::vector<std::string>& operands) {
  const DatabaseName name = database_argument(command, operands[0]);
  const DatabaseSummary s = summarize_database(command.rt, name, command.wait);
  std::ostream& out = command.out;
  const database::FieldList& fields = s.fields;
  // The name column is at least 4 wide and grows to the longest name, measured in CP437 bytes as
  // padded measures it.
  size_t longest = 4;
  for (const std::string& field_name : fields.names) longest = std::max(longest, field_name.size());
  out << shown(name) << "\n";
  out << "fields:        " << fields_counted(fields.count) << ", records of " << fields.data_length
      << " bytes\n";
  for (int i = 0; i < fields.count; ++i) {
    const std::string& field_name = fields.names[i];
    const bool numeric = !field_name.empty() && field_name.back() == '#';
    // Shown from 1, the position that can stand for the field's name in other commands.
    out << right_aligned(std::to_string(i + 1), 5) << "  " << padded(field_name, longest)
        << right_aligned(std::to_string(fields.widths[i]), 4) << "  "
        << (numeric ? "numeric" : "text") << "\n";
  }
  out << "can hold:      " << records_counted(s.most_records) << "\n";
  // A database in use is still an answer for info, so the status is 0. The lines that follow are
  // left out.
  if (s.in_use) {
    // The holder, where its mark names it.
    out << "in use:        by another program";
    if (!s.holder.empty()) out << ": " << s.holder;
    out << "\n";
    return kDone;
  }
  // The deleted count is read without a test of its own, so a summary that gives records must give
  // it as well.
  if (s.records) {
    out << "records:       " << records_counted(*s.records) << ", " << *s.deleted
        << " of them deleted\n";
  } else {
    out << "records:       not known (the database is damaged: kalidor check " << shown(name)
        << ")\n";
  }
  out << "files:         " << shown_file(name, "HDR") << " " << s.header_bytes << " bytes, "
      << shown_file(name, "DTA") << " " << s.data_bytes << " bytes, ";
  // Tests whether there is a size, not its value: an index file of 0 bytes is still listed with
  // its size.
  if (s.index_bytes) {
    out << shown_file(name, "INX") << " " << *s.index_bytes << " bytes\n";
  } else {
    out << "no " << shown_file(name, "INX") << "\n";
  }
  out << "index:         " << s.index_state << "\n";
  return kDone;
}

}  // namespace manager

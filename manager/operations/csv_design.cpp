// SPDX-License-Identifier: MIT
#include "manager/operations/csv_design.h"

#include <algorithm>

#include "database/formats.h"
#include "manager/operations/capacity.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/creating.h"
#include "manager/operations/csv.h"
#include "manager/operations/database_files.h"
#include "manager/operations/importing.h"
#include "manager/operations/letter_case.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

// The PC form of a UTF-8 text, each character without one (or a byte that is no UTF-8) as "_".
std::string pc_form(std::string_view utf8) {
  std::string pc;
  for (size_t at = 0; at < utf8.size();) {
    // Takes the first byte whatever it is, so the loop moves on even at a stray one, and gathers
    // the continuation bytes behind it, so that a three-byte character without a PC form becomes
    // one "_" and not three.
    size_t end = at + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    std::string character;
    std::string ignored;
    pc += utf8_to_cp437(utf8.substr(at, end - at), &character, &ignored) ? character : "_";
    at = end;
  }
  return pc;
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // For "  ab " the first character is at 2 and the last at 3, which gives a length of 2.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A number as a numeric field holds one: blanks around an optional sign, digits with at most
// one point, at least one digit.
bool is_number(std::string_view value) {
  std::string_view text = trimmed(value);
  // Only one sign is taken off, so "--1" fails at its second one in the loop.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // "-.5" and "5." are numbers; "-", "." and an empty text have no digit and are not.
  return digit;
}

// The name of a column made legal: capitals, no control character, no blanks at its ends and
// no "#" at its end, at most `longest` characters.
std::string legal_name(std::string_view heading, size_t longest) {
  std::string name = in_capitals(pc_form(heading));
  for (char& c : name) {
    if (is_control_code(static_cast<unsigned char>(c))) c = '_';
  }
  // Taking off a "#" can bare a blank or another "#", so both are repeated: "SUM # #" becomes "SUM
  // #", then "SUM".
  for (;;) {
    name = std::string(trimmed(name));
    if (name.empty() || name.back() != '#') break;
    name.pop_back();
  }
  if (name.size() > longest) name = std::string(trimmed(name.substr(0, longest)));
  return name;
}

// `name` made unique among `taken` (letter case aside) by a number behind it, within `longest`.
std::string unique_name(const std::string& name, const std::vector<NewField>& taken,
                        size_t longest) {
  const auto is_taken = [&](std::string_view candidate) {
    return std::any_of(taken.begin(), taken.end(), [&](const NewField& field) {
      std::string_view other = field.name;
      // The "#" is left out of the comparison, so a text column PRICE beside a numeric PRICE#
      // counts as taken and becomes PRICE2.
      if (!other.empty() && other.back() == '#') other.remove_suffix(1);
      return equal_ignoring_letter_case(other, candidate);
    });
  };
  if (!is_taken(name)) return name;
  for (int number = 2;; ++number) {
    const std::string suffix = std::to_string(number);
    // The name gives up characters to make room for the number: with `longest` 13, ABCDEFGHIJKLM
    // becomes ABCDEFGHIJKL2.
    const std::string candidate =
        std::string(trimmed(name.substr(0, longest - suffix.size()))) + suffix;
    if (!is_taken(candidate)) return candidate;
  }
}

}  // namespace

std::vector<NewField> fields_from_csv(std::string_view csv_text) {
  CsvReader reader(csv_text);
  CsvRow header;
  // An empty text also makes next return false, but without failed(), so it gets the message about
  // the first row.
  if (!reader.next(&header) || header.blank) {
    throw Refusal{reader.failed()
                      ? "line " + std::to_string(reader.error_line()) + ": " + reader.error()
                      : "line 1: the first row must name the fields"};
  }
  const size_t columns = header.values.size();
  std::vector<size_t> longest(columns, 0);
  // A column counts as numeric until a value disproves it; any_value keeps a column with no values
  // from passing as numeric.
  std::vector<bool> numbers(columns, true);
  std::vector<bool> any_value(columns, false);
  CsvRow row;
  while (reader.next(&row)) {
    if (row.blank) continue;
    // Surplus values are passed over and missing ones not measured; plan_import later reports a
    // row whose number of values differs from the header's.
    for (size_t column = 0; column < std::min(columns, row.values.size()); ++column) {
      // Widths count PC characters, not UTF-8 bytes: "é" is two bytes but one character.
      const std::string value = pc_form(row.values[column]);
      // For a value of blanks alone npos + 1 wraps to 0, so nothing is kept. Leading blanks do
      // count towards the width.
      const std::string_view kept =
          std::string_view(value).substr(0, value.find_last_not_of(' ') + 1);
      longest[column] = std::max(longest[column], kept.size());
      if (kept.find_first_not_of(' ') == std::string_view::npos) continue;
      any_value[column] = true;
      numbers[column] = numbers[column] && is_number(kept);
    }
  }
  // next returns false for broken text as it does at the end, so the widths found so far may be
  // used only after this check.
  if (reader.failed()) {
    throw Refusal{"line " + std::to_string(reader.error_line()) + ": " + reader.error()};
  }
  std::vector<NewField> fields;
  const int widest = widest_field(static_cast<int>(columns));
  for (size_t column = 0; column < columns; ++column) {
    const bool numeric = numbers[column] && any_value[column];
    // A numeric name gives up one character for the "#" added below.
    const size_t room = static_cast<size_t>(kLongestFieldName) - (numeric ? 1 : 0);
    std::string name = legal_name(header.values[column], room);
    if (name.empty()) name = "FIELD" + std::to_string(column + 1);
    NewField field;
    field.name = unique_name(name, fields, room) + (numeric ? "#" : "");
    // std::clamp needs its upper bound to be no less than its lower, hence the inner max. A column
    // without values gets width 1; a value longer than the widest field is left to plan_import,
    // which cuts or refuses it as `choice` says.
    field.width = static_cast<int>(
        std::clamp<size_t>(longest[column], 1, static_cast<size_t>(std::max(widest, 1))));
    fields.push_back(field);
  }
  return fields;
}

CreatedFromCsv create_from_csv(program::Runtime& rt, const DatabaseName& name,
                               std::string_view csv_text, files::LockWait wait,
                               const ImportChoice& choice) {
  CreatedFromCsv created;
  created.fields =
      program::run_step(rt, step::kPlanImport, [&] { return fields_from_csv(csv_text); });
  if (const std::vector<std::string> problems = field_list_problems(created.fields);
      !problems.empty()) {
    std::string message;
    for (const std::string& problem : problems) message += (message.empty() ? "" : "\n") + problem;
    throw Refusal{message};
  }
  const database::FieldList list = new_field_list(created.fields);
  // The fields were made from the columns in order, and their names may have been changed on the
  // way, so columns are matched by position and not by heading.
  ImportChoice in_order = choice;
  in_order.in_order = true;
  ImportPlan plan = program::run_step(rt, step::kPlanImport,
                                      [&] { return plan_import(list, csv_text, in_order); });
  if (!plan.problems.empty()) {
    std::string message;
    for (const std::string& problem : plan.problems) message += problem + "\n";
    throw Refusal{message + "nothing was created"};
  }
  // Checked while nothing has been written yet; the files are first made by create_database below.
  if (const std::string problem = room_problem(list, shown(name), plan.count, most_records(list));
      !problem.empty()) {
    throw Refusal{problem};
  }
  FirstRecords first;
  program::run_step(rt, step::kPlanImport, [&] {
    first.data = plan.data;
    // plan_import returns the records without an end marker, so the sizes agree and it is added
    // here; with no rows the marker is all the data.
    if (first.data.size() ==
        static_cast<size_t>(plan.count) * static_cast<size_t>(list.data_length)) {
      first.data += database::data_end_marker(list.data_length);
    }
    // plan.keys holds two characters for each field, record after record: with three fields the
    // keys of the third record begin at 12.
    const auto keys_length = static_cast<size_t>(list.index_length - 4);
    // One entry more than the records, for the end marker.
    first.index.reserve(static_cast<size_t>(plan.count + 1) *
                        static_cast<size_t>(list.index_length));
    for (int i = 0; i < plan.count; ++i) {
      first.index.append(plan.keys, static_cast<size_t>(i) * keys_length, keys_length);
      // Record numbers count from 1, while `i` counts from 0.
      first.index += database::build_index_entry({}, i + 1);
    }
    // create_database takes one index_length off the end of this text to find the entries, so the
    // marker must be there even when there are no records.
    first.index += database::index_end_marker(list.index_length);
  });
  // Checks the fields and looks for existing files itself, and throws when it refuses, so the
  // counts below are set only for a database that was made.
  create_database(rt, name, created.fields, wait, &first);
  created.records = plan.count;
  created.cut_values = plan.cut_values;
  return created;
}

}  // namespace manager

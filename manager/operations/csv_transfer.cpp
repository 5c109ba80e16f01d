// SPDX-License-Identifier: MIT
#include "manager/operations/csv_transfer.h"

#include <algorithm>

#include "database/formats.h"
#include "manager/operations/counted.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/csv.h"
#include "manager/operations/field_choice.h"

namespace manager {

namespace {

std::string_view without_trailing_blanks(std::string_view value) {
  const size_t end = value.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
}

}  // namespace

bool is_numeric_field(std::string_view name) {
  return !name.empty() && name.back() == '#';
}

bool numeric_character(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+' || c == ' ';
}

namespace {

std::string line_text(int line) {
  return "line " + std::to_string(line);
}

// The PC form of one value, trailing blanks cut, or a problem ("" when none).
std::string value_problem(const database::FieldList& fields, int field, std::string_view utf8,
                          bool cut, std::string* value, int* cut_values) {
  const std::string& name = fields.names[field];
  const auto where = [&] { return "field " + cp437_to_utf8(name) + " "; };
  std::string problem;
  if (!utf8_to_cp437(utf8, value, &problem)) return where() + problem;
  for (char c : *value) {
    if (is_control_code(static_cast<unsigned char>(c))) {
      return where() + "holds a control character (a line end, a tab, ...)";
    }
  }
  value->resize(without_trailing_blanks(*value).size());
  const int width = fields.widths[field];
  if (value->size() > static_cast<size_t>(width) && cut) {
    value->resize(static_cast<size_t>(width));
    ++*cut_values;
  } else if (value->size() > static_cast<size_t>(width)) {
    return where() + "has " + std::to_string(value->size()) + " characters, more than its width " +
           std::to_string(width);
  }
  if (is_numeric_field(name)) {
    for (char c : *value) {
      if (!numeric_character(c)) {
        return where() + "is numeric and holds '" + cp437_to_utf8(std::string(1, c)) +
               "' (only digits, -, ., + and blanks)";
      }
    }
  }
  if (field == 0 && !value->empty() && value->front() == database::kEndMarkerChar) {
    return where() + "begins with \\, which marks the end of the records";
  }
  return {};
}

// The field the column named `name` stands for, given the columns the fields have already
// (`column_of`, -1 for none): of the fields the name may stand for (fields_named), the first
// without a column, so that a header naming a field twice is matched by position; one already
// taken when every one is (the name given again); -1 when no field has the name; *ambiguous
// when fields of several names differ from it in letter case only.
int field_of_column(const database::FieldList& fields, const std::vector<int>& column_of,
                    std::string_view name, bool* ambiguous) {
  const std::vector<int> candidates = fields_named(fields, name);
  if (candidates.empty()) return -1;
  for (int i : candidates) {
    if (fields.names[i] != fields.names[candidates[0]]) {
      *ambiguous = true;
      return -1;
    }
  }
  for (int i : candidates) {
    if (column_of[i] < 0) return i;
  }
  return candidates[0];
}

}  // namespace

ImportPlan plan_import(const database::FieldList& fields, std::string_view csv_text,
                       const ImportChoice& choice) {
  ImportPlan plan;
  CsvReader reader(csv_text);
  CsvRow names;
  if (!reader.next(&names) || (names.values.size() == 1 && names.values[0].empty())) {
    plan.problems.push_back(reader.failed() ? line_text(reader.error_line()) + ": " + reader.error()
                                            : "line 1: the first row must name the fields");
    return plan;
  }

  // Which column holds which field.
  const int count = fields.count;
  std::vector<int> column_of(static_cast<size_t>(count), -1);
  for (size_t column = 0; column < names.values.size(); ++column) {
    const std::string where = line_text(names.line) + ": column " + std::to_string(column + 1);
    std::string name;
    std::string ignored;
    int field = -1;
    bool ambiguous = false;
    if (choice.in_order) {
      field = column < static_cast<size_t>(count) ? static_cast<int>(column) : -1;
    } else if (utf8_to_cp437(names.values[column], &name, &ignored)) {
      field = field_of_column(fields, column_of, name, &ambiguous);
    }
    if (ambiguous) {
      plan.problems.push_back(where + " (" + names.values[column] +
                              ") names several fields that differ in letter case only");
    } else if (field < 0 && !choice.ignore_extra) {
      plan.problems.push_back(where + " names no field: " + names.values[column]);
    } else if (field >= 0 && column_of[field] >= 0) {
      plan.problems.push_back(where + " names the field " + names.values[column] + " again");
    } else if (field >= 0) {
      column_of[field] = static_cast<int>(column);
    }
  }
  if (plan.problems.empty() &&
      std::all_of(column_of.begin(), column_of.end(), [](int column) { return column < 0; })) {
    plan.problems.push_back(line_text(names.line) + ": no column names a field");
  }
  if (!plan.problems.empty()) return plan;

  // Each row becomes its data record and the index keys of its entry at once.
  // Room for a record per line (and the end marker behind them), so the bytes are never moved.
  const auto lines = static_cast<size_t>(std::count(csv_text.begin(), csv_text.end(), '\n'));
  plan.data.reserve((lines + 2) * static_cast<size_t>(fields.data_length));
  plan.keys.reserve((lines + 1) * static_cast<size_t>(fields.index_length - 4));
  const std::string blanks(
      static_cast<size_t>(*std::max_element(fields.widths.begin(), fields.widths.end())), ' ');
  std::string value;
  std::vector<int> empty_lines;  // empty rows not yet known to be followed by another row
  int cut_values = 0;
  CsvRow row;
  auto take = [&](const CsvRow& taken) {
    if (taken.values.size() != names.values.size()) {
      plan.problems.push_back(
          line_text(taken.line) + ": " +
          counted(static_cast<long long>(taken.values.size()), "value", "values") + ", not " +
          std::to_string(names.values.size()));
      return;
    }
    const size_t record_start = plan.data.size();
    const size_t keys_start = plan.keys.size();
    for (int i = 0; i < count; ++i) {
      // A field no column names stays empty.
      const std::string_view given =
          column_of[i] < 0 ? std::string_view() : std::string_view(taken.values[column_of[i]]);
      const std::string problem = value_problem(fields, i, given, choice.cut, &value, &cut_values);
      if (!problem.empty()) {
        plan.problems.push_back(line_text(taken.line) + ": " + problem);
        continue;
      }
      const auto width = static_cast<size_t>(fields.widths[i]);
      plan.data += value;
      plan.data.append(blanks, 0, width - value.size());
      // The index key: the value's first two characters, a blank behind a single one.
      const std::string_view fitted = std::string_view(plan.data).substr(plan.data.size() - width);
      plan.keys += fitted[0];
      plan.keys += width > 1 ? fitted[1] : ' ';
    }
    plan.data += '\r';
    if (!plan.problems.empty()) {
      plan.data.resize(record_start);
      plan.keys.resize(keys_start);
      return;
    }
    ++plan.count;
  };
  while (reader.next(&row)) {
    // Empty lines at the end are no rows, as every CSV reader takes them.
    if (row.blank) {
      empty_lines.push_back(row.line);
      continue;
    }
    for (int line : empty_lines) take(CsvRow{line, {std::string()}});
    empty_lines.clear();
    take(row);
  }
  if (reader.failed()) {
    plan.problems.push_back(line_text(reader.error_line()) + ": " + reader.error());
  }
  if (!plan.problems.empty()) {
    plan.data.clear();
    plan.keys.clear();
    plan.count = 0;
  }
  plan.cut_values = plan.problems.empty() ? cut_values : 0;
  return plan;
}

}  // namespace manager

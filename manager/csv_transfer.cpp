#include "manager/csv_transfer.h"

#include "files/dos_names.h"
#include "manager/cp437_text.h"
#include "manager/csv.h"

namespace manager {

namespace {

std::string without_trailing_blanks(std::string_view value) {
  const size_t end = value.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1));
}

bool is_numeric_field(std::string_view name) {
  return !name.empty() && name.back() == '#';
}

bool numeric_character(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+' || c == ' ';
}

std::string line_text(int line) {
  return "line " + std::to_string(line);
}

// The PC form of one value of row `line`, or a problem.
std::string value_problem(const database::FieldList& fields, int field, std::string_view utf8,
                          std::string* value) {
  const std::string& name = fields.names[field];
  const std::string where = "field " + cp437_to_utf8(name) + " ";
  std::string problem;
  if (!utf8_to_cp437(utf8, value, &problem)) return where + problem;
  for (char c : *value) {
    if (is_control_code(static_cast<unsigned char>(c))) {
      return where + "holds a control character (a line end, a tab, ...)";
    }
  }
  *value = without_trailing_blanks(*value);
  const int width = fields.widths[field];
  if (value->size() > static_cast<size_t>(width)) {
    return where + "has " + std::to_string(value->size()) + " characters, more than its width " +
           std::to_string(width);
  }
  if (is_numeric_field(name)) {
    for (char c : *value) {
      if (!numeric_character(c)) {
        return where + "is numeric and holds " + cp437_to_utf8(std::string(1, c)) +
               " (only digits, -, ., + and blanks)";
      }
    }
  }
  if (field == 0 && !value->empty() && value->front() == database::kEndMarkerChar) {
    return where + "begins with \\, which marks the end of the records";
  }
  return {};
}

// The field the column named `name` stands for, given the columns the fields have already
// (`column_of`, -1 for none): the first field of exactly that name without a column, so that a
// header naming a field twice is matched by position; else, when no field has that exact name,
// the field whose name differs in letter case only. A field already taken when every candidate
// is (the name given again); -1 when no field has the name; *ambiguous when fields of several
// names differ from it in letter case only.
int field_of_column(const database::FieldList& fields, const std::vector<int>& column_of,
                    std::string_view name, bool* ambiguous) {
  int taken = -1;
  for (int i = 0; i < fields.count; ++i) {
    if (fields.names[i] != name) continue;
    if (column_of[i] < 0) return i;
    taken = i;
  }
  if (taken >= 0) return taken;
  const std::string* other = nullptr;
  for (int i = 0; i < fields.count; ++i) {
    if (!files::equal_ignoring_case(fields.names[i], name)) continue;
    if (other != nullptr && *other != fields.names[i]) {
      *ambiguous = true;
      return -1;
    }
    other = &fields.names[i];
    if (taken < 0 || (column_of[taken] >= 0 && column_of[i] < 0)) taken = i;
  }
  return taken;
}

}  // namespace

std::string export_csv(const database::FieldList& fields,
                       const std::vector<std::vector<std::string>>& records) {
  std::vector<std::string> names;
  for (const std::string& name : fields.names) names.push_back(cp437_to_utf8(name));
  std::string text = csv_row(names);
  for (const std::vector<std::string>& record : records) {
    std::vector<std::string> values;
    for (const std::string& value : record) {
      values.push_back(cp437_to_utf8(without_trailing_blanks(value)));
    }
    text += csv_row(values);
  }
  return text;
}

ImportPlan plan_import(const database::FieldList& fields, std::string_view csv_text) {
  ImportPlan plan;
  CsvText csv = parse_csv(csv_text);
  // Empty lines at the end are no rows, as every CSV reader takes them.
  while (!csv.rows.empty() && csv.rows.back().values.size() == 1 &&
         csv.rows.back().values[0].empty()) {
    csv.rows.pop_back();
  }
  if (!csv.ok) {
    plan.problems.push_back(line_text(csv.error_line) + ": " + csv.error);
    return plan;
  }
  if (csv.rows.empty()) {
    plan.problems.push_back("line 1: the first row must name the fields");
    return plan;
  }

  // Which column holds which field.
  const int count = fields.count;
  std::vector<int> column_of(static_cast<size_t>(count), -1);
  const CsvRow& names = csv.rows.front();
  for (size_t column = 0; column < names.values.size(); ++column) {
    const std::string where = line_text(names.line) + ": column " + std::to_string(column + 1);
    std::string name;
    std::string ignored;
    int field = -1;
    bool ambiguous = false;
    if (utf8_to_cp437(names.values[column], &name, &ignored)) {
      field = field_of_column(fields, column_of, name, &ambiguous);
    }
    if (ambiguous) {
      plan.problems.push_back(where + " (" + names.values[column] +
                              ") names several fields that differ in letter case only");
    } else if (field < 0) {
      plan.problems.push_back(where + " names no field: " + names.values[column]);
    } else if (column_of[field] >= 0) {
      plan.problems.push_back(where + " names the field " + names.values[column] + " again");
    } else {
      column_of[field] = static_cast<int>(column);
    }
  }
  for (int i = 0; i < count; ++i) {
    if (column_of[i] < 0) {
      plan.problems.push_back(line_text(names.line) + ": no column names the field " +
                              cp437_to_utf8(fields.names[i]));
    }
  }
  if (!plan.problems.empty()) return plan;

  for (size_t r = 1; r < csv.rows.size(); ++r) {
    const CsvRow& row = csv.rows[r];
    if (row.values.size() != names.values.size()) {
      plan.problems.push_back(line_text(row.line) + ": " + std::to_string(row.values.size()) +
                              " values, not " + std::to_string(names.values.size()));
      continue;
    }
    std::vector<std::string> record(static_cast<size_t>(count));
    bool good = true;
    for (int i = 0; i < count; ++i) {
      std::string value;
      std::string problem = value_problem(fields, i, row.values[column_of[i]], &value);
      if (!problem.empty()) {
        plan.problems.push_back(line_text(row.line) + ": " + problem);
        good = false;
        continue;
      }
      record[i] = database::fit_to_width(value, fields.widths[i]);
    }
    if (good) {
      plan.records.push_back(std::move(record));
      plan.lines.push_back(row.line);
    }
  }
  if (!plan.problems.empty()) {
    plan.records.clear();
    plan.lines.clear();
  }
  return plan;
}

}  // namespace manager

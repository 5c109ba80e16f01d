// SPDX-License-Identifier: MIT
#include "manager/operations/restructuring.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "database/formats.h"
#include "files/numbers.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/csv_transfer.h"
#include "manager/operations/database_files.h"
#include "manager/operations/database_rewrite.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

// Old fields the new list takes values from, by position from 0; -1 for a new, empty field.
constexpr int kNewField = -1;

// Blanks that only fill up the old width must not count when a value is measured against its new
// width: "AB   " fits a field of 2.
std::string_view without_trailing_blanks(std::string_view value) {
  const size_t end = value.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
}

std::string field_text(const NewField& field) {
  return cp437_to_utf8(field.name) + ":" + std::to_string(field.width);
}

// "2, 5 and 9", at most ten of them and how many more.
std::string positions_text(const std::vector<int>& positions) {
  constexpr size_t kShownPositions = 10;
  std::string text;
  // The last position gets " and " only when all are shown. Twelve positions give ten joined by
  // commas, then " and 2 more".
  const size_t shown_count = std::min(positions.size(), kShownPositions);
  for (size_t i = 0; i < shown_count; ++i) {
    if (i > 0) text += i + 1 == positions.size() ? " and " : ", ";
    text += std::to_string(positions[i]);
  }
  if (positions.size() > shown_count) {
    text += " and " + std::to_string(positions.size() - shown_count) + " more";
  }
  return text;
}

// The characters of a UTF-8 text, for lining texts up.
size_t characters(std::string_view utf8) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a letter written
  // in two bytes counts once.
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

std::string names_text(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + cp437_to_utf8(name);
  return text;
}

// What the rewrite works out: the new files, or the problems that refuse it.
struct Rewritten {
  // When this is not empty, `content` is left empty and must not be written.
  std::vector<std::string> problems;
  DatabaseContent content;
  int values_cut = 0;
};

// The database `db` (consistent) with the fields `fields`, each taking the values of the old field
// `sources[i]`.
Rewritten rewrite_records(const LoadedDatabase& db, const database::FieldList& fields,
                          const std::vector<int>& sources, bool cut) {
  // Two passes: the first fits every value to its new field and gathers all problems, the second
  // builds the three files, and only when there are none.
  Rewritten out;
  const database::FieldList& old = db.fields;
  const int end = db.consistency.end_position;
  const auto length = static_cast<size_t>(old.data_length);
  const auto entry_length = static_cast<size_t>(old.index_length);
  // The position (from 1) at which the index first shows each data record; 0 for none.
  std::vector<int> numbers;
  // A record number may lie beyond the end marker's position. With the marker at 4 and entries
  // naming 1, 2 and 5, the data file is rewritten up to record 5, and record 3, which no entry
  // names, is carried along.
  int last = end;
  for (int position = 1; position < end; ++position) {
    const std::string_view entry = std::string_view(db.index).substr(
        static_cast<size_t>(position - 1) * entry_length, entry_length);
    const int number = files::round_to_whole(database::index_entry_record_number(entry));
    numbers.push_back(number);
    last = std::max(last, number);
  }
  std::vector<int> shown_at(static_cast<size_t>(last) + 1, 0);
  // Going backwards lets the earliest position win when several entries name one record: for
  // numbers 2, 1, 2, record 2 is first given position 3, then 1.
  for (size_t i = numbers.size(); i-- > 0;) {
    shown_at[static_cast<size_t>(numbers[i])] = static_cast<int>(i) + 1;
  }

  std::vector<std::vector<int>> too_long(fields.widths.size());
  std::vector<std::vector<int>> not_numbers(fields.widths.size());
  std::vector<int> reads_deleted;
  std::vector<int> reads_as_end;
  // Indexed by data record number, so slot 0 and the end marker's slot stay empty.
  std::vector<std::vector<std::string>> new_values(static_cast<size_t>(last) + 1);
  for (int number = 1; number <= last; ++number) {
    if (number == end) continue;
    const std::vector<std::string> values = database::split_data_record(
        old, std::string_view(db.data).substr(static_cast<size_t>(number - 1) * length, length));
    // Judged by the old first field, before the values move: the new first field may come from
    // elsewhere and not show the mark.
    const bool deleted = database::is_deleted_record(values[0]);
    const int position = shown_at[static_cast<size_t>(number)];
    std::vector<std::string>& record = new_values[static_cast<size_t>(number)];
    for (size_t i = 0; i < sources.size(); ++i) {
      const auto width = static_cast<size_t>(fields.widths[i]);
      std::string_view value;
      if (sources[i] != kNewField) {
        value = without_trailing_blanks(values[static_cast<size_t>(sources[i])]);
      }
      // Problems name index positions, so only records the index shows are counted. The first
      // field of a deleted record is overwritten with the mark below, so nothing of it counts as
      // cut. The count is kept with or without `cut`.
      if (value.size() > width && position > 0 && !(deleted && i == 0)) {
        too_long[i].push_back(position);
        ++out.values_cut;
      }
      // The new name decides whether a field is numeric, and the value is tested at its full
      // length, before any cut. An empty value passes, so a newly added numeric field raises no
      // problem.
      if (position > 0 && !deleted && is_numeric_field(fields.names[i]) &&
          !std::all_of(value.begin(), value.end(), numeric_character)) {
        not_numbers[i].push_back(position);
      }
      record.push_back(database::fit_to_width(value, static_cast<int>(width)));
    }
    // The mark has to fill the new first field: if its width goes from 8 to 3, the record begins
    // with three mark characters instead of eight.
    if (deleted) {
      record[0] = std::string(static_cast<size_t>(fields.widths[0]), database::kDeletedChar);
    } else if (position > 0 && database::is_deleted_record(record[0])) {
      reads_deleted.push_back(position);
    } else if (position > 0 && database::is_end_marker(record[0])) {
      reads_as_end.push_back(position);
    }
  }
  // The records were visited in data order, so the positions are sorted before they are listed.
  // `cut` lifts only this problem; the ones below refuse the rewrite in any case.
  for (size_t i = 0; i < too_long.size(); ++i) {
    std::sort(too_long[i].begin(), too_long[i].end());
    if (!cut && !too_long[i].empty()) {
      out.problems.push_back("field " + cp437_to_utf8(fields.names[i]) + ": record" +
                             (too_long[i].size() == 1 ? " " : "s ") + positions_text(too_long[i]) +
                             (too_long[i].size() == 1 ? " holds a value" : " hold values") +
                             " longer than " + std::to_string(fields.widths[i]) +
                             " characters (--cut cuts them)");
    }
  }
  for (size_t i = 0; i < not_numbers.size(); ++i) {
    std::sort(not_numbers[i].begin(), not_numbers[i].end());
    if (!not_numbers[i].empty()) {
      out.problems.push_back("field " + cp437_to_utf8(fields.names[i]) + " is numeric: record" +
                             (not_numbers[i].size() == 1 ? " " : "s ") +
                             positions_text(not_numbers[i]) +
                             (not_numbers[i].size() == 1 ? " holds" : " hold") +
                             " other characters than digits, -, ., + and blanks");
    }
  }
  std::sort(reads_deleted.begin(), reads_deleted.end());
  std::sort(reads_as_end.begin(), reads_as_end.end());
  if (!reads_deleted.empty()) {
    out.problems.push_back("record" + std::string(reads_deleted.size() == 1 ? " " : "s ") +
                           positions_text(reads_deleted) +
                           " would read as deleted: the new field 1 would be all /");
  }
  if (!reads_as_end.empty()) {
    out.problems.push_back("record" + std::string(reads_as_end.size() == 1 ? " " : "s ") +
                           positions_text(reads_as_end) +
                           " would begin with \\, which marks the end of the records");
  }
  if (!out.problems.empty()) return out;

  out.content.header = database::header_file_text(fields);
  // Every record keeps its number and the end marker its place, so the numbers in the index
  // entries stay valid. Only the lengths change.
  for (int number = 1; number <= last; ++number) {
    out.content.data += number == end ? database::data_end_marker(fields.data_length)
                                      : database::build_data_record(
                                            fields, new_values[static_cast<size_t>(number)]);
  }
  // The entries keep their old order, and each gets its keys from the new values, since the fields
  // the keys are made from may have changed.
  for (const int number : numbers) {
    out.content.index +=
        database::build_index_entry(new_values[static_cast<size_t>(number)], number);
  }
  out.content.index += database::index_end_marker(fields.index_length);
  return out;
}

}  // namespace

// An old name is tried whole first, so a field whose own name contains = can still be kept.
// Otherwise the text splits at the first =: "TOWN=CITY" gives a field TOWN with the values of
// CITY. Without an =, the field is new and `from` is empty. Whether the name behind the = exists
// is left to the caller.
RestructuredField restructured_field(const std::vector<std::string>& old_names,
                                     const std::string& text, int width) {
  const auto is_old = [&](std::string_view name) {
    return std::find(old_names.begin(), old_names.end(), name) != old_names.end();
  };
  if (is_old(text)) return {{text, width}, text};
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return {{text, width}, ""};
  return {{text.substr(0, equals), width}, text.substr(equals + 1)};
}

RestructureResult restructure_database(program::Runtime& rt, const DatabaseName& name,
                                       const std::vector<NewField>& fields,
                                       const RestructureOptions& options, files::LockWait wait) {
  // The lock is taken before the files are read and is the same one the rewrite uses, so the new
  // files are worked out from the state they replace. Consistency is required next because
  // rewrite_records relies on the end position and on the record numbers in the index.
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  const LoadedDatabase db = load_database(lock);
  require_consistent(db);

  RestructureResult result;
  for (int i = 0; i < db.fields.count; ++i) {
    result.old_fields.push_back({db.fields.names[i], db.fields.widths[i]});
  }
  std::vector<int> sources;
  std::vector<NewField> new_list;
  for (const NewField& asked : fields) {
    RestructuredField field = restructured_field(db.fields.names, asked.name, asked.width);
    int source = kNewField;
    // An empty `from` leaves the source at kNewField, which gives blank values. Several new fields
    // may name the same old one; each then takes its values.
    if (!field.from.empty()) {
      const auto found = std::find(db.fields.names.begin(), db.fields.names.end(), field.from);
      if (found == db.fields.names.end()) {
        throw Refusal{cp437_to_utf8(field.from) + " is not a field of " + shown(name) + " (" +
                      names_text(db.fields.names) + ")"};
      }
      source = static_cast<int>(found - db.fields.names.begin());
    }
    sources.push_back(source);
    // The field is copied into the list before the move on the next line empties it.
    new_list.push_back(field.field);
    result.new_fields.push_back(std::move(field));
  }
  // The new list must pass before new_field_list builds on it. All its problems go into one
  // message, one to a line. This refusal is thrown in a dry run too.
  if (const std::vector<std::string> problems = field_list_problems(new_list); !problems.empty()) {
    std::string message;
    for (const std::string& problem : problems) message += (message.empty() ? "" : "\n") + problem;
    throw Refusal{message};
  }
  result.records = db.consistency.end_position - 1;
  Rewritten rewritten = program::run_step(rt, step::kGatherRecords, [&] {
    return rewrite_records(db, new_field_list(new_list), sources, options.cut);
  });
  // Problems found in the records are gathered in the result, so that a dry run can return them
  // along with the field lists and the count of cut values. Only a real run throws them, before
  // anything is written.
  for (const std::string& problem : rewritten.problems) {
    if (!result.refusal.empty()) result.refusal += "\n";
    result.refusal += shown(name) + ": " + problem;
  }
  result.values_cut = rewritten.values_cut;
  if (options.dry_run) return result;
  if (!result.refusal.empty()) throw Refusal{result.refusal};
  rewrite_database(lock, std::move(rewritten.content));
  return result;
}

// One row for each new field in the new order, with "-" on the left when it takes no old values,
// then the old fields that no new one draws on. A renamed field shows its old name on the left.
std::vector<std::string> field_lists_side_by_side(const RestructureResult& result) {
  std::vector<std::pair<std::string, std::string>> rows = {{"old fields", "new fields"}};
  for (const RestructuredField& field : result.new_fields) {
    std::string old = "-";
    for (const NewField& old_field : result.old_fields) {
      if (!field.from.empty() && old_field.name == field.from) old = field_text(old_field);
    }
    rows.emplace_back(old, field_text(field.field));
  }
  for (const NewField& old_field : result.old_fields) {
    const bool kept =
        std::any_of(result.new_fields.begin(), result.new_fields.end(),
                    [&](const RestructuredField& field) { return field.from == old_field.name; });
    if (!kept) rows.emplace_back(field_text(old_field), "(dropped)");
  }
  // The width is measured in characters, as bytes would misalign names with letters outside ASCII.
  // The left column is at least as wide as any text in it, so the padding is two blanks or more
  // and the unsigned subtraction cannot wrap. With the heading "old fields" as the longest text,
  // the right column starts after 12 characters.
  size_t left = 0;
  for (const auto& row : rows) left = std::max(left, characters(row.first));
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    lines.push_back(row.first + std::string(left + 2 - characters(row.first), ' ') + row.second);
  }
  return lines;
}

}  // namespace manager

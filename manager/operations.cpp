#include "manager/operations.h"

#include <algorithm>

#include "console/failure.h"
#include "manager/cp437_text.h"
#include "manager/csv_transfer.h"

namespace manager {

namespace {

void require_consistent(const LoadedDatabase& db) {
  if (db.index_place.exists && db.consistency.consistent) return;
  if (!db.index_place.exists) {
    throw Refusal{db.name.text() + " has no index file: build its index first"};
  }
  throw Refusal{db.name.text() + " is not consistent (" + db.consistency.problems.front() +
                "): check it first"};
}

std::string field_names_text(const database::Header& header) {
  std::string text;
  for (const std::string& name : header.names) {
    text += (text.empty() ? "" : ", ") + cp437_to_utf8(name);
  }
  return text;
}

size_t offset_of(int position, int length) {
  return static_cast<size_t>(position - 1) * static_cast<size_t>(length);
}

}  // namespace

LoadedDatabase load_database(const Env& env, const DatabaseName& name) {
  LoadedDatabase db;
  db.name = name;
  db.header = load_field_list(env, name);
  db.folder = drive_folder_of(env, name);
  db.data_place = database_file(env, name, "DTA");
  if (!db.data_place.exists) throw Refusal{name.text() + " has no data file " + name.file("DTA")};
  db.data = read_whole_file(env, db.data_place.path);
  db.index_place = database_file(env, name, "INX");
  if (db.index_place.exists) db.index = read_whole_file(env, db.index_place.path);
  db.consistency = database::check_consistency(db.header, db.index, db.data);
  return db;
}

void create_database(const Env& env, const DatabaseName& name,
                     const std::vector<NewField>& fields) {
  const std::vector<std::string> problems = field_list_problems(fields);
  if (!problems.empty()) {
    std::string message;
    for (const std::string& problem : problems) message += (message.empty() ? "" : "\n") + problem;
    throw Refusal{message};
  }
  const std::string folder = drive_folder_of(env, name);
  const files::FilePlace header_place = database_file(env, name, "HDR");
  const files::FilePlace data_place = database_file(env, name, "DTA");
  const files::FilePlace index_place = database_file(env, name, "INX");
  if (header_place.exists || data_place.exists || index_place.exists) {
    throw Refusal{name.text() + " already exists"};
  }
  database::Header header;
  for (const NewField& field : fields) {
    header.names.push_back(field.name);
    header.widths.push_back(field.width);
  }
  // The header comes last: a database is listed only once its other files are there.
  std::vector<std::string> written;
  try {
    write_file_durably(env, folder, data_place.path,
                       database::data_end_marker(database::data_record_length(header)));
    written.push_back(data_place.path);
    write_file_durably(env, folder, index_place.path,
                       database::index_end_marker(database::index_entry_length(header)));
    written.push_back(index_place.path);
    write_file_durably(env, folder, header_place.path, database::header_file_text(header));
  } catch (const console::Failure&) {
    for (const std::string& path : written) env.fs->remove(path);
    throw;
  }
}

int index_database(const Env& env, const DatabaseName& name, const Progress& progress) {
  const database::Header header = load_field_list(env, name);
  const files::FilePlace data_place = database_file(env, name, "DTA");
  if (!data_place.exists) throw Refusal{name.text() + " has no data file " + name.file("DTA")};
  const BuiltIndex built = build_index(header, read_whole_file(env, data_place.path), progress);
  if (!built.problem.empty()) throw Refusal{name.text() + ": " + built.problem};
  const files::FilePlace index_place = database_file(env, name, "INX");
  write_file_durably(env, drive_folder_of(env, name), index_place.path, built.bytes);
  return built.records;
}

void sort_database(const Env& env, const DatabaseName& name, std::string_view field_name,
                   const Progress& progress) {
  const LoadedDatabase db = load_database(env, name);
  const auto found = std::find(db.header.names.begin(), db.header.names.end(), field_name);
  if (found == db.header.names.end()) {
    throw Refusal{cp437_to_utf8(field_name) + " is not a field of " + name.text() + " (" +
                  field_names_text(db.header) + ")"};
  }
  require_consistent(db);
  const int field = static_cast<int>(found - db.header.names.begin());
  const std::string sorted =
      sorted_index(db.header, db.index, db.data, db.consistency.end_position, field, progress);
  write_file_durably(env, db.folder, db.index_place.path, sorted);
}

CheckResult check_database(const Env& env, const DatabaseName& name) {
  const LoadedDatabase db = load_database(env, name);
  CheckResult result;
  const int widest = widest_field(db.header.field_count());
  for (int i = 0; i < db.header.field_count(); ++i) {
    if (db.header.widths[i] > widest) {
      result.problems.push_back("field " + cp437_to_utf8(db.header.names[i]) + " is " +
                                std::to_string(db.header.widths[i]) + " wide, more than the " +
                                std::to_string(widest) + " the record form shows");
    }
  }
  if (!db.index_place.exists) {
    result.problems.push_back("there is no index file " + name.file("INX"));
    return result;
  }
  result.records = std::max(db.consistency.end_position - 1, 0);
  for (const std::string& problem : db.consistency.problems) result.problems.push_back(problem);
  return result;
}

std::string export_database(const Env& env, const DatabaseName& name) {
  const LoadedDatabase db = load_database(env, name);
  require_consistent(db);
  std::vector<std::vector<std::string>> records;
  for (const std::string& entry : index_entries(db.header, db.index, db.consistency.end_position)) {
    records.push_back(record_of_entry(db.header, db.data, entry));
  }
  return export_csv(db.header, records);
}

ImportResult import_database(const Env& env, const DatabaseName& name, std::string_view csv_text) {
  const LoadedDatabase db = load_database(env, name);
  require_consistent(db);
  ImportResult result;
  const ImportPlan plan = plan_import(db.header, csv_text);
  if (!plan.problems.empty()) {
    result.problems = plan.problems;
    return result;
  }
  const int position = db.consistency.end_position;  // the first new record goes here
  const int room = std::max(kMostRecords - (position - 1), 0);
  const int count = std::min(static_cast<int>(plan.records.size()), room);
  if (count < static_cast<int>(plan.records.size())) result.first_line_left = plan.lines[count];
  if (count == 0) return result;

  const int record_length = database::data_record_length(db.header);
  const int entry_length = database::index_entry_length(db.header);
  std::string data_block;
  std::string later_entries;
  std::string first_entry;
  for (int i = 0; i < count; ++i) {
    data_block += database::build_data_record(db.header, plan.records[i]);
    const std::string entry = database::build_index_entry(plan.records[i], position + i);
    (i == 0 ? first_entry : later_entries) += entry;
  }
  data_block += database::data_end_marker(record_length);
  const int end = position + count;
  bool entry_on_old_marker = false;
  try {
    // Until the entry on the old end marker is written, the old end marker hides everything new.
    write_in_place(env, db.data_place.path, offset_of(position, record_length), data_block);
    write_in_place(env, db.index_place.path, offset_of(end, entry_length),
                   database::index_end_marker(entry_length));
    if (!later_entries.empty()) {
      write_in_place(env, db.index_place.path, offset_of(position + 1, entry_length),
                     later_entries);
    }
    entry_on_old_marker = true;
    write_in_place(env, db.index_place.path, offset_of(position, entry_length), first_entry);
  } catch (const console::Failure&) {
    // The old end marker of the data file back where the index still has its own. Once the entry
    // on it may have been written, the new record stays: either index then loads.
    if (entry_on_old_marker) throw;
    try {
      write_in_place(env, db.data_place.path, offset_of(position, record_length),
                     database::data_end_marker(record_length));
    } catch (const console::Failure&) {
    }
    throw;
  }
  result.added = count;
  return result;
}

}  // namespace manager

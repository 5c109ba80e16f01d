// SPDX-License-Identifier: MIT
// Writes the databases bench/run measures into a drive folder, all of records of 507 bytes
// (NAME 20, KEY 6, CITY 20, and ten lines of notes N1 to N10 of 46):
//   BIG   9999 records, the index in KEY order (the data file's order), every tenth record
//         marked deleted (field 1 all "/");
//   SHUF  the same records, the index in a shuffled order;
//   SORT  the same records, for KALIDOR's sort (its index is put back before every round);
//   ONE   one record;
// and beside them rows.csv (the 9999 records as CSV with a row of field names, for import) and
// names.txt (field 1 of every record, one a line: what GNU sort sorts in KALIDOR's place).
// A fixed seed, so every run measures the same bytes.
// Usage: make_bench_database FOLDER

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "database/formats.h"

namespace {

constexpr int kRecords = 9999;
constexpr int kDeletedEvery = 10;
constexpr int kNoteLines = 10;

using Record = std::vector<std::string>;

// The fields: NAME, KEY, CITY and the kNoteLines lines of notes.
const database::FieldList& fields() {
  static const database::FieldList list = database::make_field_list(
      {"NAME", "KEY", "CITY", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N10"},
      {20, 6, 20, 46, 46, 46, 46, 46, 46, 46, 46, 46, 46});
  return list;
}

// Record k (from 1): a random name, a key that grows with k (two letters, four digits), a city
// and lines of notes.
Record make_record(int k, std::mt19937& random) {
  std::uniform_int_distribution<int> letter(0, 25);
  std::bernoulli_distribution upper_case(0.5);
  std::string name;
  for (int i = 0; i < 12; ++i)
    name += static_cast<char>((upper_case(random) ? 'A' : 'a') + letter(random));
  const int group = (k - 1) / 15;
  char key[8];
  std::snprintf(key, sizeof key, "%c%c%04d", 'A' + group / 26 % 26, 'A' + group % 26, k % 10000);
  Record record = {name, key, "CITY " + std::to_string(k % 700)};
  for (int line = 1; line <= kNoteLines; ++line) {
    record.push_back("LINE " + std::to_string(line) + " OF THE NOTES OF RECORD " +
                     std::to_string(k));
  }
  return record;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The database NAME of `records`, its index in `order` (positions into `records`, from 0).
bool write_database(const std::string& folder, const std::string& name,
                    const std::vector<Record>& records, const std::vector<int>& order) {
  const database::FieldList& header = fields();
  std::string data;
  for (const Record& values : records) data += database::build_data_record(header, values);
  data += database::data_end_marker(header.data_length);
  std::string index;
  for (int position : order) {
    Record fitted;
    for (int i = 0; i < header.count; ++i) {
      fitted.push_back(database::fit_to_width(records[position][i], header.widths[i]));
    }
    index += database::build_index_entry(fitted, position + 1);
  }
  index += database::index_end_marker(header.index_length);
  const std::string base = folder + "/" + name;
  return write_file(base + ".HDR", database::header_file_text(header)) &&
         write_file(base + ".DTA", data) && write_file(base + ".INX", index);
}

std::vector<int> in_order(size_t count) {
  std::vector<int> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<int>(i);
  return order;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::mt19937 random(42);
  std::vector<Record> records;
  std::string csv = "NAME,KEY,CITY";
  for (int line = 1; line <= kNoteLines; ++line) csv += ",N" + std::to_string(line);
  csv += "\n";
  std::string names;
  for (int k = 1; k <= kRecords; ++k) {
    records.push_back(make_record(k, random));
    const Record& r = records.back();
    for (size_t i = 0; i < r.size(); ++i) csv += (i == 0 ? "" : ",") + r[i];
    csv += "\n";
  }
  std::vector<Record> marked = records;
  for (int k = kDeletedEvery; k <= kRecords; k += kDeletedEvery) {
    marked[k - 1][0] = std::string(20, database::kDeletedChar);
  }
  for (const Record& r : marked) names += database::fit_to_width(r[0], 20) + "\n";

  std::vector<int> shuffled = in_order(marked.size());
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  const bool written = write_database(folder, "BIG", marked, in_order(marked.size())) &&
                       write_database(folder, "SHUF", marked, shuffled) &&
                       write_database(folder, "SORT", marked, in_order(marked.size())) &&
                       write_database(folder, "ONE", {records[0]}, in_order(1)) &&
                       write_file(folder + "/rows.csv", csv) &&
                       write_file(folder + "/names.txt", names);
  if (!written) {
    std::fprintf(stderr, "cannot write the databases into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}

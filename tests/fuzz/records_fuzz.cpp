// SPDX-License-Identifier: MIT
// Fuzz target: reading index entries and data records. The input gives a header (byte 1: the
// field count, then one width byte per field, read as a signed number so that widths below 1
// come too), then the index file's bytes up to the first byte 0xFF and the data file's bytes after
// it. The consistency check never reads outside the files and says why it refuses them; over
// files it accepts, every entry's record is found as the readers find it and splits into values
// that build the same record again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/consistency.h"
#include "database/formats.h"
#include "errors/failure.h"
#include "files/numbers.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int kOverflow = 6;

// The data record number of an entry as the readers take it, or false after error 6.
bool record_number(std::string_view entry, int* number) {
  try {
    *number = files::round_to_whole(database::index_entry_record_number(entry));
    return true;
  } catch (const errors::Failure& failure) {
    FUZZ_CHECK(failure.error_number == kOverflow, "an entry's number fails only with overflow");
    return false;
  }
}

// Entry or record `position` (from 1) of `bytes`, of `length` bytes; empty beyond the end.
std::string_view record_at(std::string_view bytes, int position, int length) {
  size_t offset = static_cast<size_t>(position - 1) * static_cast<size_t>(length);
  if (offset >= bytes.size()) return {};
  return bytes.substr(offset, static_cast<size_t>(length));
}

void check_record(const database::FieldList& fields, std::string_view record) {
  const int record_length = fields.data_length;
  FUZZ_CHECK(record.size() == static_cast<size_t>(record_length), "a whole record is found");
  std::vector<std::string> values = database::split_data_record(fields, record);
  FUZZ_CHECK(values.size() == fields.widths.size(), "one value per field");
  // A width below 0 leaves no value as wide as its field: only safety is checked then.
  for (int width : fields.widths) {
    if (width < 0) return;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    FUZZ_CHECK(values[i].size() == static_cast<size_t>(fields.widths[i]),
               "a value is as wide as its field");
  }
  std::string rebuilt = database::build_data_record(fields, values);
  FUZZ_CHECK(rebuilt.substr(0, rebuilt.size() - 1) == record.substr(0, record.size() - 1),
             "the values build the same record");
  FUZZ_CHECK(!database::is_end_marker(record) || fields.widths[0] < 1,
             "an entry never names a record whose field 1 begins with \\");
}

void check_accepted(const database::FieldList& fields, std::string_view index,
                    std::string_view data, const database::Consistency& result) {
  const int entry_length = fields.index_length;
  const int record_length = fields.data_length;
  FUZZ_CHECK(result.end_position >= 1, "accepted files have an index end marker");
  FUZZ_CHECK(database::is_end_marker(record_at(index, result.end_position, entry_length)),
             "the end position holds the index end marker");
  for (int position = 1; position < result.end_position; ++position) {
    std::string_view entry = record_at(index, position, entry_length);
    FUZZ_CHECK(!database::is_end_marker(entry), "no end marker before the end position");
    int number = 0;
    FUZZ_CHECK(record_number(entry, &number), "an accepted entry has a record number");
    check_record(fields, record_at(data, number, record_length));
  }
  FUZZ_CHECK(database::is_end_marker(record_at(data, result.end_position, record_length)),
             "the data end marker stands at the end position");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t count = 1 + data[0] % database::kMaxFields;
  if (size < 1 + count) return 0;
  std::vector<std::string> names;
  std::vector<int> widths;
  for (size_t i = 0; i < count; ++i) {
    names.push_back('F' + std::to_string(i + 1));
    widths.push_back(static_cast<int8_t>(data[1 + i]));
  }
  const database::FieldList fields = database::make_field_list(std::move(names), std::move(widths));
  std::string_view files(reinterpret_cast<const char*>(data) + 1 + count, size - 1 - count);
  size_t split = files.find('\xff');
  std::string_view index = files.substr(0, split);
  std::string_view data_file =
      split == std::string_view::npos ? std::string_view() : files.substr(split + 1);

  // Every entry's number, as the readers take it, whatever the check says.
  const int entry_length = fields.index_length;
  for (int position = 1; !record_at(index, position, entry_length).empty(); ++position) {
    int number = 0;
    record_number(record_at(index, position, entry_length), &number);
  }

  database::Consistency result = database::check_consistency(fields, index, data_file);
  FUZZ_CHECK(result.consistent == result.problems.empty(), "refused files name their problems");
  if (result.consistent) check_accepted(fields, index, data_file, result);
  return 0;
}

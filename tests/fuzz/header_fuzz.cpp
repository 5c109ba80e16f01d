// Fuzz target: header file loading. Any bytes give a header, a refusal (a name without its width
// line) or error 6 for a width beyond the whole-number range. An accepted header writes back as
// a header file that reads as the same fields, and when its widths are usable its records and
// index entries have the lengths R and X and split back into the values they were built from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/failure.h"
#include "database/formats.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int kOverflow = 6;
constexpr size_t kLongestLine = 255;

// The one call into header loading: the header the bytes of a header file give, or nothing
// when they are refused.
std::optional<database::Header> load_header(std::string_view bytes) {
  database::Header header;
  try {
    if (!database::parse_header_text(bytes, &header)) return std::nullopt;
  } catch (const console::Failure& failure) {
    FUZZ_CHECK(failure.error_number == kOverflow, "a header fails only with overflow");
    return std::nullopt;
  }
  return header;
}

void check_fields(const database::Header& header) {
  FUZZ_CHECK(header.names.size() == header.widths.size(), "every name has a width");
  for (const std::string& name : header.names) {
    FUZZ_CHECK(name.size() <= kLongestLine, "a name is one line of at most 255 characters");
    FUZZ_CHECK(name.find_first_of(std::string_view("\r\0\x1a", 3)) == std::string::npos,
               "a name holds no carriage return, byte 0 or end of text");
  }
}

void check_written_back(const database::Header& header) {
  std::optional<database::Header> again = load_header(database::header_file_text(header));
  FUZZ_CHECK(again.has_value(), "a header written back is accepted");
  FUZZ_CHECK(again->names == header.names, "the names read back");
  FUZZ_CHECK(again->widths == header.widths, "the widths read back");
}

// Records of the fields' names as values: built and split by the widths.
void check_records(const database::Header& header) {
  const int count = header.field_count();
  if (count < 1 || count > database::kMaxFields) return;
  for (int width : header.widths) {
    if (width < 1 || width > 1000) return;
  }
  const int record_length = database::data_record_length(header);
  const int entry_length = database::index_entry_length(header);
  std::string record = database::build_data_record(header, header.names);
  FUZZ_CHECK(record.size() == static_cast<size_t>(record_length), "a record is R bytes");
  FUZZ_CHECK(record.back() == database::kCarriageReturn, "a record ends in a carriage return");
  std::vector<std::string> values = database::split_data_record(header, record);
  FUZZ_CHECK(values.size() == header.names.size(), "a record splits into one value per field");
  for (int i = 0; i < count; ++i) {
    FUZZ_CHECK(values[i] == database::fit_to_width(header.names[i], header.widths[i]),
               "a value splits back as it was stored");
  }
  std::string entry = database::build_index_entry(values, 9999);
  FUZZ_CHECK(entry.size() == static_cast<size_t>(entry_length), "an index entry is X bytes");
  FUZZ_CHECK(database::index_entry_record_number(entry) == 9999, "the record number reads back");
  std::string data_marker = database::data_end_marker(record_length);
  std::string index_marker = database::index_end_marker(entry_length);
  FUZZ_CHECK(data_marker.size() == record.size() && database::is_end_marker(data_marker),
             "the data end marker is one record");
  FUZZ_CHECK(index_marker.size() == entry.size() && database::is_end_marker(index_marker),
             "the index end marker is one entry");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<database::Header> header = load_header(bytes);
  if (!header) return 0;
  check_fields(*header);
  check_written_back(*header);
  check_records(*header);
  return 0;
}

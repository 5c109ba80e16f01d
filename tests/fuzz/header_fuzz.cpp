// Fuzz target: header file loading. The input is a header file's bytes, loaded as VESPRANO loads
// its database's header: it is refused (the "Can't use HDR file" notice, or the standard error
// report with error 6 "Overflow" or 62 "Input past end", and no other) or gives 1 to 42 fields
// of whole widths that the record form holds. A loaded header reads the same through the
// database layer's own header reader, writes back as a header file that loads as the same fields,
// and gives records of R and entries of X bytes that split back into their values.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "console/outcome.h"
#include "database/formats.h"
#include "entry/procedures.h"
#include "entry/vesprano.h"
#include "files/file_system.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/scripted_terminal.h"

namespace {

constexpr int kOverflow = 6;
constexpr int kInputPastEnd = 62;
constexpr size_t kLongestLine = 255;
constexpr char kDrive[] = "B";
constexpr char kHeaderPath[] = "B/FUZZ.HDR";

// Drive B holding one file, FUZZ.HDR, read only.
class OneHeaderFileSystem : public files::FileSystem {
 public:
  explicit OneHeaderFileSystem(std::string_view bytes) : bytes_(bytes) {}

  int open(const std::string& path, files::OpenHow how, int* handle) override {
    if (path != kHeaderPath) return ENOENT;
    if (how != files::OpenHow::kRead) return EROFS;
    *handle = 1;
    return 0;
  }
  int read(int, uint64_t offset, size_t count, std::string* out) override {
    *out = offset < bytes_.size() ? std::string(bytes_.substr(offset, count)) : std::string();
    return 0;
  }
  int write(int, uint64_t, std::string_view) override { return EROFS; }
  int size(int, uint64_t* size) override {
    *size = bytes_.size();
    return 0;
  }
  int sync(int) override { return 0; }
  int close(int) override { return 0; }
  int list(const std::string& folder, std::vector<std::string>* names) override {
    if (folder != kDrive) return ENOENT;
    *names = {"FUZZ.HDR"};
    return 0;
  }
  int kind(const std::string& path, files::FileKind* kind) override {
    *kind = path == kDrive        ? files::FileKind::kFolder
            : path == kHeaderPath ? files::FileKind::kFile
                                  : files::FileKind::kMissing;
    return 0;
  }
  int remove(const std::string&) override { return EROFS; }

 private:
  std::string_view bytes_;
};

// The one call into the programs' header loading: the fields VESPRANO loads from a header file
// of these bytes, or nothing when it refuses them.
std::optional<database::Header> load_header(std::string_view bytes) {
  OneHeaderFileSystem fs(bytes);
  testing_support::ScriptedTerminal terminal;
  entry::Vesprano v;
  console::start_console(v.rt.console, terminal);
  v.rt.files.fs = &fs;
  v.rt.files.drives.folder_b = kDrive;
  v.shared.database_name = "B:FUZZ";
  try {
    entry::load_header(v);
  } catch (const console::ProgramStop& stop) {
    const console::Outcome& outcome = stop.outcome;
    if (outcome.kind == console::StopKind::kErrorReport) {
      FUZZ_CHECK(outcome.error_number == kOverflow || outcome.error_number == kInputPastEnd,
                 "a header file is refused with overflow or input past end only");
    } else {
      FUZZ_CHECK(outcome.kind == console::StopKind::kEnded && outcome.exit_status != 0,
                 "a header the form cannot hold ends the program as failed");
    }
    return std::nullopt;
  }
  FUZZ_CHECK(v.field_count >= 1 && v.field_count <= database::kMaxFields, "1 to 42 fields");
  FUZZ_CHECK(v.field_names.size() == static_cast<size_t>(v.field_count) &&
                 v.field_widths.size() == v.field_names.size(),
             "every field has a name and a width");
  database::Header header;
  header.names = v.field_names;
  for (float width : v.field_widths) {
    FUZZ_CHECK(width >= 1 && width <= 66 && width == static_cast<int>(width),
               "widths are whole and fit the record form");
    header.widths.push_back(static_cast<int>(width));
  }
  return header;
}

// The database layer's reader of header text (used where no program runs): refused, error 6,
// or a header.
std::optional<database::Header> parse_header(std::string_view bytes) {
  database::Header header;
  try {
    if (!database::parse_header_text(bytes, &header)) return std::nullopt;
  } catch (const console::Failure& failure) {
    FUZZ_CHECK(failure.error_number == kOverflow, "header text fails only with overflow");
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

// Records of the fields' names as values: built and split by the widths.
void check_records(const database::Header& header) {
  const int count = header.field_count();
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

bool same_fields(const database::Header& a, const database::Header& b) {
  return a.names == b.names && a.widths == b.widths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::optional<database::Header> parsed = parse_header(bytes);
  if (parsed) {
    check_fields(*parsed);
    std::optional<database::Header> again = parse_header(database::header_file_text(*parsed));
    FUZZ_CHECK(again && same_fields(*again, *parsed), "header text written back reads the same");
  }

  std::optional<database::Header> loaded = load_header(bytes);
  if (!loaded) return 0;
  check_fields(*loaded);
  FUZZ_CHECK(parsed && same_fields(*parsed, *loaded),
             "the database layer reads a loaded header as the program does");
  std::optional<database::Header> again = load_header(database::header_file_text(*loaded));
  FUZZ_CHECK(again && same_fields(*again, *loaded), "a header written back loads the same");
  check_records(*loaded);
  return 0;
}

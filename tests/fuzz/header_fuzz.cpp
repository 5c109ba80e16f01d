// SPDX-License-Identifier: MIT
// Fuzz target: header file loading. The input is a header file's bytes, loaded by the programs'
// header loader under each program's limits: VESPRANO's (whole widths of at least 1, each read as
// a number item) and TORVALK's (any width, each a whole line rounded). The loader refuses it, stops
// with the standard error report (error 6 "Overflow" or 62 "Input past end", at the step of a name
// or a width, and no other), or gives at most 42 fields within the limits. A loaded field list
// written back as a header file loads as the same list, and gives records of R and entries of X
// bytes that split back into their values.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "database/formats.h"
#include "files/file_system.h"
#include "program/error_trap.h"
#include "program/header_loader.h"
#include "program/outcome.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/scripted_terminal.h"

namespace {

constexpr int kOverflow = 6;
constexpr int kInputPastEnd = 62;
constexpr size_t kLongestLine = 255;
constexpr char kDrive[] = "B";
constexpr char kHeaderName[] = "FUZZ.HDR";

// Step numbers of the loading, told apart in the error report.
constexpr program::HeaderSteps kSteps = {.open = 11, .at_end = 12, .name = 13, .width = 14};

// The limits each program loads its header under.
constexpr program::HeaderLimits kVespranoLimits = {.whole_widths = true, .min_width = 1};
constexpr program::HeaderLimits kTorvalkLimits = {.width_read = program::WidthRead::kWholeLine};

// Drive B holding one file, FUZZ.HDR, read only.
class OneHeaderFileSystem : public files::FileSystem {
 public:
  explicit OneHeaderFileSystem(std::string_view bytes) : bytes_(bytes) {}

  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    if (folder != kDrive || name != kHeaderName) return ENOENT;
    if (how != files::OpenHow::kRead) return EROFS;
    *handle = 1;
    return 0;
  }
  int open_path(const std::string&, files::OpenHow, int*) override { return ENOENT; }
  int open_output(const std::string&, files::OutputTarget*) override { return EROFS; }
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
    *names = {kHeaderName};
    return 0;
  }
  int kind(const std::string& path, files::FileKind* kind) override {
    *kind = path == kDrive ? files::FileKind::kFolder : files::FileKind::kMissing;
    return 0;
  }
  int entry_kind(const std::string& folder, const std::string& name,
                 files::FileKind* kind) override {
    *kind = folder == kDrive && name == kHeaderName ? files::FileKind::kFile
                                                    : files::FileKind::kMissing;
    return 0;
  }
  int remove(const std::string&, const std::string&) override { return EROFS; }
  int lock(int, files::LockKind, files::LockWait) override { return 0; }
  int unlock(int) override { return 0; }
  int lock_range(int, files::ByteRange, files::LockKind, files::LockWait) override { return 0; }
  int unlock_range(int, files::ByteRange) override { return 0; }
  int range_locked(int, files::ByteRange, files::LockKind, bool* locked,
                   files::ByteRange*) override {
    *locked = false;
    return 0;
  }
  int describe(int, files::FileFacts* facts) override {
    facts->kind = files::FileKind::kFile;
    facts->names = 1;
    return 0;
  }
  int duplicate(int handle, int* copy) override {
    *copy = handle;
    return 0;
  }
  int set_size(int, uint64_t) override { return EROFS; }
  int rename(const std::string&, const std::string&, const std::string&) override { return EROFS; }
  int sync_folder(const std::string&) override { return 0; }
  int identity(const std::string&, const std::string&, files::FileIdentity*) override {
    return ENOENT;
  }
  int map(int, uint64_t, const char**) override { return ENOTSUP; }
  int unmap(const char*, uint64_t) override { return EINVAL; }
  int linked(const std::string&, const std::string&, bool* linked) override {
    *linked = false;
    return 0;
  }
  int permissions(const std::string&, const std::string&, unsigned*) override { return ENOENT; }
  int set_permissions(int, unsigned) override { return EROFS; }

 private:
  std::string_view bytes_;
};

// The field list the header loader gives for a header file of these bytes, or nothing when it
// refuses them or stops with the standard error report.
std::optional<database::FieldList> load_header(std::string_view bytes,
                                               const program::HeaderLimits& limits) {
  OneHeaderFileSystem fs(bytes);
  testing_support::ScriptedTerminal terminal;
  program::Runtime rt;
  console::start_console(rt.console, terminal);
  rt.files.fs = &fs;
  rt.files.drives.folder_b = std::string(kDrive);
  try {
    std::optional<database::FieldList> fields =
        program::load_header(rt, "B:FUZZ", {.file = 1, .steps = kSteps, .limits = limits});
    FUZZ_CHECK(!rt.files.table[1].has_value(), "the header file is closed after loading");
    return fields;
  } catch (const program::ProgramStop& stop) {
    const program::Outcome& outcome = stop.outcome;
    FUZZ_CHECK(outcome.kind == program::StopKind::kErrorReport && outcome.exit_status != 0,
               "a header file that cannot be read stops with the standard error report");
    FUZZ_CHECK(outcome.error_number == kOverflow || outcome.error_number == kInputPastEnd,
               "a header file is refused with overflow or input past end only");
    FUZZ_CHECK(outcome.step_number == kSteps.name || outcome.step_number == kSteps.width,
               "only reading a name or a width fails");
    return std::nullopt;
  }
}

void check_fields(const database::FieldList& fields, const program::HeaderLimits& limits) {
  FUZZ_CHECK(fields.count <= database::kMaxFields, "at most 42 fields");
  FUZZ_CHECK(fields.names.size() == static_cast<size_t>(fields.count) &&
                 fields.widths.size() == fields.names.size(),
             "every field has a name and a width");
  for (const std::string& name : fields.names) {
    FUZZ_CHECK(name.size() <= kLongestLine, "a name is one line of at most 255 characters");
    FUZZ_CHECK(name.find_first_of(std::string_view("\r\0\x1a", 3)) == std::string::npos,
               "a name holds no carriage return, byte 0 or end of text");
  }
  for (int width : fields.widths) {
    FUZZ_CHECK(width >= limits.min_width, "no field is narrower than the limits allow");
    FUZZ_CHECK(!limits.whole_widths || width <= 32767, "a whole width is at most 32767");
  }
}

// Records of the fields' names as values: built and split by the widths.
void check_records(const database::FieldList& fields) {
  std::string record = database::build_data_record(fields, fields.names);
  FUZZ_CHECK(record.size() == static_cast<size_t>(fields.data_length), "a record is R bytes");
  FUZZ_CHECK(record.back() == database::kCarriageReturn, "a record ends in a carriage return");
  std::vector<std::string> values = database::split_data_record(fields, record);
  FUZZ_CHECK(values.size() == fields.names.size(), "a record splits into one value per field");
  for (int i = 0; i < fields.count; ++i) {
    FUZZ_CHECK(values[i] == database::fit_to_width(fields.names[i], fields.widths[i]),
               "a value splits back as it was stored");
  }
  std::string entry = database::build_index_entry(values, 9999);
  FUZZ_CHECK(entry.size() == static_cast<size_t>(fields.index_length), "an index entry is X bytes");
  FUZZ_CHECK(database::index_entry_record_number(entry) == 9999, "the record number reads back");
  std::string data_marker = database::data_end_marker(fields.data_length);
  std::string index_marker = database::index_end_marker(fields.index_length);
  FUZZ_CHECK(data_marker.size() == record.size() && database::is_end_marker(data_marker),
             "the data end marker is one record");
  FUZZ_CHECK(index_marker.size() == entry.size() && database::is_end_marker(index_marker),
             "the index end marker is one entry");
}

// Loads the bytes under the limits; a loaded list is checked, written back and loaded again.
std::optional<database::FieldList> load_and_check(std::string_view bytes,
                                                  const program::HeaderLimits& limits) {
  std::optional<database::FieldList> loaded = load_header(bytes, limits);
  if (!loaded) return loaded;
  check_fields(*loaded, limits);
  std::optional<database::FieldList> again =
      load_header(database::header_file_text(*loaded), limits);
  FUZZ_CHECK(again && again->names == loaded->names && again->widths == loaded->widths,
             "a field list written back loads the same");
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (std::optional<database::FieldList> fields = load_and_check(bytes, kVespranoLimits)) {
    check_records(*fields);
  }
  load_and_check(bytes, kTorvalkLimits);
  return 0;
}

// Record files: fixed-length records read and written by number through the record buffer, and
// the field bindings over that buffer.

#include <string>

#include "console/failure.h"
#include "files/errors.h"
#include "files/numbers.h"
#include "files/open_file_access.h"
#include "files/open_files.h"

namespace files {

namespace {

constexpr uint64_t kMaxRecordOffset = 8388608;

// The byte offset of record `record_number` (rounded) of `file`, after the record-number checks.
uint64_t record_offset(const OpenFile& file, int record_number) {
  if (record_number == 0) console::raise_error(error::kBadRecordNumber);
  if (record_number < 0) console::raise_error(error::kIllegalFunctionCall);
  const uint64_t offset =
      static_cast<uint64_t>(record_number - 1) * static_cast<uint64_t>(file.record_length);
  if (offset >= kMaxRecordOffset) console::raise_error(error::kIllegalFunctionCall);
  return offset;
}

// 54 unless `field` lies inside the buffer of the record file it was bound to (the number may
// have been closed and opened again since).
void check_binding(const OpenFile& file, const BoundField& field) {
  if (file.mode != FileMode::kRecord || field.offset < 0 || field.width < 0 ||
      static_cast<size_t>(field.offset) + static_cast<size_t>(field.width) > file.buffer.size()) {
    console::raise_error(error::kBadFileMode);
  }
}

void store(OpenFiles& files, const BoundField& field, const std::string& text) {
  OpenFile& file = open_file(files, field.file);
  check_binding(file, field);
  file.buffer.replace(static_cast<size_t>(field.offset), static_cast<size_t>(field.width), text);
}

// `text` fitted into `width` characters: left-justified pads with blanks behind, right-justified
// in front; a longer text keeps its first `width` characters either way.
std::string fitted(std::string_view text, size_t width, bool right) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  const std::string padding(width - text.size(), ' ');
  return right ? padding + std::string(text) : std::string(text) + padding;
}

}  // namespace

void read_record(OpenFiles& files, int number, float record_number) {
  const int k = round_to_whole(record_number);
  OpenFile& file = record_file(files, number);
  const uint64_t offset = record_offset(file, k);
  std::string bytes;
  if (const int status =
          files.fs->read(file.handle, offset, static_cast<size_t>(file.record_length), &bytes);
      status != 0) {
    console::raise_error(disk_error_for_errno(status));
  }
  bytes.resize(static_cast<size_t>(file.record_length), '\0');  // past the end: zeros
  file.buffer = std::move(bytes);
  file.buffer_position = 0;
  file.record_number = k;
}

void write_record(OpenFiles& files, int number, float record_number) {
  const int k = round_to_whole(record_number);
  OpenFile& file = record_file(files, number);
  const uint64_t offset = record_offset(file, k);
  uint64_t size = 0;
  if (const int status = files.fs->size(file.handle, &size); status != 0) {
    console::raise_error(disk_error_for_errno(status));
  }
  std::string bytes = file.buffer;
  const uint64_t end = offset + bytes.size();
  if (end > size) {
    // The file grows to the end of the unit that holds the record's last byte.
    const uint64_t unit_end = (end + kUnitBytes - 1) / kUnitBytes * kUnitBytes;
    bytes.resize(static_cast<size_t>(unit_end - offset), '\0');
  }
  if (const int status = files.fs->write(file.handle, offset, bytes); status != 0) {
    raise_file_error(files, number, status);
  }
  file.buffer_position = 0;
  file.record_number = k;
}

std::vector<BoundField> bind_fields(OpenFiles& files, int number, const std::vector<int>& widths) {
  const OpenFile& any = open_file(files, number);
  if (any.mode != FileMode::kRecord) console::raise_error(error::kBadFileMode);
  std::vector<BoundField> fields;
  int offset = 0;
  for (int width : widths) {
    if (width < 0) console::raise_error(error::kIllegalFunctionCall);
    if (width > any.record_length - offset) console::raise_error(error::kRecordBufferOverflow);
    fields.push_back(BoundField{number, offset, width});
    offset += width;
  }
  return fields;
}

std::string bound_text(const OpenFiles& files, const BoundField& field) {
  const OpenFile& file = open_file(files, field.file);
  check_binding(file, field);
  return file.buffer.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
}

void set_left_justified(OpenFiles& files, const BoundField& field, std::string_view text) {
  store(files, field, fitted(text, static_cast<size_t>(field.width), false));
}

void set_right_justified(OpenFiles& files, const BoundField& field, std::string_view text) {
  store(files, field, fitted(text, static_cast<size_t>(field.width), true));
}

void set_right_justified(std::string& variable, std::string_view text) {
  variable = fitted(text, variable.size(), true);
}

}  // namespace files

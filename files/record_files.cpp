// Record files: fixed-length records read and written by number through the record buffer, and
// the field bindings over that buffer.

#include <algorithm>
#include <string>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/numbers.h"
#include "files/open_file_access.h"
#include "files/open_files.h"

namespace files {

namespace {

constexpr uint64_t kMaxRecordOffset = 8388608;

// The byte offset of record `record_number` (rounded) of `file`, after the record-number checks.
uint64_t record_offset(const OpenFile& file, int record_number) {
  if (record_number == 0) errors::raise_error(errors::kBadRecordNumber);
  if (record_number < 0) errors::raise_error(errors::kIllegalFunctionCall);
  const uint64_t offset =
      static_cast<uint64_t>(record_number - 1) * static_cast<uint64_t>(file.record_length);
  if (offset >= kMaxRecordOffset) errors::raise_error(errors::kIllegalFunctionCall);
  return offset;
}

// 54 unless `field` lies inside the buffer of the record file it was bound to (the number may
// have been closed and opened again since).
void check_binding(const OpenFile& file, const BoundField& field) {
  if (file.mode != FileMode::kRecord || field.offset < 0 || field.width < 0 ||
      static_cast<size_t>(field.offset) + static_cast<size_t>(field.width) > file.buffer.size()) {
    errors::raise_error(errors::kBadFileMode);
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

// The length of the file, as this program has made it when that is known.
uint64_t current_size(OpenFiles& files, OpenFile& file) {
  if (file.known_size) return *file.known_size;
  uint64_t size = 0;
  check_disk(files.fs->size(file.handle, &size));
  if (file.gather_limit > 0) file.known_size = size;
  return size;
}

// Writes `bytes` at `offset` of record file `number`; a file that grows, grows to the end of the
// unit that holds the last byte (`bytes` takes the zeros that fill it). The errno value, or 0.
int write_bytes(OpenFiles& files, OpenFile& file, uint64_t offset, std::string& bytes) {
  file.ahead.clear();
  const uint64_t size = current_size(files, file);
  const uint64_t end = offset + bytes.size();
  uint64_t new_size = size;
  if (end > size) {
    const uint64_t unit_end = (end + kUnitBytes - 1) / kUnitBytes * kUnitBytes;
    bytes.resize(static_cast<size_t>(unit_end - offset), '\0');
    new_size = unit_end;
  }
  if (const int status = files.fs->write(file.handle, offset, bytes); status != 0) {
    file.known_size.reset();  // a failed write may have taken part of its growth back
    return status;
  }
  if (file.known_size) file.known_size = new_size;
  return 0;
}

// Fills the buffer with the R bytes at `offset` from what was read ahead, reading ahead again
// when they are not there.
void read_ahead_into_buffer(OpenFiles& files, OpenFile& file, uint64_t offset) {
  const auto length = static_cast<size_t>(file.record_length);
  const uint64_t ahead_end = file.ahead_start + file.ahead.size();
  if (offset < file.ahead_start || offset + length > ahead_end) {
    // Where the walk goes on in order (right behind the window, or a record that runs past its
    // end): four times as much; elsewhere one record.
    size_t count = length;
    if (!file.ahead.empty() && offset >= file.ahead_start && offset <= ahead_end) {
      count = std::max(length, std::min(file.read_ahead_limit, 4 * file.ahead.size()));
    }
    if (const int status = files.fs->read(file.handle, offset, count, &file.ahead); status != 0) {
      file.ahead.clear();
      raise_disk_error(status);
    }
    file.ahead_start = offset;
  }
  const size_t from = static_cast<size_t>(offset - file.ahead_start);
  if (from < file.ahead.size()) {
    file.buffer.assign(file.ahead, from, length);
  } else {
    file.buffer.clear();
  }
}

}  // namespace

void read_record(OpenFiles& files, int number, float record_number) {
  const int k = round_to_whole(record_number);
  OpenFile& file = record_file(files, number);
  const uint64_t offset = record_offset(file, k);
  write_gathered(files, number);
  if (file.read_ahead_limit > 0) {
    read_ahead_into_buffer(files, file, offset);
  } else {
    std::string bytes;
    check_disk(
        files.fs->read(file.handle, offset, static_cast<size_t>(file.record_length), &bytes));
    file.buffer = std::move(bytes);
  }
  file.buffer.resize(static_cast<size_t>(file.record_length), '\0');  // past the end: zeros
  file.buffer_position = 0;
  file.record_number = k;
}

void write_record(OpenFiles& files, int number, float record_number) {
  const int k = round_to_whole(record_number);
  OpenFile& file = record_file(files, number);
  const uint64_t offset = record_offset(file, k);
  if (file.gather_limit > 0) {
    const bool follows = offset == file.gathered_start + file.gathered.size();
    if (!file.gathered.empty() &&
        (!follows || file.gathered.size() + file.buffer.size() > file.gather_limit)) {
      write_gathered(files, number);
    }
    if (file.gathered.empty()) file.gathered_start = offset;
    file.gathered += file.buffer;
  } else {
    std::string bytes = file.buffer;
    if (const int status = write_bytes(files, file, offset, bytes); status != 0) {
      raise_file_error(files, number, status);
    }
  }
  file.buffer_position = 0;
  file.record_number = k;
}

int find_record_starting_with(OpenFiles& files, int number, int first, int last, char byte) {
  OpenFile& file = record_file(files, number);
  write_gathered(files, number);
  const auto length = static_cast<size_t>(file.record_length);
  for (int k = first; k <= last; ++k) {
    if (file.read_ahead_limit == 0) {
      read_record(files, number, static_cast<float>(k));
      if (file.buffer[0] == byte) return k;
      continue;
    }
    const uint64_t offset = record_offset(file, round_to_whole(static_cast<float>(k)));
    if (offset < file.ahead_start || offset + length > file.ahead_start + file.ahead.size()) {
      read_ahead_into_buffer(files, file, offset);
    }
    const size_t from = static_cast<size_t>(offset - file.ahead_start);
    if ((from < file.ahead.size() ? file.ahead[from] : '\0') == byte) {
      read_record(files, number, static_cast<float>(k));
      return k;
    }
  }
  return 0;
}

void read_ahead(OpenFiles& files, int number, size_t limit) {
  OpenFile& file = record_file(files, number);
  file.read_ahead_limit = limit;
  file.ahead.clear();
}

void gather_writes(OpenFiles& files, int number, size_t limit) {
  OpenFile& file = record_file(files, number);
  write_gathered(files, number);
  file.gather_limit = limit;
  file.known_size.reset();
  if (limit == 0) {
    file.gathered.shrink_to_fit();
    return;
  }
  file.gathered.reserve(limit + static_cast<size_t>(file.record_length) + kUnitBytes);
  current_size(files, file);
}

void stop_gathering_writes(OpenFiles& files, int number) {
  gather_writes(files, number, 0);
}

void write_gathered(OpenFiles& files, int number) {
  OpenFile& file = record_file(files, number);
  if (file.gathered.empty()) return;
  const int status = write_bytes(files, file, file.gathered_start, file.gathered);
  file.gathered.clear();  // written, or failed: a failure is raised and ends what was gathered
  if (status != 0) raise_file_error(files, number, status);
}

std::vector<BoundField> bind_fields(OpenFiles& files, int number, const std::vector<int>& widths) {
  const OpenFile& any = open_file(files, number);
  if (any.mode != FileMode::kRecord) errors::raise_error(errors::kBadFileMode);
  std::vector<BoundField> fields;
  int offset = 0;
  for (int width : widths) {
    if (width < 0) errors::raise_error(errors::kIllegalFunctionCall);
    if (width > any.record_length - offset) errors::raise_error(errors::kRecordBufferOverflow);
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

// SPDX-License-Identifier: MIT
// Record files: fixed-length records read and written by number through the record buffer, and
// the field bindings over that buffer.

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/guarded_copy.h"
#include "files/numbers.h"
#include "files/open_file_access.h"
#include "files/open_files.h"

namespace files {

struct MappedFile {
  MappedFile(FileSystem& file_system, const char* bytes, uint64_t length)
      : fs(file_system), data(bytes), size(length) {}
  ~MappedFile() { fs.unmap(data, size); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  FileSystem& fs;
  const char* data;
  uint64_t size;
  MappedReads guard;  // while the file is mapped, its reads cannot end the program
};

namespace {

// Copies what the mapping holds of the R bytes at `offset` into the buffer (zeros past its end).
// kInputPastEnd when the file no longer holds them: another program shortened it.
void buffer_from_mapping(OpenFile& file, uint64_t offset) {
  const MappedFile& mapped = *file.record.ahead.mapped;
  const auto length = static_cast<size_t>(file.record.record_length);
  const size_t held = offset < mapped.size
                          ? static_cast<size_t>(std::min<uint64_t>(length, mapped.size - offset))
                          : 0;
  file.record.buffer.assign(length, '\0');
  if (!guarded_copy(mapped.data + offset, held, file.record.buffer.data())) {
    errors::raise_error(errors::kInputPastEnd);
  }
}

// The byte offset of record `record_number` (rounded) of `file`, after the record-number checks.
uint64_t record_offset(const OpenFile& file, int record_number) {
  if (record_number == 0) errors::raise_error(errors::kBadRecordNumber);
  if (record_number < 0) errors::raise_error(errors::kIllegalFunctionCall);
  const uint64_t offset =
      static_cast<uint64_t>(record_number - 1) * static_cast<uint64_t>(file.record.record_length);
  if (offset >= kRecordOffsetLimit) errors::raise_error(errors::kIllegalFunctionCall);
  return offset;
}

// 54 unless `field` lies inside the buffer of the record file it was bound to (the number may
// have been closed and opened again since).
void check_binding(const OpenFile& file, const BoundField& field) {
  if (file.mode != FileMode::kRecord || field.offset < 0 || field.width < 0 ||
      static_cast<size_t>(field.offset) + static_cast<size_t>(field.width) >
          file.record.buffer.size()) {
    errors::raise_error(errors::kBadFileMode);
  }
}

void store(OpenFiles& files, const BoundField& field, const std::string& text) {
  OpenFile& file = open_file(files, field.file);
  check_binding(file, field);
  file.record.buffer.replace(static_cast<size_t>(field.offset), static_cast<size_t>(field.width),
                             text);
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
  if (file.record.gathering.known_size) return *file.record.gathering.known_size;
  uint64_t size = 0;
  check_disk(files.fs->size(file.handle, &size));
  if (file.record.gathering.limit > 0) file.record.gathering.known_size = size;
  return size;
}

// Writes `bytes` at `offset` of record file `number`; a file that grows, grows as `growth` says
// (`bytes` takes the zeros that fill a unit). The errno value, or 0.
int write_bytes(OpenFiles& files, OpenFile& file, uint64_t offset, std::string& bytes,
                FileGrowth growth) {
  drop_read_ahead(file);
  const uint64_t size = current_size(files, file);
  const uint64_t end = offset + bytes.size();
  uint64_t new_size = size;
  if (end > size) {
    new_size = end;
    if (growth == FileGrowth::kWholeUnits) {
      new_size = (end + kUnitBytes - 1) / kUnitBytes * kUnitBytes;
      bytes.resize(static_cast<size_t>(new_size - offset), '\0');
    }
  }
  // The length is known (kept while gathering, or asked just now): the write need not ask again.
  if (const int status = files.fs->write_knowing_length(file.handle, offset, bytes, size);
      status != 0) {
    file.record.gathering.known_size
        .reset();  // a failed write may have taken part of its growth back
    return status;
  }
  if (file.record.gathering.known_size) file.record.gathering.known_size = new_size;
  return 0;
}

// Writes the gathered records of `file`, with `last` right behind them in the same write when it
// is not empty, exactly as they are, and lets go of them. When that write fails, the gathered
// records alone are written again, in one piece and then, where that fails too, one by one in
// order as far as the disk takes them: the file holds every whole record that fits, never a part
// of one, and `last` only behind all of them. The errno value of the failure, or 0.
int write_gathered_records(OpenFiles& files, OpenFile& file, std::string_view last = {}) {
  GatheredWrites& gathering = file.record.gathering;
  const size_t block = gathering.records.size();
  const auto length = static_cast<size_t>(file.record.record_length);
  int status = 0;
  if (!last.empty()) {
    gathering.records += last;
    status = write_bytes(files, file, gathering.start, gathering.records, gathering.growth);
    gathering.records.resize(block);
    if (status == 0 || block == 0) {
      gathering.records.clear();
      return status;
    }
  }
  // Had the records on their own gone through, the first failure is still reported.
  if (const int failed =
          write_bytes(files, file, gathering.start, gathering.records, gathering.growth);
      failed != 0) {
    if (status == 0) status = failed;
    for (size_t at = 0; block > length && at + length <= block; at += length) {
      std::string record = gathering.records.substr(at, length);
      if (const int one = write_bytes(files, file, gathering.start + at, record, gathering.growth);
          one != 0) {
        status = one;
        break;
      }
    }
  }
  gathering.records.clear();
  return status;
}

// A record number given whole: kOverflow outside -32768..32767, as a rounded one.
int checked_whole(int record_number) {
  if (record_number < -32768 || record_number > 32767) errors::raise_error(errors::kOverflow);
  return record_number;
}

// Reads `count` bytes (at least one record) at `offset` into the window read ahead.
void read_block_ahead(OpenFiles& files, OpenFile& file, uint64_t offset, size_t count) {
  count = std::max(count, static_cast<size_t>(file.record.record_length));
  if (const int status = files.fs->read(file.handle, offset, count, &file.record.ahead.bytes);
      status != 0) {
    file.record.ahead.bytes.clear();
    raise_disk_error(status);
  }
  file.record.ahead.start = offset;
}

// Makes the window read ahead hold the R bytes at `offset` where the file has them, reading
// ahead again when they are not there.
void read_window_for(OpenFiles& files, OpenFile& file, uint64_t offset) {
  const auto length = static_cast<size_t>(file.record.record_length);
  const uint64_t ahead_end = file.record.ahead.start + file.record.ahead.bytes.size();
  if (offset < file.record.ahead.start || offset + length > ahead_end) {
    // A walk in order goes on behind the window, or from inside it when a record straddles its
    // end: four times as much as last time; elsewhere one record.
    size_t count = length;
    if (!file.record.ahead.bytes.empty() && offset >= file.record.ahead.start &&
        offset <= ahead_end) {
      count = std::min(file.record.ahead.limit, 4 * file.record.ahead.bytes.size());
    }
    read_block_ahead(files, file, offset, count);
  }
}

// Fills the buffer with what the window read ahead (or the mapping) holds of the R bytes at
// `offset`.
void buffer_from_window(OpenFile& file, uint64_t offset) {
  if (file.record.ahead.mapped) {
    buffer_from_mapping(file, offset);
    return;
  }
  const auto length = static_cast<size_t>(file.record.record_length);
  const size_t from = static_cast<size_t>(offset - file.record.ahead.start);
  if (offset >= file.record.ahead.start && from < file.record.ahead.bytes.size()) {
    file.record.buffer.assign(file.record.ahead.bytes, from, length);
  } else {
    file.record.buffer.clear();
  }
}

// The end of every read into the buffer: R bytes (zeros past the file's end), position 0.
void finish_read(OpenFile& file, int record_number) {
  file.record.buffer.resize(static_cast<size_t>(file.record.record_length), '\0');
  file.record.buffer_position = 0;
  file.record.record_number = record_number;
}

// Writes `bytes` (R of them) as the record at `offset` of `file`: gathered, or at once.
void write_record_at(OpenFiles& files, int number, OpenFile& file, uint64_t offset,
                     std::string_view bytes) {
  before_write(files, number);
  if (file.record.gathering.limit > 0) {
    const bool follows =
        offset == file.record.gathering.start + file.record.gathering.records.size();
    if (!file.record.gathering.records.empty() &&
        (!follows ||
         file.record.gathering.records.size() + bytes.size() > file.record.gathering.limit)) {
      write_gathered(files, number);
    }
    if (file.record.gathering.records.empty()) file.record.gathering.start = offset;
    file.record.gathering.records += bytes;
  } else {
    std::string copy(bytes);
    if (const int status = write_bytes(files, file, offset, copy, FileGrowth::kWholeUnits);
        status != 0) {
      raise_file_error(files, number, status);
    }
  }
}

}  // namespace

void drop_read_ahead(OpenFile& file) {
  file.record.ahead.bytes.clear();
  file.record.ahead.whole_file = false;
  file.record.ahead.mapped.reset();
}

void write_gathered_at_close(OpenFiles& files, OpenFile& file) {
  if (file.record.gathering.records.empty()) return;
  try {
    write_gathered_records(files, file);
  } catch (const errors::Failure&) {
    file.record.gathering.records.clear();  // its length could not be had: the records stay out
  }
}

void read_record(OpenFiles& files, int number, float record_number) {
  const int k = round_to_whole(record_number);
  OpenFile& file = record_file(files, number);
  const uint64_t offset = record_offset(file, k);
  write_gathered(files, number);
  if (file.record.ahead.whole_file) {
    buffer_from_window(file, offset);
  } else if (file.record.ahead.limit > 0) {
    read_window_for(files, file, offset);
    buffer_from_window(file, offset);
  } else {
    std::string bytes;
    check_disk(files.fs->read(file.handle, offset, static_cast<size_t>(file.record.record_length),
                              &bytes));
    file.record.buffer = std::move(bytes);
  }
  finish_read(file, k);
}

void write_record(OpenFiles& files, int number, float record_number) {
  const int k = round_to_whole(record_number);
  OpenFile& file = writable_record_file(files, number);
  write_record_at(files, number, file, record_offset(file, k), file.record.buffer);
  file.record.buffer_position = 0;
  file.record.record_number = k;
}

namespace {

// Record k without a copy where the file was read ahead, else in the buffer; a record the file
// does not wholly hold is zeros where it ends, or with `stored` kInputPastEnd.
std::string_view peek(OpenFiles& files, int number, int record_number, bool stored) {
  const int k = checked_whole(record_number);
  OpenFile& file = record_file(files, number);
  const uint64_t offset = record_offset(file, k);
  const auto length = static_cast<size_t>(file.record.record_length);
  const ReadAhead& ahead = file.record.ahead;
  write_gathered(files, number);
  if (ahead.mapped) {
    if (stored && offset + length > ahead.mapped->size) errors::raise_error(errors::kInputPastEnd);
    buffer_from_mapping(file, offset);
    // A file cut short inside the last page it still has reads as zeros from its new end on, with
    // no fault: a record that ends in a zero is held against the file's length now.
    if (stored && length > 0 && file.record.buffer.back() == '\0') {
      uint64_t size = 0;
      check_disk(files.fs->size(file.handle, &size));
      if (offset + length > size) errors::raise_error(errors::kInputPastEnd);
    }
  } else if (ahead.whole_file || ahead.limit > 0) {
    // What is read ahead from the record on, when it holds less than R bytes, is all the file has.
    if (!ahead.whole_file) read_window_for(files, file, offset);
    if (offset >= ahead.start && offset + length <= ahead.start + ahead.bytes.size()) {
      return std::string_view(ahead.bytes)
          .substr(static_cast<size_t>(offset - ahead.start), length);
    }
    if (stored) errors::raise_error(errors::kInputPastEnd);
    buffer_from_window(file, offset);  // partly or wholly past the end: zeros
  } else {
    std::string bytes;
    check_disk(files.fs->read(file.handle, offset, length, &bytes));
    if (stored && bytes.size() < length) errors::raise_error(errors::kInputPastEnd);
    file.record.buffer = std::move(bytes);
  }
  finish_read(file, k);
  return file.record.buffer;
}

}  // namespace

std::string_view peek_record(OpenFiles& files, int number, int record_number) {
  return peek(files, number, record_number, false);
}

std::string_view peek_stored_record(OpenFiles& files, int number, int record_number) {
  return peek(files, number, record_number, true);
}

std::optional<std::string_view> held_record(const OpenFiles& files, int number, int record_number) {
  if (number < 1 || number >= static_cast<int>(files.table.size())) return std::nullopt;
  const std::optional<OpenFile>& file = files.table[static_cast<size_t>(number)];
  if (!file || file->mode != FileMode::kRecord || record_number < 1 || record_number > 32767) {
    return std::nullopt;
  }
  const auto length = static_cast<uint64_t>(file->record.record_length);
  const uint64_t offset = static_cast<uint64_t>(record_number - 1) * length;
  if (offset >= kRecordOffsetLimit) return std::nullopt;
  const ReadAhead& ahead = file->record.ahead;
  if (offset < ahead.start || offset + length > ahead.start + ahead.bytes.size()) {
    return std::nullopt;
  }
  return std::string_view(ahead.bytes).substr(offset - ahead.start, length);
}

namespace {

// Where record k of a mapped file starts in its mapping, when the mapping holds it whole.
std::optional<const char*> mapped_record(const OpenFiles& files, int number, int record_number) {
  if (number < 1 || number >= static_cast<int>(files.table.size())) return std::nullopt;
  const std::optional<OpenFile>& file = files.table[static_cast<size_t>(number)];
  if (!file || file->mode != FileMode::kRecord || !file->record.ahead.mapped || record_number < 1 ||
      record_number > 32767) {
    return std::nullopt;
  }
  const auto length = static_cast<uint64_t>(file->record.record_length);
  const uint64_t offset = static_cast<uint64_t>(record_number - 1) * length;
  const MappedFile& mapped = *file->record.ahead.mapped;
  if (offset >= kRecordOffsetLimit || offset + length > mapped.size) return std::nullopt;
  return mapped.data + offset;
}

}  // namespace

bool record_at_hand(const OpenFiles& files, int number, int record_number) {
  return held_record(files, number, record_number) || mapped_record(files, number, record_number);
}

void prefetch_record(const OpenFiles& files, int number, int record_number) {
  // A prefetch never faults, so the mapping is asked for without a guard.
  std::string_view record;
  if (const std::optional<std::string_view> held = held_record(files, number, record_number)) {
    record = *held;
  } else if (const std::optional<const char*> at = mapped_record(files, number, record_number)) {
    record = std::string_view(
        *at, static_cast<size_t>(files.table[static_cast<size_t>(number)]->record.record_length));
  } else {
    return;
  }
  constexpr size_t kCacheLineBytes = 64;
  for (size_t at = 0; at < record.size(); at += kCacheLineBytes) {
    __builtin_prefetch(record.data() + at);
  }
}

void read_records_ahead(OpenFiles& files, int number, int first, int count) {
  OpenFile& file = record_file(files, number);
  const uint64_t offset = record_offset(file, checked_whole(first));
  write_gathered(files, number);
  if (file.record.ahead.whole_file || file.record.ahead.limit == 0) return;
  read_block_ahead(
      files, file, offset,
      static_cast<size_t>(std::max(count, 1)) * static_cast<size_t>(file.record.record_length));
}

void write_record_from(OpenFiles& files, int number, int record_number, std::string_view bytes) {
  const int k = checked_whole(record_number);
  OpenFile& file = writable_record_file(files, number);
  if (bytes.size() != static_cast<size_t>(file.record.record_length)) {
    throw std::invalid_argument("write_record_from takes one whole record");
  }
  write_record_at(files, number, file, record_offset(file, k), bytes);
  file.record.record_number = k;
}

int find_record_starting_with(OpenFiles& files, int number, int first, int last, char byte) {
  OpenFile& file = record_file(files, number);
  write_gathered(files, number);
  const auto length = static_cast<size_t>(file.record.record_length);
  const ReadAhead& ahead = file.record.ahead;
  for (int k = first; k <= last; ++k) {
    if (ahead.whole_file || ahead.limit == 0) {
      read_record(files, number, static_cast<float>(k));
      if (file.record.buffer[0] == byte) return k;
      continue;
    }
    const uint64_t offset = record_offset(file, round_to_whole(static_cast<float>(k)));
    if (offset < ahead.start || offset + length > ahead.start + ahead.bytes.size()) {
      // The walk's extent is known: whole blocks from its first record, none past its last.
      const uint64_t walk_bytes = static_cast<uint64_t>(last - k + 1) * length;
      read_block_ahead(files, file, offset,
                       static_cast<size_t>(std::min<uint64_t>(ahead.limit, walk_bytes)));
    }
    const size_t from = static_cast<size_t>(offset - ahead.start);
    if ((from < ahead.bytes.size() ? ahead.bytes[from] : '\0') == byte) {
      read_record(files, number, static_cast<float>(k));
      return k;
    }
  }
  return 0;
}

const std::string& record_buffer(OpenFiles& files, int number) {
  return record_file(files, number).record.buffer;
}

void put_characters(OpenFiles& files, int number, std::string_view bytes) {
  RecordState& record = record_file(files, number).record;
  const size_t room = static_cast<size_t>(record.record_length - record.buffer_position);
  const size_t stored = std::min(bytes.size(), room);
  record.buffer.replace(static_cast<size_t>(record.buffer_position), stored, bytes.data(), stored);
  record.buffer_position += static_cast<int>(stored);
  if (stored < bytes.size()) errors::raise_error(errors::kRecordBufferOverflow);
}

void read_ahead(OpenFiles& files, int number, size_t limit) {
  OpenFile& file = record_file(files, number);
  file.record.ahead.limit = limit;
  drop_read_ahead(file);
}

void read_whole_file(OpenFiles& files, int number, size_t limit) {
  read_ahead(files, number, limit);
  OpenFile& file = record_file(files, number);
  write_gathered(files, number);
  uint64_t size = 0;
  check_disk(files.fs->size(file.handle, &size));
  // The last record that can be read starts before kRecordOffsetLimit.
  const uint64_t reach = kRecordOffsetLimit + static_cast<uint64_t>(file.record.record_length);
  const uint64_t bytes = std::min(size, reach);
  const char* data = nullptr;
  if (bytes > 0 && files.fs->map(file.handle, bytes, &data) == 0) {
    file.record.ahead.mapped = std::make_shared<const MappedFile>(*files.fs, data, bytes);
    file.record.ahead.start = 0;
  } else {
    read_block_ahead(files, file, 0, static_cast<size_t>(bytes));
  }
  file.record.ahead.whole_file = true;
}

void gather_writes(OpenFiles& files, int number, size_t limit, FileGrowth growth) {
  OpenFile& file = record_file(files, number);
  write_gathered(files, number);
  file.record.gathering.limit = limit;
  file.record.gathering.growth = growth;
  file.record.gathering.known_size.reset();
  if (limit == 0) {
    file.record.gathering.records.shrink_to_fit();
    return;
  }
  file.record.gathering.records.reserve(limit + static_cast<size_t>(file.record.record_length) +
                                        kUnitBytes);
  current_size(files, file);
}

void stop_gathering_writes(OpenFiles& files, int number) {
  gather_writes(files, number, 0);
}

void stop_gathering_writes_with(OpenFiles& files, int number, int first, std::string_view last) {
  OpenFile& file = writable_record_file(files, number);
  const auto length = static_cast<size_t>(file.record.record_length);
  if (last.empty() || last.size() % length != 0) {
    throw std::invalid_argument("stop_gathering_writes_with takes whole records");
  }
  const int last_number = checked_whole(first + static_cast<int>(last.size() / length) - 1);
  const uint64_t offset = record_offset(file, checked_whole(first));
  record_offset(file, last_number);
  GatheredWrites& gathering = file.record.gathering;
  if (!gathering.records.empty() && offset != gathering.start + gathering.records.size()) {
    write_gathered(files, number);
  }
  if (gathering.records.empty()) gathering.start = offset;
  if (const int status = write_gathered_records(files, file, last); status != 0) {
    raise_file_error(files, number, status);
  }
  stop_gathering_writes(files, number);
  file.record.record_number = last_number;
}

void write_gathered(OpenFiles& files, int number) {
  OpenFile& file = record_file(files, number);
  if (file.record.gathering.records.empty()) return;
  // Written, or failed: a failure is raised and ends what was gathered.
  if (const int status = write_gathered_records(files, file); status != 0) {
    raise_file_error(files, number, status);
  }
}

std::vector<BoundField> bind_fields(OpenFiles& files, int number, const std::vector<int>& widths) {
  const OpenFile& any = open_file(files, number);
  if (any.mode != FileMode::kRecord) errors::raise_error(errors::kBadFileMode);
  std::vector<BoundField> fields;
  int offset = 0;
  for (int width : widths) {
    if (width < 0) errors::raise_error(errors::kIllegalFunctionCall);
    if (width > any.record.record_length - offset)
      errors::raise_error(errors::kRecordBufferOverflow);
    fields.push_back(BoundField{number, offset, width});
    offset += width;
  }
  return fields;
}

std::string bound_text(const OpenFiles& files, const BoundField& field) {
  const OpenFile& file = open_file(files, field.file);
  check_binding(file, field);
  return file.record.buffer.substr(static_cast<size_t>(field.offset),
                                   static_cast<size_t>(field.width));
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

// SPDX-License-Identifier: MIT
// Opening, closing and the plain queries of the numbered files.

#include "files/open_files.h"

#include <string>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/open_file_access.h"

namespace files {

namespace {

constexpr int kMaxRecordLength = 32767;

// Slot 0 of the table exists but is no file's number, so the range starts at 1. std::array does
// not check an index, so this test has to come before any `table[number]` with a number from a
// caller.
bool number_in_range(int number) {
  return number >= 1 && number <= kMaxFileNumber;
}

// Step 1 of every open: the number must be in range and free.
void check_free_number(const OpenFiles& files, int number) {
  if (!number_in_range(number)) errors::raise_error(errors::kBadFileNumber);
  if (files.table[number]) errors::raise_error(errors::kFileAlreadyOpen);
}

// Compares the path text stored at opening. A file opened through open_record_on counts too, since
// it takes over the path of the file it shares.
bool open_under_any_number(const OpenFiles& files, const std::string& path) {
  for (const std::optional<OpenFile>& file : files.table) {
    if (file && file->path == path) return true;
  }
  return false;
}

// Opens the file at `place`; a file made there ends the listing kept of its folder, which does
// not name it.
int open_handle(OpenFiles& files, const FilePlace& place, OpenHow how) {
  int handle = -1;
  check_open(files.fs->open(place.folder, place.name, how, &handle), how);
  // Reached only once check_open has returned, so a failed open leaves the listings as they were.
  // Without the erase, a second lookup within the same ListingsKept scope could still report the
  // new file as missing.
  if (!place.exists && how != OpenHow::kRead) {
    std::erase_if(files.listings.folders,
                  [&](const auto& kept) { return kept.first == place.folder; });
  }
  return handle;
}

}  // namespace

FilePlace locate_file(OpenFiles& files, const FileName& name) {
  return locate_file(files.drives, *files.fs, name, &files.listings);
}

// The old state is read before the body sets the flag. With two nested scopes the outer one
// remembers false and the inner one true, so the inner destructor returns at once and only the
// outer one ends the keeping.
ListingsKept::ListingsKept(OpenFiles& files) : files_(files), was_keeping_(files.listings.keeping) {
  files_.listings.keeping = true;
}

ListingsKept::~ListingsKept() {
  if (was_keeping_) return;
  files_.listings.keeping = false;
  // Emptied as well as switched off, so that a later scope does not start from names listed before
  // other programs changed the folder.
  files_.listings.folders.clear();
}

// The reference points into the table slot itself: it is dead once the number is closed, also when
// raise_file_error closes it for a full disk.
OpenFile& open_file(OpenFiles& files, int number) {
  if (!number_in_range(number) || !files.table[number]) {
    errors::raise_error(errors::kBadFileNumber);
  }
  return *files.table[number];
}

const OpenFile& open_file(const OpenFiles& files, int number) {
  if (!number_in_range(number) || !files.table[number]) {
    errors::raise_error(errors::kBadFileNumber);
  }
  return *files.table[number];
}

OpenFile& record_file(OpenFiles& files, int number) {
  // The order of the tests matters: the mode may be read only once the number is known to be in
  // range and its slot filled.
  if (!number_in_range(number) || !files.table[number] ||
      files.table[number]->mode != FileMode::kRecord) {
    errors::raise_error(errors::kBadFileMode);
  }
  return *files.table[number];
}

OpenFile& writable_record_file(OpenFiles& files, int number) {
  OpenFile& file = record_file(files, number);
  if (file.record.read_only) errors::raise_error(errors::kBadFileMode);
  return file;
}

void raise_file_error(OpenFiles& files, int number, int status) {
  const int error_number = disk_error_for_errno(status);
  if (error_number == errors::kDiskFull && number_in_range(number) && files.table[number]) {
    // Closed directly and not through close_file, which would first write the end marker or the
    // gathered records to the disk that is full.
    files.fs->close(files.table[number]->handle);
    files.table[number].reset();
    after_sync(files, number);
  }
  raise_disk_error(status);
}

void open_input(OpenFiles& files, int number, std::string_view name) {
  // Checked before the name is parsed, so that a number in use is reported ahead of a bad name.
  // The later overloads check again because each can be called by itself.
  check_free_number(files, number);
  open_input(files, number, parse_file_name(files.drives, name));
}

void open_input(OpenFiles& files, int number, const FileName& name) {
  check_free_number(files, number);
  open_input_at(files, number, locate_file(files, name));
}

void open_input_at(OpenFiles& files, int number, const FilePlace& place) {
  check_free_number(files, number);
  if (!place.exists) errors::raise_error(errors::kFileNotFound);
  OpenFile file;
  file.mode = FileMode::kInput;
  file.path = place.path;
  file.handle = open_handle(files, place, OpenHow::kRead);
  uint64_t size = 0;
  // The handle is not in the table yet and OpenFile does not close it when destroyed, so a failure
  // here must close it by hand.
  if (const int status = files.fs->size(file.handle, &size); status != 0) {
    files.fs->close(file.handle);
    raise_disk_error(status);
  }
  file.input.end_of_data = size;
  // The slot is filled as the last step, so that any error raised before leaves the number free.
  files.table[number] = std::move(file);
}

void open_output(OpenFiles& files, int number, std::string_view name) {
  check_free_number(files, number);
  open_output(files, number, parse_file_name(files.drives, name));
}

void open_output(OpenFiles& files, int number, const FileName& name) {
  check_free_number(files, number);
  const FilePlace place = locate_file(files, name);
  // Must come before open_handle: kCreateEmpty would empty a file that another number is still
  // using. Input and record files skip this test, so they can share a path.
  if (open_under_any_number(files, place.path)) errors::raise_error(errors::kFileAlreadyOpen);
  OpenFile file;
  file.mode = FileMode::kOutput;
  file.path = place.path;
  file.handle = open_handle(files, place, OpenHow::kCreateEmpty);
  files.table[number] = std::move(file);
}

namespace {

// A record file's length given at opening: 0 means 128.
int checked_record_length(int record_length) {
  if (record_length < 0 || record_length > kMaxRecordLength) {
    errors::raise_error(errors::kIllegalFunctionCall);
  }
  return record_length == 0 ? kUnitBytes : record_length;
}

// Opens record file `number`; `to_read`: an existing file for reading only.
void open_record_file(OpenFiles& files, int number, const FileName& name, int record_length,
                      bool to_read) {
  check_free_number(files, number);
  // Only the check counts here, the result is dropped: a bad length such as -1 or 32768 fails
  // before the drive is searched.
  checked_record_length(record_length);
  open_record_at(files, number, locate_file(files, name), record_length, to_read);
}

}  // namespace

void open_record_at(OpenFiles& files, int number, const FilePlace& place, int record_length,
                    bool to_read) {
  check_free_number(files, number);
  checked_record_length(record_length);
  OpenFile file;
  file.mode = FileMode::kRecord;
  file.path = place.path;
  file.record.record_length = record_length == 0 ? kUnitBytes : record_length;
  file.record.buffer.assign(static_cast<size_t>(file.record.record_length), '\0');
  // A missing file has to be created even when it is opened to be read, which kRead does not do.
  // It therefore gets read_only false and a kReadWrite handle.
  file.record.read_only = to_read && place.exists;
  file.handle =
      open_handle(files, place, file.record.read_only ? OpenHow::kRead : OpenHow::kReadWrite);
  files.table[number] = std::move(file);
}

void open_record_on(OpenFiles& files, int number, int held, int record_length) {
  check_free_number(files, number);
  const int length = checked_record_length(record_length);
  // `number` is free and `held` is open, so they are two different slots, and filling one does not
  // disturb this reference to the other.
  const OpenFile& source = open_file(files, held);
  OpenFile file;
  file.mode = FileMode::kRecord;
  file.path = source.path;
  file.record.record_length = length;
  file.record.buffer.assign(static_cast<size_t>(length), '\0');
  file.record.read_only = source.mode == FileMode::kInput ||
                          (source.mode == FileMode::kRecord && source.record.read_only);
  check_disk(files.fs->duplicate(source.handle, &file.handle));
  files.table[number] = std::move(file);
}

FileFacts describe_file(OpenFiles& files, int number) {
  FileFacts facts;
  check_disk(files.fs->describe(open_file(files, number).handle, &facts));
  return facts;
}

void open_record(OpenFiles& files, int number, std::string_view name, int record_length) {
  check_free_number(files, number);
  open_record(files, number, parse_file_name(files.drives, name), record_length);
}

void open_record(OpenFiles& files, int number, const FileName& name, int record_length) {
  open_record_file(files, number, name, record_length, false);
}

void open_record_to_read(OpenFiles& files, int number, std::string_view name, int record_length) {
  check_free_number(files, number);
  open_record_to_read(files, number, parse_file_name(files.drives, name), record_length);
}

void open_record_to_read(OpenFiles& files, int number, const FileName& name, int record_length) {
  open_record_file(files, number, name, record_length, true);
}

void close_file(OpenFiles& files, int number) {
  if (!number_in_range(number) || !files.table[number]) return;
  OpenFile& file = *files.table[number];
  // The last partial unit is already on disk with its byte 26; a file that ends on a unit
  // boundary gets one more unit for it. Closing cannot fail: a marker that does not fit is
  // left out, and the data before it is complete.
  if (file.mode == FileMode::kOutput && file.output.pending.empty()) {
    files.fs->write(file.handle, file.output.position, std::string(kUnitBytes, '\x1a'));
  }
  // Gathered records go to the file as far as they can: every whole record that fits.
  if (file.mode == FileMode::kRecord) {
    // Needs the handle still open, so it comes before the close.
    write_gathered_at_close(files, file);
    drop_read_ahead(file);
  }
  files.fs->close(file.handle);
  files.table[number].reset();
  // Called after the slot is emptied, so that a moment waiting only for this file can end.
  after_sync(files, number);
}

void close_all(OpenFiles& files) {
  for (int number = 1; number <= kMaxFileNumber; ++number) close_file(files, number);
}

uint64_t file_length(OpenFiles& files, int number) {
  // Gathered records are not in the file yet and would be missing from its size. The file is
  // looked up again afterwards because this write can raise and close it.
  if (open_file(files, number).mode == FileMode::kRecord) write_gathered(files, number);
  const OpenFile& file = open_file(files, number);
  uint64_t size = 0;
  check_disk(files.fs->size(file.handle, &size));
  return size;
}

void sync_file(OpenFiles& files, int number) {
  if (open_file(files, number).mode == FileMode::kRecord) write_gathered(files, number);
  const OpenFile& file = open_file(files, number);
  // The status is kept rather than raised at once, so that after_sync runs first. raise_file_error
  // may then close the file.
  const int status = files.fs->sync(file.handle);
  // A failed sync lets the moment go all the same: the program shows the failure and goes on,
  // and readers are not kept out meanwhile.
  after_sync(files, number);
  if (status != 0) raise_file_error(files, number, status);
}

}  // namespace files

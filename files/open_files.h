// SPDX-License-Identifier: MIT
#pragma once
// Numbered open files 1-127: text files read or written in order, and record files of fixed-length
// records read and written by number through a record buffer.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "files/drives.h"
#include "files/file_system.h"

namespace files {

constexpr int kUnitBytes = 128;  // files are written in whole units of this size
constexpr int kMaxFileNumber = 127;
// A record file's record k can be read and written only while (k - 1) x R is below this.
constexpr uint64_t kRecordOffsetLimit = 8388608;

enum class FileMode { kInput, kOutput, kRecord };

// What an input file keeps: where reading goes on, and a window of the bytes read ahead.
struct InputState {
  uint64_t position = 0;     // next byte to read
  uint64_t end_of_data = 0;  // the end of the file, or the first byte 26 once it is met
  std::string window;        // bytes read ahead, starting at window_start
  uint64_t window_start = 0;
};

// What an output file keeps: its last, partial unit and the column of its line.
struct OutputState {
  uint64_t position = 0;  // where the partial unit starts
  std::string pending;    // the bytes of the last, partial unit (less than one unit; already on
                          // disk, padded with bytes 26)
  int column = 0;         // characters since the last line end (for next zone)
};

// A record file mapped for reading (read_whole_file), read only through guarded copies
// (files/guarded_copy.h); unmapped when the last holder lets go of it.
struct MappedFile;

// A record file read ahead (read_ahead): bytes of the file from `start`, and the most a window
// holds; 0 when every read reaches the file. With `whole_file` (read_whole_file), `bytes` are
// every byte of the file from its start that a record can reach, read at once, or `mapped` maps
// them, and every read is served from them.
struct ReadAhead {
  size_t limit = 0;
  std::string bytes;
  uint64_t start = 0;
  bool whole_file = false;
  std::shared_ptr<const MappedFile> mapped;  // whole_file: the file mapped instead of read
};

// How a write that makes a record file longer ends it.
enum class FileGrowth {
  kWholeUnits,  // at the end of the 128-byte unit that holds its last byte, zeros after it
  kLastRecord,  // right after its last byte: a file written from its start ends with a record
};

// A record file whose writes are gathered (gather_writes): consecutive records waiting to be
// written in one piece from `start`, the most a block holds (0: written one by one), how a block
// that grows the file ends it, and the file's length as this program has made it.
struct GatheredWrites {
  size_t limit = 0;
  std::string records;
  uint64_t start = 0;
  FileGrowth growth = FileGrowth::kWholeUnits;
  std::optional<uint64_t> known_size;
};

// What a record file keeps: its record buffer, and how its reads and writes reach the file.
struct RecordState {
  int record_length = 0;    // R
  std::string buffer;       // R bytes
  int buffer_position = 0;  // 0..R
  int record_number = 0;    // last record read or written
  bool read_only = false;   // opened to be read only (open_record_to_read)
  ReadAhead ahead;
  GatheredWrites gathering;
};

struct OpenFile {
  FileMode mode = FileMode::kInput;
  int handle = -1;     // FileSystem handle
  std::string path;    // for "already open" checks
  InputState input;    // kInput
  OutputState output;  // kOutput
  RecordState record;  // kRecord
};

// The writing moments of a writer (files/lock_parts.h): the file that holds the writer part (0:
// writes take no moment), whether a moment is held, and the files written since it was taken that
// are not yet synced.
struct WriteMoments {
  int holder = 0;
  bool held = false;
  std::vector<int> unsynced;
  int kept = 0;  // OneMoment scopes open: a moment is let go only once the last has ended
};

struct OpenFiles {
  FileSystem* fs = nullptr;
  Drives drives;
  std::array<std::optional<OpenFile>, kMaxFileNumber + 1> table;  // index 0 unused
  WriteMoments moments;
  KeptListings listings;  // while a ListingsKept lives
};

// Where a checked name lives, as locate_file finds it, with the listings `files` keeps.
FilePlace locate_file(OpenFiles& files, const FileName& name);

// While one lives, the names looked up through `files` (opening, removing, telling files apart)
// list each drive folder at most once: for a check of several names of one database, made with
// no wait between them. A file this program creates in a folder ends what was kept of it. Scopes
// may nest; the outermost ends the keeping.
class ListingsKept {
 public:
  explicit ListingsKept(OpenFiles& files);
  ~ListingsKept();
  ListingsKept(const ListingsKept&) = delete;
  ListingsKept& operator=(const ListingsKept&) = delete;

 private:
  OpenFiles& files_;
  bool was_keeping_;
};

// Opening. Number 1-127 (else kBadFileNumber) and free (else kFileAlreadyOpen); names as
// parse_file_name (kBadFileNumber). Input: kFileNotFound when the file is missing. Output: an
// existing file is replaced; kFileAlreadyOpen when it is open under another number; kTooManyFiles
// when it cannot be created. Record: opened or created empty; length 0 means 128
// (kIllegalFunctionCall outside 0-32767). Disk trouble kDiskWriteProtect, kDiskNotReady,
// kDiskMediaError. A failed open leaves the number free.
void open_input(OpenFiles& files, int number, std::string_view name);
void open_output(OpenFiles& files, int number, std::string_view name);
void open_record(OpenFiles& files, int number, std::string_view name, int record_length);
// The same for a name already checked (a database's file, say), without its text parsed again.
void open_input(OpenFiles& files, int number, const FileName& name);
void open_output(OpenFiles& files, int number, const FileName& name);
void open_record(OpenFiles& files, int number, const FileName& name, int record_length);
// A record file that is only read: an existing file is opened for reading alone, so that a
// write-protected drive serves; a missing one is created empty as open_record does
// (kDiskWriteProtect on such a drive). Writing it, cutting it or changing its length is
// kBadFileMode.
void open_record_to_read(OpenFiles& files, int number, std::string_view name, int record_length);
void open_record_to_read(OpenFiles& files, int number, const FileName& name, int record_length);
// The same at a place already found (locate_file): no lookup of the name again.
// `to_read` as open_record_to_read.
void open_input_at(OpenFiles& files, int number, const FilePlace& place);
void open_record_at(OpenFiles& files, int number, const FilePlace& place, int record_length,
                    bool to_read);
// Opens record file `number` on the file that file `held` has open, never by its name again: a
// second handle of the same open file, which shares its locks. Read only when `held` is an input
// file or a record file opened to be read. kBadFileNumber when `held` is not open; other failures
// as a disk error.
void open_record_on(OpenFiles& files, int number, int held, int record_length);
// What the open file `number` is (kBadFileNumber when not open; disk trouble as a disk error).
FileFacts describe_file(OpenFiles& files, int number);

// Close: an output file gets its byte 26 and last unit first (already on disk unless the data
// ends on a unit boundary; a marker that does not fit is left out); a record file's gathered
// records are written as far as they go (every whole record that fits). Never fails; a number
// not open is ignored.
void close_file(OpenFiles& files, int number);
void close_all(OpenFiles& files);

// True when nothing is left before the end of the data (always false on a record file);
// kBadFileMode on an output file, kBadFileNumber when not open.
bool end_of_file(OpenFiles& files, int number);
// The length in bytes as the file system holds it.
uint64_t file_length(OpenFiles& files, int number);

// Write items: to an output file (appended) or into a record file's buffer (kRecordBufferOverflow
// past R). Number items add their number text and a blank; blank runs n % 255 blanks; line end adds
// 13, 10; next zone blanks up to the next multiple of 14 characters in the line; no items at all a
// line end. Output files are on disk after every write, in whole units: the data, then bytes 26.
// Any write failing for a full disk (kDiskFull) closes the file: its number is free, the data
// before it stays.
void write_items(OpenFiles& files, int number, std::initializer_list<console::PrintItem> items);

// The bytes an output file holds once `data` was written to it and it was closed: the data, then
// bytes 26 to the end of its last unit, a whole unit of them when the data ends on a unit's end.
// For a writer that puts such a file in place whole.
std::string output_file_bytes(std::string_view data);

// Text reading: read line (255 cap, 0 bytes skipped, kInputPastEnd at the end), read item for a
// text or a number, read characters (26 for each byte missing at the end; from the buffer for a
// record file, kRecordBufferOverflow past R; kIllegalFunctionCall for a negative count).
// kInputPastEnd on an output file, kBadFileMode for lines and items of a record file,
// kBadFileNumber when not open.
std::string read_line(OpenFiles& files, int number);
std::string read_item_text(OpenFiles& files, int number);
float read_item_number(OpenFiles& files, int number);
std::string read_characters(OpenFiles& files, int number, int count);

// Record files: record k counted from 1 (0 is kBadRecordNumber, negative or too far
// kIllegalFunctionCall; kBadFileMode when not a record file). Read copies R bytes into the buffer
// (bytes past the end are 0); write stores the buffer, growing the file to the end of the unit
// holding its last byte. Both set the buffer position to 0. The record number is rounded to a whole
// number first (kOverflow outside -32768..32767).
void read_record(OpenFiles& files, int number, float record_number);
void write_record(OpenFiles& files, int number, float record_number);
// The record buffer of record file `number` as it stands, its R bytes: what read characters of R
// from position 0 gives, without a copy. kBadFileMode when not a record file.
const std::string& record_buffer(OpenFiles& files, int number);
// Puts `bytes` into the record buffer of record file `number` from its position on, as write
// items does with one text item and no separator: kRecordBufferOverflow for the first byte past R
// (those before it are stored). kBadFileMode when not a record file.
void put_characters(OpenFiles& files, int number, std::string_view bytes);

// A record read without a copy, for a loop that looks at each record and passes it on as it is:
// record k (a whole number, kOverflow outside -32768..32767) as read_record gives it, fails as it
// fails, but as a view of what the file was read ahead into, where the buffer keeps what it held.
// A record the file does not wholly hold, and any record of a file not read ahead, is read into
// the buffer as read_record reads it, and the view is of the buffer. The view holds until the
// next read, write, cut or close of this number.
std::string_view peek_record(OpenFiles& files, int number, int record_number);
// The same for a copy that must not take zeros for a record: a record that the file does not
// wholly hold (it ends before the record's last byte) is kInputPastEnd.
std::string_view peek_stored_record(OpenFiles& files, int number, int record_number);
// Record k (as peek_record numbers it) where what the file was read ahead into wholly holds it;
// nothing otherwise, and nothing is read to find out.
std::optional<std::string_view> held_record(const OpenFiles& files, int number, int record_number);
// Whether record k is held where held_record lends it from, or in the mapping of a file read whole
// (which lends no views: its records are copied into the buffer as they are read).
bool record_at_hand(const OpenFiles& files, int number, int record_number);
// Asks the processor to bring record k into its caches where record_at_hand finds it, so that a
// walk in an order of its own finds the record there when it comes to it. Reads nothing, changes
// nothing and never fails: for any other record, number or file it does nothing.
void prefetch_record(const OpenFiles& files, int number, int record_number);
// For a file read ahead: reads records `first` to `first + count - 1` (count at least 1) in one
// piece as its window, whatever it held, so that they are then lent and read from there. Fails as
// read_record fails.
void read_records_ahead(OpenFiles& files, int number, int first, int count);
// Writes `bytes`, one whole record (R bytes; another length is a fault of the caller:
// std::invalid_argument), as record k: what put_characters of them and write_record do, without
// going through the record buffer, which keeps what it held. Fails as write_record fails.
void write_record_from(OpenFiles& files, int number, int record_number, std::string_view bytes);

// A walk for a mark: reads records `first` to `last` in order, as read_record reads them (and
// failing as it fails), up to the first whose first byte is `byte`, and returns its number with
// that record in the buffer; 0 when none of them is (the buffer is then undefined). Read ahead,
// it looks at the records in what was read ahead without copying each into the buffer.
int find_record_starting_with(OpenFiles& files, int number, int first, int last, char byte);

// Reading ahead, for a walk that reads a record file that nobody writes meanwhile: a read that
// goes on right behind the bytes read last (or from inside them, for a record they hold only the
// start of) reads four times as many as last time, up to `limit` bytes, and the reads that follow
// are served from them; any other read reads one record. A write or cut of the file through this
// number drops what was read ahead. 0 turns it off. kBadFileMode when not a record file.
void read_ahead(OpenFiles& files, int number, size_t limit);
// The same for a walk in any order that reads most of the file: the whole file, as far as a record
// can reach (8,388,608 bytes and one record), is mapped where the file system maps it (else read
// now in one piece), and every later read is served from it without a call; the bytes past its
// end read as zeros, as they do from the file. A mapped record is copied into the buffer under
// a guard (files/guarded_copy.h): where another program has shortened the file meanwhile, a
// stored peek at a record it no longer holds is kInputPastEnd, never a signal or zeros.
// What another program changes in the file afterwards is not seen: a caller that must know
// compares file_length with its length at this moment. A write or cut through this number drops
// it, and reads go on as read_ahead with `limit`. kBadFileMode when not a record file; disk
// trouble as read_record.
void read_whole_file(OpenFiles& files, int number, size_t limit);

// Gathering writes, for records written one after the other and confirmed only later: they are
// kept and written in blocks of up to `limit` bytes (at least one record); a write elsewhere, a
// read, a cut, a sync or the end of gathering first writes what is kept, and raises what that
// write raises (kDiskFull closing the file). A block that grows the file ends it as `growth` says:
// in whole units as write_record does, or, for a file written from its start, with its last
// record. A block that fails is written again record by record as far as the disk takes it, so the
// file holds every whole record that fits, in order, never a part of one, and (kLastRecord)
// nothing behind them; the failure is raised all the same. The file's length is asked once here
// (disk trouble as write_record). kBadFileMode when not a record file.
void gather_writes(OpenFiles& files, int number, size_t limit,
                   FileGrowth growth = FileGrowth::kWholeUnits);
// Writes what is gathered and ends gathering: later writes reach the file one by one. Disk trouble
// as write_record.
void stop_gathering_writes(OpenFiles& files, int number);
// Ends gathering as stop_gathering_writes does, with `last` (whole records, the end of what the
// file holds) written as records `first`, `first` + 1, ... in the same write as what is gathered
// where they follow it. When that write fails, only what was gathered is written, as a failed block
// is, and `last` not at all: the file never ends with them unless every record gathered before
// them is there. Fails as write_record; std::invalid_argument for a `last` of no whole records.
void stop_gathering_writes_with(OpenFiles& files, int number, int first, std::string_view last);
// Writes what is gathered (nothing when nothing is); disk trouble as write_record.
void write_gathered(OpenFiles& files, int number);

// Makes what was written to a file durable (after a confirmed save), gathered records first;
// kBadFileNumber when not open.
void sync_file(OpenFiles& files, int number);

// Locks: a database shared by several programs is locked as a whole through its open data file.
// The lock belongs to that open file: another open file of the same file conflicts with it, even
// in this program. It ends with unlock_file, the file's close, or the program, however it ends.

// Whether a lock was taken, or another holder has the file (the caller tells the user).
enum class LockOutcome { kLocked, kInUse };

// Locks file `number` shared or exclusive; taking it again changes the kind. kTry gives kInUse
// at once when another holder is in the way (a shared lock changed to exclusive stays shared);
// kWait waits until there is none. kBadFileNumber when not open; an exclusive lock on an input file
// is kBadFileMode; other failures are disk errors (kDiskMediaError where the drive cannot lock).
LockOutcome lock_file(OpenFiles& files, int number, LockKind kind, LockWait wait);
// Releases the lock of file `number` (none held: nothing happens); kBadFileNumber when not open.
void unlock_file(OpenFiles& files, int number);
// Makes record file `number` `length` bytes long, cut or grown with bytes 0; the record buffer
// stays as it is. To replace a database another program may hold: open_record (which empties
// nothing), lock_file exclusive, then set_file_length 0. kBadFileMode when not a record file; disk
// errors as for write record (kDiskFull closes the file).
void set_file_length(OpenFiles& files, int number, uint64_t length);

// Field binding: a bound variable is a byte range of a record file's buffer.
struct BoundField {
  int file = 0;
  int offset = 0;
  int width = 0;
};
// Binds consecutive ranges of the given widths (kIllegalFunctionCall for a negative width,
// kRecordBufferOverflow beyond R).
std::vector<BoundField> bind_fields(OpenFiles& files, int number, const std::vector<int>& widths);
// The bytes of the range in the buffer now (kBadFileNumber or kBadFileMode when the file was closed
// or reopened).
std::string bound_text(const OpenFiles& files, const BoundField& field);
void set_left_justified(OpenFiles& files, const BoundField& field, std::string_view text);
void set_right_justified(OpenFiles& files, const BoundField& field, std::string_view text);
// Set right-justified on a plain text variable, its current length as the width.
void set_right_justified(std::string& variable, std::string_view text);

}  // namespace files

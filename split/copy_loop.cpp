// SPDX-License-Identifier: MIT
// The record copy loop: the shared record copy (program/record_copy.h) under TORVALK's steps, with
// its new data file on drive A made, locked and emptied first, the selection by the split dialogue
// or the purge, the progress line, the header copied byte for byte, the finish message and the
// hand-back to VESPRANO.

#include "split/copy_loop.h"

#include <string>

#include "console/console.h"
#include "files/disk_actions.h"
#include "files/open_files.h"
#include "program/database_lock.h"
#include "program/database_name.h"
#include "program/error_trap.h"
#include "program/record_copy.h"
#include "split/locks.h"
#include "split/split_dialogue.h"
#include "split/startup.h"
#include "split/steps.h"

namespace split {

namespace {

constexpr int kHeaderFile = 1;
constexpr int kNewDataFile = 3;
constexpr int kNewHeaderFile = 2;

// The copy under TORVALK's step numbers and file numbers.
constexpr program::CopySteps kCopySteps = {
    .header = {.open = step::kOpenHeader,
               .at_end = step::kHeaderAtEnd,
               .name = step::kReadFieldName,
               .width = step::kReadFieldWidth},
    .check_field_count = step::kCheckFieldCount,
    .open_data = step::kOpenData,
    .open_index = step::kOpenIndex,
    .read_index_entry = step::kReadIndexEntry,
    .take_data_record_number = step::kTakeDataRecordNumber,
    .read_data_record = step::kReadDataRecord,
    .write_record = step::kWriteRecord,
    .check_source_length = step::kCheckSourceLength,
    .write_end_markers = step::kWriteEndMarkers,
    .sync_new_data = step::kSyncNewData,
    .read_header_copy = step::kReadHeaderCopy,
};
constexpr program::CopyFiles kCopyFiles = {.held_data = kSourceLockFile,
                                           .header = kHeaderFile,
                                           .data = 1,
                                           .index = 2,
                                           .new_data = kNewDataFile};

// A file of the new database on drive A.
files::FileName new_file(const Torvalk& t, program::DatabaseFile kind) {
  return program::database_name_of("A:" + t.result_name).file(kind);
}

// A file of the source on drive B.
files::FileName source_file(const Torvalk& t, program::DatabaseFile kind) {
  return program::database_name_of(t.shared.database_name).file(kind);
}

// Once, after the first fetch: the new data file, locked and emptied, the selection, then the
// progress line. The records are written in blocks that end with their last record: nothing is
// confirmed before the finish, which writes the last block with the end markers and makes the
// file durable before it says so, and however the copy stops, the file holds whole records of it
// and nothing else. False, with nothing written, when the new data file was not there before and
// another program holds it now.
bool prepare_output(Torvalk& t) {
  {
    // The old index and the new data file are looked up with one listing of drive A.
    const files::ListingsKept one_listing(t.rt.files);
    program::run_step(t.rt, step::kCreateNewData, [&] {
      // An index of the new name would name records of the data file about to be written over: it
      // is gone for good before anything of the new database is written, so that however the copy
      // stops, no old index stands beside new records.
      if (files::remove_file(t.rt.files, new_file(t, program::DatabaseFile::kIndex))) {
        files::sync_drive(t.rt.files, 'A');
      }
    });
    // The new data file is opened (made where it is missing) and locked once; it is written through
    // a second handle of the lock file, emptied first.
    if (!t.rt.files.table[kTargetLockFile] && !lock_target(t, step::kCreateNewData, true)) {
      return false;
    }
  }
  program::run_step(t.rt, step::kCreateNewData, [&] {
    files::close_file(t.rt.files, kNewDataFile);  // a step run again opens afresh
    files::open_record_on(t.rt.files, kNewDataFile, kTargetLockFile, t.copy.fields.data_length);
    if (files::file_length(t.rt.files, kNewDataFile) > 0) {
      files::cut_file(t.rt.files, kNewDataFile, 0);
    }
    files::gather_writes(t.rt.files, kNewDataFile, t.copy.block_bytes,
                         files::FileGrowth::kLastRecord);
  });
  if (purging(t)) {
    program::purge_selection(t.copy);
  } else {
    split_dialogue(t);
  }
  console::clear_screen(t.rt.console);
  console::move_cursor(t.rt.console, 12, 35);
  console::print_line(t.rt.console, t.activity_word + " " + t.shared.database_name);
  return true;
}

// The new header: every byte of the source header before its end, unchanged.
void copy_header(Torvalk& t) {
  files::OpenFiles& f = t.rt.files;
  program::run_step(t.rt, step::kOpenHeaderForCopy, [&] {
    files::open_input(f, kHeaderFile, source_file(t, program::DatabaseFile::kHeader));
  });
  program::run_step(t.rt, step::kCreateNewHeader, [&] {
    files::open_output(f, kNewHeaderFile, new_file(t, program::DatabaseFile::kHeader));
  });
  const std::string bytes = program::read_header_copy(t.rt, t.copy);
  program::run_step(t.rt, step::kWriteNewHeader,
                    [&] { files::write_items(f, kNewHeaderFile, {console::text_item(bytes)}); });
  program::run_step(t.rt, step::kSyncNewHeader, [&] { files::sync_file(f, kNewHeaderFile); });
  close_all_but_locks(t);
}

// The new data file is whole and durable (program::copy_records): the header copied, drive A
// made durable, and the message; the data file was made durable before the header is made.
[[noreturn]] void finish(Torvalk& t) {
  files::OpenFiles& f = t.rt.files;
  close_all_but_locks(t);
  copy_header(t);
  program::run_step(t.rt, step::kSyncDriveA, [&] { files::sync_drive(f, 'A'); });

  console::Console& c = t.rt.console;
  console::print_line(c);
  console::print_line(c, "FINISHED " + t.activity_word + " " + t.shared.database_name +
                             " MOVE THE DISK IN DRIVE A TO DRIVE B.");
  console::print_line(c);
  console::print_line(c, "PUT THE KALIDOR DISK BACK INTO DRIVE A.");
  console::print_line(c);
  console::print_line(c, "PRESS ANY KEY WHEN READY");
  console::read_keys(c, 1);
  hand_back(t, step::kBackAtEnd);
}

}  // namespace

void record_copy_loop(Torvalk& t) {
  t.copy.source = t.shared.database_name;
  t.copy.purge = purging(t);
  t.copy.steps = kCopySteps;
  t.copy.numbers = kCopyFiles;
  if (!program::copy_records(t.rt, t.copy, [&] { return prepare_output(t); })) {
    close_all_but_locks(t);
    return;
  }
  finish(t);
}

}  // namespace split

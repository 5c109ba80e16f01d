// SPDX-License-Identifier: MIT
#pragma once
// The record copy: the engine of a purge and of a split, whoever asks for them (TORVALK's
// dialogue, KALIDOR's command line). The source header is loaded, the source index walked entry
// by entry with its pre-filter, each record it names read once, and the records the selection
// takes copied unchanged, renumbered from 1 in index order, into the new data file, which ends
// with two end markers. No screen: the caller makes the new data file and the selection once the
// first record is read, and does what follows the copy (the header copy, the messages).
//
//   copy.source = "B:MAIL"; copy.purge = true; copy.steps = kCopySteps;
//   if (program::copy_records(rt, copy, [&] { make_output(); program::purge_selection(copy);
//                                             return true; })) { ...header... }

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"
#include "program/error_trap.h"
#include "program/header_loader.h"

namespace program {

// The size of the blocks in which the copy reads its source and writes the new data file.
constexpr size_t kCopyBlockBytes = 256 * 1024;

// Which records the copy takes: a split's range, or the purge's fixed selection.
struct CopySelection {
  int split_field = 0;      // 1..N; 0 until the selection is made
  std::string lower_bound;  // filled with blanks to the split field's width when shorter
  std::string upper_bound;  // split only
};

// The numbered steps of the copy, from the copying program's own step table.
struct CopySteps {
  HeaderSteps header;               // loading the source header
  int check_field_count = 0;        // more fields than the program holds
  int open_data = 0;                // the source data file, to be read
  int open_index = 0;               // the source index file, to be read
  int read_index_entry = 0;         // the next index entry
  int take_data_record_number = 0;  // its last four characters as a number
  int read_data_record = 0;         // the record it names, which the data file must hold whole
  int write_record = 0;             // a record copied (and those gathered before it)
  int check_source_length = 0;      // the source data file as long as when it was opened
  int write_end_markers = 0;        // the records still gathered and both end markers
  int sync_new_data = 0;            // the new data file made durable
  int read_header_copy = 0;         // the source header's bytes, for its copy
};

// The file numbers the copy holds its files under.
struct CopyFiles {
  int held_data = 0;  // the source's data file as the program holds it (program/database_lock.h),
                      // which the copy reads through a second handle
  int header = 1;     // the source header, while it is loaded or read for its copy
  int data = 1;       // the source data file
  int index = 2;      // the source index file
  int new_data = 3;   // the new data file, made by the caller's preparation
};

// One copy: what it is asked to do, and where its walk stands.
struct RecordCopy {
  std::string source;  // the source database as the file services name it, "B:MAIL"
  bool purge = false;  // true: every record not deleted; false: the split's range
  CopySteps steps;
  CopyFiles numbers;
  size_t block_bytes = kCopyBlockBytes;  // the most read ahead or gathered in one piece
  // When set, the new data file's bytes are passed here, in the order the file holds them (each
  // record copied, then both end markers), instead of written to file numbers.new_data: for a
  // caller that writes the new file itself (a database put in place by program/database_replace.h).
  std::function<void(std::string_view bytes)> new_data_sink;

  database::FieldList fields;         // loaded from the source header
  uint64_t source_length = 0;         // of the source's data file, when it was opened
  int index_position = 0;             // index entry last read; 0 before the first
  int data_record_number = 0;         // the data record the current entry points to
  std::string_view current_record;    // the data record as read, all R bytes, where the data
                                      // file holds it: good until the next fetch
  std::vector<size_t> field_offsets;  // entry i-1: where field i starts in a record
  bool end_reached = false;           // the index end marker was read
  int records_written = 0;            // records copied into the new data file
  bool selection_made = false;
  CopySelection selection;
};

// Runs the copy from its start: the first record is fetched (the header loaded and the source
// opened first), then `prepare` runs once, even when that fetch met the end marker; it makes the
// new data file as file numbers.new_data (unless new_data_sink is set) and the selection
// (purge_selection or split_selection). False from it ends the copy with nothing written: false.
// Then every selected record is copied; at the end of the index, or in a split at the first
// record above the upper bound, the source's length is checked, the end markers written and the
// new data file synced: true. Every failure goes to the armed handler in its numbered step; after
// one the new data file holds whole records of the copy, in order, and nothing behind them.
bool copy_records(Runtime& rt, RecordCopy& copy, const std::function<bool()>& prepare);

// copy_records in two parts, for a caller that makes the selection before anything is written
// and writes the new data file later: begin_copy up to and including `prepare` (its answer),
// copy_rest the rest.
bool begin_copy(Runtime& rt, RecordCopy& copy, const std::function<bool()>& prepare);
void copy_rest(Runtime& rt, RecordCopy& copy);

// The purge's selection: split field 1, an empty lower bound, no upper bound.
void purge_selection(RecordCopy& copy);
// A split's selection: field `field` (1..N) between `lower` and `upper`, both included, each
// filled with blanks to the field's width when shorter (a longer one stays as given).
void split_selection(RecordCopy& copy, int field, std::string lower, std::string upper);

// The value of field i (1..N) of the current record, its width's characters from where it starts
// (fewer at the record's end); empty for a field the header does not have. Valid until the next
// record is fetched.
std::string_view field_value(const RecordCopy& copy, int field);
// True when every character of field 1's value of the current record is "/".
bool deleted_record(const RecordCopy& copy);

// Every byte of the source header before its end (its last byte, or the first byte 26), read
// from file numbers.header, which the caller has opened for reading; step read_header_copy.
std::string read_header_copy(Runtime& rt, const RecordCopy& copy);

}  // namespace program

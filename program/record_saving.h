// SPDX-License-Identifier: MIT
#pragma once
// Writing one record of a database through its index and data files open as numbered record
// files: the bytes a record's values make, and the save over a record that is there already, the
// way VESPRANO's modify mode saves and the browse of KALIDOR saves a changed field.

#include <functional>
#include <string>
#include <vector>

#include "program/error_trap.h"

namespace program {

// The open record files of a database: the numbers of its index file (entries of X bytes) and
// data file (records of R bytes), and those lengths.
struct RecordFiles {
  int index = 0;
  int data = 0;
  int index_length = 0;
  int data_length = 0;
};

// The numbered steps a save runs its work in (each program has its own numbers).
struct SaveSteps {
  int compose = 0;      // the entry and the record made from the values
  int read_entry = 0;   // the entry that is replaced, kept to put back
  int read_record = 0;  // the record that is replaced, kept to put back
  int fill_index = 0;   // the entry put in the index file's record buffer
  int write_index = 0;  // and written
  int fill_data = 0;    // the record put in the data file's record buffer
  int write_data = 0;   // and written
  int sync = 0;         // both files made durable
};

// What a record's values are written as: the index entry (the index key of each value, then the
// data record number as four digits) and the data record (the values, then a carriage return).
struct RecordBytes {
  std::string entry;
  std::string record;
};

// A record a save in place is replacing, as both files held it before: what is put back when
// the save is given up.
struct ReplacedRecord {
  bool held = false;        // a save in place is under way
  float position = 0;       // its index position
  std::string entry;        // the index entry there before the save
  float data_position = 0;  // its data record number
  std::string record;       // the data record there before the save
};

// The bytes of `values` (each exactly its field's width) as the record numbered
// `data_record_number`. Runs `before` first inside step `steps.compose` (a program that must make
// its files ready for a write does it there).
RecordBytes record_bytes(Runtime& rt, const std::vector<std::string>& values,
                         float data_record_number, const SaveSteps& steps,
                         const std::function<void()>& before = {});

// Puts `bytes` into the record buffer of `file` from its first byte (wherever a read left the
// buffer position).
void put_in_record_buffer(files::OpenFiles& files, int file, const std::string& bytes);
// Writes the record buffer of `file` as its record `position`, with what the file has gathered
// before it (files::write_gathered).
void write_record_now(files::OpenFiles& files, int file, float position);

// Saves `bytes` over the record at index position `position`, whose data record is
// `data_record_number`: what both files hold there is kept in `replaced` (held), then the index
// entry is written, then the data record it names, then both are made durable; `replaced` is
// emptied once they are. A failure leaves `replaced` held, for put_back_replaced.
void save_in_place(Runtime& rt, const RecordFiles& files, float position, float data_record_number,
                   const RecordBytes& bytes, const SaveSteps& steps, ReplacedRecord& replaced);

// After a failure stopped a save in place: puts the index entry and the data record it was
// replacing back as they stood, every byte, and makes them durable, outside the error trap. What
// the files hold is read back (after `reopen`, which opens again a file a failure closed); where
// it differs the old bytes are written again, twice at most. True when both files hold them again
// (or no save in place was under way); false when even that was taken back only in part. Either
// way `replaced` is empty afterwards.
bool put_back_replaced(Runtime& rt, const RecordFiles& files, ReplacedRecord& replaced,
                       const std::function<void()>& reopen = {});

}  // namespace program

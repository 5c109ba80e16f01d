// SPDX-License-Identifier: MIT
#pragma once
// Writing one record of a database through its index and data files open as numbered record
// files: the bytes a record's values make, and the save over a record that is there already, the
// way VESPRANO's modify mode saves and the browse of KALIDOR saves a changed field.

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

// The bytes of `values` (each exactly its field's width) as the record numbered
// `data_record_number`, made in step `steps.compose`.
RecordBytes record_bytes(Runtime& rt, const std::vector<std::string>& values,
                         float data_record_number, const SaveSteps& steps);

// Puts `bytes` into the record buffer of `file` from its first byte (wherever a read left the
// buffer position), in step `step`.
void fill_record_buffer(Runtime& rt, int step, int file, const std::string& bytes);
// Writes the record buffer of `file` as its record `position`, in step `step`.
void write_record_buffer(Runtime& rt, int step, int file, float position);
// Makes the index file, then the data file durable, in step `step`.
void sync_record_files(Runtime& rt, int step, const RecordFiles& files);

// Saves `bytes` over the record at index position `position`, whose data record is
// `data_record_number`: the index entry first, then the data record it names, then both made
// durable. A failure that the handler answers by resuming elsewhere puts both back as they were
// (made durable as far as that goes) before the resume goes on, so nothing half-written stays.
void save_in_place(Runtime& rt, const RecordFiles& files, float position, float data_record_number,
                   const RecordBytes& bytes, const SaveSteps& steps);

}  // namespace program

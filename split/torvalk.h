// SPDX-License-Identifier: MIT
#pragma once
// TORVALK, the split-and-purge program: its program-wide values and its run function. main() runs
// it through program::main_of; tests run the whole program in-process with a scripted terminal and
// a temporary drive folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"
#include "handoff/handoff.h"
#include "program/error_trap.h"
#include "program/outcome.h"
#include "program/run_program.h"

namespace split {

// The size of the blocks in which the copy reads its source and writes the new data file.
constexpr size_t kBlockBytes = 256 * 1024;

// Which records the copy takes: the split dialogue's range, or the purge's fixed selection.
struct Selection {
  int split_field = 0;      // 1..N; 0 until the selection is made
  std::string lower_bound;  // filled with blanks to the split field's width when shorter
  std::string upper_bound;  // split mode only
};

// The values every step of the program shares.
struct Torvalk {
  program::Runtime rt;              // console, open files, error trap
  handoff::SharedVariables shared;  // `database name` (bare, "B:" once the names are settled),
                                    // `operation mode` (2 purge, anything else split)
  std::string activity_word;        // "DELETEING FROM" when purging, else empty
  std::string result_name;          // base name of the new database on drive A
  bool found = false;               // outcome of the last existence test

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
  Selection selection;
  size_t block_bytes = kBlockBytes;  // the most the copy reads ahead or gathers in one piece
};

// Runs TORVALK from its start to its end or hand-back and tells how it ended; the outcome holds
// the shared variables as they were at that moment. `t` is the program's values, fresh; tests
// look at its screen and values afterwards.
program::Outcome run_torvalk(const program::Machine& machine, Torvalk& t);
// The same with fresh values of its own: the run function main() names.
program::Outcome run_torvalk_program(const program::Machine& machine);

}  // namespace split

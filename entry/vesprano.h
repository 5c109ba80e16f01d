// SPDX-License-Identifier: MIT
#pragma once
// VESPRANO, the record-entry program: its program-wide values and its run function. main() runs it
// through program::main_of; tests run the whole program in-process with a scripted terminal and a
// temporary drive folder.

#include <optional>
#include <string>
#include <vector>

#include "database/field_list.h"
#include "handoff/handoff.h"
#include "program/database_lock.h"
#include "program/error_trap.h"
#include "program/field_editor.h"
#include "program/outcome.h"
#include "program/record_saving.h"
#include "program/run_program.h"

namespace entry {

// The values every step of the program shares.
struct Vesprano {
  program::Runtime rt;              // console, open files, error trap
  handoff::SharedVariables shared;  // `database name` (held with "B:"), `operation mode`
  std::string menu_key;             // the key code read at the menu
  std::string status_word;          // "ADDING", "DISPLAYING" or "MODIFYING"
  float current_position = 0;       // index position of the record worked on
  float end_position = 0;           // position of the end markers: number of records + 1
  float data_record_number = 0;     // data file position of the record worked on
  float exit_target = 0;            // 0 end to the operating system, 1 go to KALIDOR

  // The database's three files, looked up once for its opening (empty when they could not be):
  // where the lock, the header load and the opening find them.
  std::optional<program::DatabasePlaces> places;

  database::FieldList fields;                // the loaded header: N, names, widths, R and X
  std::vector<std::string> previous_record;  // entry i-1: value of field i, its field's width
  std::vector<std::string> entry_values;     // entry i-1: value being typed in field i
  program::ReplacedRecord replaced;          // the record a save in place is replacing

  // The field editor's state that lives from one field to the next.
  // (message_showing: a message stands in the message area on row 1; quit_confirmed: the last
  // quit question was answered Y.)
  program::EditorState editor;
};

// Runs VESPRANO from its start to its end or hand-over and tells how it ended; the outcome holds
// the shared variables as they were at that moment. `v` is the program's values, fresh; tests look
// at its screen and values afterwards.
program::Outcome run_vesprano(const program::Machine& machine, Vesprano& v);
// The same with fresh values of its own: the run function main() names.
program::Outcome run_vesprano_program(const program::Machine& machine);

}  // namespace entry

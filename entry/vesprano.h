#pragma once
// VESPRANO, the record-entry program: its program-wide values and its entry point. main() only
// wires the real terminal, the drive folders and the shared variables into a Machine; tests run
// the whole program in-process with a scripted terminal and a temporary drive folder.

#include <string>
#include <vector>

#include "console/outcome.h"
#include "console/terminal.h"
#include "files/drives.h"
#include "files/error_trap.h"
#include "files/file_system.h"
#include "handoff/handoff.h"

namespace entry {

// What the program is started with.
struct Machine {
  console::Terminal* terminal = nullptr;
  files::FileSystem* fs = nullptr;
  files::Drives drives;
  handoff::SharedVariables shared;  // as received from the program that started this one
};

// The values every step of the program shares.
struct Vesprano {
  files::Runtime rt;                // console, open files, error trap
  handoff::SharedVariables shared;  // `database name` (held with "B:"), `operation mode`
  std::string menu_key;             // the key code read at the menu
  std::string status_word;          // "ADDING", "DISPLAYING" or "MODIFYING"
  float current_position = 0;       // index position of the record worked on
  float end_position = 0;           // position of the end markers: number of records + 1
  float data_record_number = 0;     // data file position of the record worked on
  float exit_target = 0;            // 0 end to the operating system, 1 go to KALIDOR
  std::string carriage_return;      // the one-character text holding code 13

  float field_count = 0;                 // N
  std::vector<std::string> field_names;  // entry i-1: name of field i
  std::vector<float> field_widths;       // entry i-1: `field width` of field i
  std::vector<std::string> previous_record;
  std::vector<std::string> entry_values;
  float index_length = 0;  // X = 2 * N + 4
  float data_length = 0;   // R = sum of the widths + 1

  // The field editor's state that lives from one field to the next.
  bool message_showing = false;  // a message stands in the message area on row 1
  bool quit_confirmed = false;   // the last quit question was answered Y
};

// Runs VESPRANO from its start to its end or hand-over and tells how it ended; the outcome holds
// the shared variables as they were at that moment. `v` is the program's values, fresh; tests look
// at its screen and values afterwards.
console::Outcome run_vesprano(const Machine& machine, Vesprano& v);

}  // namespace entry

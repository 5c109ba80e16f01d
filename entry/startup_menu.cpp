// SPDX-License-Identifier: MIT
// Start-up and the main menu.

#include "entry/startup_menu.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/esc_prefix.h"
#include "entry/adding.h"
#include "entry/database_selection.h"
#include "entry/loading.h"
#include "entry/records.h"
#include "entry/recovery.h"
#include "entry/steps.h"
#include "files/open_files.h"
#include "program/database_name.h"
#include "program/error_trap.h"
#include "program/hand_over.h"
#include "program/resume_point.h"
#include "program/run_program.h"
#include "program/start_of_run.h"

namespace entry {

namespace {

using console::print_line;

// The Alt forms the menu acts on.
constexpr uint8_t kMenuAltForms[] = {console::scan::kAltF3, console::scan::kAltF5,
                                     console::scan::kAltF10};

void normalise_database_name(Vesprano& v) {
  v.shared.database_name = "B:" + std::string(program::without_drive(v.shared.database_name));
}

// Alt-F5 (split, mode 1) and Alt-F3 (purge, mode 2): TORVALK gets the name without its "B:".
[[noreturn]] void hand_over_to_torvalk(Vesprano& v, float mode) {
  v.shared.operation_mode = mode;
  v.shared.database_name = std::string(program::without_drive(v.shared.database_name));
  program::hand_over(v.rt, v.shared, "TORVALK", step::kStartTorvalk);
}

// "Quit? " on row 24: Y or y takes the exit path, anything else draws the menu again.
void ask_quit(Vesprano& v) {
  program::run_step(v.rt, step::kPlaceQuitQuestion,
                    [&] { console::move_cursor(v.rt.console, 24, 1); });
  const std::string answer = console::read_line(v.rt.console, "Quit? ");
  if (program::answer_of(answer) == program::Answer::kYes) exit_path(v);
}

// Acts on the scan code of an extended key read at the menu; returns to draw the menu again.
void dispatch(Vesprano& v, uint8_t scan) {
  switch (scan) {
    case console::scan::kF1:
      v.status_word = "ADDING";
      v.current_position = v.end_position;
      run_add_mode(v);
      return;
    case console::scan::kF4:
      v.status_word = "DISPLAYING";
      run_display_mode(v);
      return;
    case console::scan::kF2:
      v.status_word = "MODIFYING";
      run_modify_mode(v);
      return;
    case console::scan::kAltF5:
      hand_over_to_torvalk(v, 1);
    case console::scan::kAltF3:
      hand_over_to_torvalk(v, 2);
    case console::scan::kF10:
      v.exit_target = 0;
      ask_quit(v);
      return;
    case console::scan::kAltF10:
      v.exit_target = 1;
      ask_quit(v);
      return;
    default:
      return;  // every other extended key: the menu again
  }
}

}  // namespace

void start_up(Vesprano& v) {
  files::close_all(v.rt.files);
  normalise_database_name(v);
  arm_error_recovery(v);
  program::reset_soft_keys(v.rt, step::kClearSoftKeys);
  for (;;) {
    if (v.shared.operation_mode == 0) select_database(v);
    if (!own_files_only(v)) continue;  // chosen again
    lock_database(v);
    if (load_header(v)) break;
  }
  compute_lengths_and_open(v);
  find_end_marker(v);
  load_previous_record(v);
}

void draw_main_menu(Vesprano& v) {
  console::Console& c = v.rt.console;
  console::clear_screen(c);
  print_line(c, std::string(29, ' ') + "MAIN MENU");
  print_line(c);
  print_line(c);
  print_line(c, std::string(44, ' ') + "DURING ADD OR MODIFY:");
  print_line(c, std::string(12, ' ') + "(F1) ADD RECORDS" + std::string(6, ' ') +
                    "(copy data field from previous record)");
  print_line(c, std::string(12, ' ') + "(F2) MODIFY RECORDS" + std::string(7, ' ') +
                    "(copy entire previous record)");
  print_line(c, std::string(8, ' ') + "(ALT-F3) PURGE DELETED RECORDS");
  print_line(c, std::string(12, ' ') + "(F4) DISPLAY RECORDS");
  print_line(c, std::string(8, ' ') + "(ALT-F5) SPLIT THE FILE");
  print_line(c, std::string(11, ' ') + "(F10) END");
  print_line(c, std::string(7, ' ') + "(ALT-F10) GO TO KALIDOR");
}

void main_menu(Vesprano& v) {
  // A full disk closed off while an operation of the menu ran comes back here, to the menu.
  program::repeat_with_resume_point(resume::kAfterDiskFull, [&] {
    draw_main_menu(v);
    // Esc means nothing here: Esc and then F3, F5 or F10 soon after is Alt-F3, Alt-F5, Alt-F10.
    console::EscPrefix prefix;
    for (;;) {
      program::run_step(v.rt, step::kPlaceMenuPrompt,
                        [&] { console::move_cursor(v.rt.console, 23, 10); });
      console::print_text(v.rt.console, "WHICH ONE? ");
      v.menu_key = console::poll_key_with_esc_prefix(v.rt.console, prefix, kMenuAltForms);
      if (v.menu_key.size() == 2) break;
    }
    v.menu_key = v.menu_key.substr(1);
    dispatch(v, static_cast<uint8_t>(v.menu_key[0]));
    return program::Round::kAgain;
  });
  throw std::logic_error("the main menu ended");
}

void exit_path(Vesprano& v, std::string_view failure) {
  console::clear_screen(v.rt.console);
  files::close_all(v.rt.files);
  if (v.exit_target == 1) {
    program::hand_over(v.rt, v.shared, "KALIDOR", step::kStartKalidor);
  }
  program::Outcome outcome;
  outcome.kind = program::StopKind::kEnded;
  if (!failure.empty()) {
    outcome.exit_status = 1;
    outcome.message = std::string(failure);
  }
  program::end_program(v.rt, std::move(outcome));
}

program::Outcome run_vesprano(const program::Machine& machine, Vesprano& v) {
  v.shared = machine.shared;
  return program::run_program("vesprano", machine, v.rt, v.shared, [&] {
    start_up(v);
    main_menu(v);
  });
}

program::Outcome run_vesprano_program(const program::Machine& machine) {
  Vesprano v;
  return run_vesprano(machine, v);
}

}  // namespace entry

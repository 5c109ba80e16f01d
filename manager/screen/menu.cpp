// SPDX-License-Identifier: MIT
// The screen program: start-up with the database handed over, the menu, the failures shown there,
// and the hand-over to VESPRANO.

#include <span>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/esc_prefix.h"
#include "files/open_files.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/operations.h"
#include "manager/operations/steps.h"
#include "manager/screen/screen.h"
#include "program/error_trap.h"
#include "program/hand_over.h"
#include "program/resume_point.h"
#include "program/run_program.h"
#include "program/start_of_run.h"

namespace manager {

namespace {

using console::print_line;

// The Alt forms the menu acts on, which Esc and then the function key also give (none yet: every
// choice is a plain function key, and Esc then one of them is that key).
constexpr std::span<const uint8_t> kMenuAltForms{};

// The database handed over (VESPRANO hands its name with "B:"): chosen when its header is there.
void take_handed_database(Kalidor& k) {
  const std::string text(program::without_drive(k.shared.database_name));
  DatabaseName name;
  std::string ignored;
  if (text.empty() || !parse_database_name(text, &name, &ignored)) return;
  k.doing = "CAN'T OPEN " + name.text();
  if (!database_file(k.rt, name, program::DatabaseFile::kHeader).exists) return;
  choose_this(k, name);
}

void draw_menu(Kalidor& k) {
  console::Console& c = k.rt.console;
  console::clear_screen(c);
  print_line(c, std::string(29, ' ') + "KALIDOR");
  print_line(c);
  if (k.chosen) {
    print_line(c, std::string(8, ' ') + "DATABASE: " + k.database.text());
    print_line(c, std::string(8, ' ') + k.summary);
  } else {
    print_line(c, std::string(8, ' ') + "NO DATABASE CHOSEN");
    print_line(c);
  }
  print_line(c);
  print_line(c, std::string(12, ' ') + "(F1) CREATE A DATABASE");
  print_line(c, std::string(12, ' ') + "(F2) CHOOSE A DATABASE");
  print_line(c, std::string(12, ' ') + "(F3) SORT BY A FIELD");
  print_line(c, std::string(12, ' ') + "(F4) BUILD THE INDEX");
  print_line(c, std::string(12, ' ') + "(F5) CHECK THE DATABASE");
  print_line(c, std::string(12, ' ') + "(F6) BROWSE THE RECORDS");
  print_line(c, std::string(12, ' ') + "(F7) TAKE A DATABASE FROM DRIVE A");
  print_line(c, std::string(12, ' ') + "(F9) GO TO VESPRANO");
  print_line(c, std::string(11, ' ') + "(F10) END");
}

// F9: VESPRANO gets the chosen database and a non-zero mode, so it opens it at once.
void go_to_vesprano(Kalidor& k) {
  if (k.chosen && k.database.drive != 'B') {
    show_and_wait(k, {k.database.text() + " IS ON DRIVE A: VESPRANO OPENS DATABASES ON DRIVE B",
                      "TAKE IT TO DRIVE B FIRST (F7)"});
    return;
  }
  if (k.chosen) {
    std::string reason;
    if (!chosen_database_opens(k, &reason)) {
      show_and_wait(k, {k.database.text() + " CANNOT BE OPENED YET:", reason});
      return;
    }
    k.shared.database_name = k.database.text();
    if (k.shared.operation_mode == 0) k.shared.operation_mode = 1;
  } else {
    k.shared.database_name.clear();
    k.shared.operation_mode = 0;  // VESPRANO lets the user pick one
  }
  k.doing = "CAN'T START VESPRANO";
  // A failure of the start resumes at the menu.
  program::hand_over(k.rt, k.shared, "VESPRANO", step::kStartVesprano);
}

void beep_for_database(Kalidor& k) {
  console::beep(k.rt.console);
  program::run_step(k.rt, step::kPlaceNotice, [&] { console::move_cursor(k.rt.console, 24, 10); });
  console::print_text(k.rt.console, "CHOOSE A DATABASE FIRST (F2)");
}

}  // namespace

void ask_quit(Kalidor& k) {
  program::run_step(k.rt, step::kPlaceQuitQuestion,
                    [&] { console::move_cursor(k.rt.console, 24, 1); });
  const std::string answer = console::read_line(k.rt.console, "Quit? ");
  if (program::answer_of(answer) == program::Answer::kYes) {
    console::clear_screen(k.rt.console);
    program::end_program(k.rt);
  }
  k.menu_shown = false;
}

namespace {

// `kalidor browse NAME`: the browse of NAME is the whole run; Esc ends it with exit status 0. A
// name that is none, a database that cannot be browsed and a failure while browsing are shown,
// and end it with exit status 1 after a key.
[[noreturn]] void browse_only(Kalidor& k) {
  program::Outcome failed;
  failed.exit_status = 1;
  if (k.failed) {
    files::close_all(k.rt.files);
    show_failure(k);
    failed.message = "kalidor: browse: " + k.browse_only + ": the browse failed (see the screen)";
    program::end_program(k.rt, failed);
  }
  std::string typed;
  std::string problem;
  if (!utf8_to_cp437(k.browse_only, &typed, &problem) ||
      !parse_database_name(typed, &k.database, &problem)) {
    show_and_wait(k, {"CAN'T BROWSE " + screen_text(k.browse_only), screen_text(problem)});
    failed.message = "kalidor: browse: '" + k.browse_only + "': " + problem;
    program::end_program(k.rt, failed);
  }
  k.chosen = true;
  if (!browse_dialogue(k)) {
    failed.message = "kalidor: browse: " + shown(k.database) + " could not be browsed";
    program::end_program(k.rt, failed);
  }
  console::clear_screen(k.rt.console);
  program::end_program(k.rt);
}

// Acts on the scan code of an extended key read at the menu; the menu is drawn again after a
// dialogue.
void dispatch(Kalidor& k, uint8_t scan) {
  const bool needs_database = scan == console::scan::kF3 || scan == console::scan::kF4 ||
                              scan == console::scan::kF5 || scan == kF6;
  if (needs_database && !k.chosen) {
    beep_for_database(k);
    return;
  }
  switch (scan) {
    case console::scan::kF1:
      create_dialogue(k);
      break;
    case console::scan::kF2:
      choose_database(k);
      break;
    case console::scan::kF3:
      sort_dialogue(k);
      break;
    case console::scan::kF4:
      index_dialogue(k);
      break;
    case console::scan::kF5:
      check_dialogue(k);
      break;
    case kF6:
      browse_dialogue(k);
      break;
    case kF7:
      take_dialogue(k);
      break;
    case kF9:
      go_to_vesprano(k);
      break;
    case console::scan::kF10:
      ask_quit(k);
      return;
    default:
      return;
  }
  k.menu_shown = false;
}

// One round of the menu: a failure the last round ended in, the start-up in the first round, the
// menu, one key and its choice.
program::Round menu_round(Kalidor& k) {
  if (!k.browse_only.empty()) {
    if (!k.started) {
      k.started = true;
      k.rt.console.break_always_stops = true;  // as at every screen, below
      program::reset_soft_keys(k.rt, step::kClearSoftKeys);
    }
    browse_only(k);
  }
  k.menu_shown = k.menu_shown && !k.failed;
  if (k.failed) {
    files::close_all(k.rt.files);
    k.failed = false;
    show_failure(k);
  }
  if (!k.started) {
    k.started = true;
    // Ctrl-Break ends KALIDOR at every screen, as at its line prompts.
    k.rt.console.break_always_stops = true;
    program::reset_soft_keys(k.rt, step::kClearSoftKeys);
    take_handed_database(k);
  }
  if (!k.rt.notes.empty()) {  // what an operation did besides its work
    std::vector<std::string> lines;
    for (const std::string& note : k.rt.notes) lines.push_back(screen_text(note));
    k.rt.notes.clear();
    show_and_wait(k, lines);
    k.menu_shown = false;
  }
  if (!k.menu_shown) {
    draw_menu(k);
    k.menu_shown = true;
  }
  k.doing.clear();
  program::run_step(k.rt, step::kPlaceMenuPrompt,
                    [&] { console::move_cursor(k.rt.console, 23, 10); });
  console::print_text(k.rt.console, "WHICH ONE? ");
  const std::string key =
      console::poll_key_with_esc_prefix(k.rt.console, k.esc_prefix, kMenuAltForms);
  if (key.size() == 2) dispatch(k, static_cast<uint8_t>(key[1]));
  return program::Round::kAgain;
}

// A failure of any step: its files closed, it is shown at the menu, which is drawn again.
void arm_failure_handler(Kalidor& k) {
  // The files are closed where the failure is shown, once the work that failed has put back what
  // it had begun (program::undo_on_failure) through them.
  program::arm_handler(k.rt, [&k]() -> program::Verdict {
    k.failed = true;
    program::resume_at(k.rt, resume::kMenu);
  });
}

}  // namespace

program::Outcome run_kalidor(const program::Machine& machine, Kalidor& k) {
  k.shared = machine.shared;
  return program::run_program("kalidor", machine, k.rt, k.shared, [&] {
    arm_failure_handler(k);
    program::repeat_with_resume_point(resume::kMenu, [&] { return menu_round(k); });
  });
}

}  // namespace manager

// SPDX-License-Identifier: MIT
#pragma once
// The screen program's steps (manager internal), all working on the shared Kalidor values.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "manager/operations/database_files.h"
#include "manager/operations/index_building.h"
#include "manager/screen/kalidor_screen.h"

namespace manager {

// Scan codes of the function keys the menu and the browse take beside console::scan's.
constexpr uint8_t kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67;

// A message (UTF-8) as the screen shows it: in the PC character set, in capitals.
std::string screen_text(std::string_view utf8);
// A name typed for a database (A:NAME on drive A, NAME or B:NAME on drive B); false after saying
// why on the screen when it is none.
bool typed_database(Kalidor& k, const std::string& typed, DatabaseName* name);

// Works out the summary line of the chosen database (fields and records, or what is wrong).
void refresh_summary(Kalidor& k);
// Makes `name` the chosen database and works out its summary line.
void choose_this(Kalidor& k, const DatabaseName& name);
// Whether the chosen database opens in VESPRANO as it is.
bool chosen_database_opens(Kalidor& k, std::string* reason);

// A screen of lines ended by "PRESS ANY KEY TO GO ON ", waiting for one key.
void show_and_wait(Kalidor& k, const std::vector<std::string>& lines);
// Runs `operation` with `what` as what is under way; a refusal is shown after `what` and false
// returned. A failure goes to the handler, which resumes at the menu (resume::kMenu).
bool attempt(Kalidor& k, std::string_view what, const std::function<void()>& operation);
// The failure the handler resumed at the menu after: what was under way, the error and its step.
void show_failure(Kalidor& k);
// A progress screen: `title` on row 10, and a Progress that shows "n OF m" on row 12.
Progress progress_screen(Kalidor& k, std::string_view title);

// "Quit? " on row 24, as VESPRANO asks it: Y or y ends the program, anything else goes on.
void ask_quit(Kalidor& k);

// The dialogues of the menu choices.
void choose_database(Kalidor& k);
void create_dialogue(Kalidor& k);
void sort_dialogue(Kalidor& k);
void index_dialogue(Kalidor& k);
void check_dialogue(Kalidor& k);
// F6 (and `kalidor browse NAME`): the browse of the chosen database until Esc; false when it
// could not be opened (the reason was shown).
bool browse_dialogue(Kalidor& k);
void take_dialogue(Kalidor& k);

}  // namespace manager

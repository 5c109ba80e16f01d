#pragma once
// The screen program's steps (manager internal), all working on the shared Kalidor values.

#include <functional>
#include <string>
#include <string_view>

#include "manager/database_files.h"
#include "manager/kalidor.h"

namespace manager {

// Where the screen program works.
Env env_of(const Kalidor& k);

// Works out the summary line of the chosen database (fields and records, or what is wrong).
void refresh_summary(Kalidor& k);
// Whether the chosen database opens in VESPRANO as it is.
bool chosen_database_opens(const Kalidor& k, std::string* reason);

// A screen of lines ended by "PRESS ANY KEY TO GO ON ", waiting for one key.
void show_and_wait(Kalidor& k, const std::vector<std::string>& lines);
// Runs `operation`; a refusal or a disk failure is shown (after `what`) and false returned.
bool attempt(Kalidor& k, std::string_view what, const std::function<void()>& operation);
// A progress screen: `title` on row 10, and a Progress that shows "n OF m" on row 12.
Progress progress_screen(Kalidor& k, std::string_view title);

// The dialogues of the menu choices.
void choose_database(Kalidor& k);
void create_dialogue(Kalidor& k);
void sort_dialogue(Kalidor& k);
void index_dialogue(Kalidor& k);
void check_dialogue(Kalidor& k);

}  // namespace manager

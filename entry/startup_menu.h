// SPDX-License-Identifier: MIT
#pragma once
// VESPRANO's start-up, its main menu and the ways out of it.

#include <string_view>

#include "entry/vesprano.h"

namespace entry {

void start_up(Vesprano& v);
[[noreturn]] void main_menu(Vesprano& v);
void draw_main_menu(Vesprano& v);
// Clears the screen, closes all files, then hands over to KALIDOR (exit target 1) or ends. A
// non-empty `failure` makes the end a failed one: non-zero exit status, the text on standard error.
[[noreturn]] void exit_path(Vesprano& v, std::string_view failure = {});

}  // namespace entry

// SPDX-License-Identifier: MIT
#pragma once
// What every program with a screen does first, and the answers of its yes/no questions.

#include <string_view>

#include "program/error_trap.h"

namespace program {

// The start of a run: the ten soft keys emptied (in step `step`) and their labels off.
void reset_soft_keys(Runtime& rt, int step);

// The answer to a "(Y/N)" question: Y or y is yes, N or n is no, anything else neither.
enum class Answer { kYes, kNo, kNeither };
Answer answer_of(std::string_view typed);

}  // namespace program

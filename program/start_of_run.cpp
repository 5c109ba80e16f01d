// SPDX-License-Identifier: MIT
#include "program/start_of_run.h"

#include "console/console.h"

namespace program {

void reset_soft_keys(Runtime& rt, int step) {
  run_step(rt, step, [&] {
    for (int key = 1; key <= 10; ++key) console::set_soft_key(rt.console, key, "");
  });
  // This call stands outside the numbered step.
  console::labels_off(rt.console);
}

Answer answer_of(std::string_view typed) {
  // The whole text must match: yes, a Y followed by a space and an empty line all give kNeither.
  if (typed == "Y" || typed == "y") return Answer::kYes;
  if (typed == "N" || typed == "n") return Answer::kNo;
  return Answer::kNeither;
}

}  // namespace program

// SPDX-License-Identifier: MIT
#pragma once
// What a numbered step of KALIDOR was doing, in words, for the message of a failure in it: the
// steps whose failure leaves the files in a state the user must be told about.

#include <string_view>

namespace manager {

struct StepWords {
  std::string_view doing;  // "renaming the new files into place"; empty: the subject says enough
  std::string_view left;   // what the failure left and what happens next; may be empty
};

// The words of step `step` (manager/operations/steps.h); both empty for most steps.
StepWords step_words(int step);

}  // namespace manager

// SPDX-License-Identifier: MIT
#pragma once
// A property check for the fuzz targets: a failed check prints what broke and aborts, which
// libFuzzer and the corpus replay both report as a crash with the input that caused it.

#include <cstdio>
#include <cstdlib>

// Aborts with `what` when `condition` does not hold.
#define FUZZ_CHECK(condition, what)                                                          \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, #condition, \
                   what);                                                                    \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

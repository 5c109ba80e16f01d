// SPDX-License-Identifier: MIT
#pragma once
// The version of the three programs, from the one place the build writes it.

#include <string_view>

namespace program {

// "1.0.0" and the like: what `--version` prints after the program's name.
inline constexpr std::string_view kVersion = SYSTEM_VERSION;

}  // namespace program

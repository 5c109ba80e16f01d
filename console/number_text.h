// SPDX-License-Identifier: MIT
#pragma once
// Number text: the decimal form in which numbers are printed and stored.

#include <string>

namespace console {

// A blank or "-", then up to 7 significant digits (rounded half up in magnitude on the exact
// single-precision value), in fixed form or, outside its range, with an exponent: 5 -> " 5",
// 0.5 -> " .5", 12345678 -> " 1.234568E+07", -0.01234567 -> "-1.234567E-02". No trailing blank.
std::string number_text(float value);

}  // namespace console

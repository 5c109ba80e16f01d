// SPDX-License-Identifier: MIT
#pragma once
// Loading a database's header file into its field list: the one loader every program uses, run
// under the error trap with the loading program's own step numbers and limits.
//
//   const std::optional<database::FieldList> fields = program::load_header(
//       rt, "B:MAIL", {.file = 1, .steps = {kOpen, kAtEnd, kName, kWidth}, .limits = {...}});
//
// VESPRANO takes whole widths of at least 1 ({.whole_widths = true, .min_width = 1}) and checks
// that its form holds them; TORVALK reads up to 42 fields whatever their widths, each width a whole
// line rounded ({.width_read = WidthRead::kWholeLine}).
//
// Every file action is a numbered step, so a failure goes to the armed handler with the number the
// program gave it (a missing file at `steps.open`, a name without width line at `steps.width`).
// The header file is closed again before the loader returns.

#include <climits>
#include <optional>
#include <string_view>

#include "database/field_list.h"
#include "files/drives.h"
#include "program/error_trap.h"

namespace program {

// The step numbers the loading runs under, from the loading program's own step table.
struct HeaderSteps {
  int open = 0;    // opening the header file for reading
  int at_end = 0;  // the end-of-file test before each name line
  int name = 0;    // reading a name line
  int width = 0;   // reading a width
};

// How a width is read after its name line.
enum class WidthRead {
  kNumberItem,  // a numeric item: up to a blank, comma or line end (the rest stays for the next
                // read)
  kWholeLine,   // the whole next line, taken as a number
};

// What the program accepts; a header outside these limits is refused.
struct HeaderLimits {
  int max_fields = database::kMaxFields;  // reading stops at the first field beyond
  bool whole_widths = false;  // true: a width with a fraction (or beyond -32768..32767) is refused;
                              // false: widths are rounded, kOverflow at `steps.width` beyond that
  int min_width = INT_MIN;    // a narrower field is refused
  WidthRead width_read = WidthRead::kNumberItem;
};

struct HeaderLoad {
  int file = 1;  // the file number the header is read under
  HeaderSteps steps;
  HeaderLimits limits;
};

// Why a header was refused.
struct HeaderRefusal {
  bool too_many_fields = false;  // it has more fields than `limits.max_fields`
  int refused_width = 0;         // else the first field (from 1) whose width the limits refuse
};

// Reads the header file of `database_name` (the name as the program holds it, "B:MAIL", which
// gives "B:MAIL.HDR"): name and width pairs up to the end of the data. Empty when the header has
// more fields than `limits.max_fields` or a width the limits refuse; `refusal`, when given, then
// tells which.
std::optional<database::FieldList> load_header(program::Runtime& rt, std::string_view database_name,
                                               const HeaderLoad& load,
                                               HeaderRefusal* refusal = nullptr);
// The same for the header file at `header`, found already (program::locate_database).
std::optional<database::FieldList> load_header(program::Runtime& rt, const files::FilePlace& header,
                                               const HeaderLoad& load,
                                               HeaderRefusal* refusal = nullptr);

}  // namespace program

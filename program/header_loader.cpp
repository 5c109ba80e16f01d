// SPDX-License-Identifier: MIT
#include "program/header_loader.h"

#include <functional>
#include <string>
#include <vector>

#include "database/formats.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/database_name.h"

namespace program {

namespace {

// The ends of the range a signed 16-bit integer holds; only the `whole_widths` case tests against
// them.
constexpr float kLowestWhole = -32768;
constexpr float kHighestWhole = 32767;

// The width as the limits take it; false when they refuse it.
bool accepted_width(float read, const HeaderLimits& limits, int* width) {
  // A width of 12.5 differs from its whole part and is refused, and so is 40000, whole but above
  // 32767; both return before the cast, leaving `*width` as it was.
  if (limits.whole_widths) {
    if (read != files::whole_part(read) || read < kLowestWhole || read > kHighestWhole) {
      return false;
    }
    *width = static_cast<int>(read);
  } else {
    *width = files::round_to_whole(read);
  }
  return *width >= limits.min_width;
}

// The loading, with the header file opened by `open` in the step of the opening.
std::optional<database::FieldList> load_opened(program::Runtime& rt, const HeaderLoad& load,
                                               HeaderRefusal* refusal,
                                               const std::function<void()>& open) {
  files::OpenFiles& f = rt.files;
  const int file = load.file;
  const HeaderLimits& limits = load.limits;
  program::run_step(rt, load.steps.open, open);
  std::vector<std::string> names;
  std::vector<int> widths;
  HeaderRefusal why;
  bool refused = false;
  while (!program::run_step(rt, load.steps.at_end, [&] { return files::end_of_file(f, file); })) {
    // Tested only after the end-of-file test found more data, so with a limit of 42 a header of
    // exactly 42 fields passes, and a 43rd name is not read.
    if (static_cast<int>(names.size()) >= limits.max_fields) {
      // Replaces the whole refusal, so a width refused earlier is dropped and the caller is told
      // of the surplus fields instead.
      why = HeaderRefusal{.too_many_fields = true};
      refused = true;
      break;
    }
    names.push_back(
        program::run_step(rt, load.steps.name, [&] { return files::read_line(f, file); }));
    // Taking the number is part of the same step, apart from the read, so that a retry after a
    // failed conversion does not read further.
    const bool whole_line = limits.width_read == WidthRead::kWholeLine;
    std::string line;
    float read = 0;
    if (whole_line) {
      line = program::run_step(rt, load.steps.width, [&] { return files::read_line(f, file); });
    } else {
      read =
          program::run_step(rt, load.steps.width, [&] { return files::read_item_number(f, file); });
    }
    int width = 0;
    program::run_step(rt, load.steps.width, [&] {
      if (!accepted_width(whole_line ? files::text_to_number(line) : read, limits, &width)) {
        // The name is already in `names`, so its size is this field's number from 1. Reading goes
        // on after a refused width, which lets surplus fields still be found; only the first
        // refused width is kept.
        if (!refused) why.refused_width = static_cast<int>(names.size());
        refused = true;
      }
    });
    // Added even when refused, and outside the step, so that names and widths stay paired.
    widths.push_back(width);
  }
  files::close_file(f, file);
  if (refused) {
    if (refusal != nullptr) *refusal = why;
    return std::nullopt;
  }
  return database::make_field_list(std::move(names), std::move(widths));
}

}  // namespace

std::optional<database::FieldList> load_header(program::Runtime& rt, std::string_view database_name,
                                               const HeaderLoad& load, HeaderRefusal* refusal) {
  // Passed as a function so that building the file name and opening the file both run inside the
  // opening step.
  return load_opened(rt, load, refusal, [&] {
    files::open_input(rt.files, load.file,
                      database_name_of(database_name).file(DatabaseFile::kHeader));
  });
}

std::optional<database::FieldList> load_header(program::Runtime& rt, const files::FilePlace& header,
                                               const HeaderLoad& load, HeaderRefusal* refusal) {
  return load_opened(rt, load, refusal, [&] { files::open_input_at(rt.files, load.file, header); });
}

}  // namespace program

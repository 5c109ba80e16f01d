// SPDX-License-Identifier: MIT
#include "program/hand_over.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "errors/failure.h"
#include "files/errors.h"

namespace program {

namespace {

// A program name is a DOS base name: 1 to 8 letters or digits, no drive, path or extension.
bool valid_program_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

void start_program(Runtime& rt, const handoff::SharedVariables& shared,
                   std::string_view program_name) {
  if (!valid_program_name(program_name)) errors::raise_error(errors::kBadFileNumber);
  std::string file_name;
  for (char c : program_name) {
    file_name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  const std::string path = rt.files.drives.program_folder + "/" + file_name;
  files::FileKind kind = files::FileKind::kMissing;
  files::check_disk(rt.files.fs->kind(path, &kind));
  if (kind != files::FileKind::kFile) errors::raise_error(errors::kFileNotFound);

  // end_program writes the line end of a program's end, closes all files and resets the console.
  Outcome outcome;
  outcome.kind = StopKind::kHandedOver;
  outcome.program = file_name;
  outcome.program_path = path;
  outcome.database_name = shared.database_name;
  outcome.operation_mode = shared.operation_mode;
  end_program(rt, std::move(outcome));
}

void hand_over(Runtime& rt, const handoff::SharedVariables& shared, std::string_view program_name,
               int step) {
  run_step(rt, step, [&] { start_program(rt, shared, program_name); });
  // run_step returns only what its body returns, and start_program never returns.
  throw std::logic_error("the hand-over returned");
}

}  // namespace program

#include "handoff/handoff.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/failure.h"
#include "files/errors.h"
#include "files/numbers.h"

namespace handoff {

namespace {

std::string environment_text(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr ? std::string() : std::string(value);
}

// A program name is a DOS base name: 1 to 8 letters or digits, no drive, path or extension.
bool valid_program_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

SharedVariables shared_from_environment() {
  SharedVariables shared;
  shared.database_name = environment_text(kDatabaseNameVariable);
  const std::string mode = environment_text(kOperationModeVariable);
  try {
    shared.operation_mode = files::text_to_number(mode);
  } catch (const console::Failure&) {
    shared.operation_mode = 0;  // an absurd value from outside counts as none
  }
  return shared;
}

void start_program(files::Runtime& rt, const SharedVariables& shared,
                   std::string_view program_name) {
  if (!valid_program_name(program_name)) console::raise_error(files::error::kBadFileNumber);
  std::string file_name;
  for (char c : program_name) {
    file_name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  const std::string path = rt.files.drives.program_folder + "/" + file_name;
  files::FileKind kind = files::FileKind::kMissing;
  const int status = rt.files.fs->kind(path, &kind);
  if (status != 0) console::raise_error(files::disk_error_for_errno(status));
  if (kind != files::FileKind::kFile) console::raise_error(files::error::kFileNotFound);

  // end_program writes the line end of a program's end, closes all files and resets the console.
  files::Outcome outcome;
  outcome.kind = files::StopKind::kHandedOver;
  outcome.program = file_name;
  outcome.program_path = path;
  outcome.database_name = shared.database_name;
  outcome.operation_mode = shared.operation_mode;
  files::end_program(rt, std::move(outcome));
}

void replace_process(const files::Outcome& outcome) {
  std::string mode = files::number_to_text(outcome.operation_mode);
  if (!mode.empty() && mode.front() == ' ') mode.erase(0, 1);
  setenv(kDatabaseNameVariable, outcome.database_name.c_str(), 1);
  setenv(kOperationModeVariable, mode.c_str(), 1);
  std::string argument0 = outcome.program;
  char* arguments[] = {argument0.data(), nullptr};
  execv(outcome.program_path.c_str(), arguments);
  std::fputs("\r\nError in EXE file\r\n", stdout);
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace handoff

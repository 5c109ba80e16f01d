// SPDX-License-Identifier: MIT
#include "manager/command_line/repair_commands.h"

#include <ostream>

#include "errors/printable.h"
#include "manager/command_line/field_operands.h"
#include "manager/operations/checking.h"
#include "manager/operations/counted.h"
#include "manager/operations/database_files.h"
#include "manager/operations/repairing.h"
#include "manager/operations/restructuring.h"

namespace manager {

void print_problems(Command& command, const DatabaseName& name, const CheckResult& result) {
  for (size_t i = 0; i < result.problems.size(); ++i) {
    // A problem and its fix share one index, and the list of fixes may be the shorter one. A
    // problem past its end, or with an empty fix, is printed without the parentheses.
    const std::string fix = i < result.fixes.size() ? result.fixes[i] : "";
    command.out << shown(name) << ": " << errors::printable(result.problems[i])
                << (fix.empty() ? "" : " (" + errors::printable(fix) + ")") << "\n";
  }
}

int repair(Command& command, const DatabaseName& name) {
  const RepairResult result = repair_database(command.rt, name, command.wait);
  // The changes are printed before the second check runs, so they are already told if that check
  // throws.
  for (const std::string& change : result.changes) {
    command.out << shown(name) << ": " << errors::printable(change) << "\n";
  }
  // The repaired database checked as check checks it: what is left is not the repair's to fix.
  const CheckResult after = check_database(command.rt, name, command.wait);
  print_problems(command, name, after);
  // What is left decides the exit status: a repair that made changes still returns kFailed when
  // the second check finds a problem, and the closing "consistent" line is then left out.
  if (!after.problems.empty()) return kFailed;
  command.out << shown(name) << ": "
              << (result.changes.empty() ? "nothing to repair: " : "repaired: ")
              << counted(after.records, "record", "records") << ", consistent\n";
  return kDone;
}

int restructure(Command& command, const DatabaseName& name,
                const std::vector<std::string>& field_operands) {
  std::vector<NewField> fields;
  for (size_t i = 0; i < field_operands.size(); ++i) {
    // Operands are numbered from 1 for field_operand, so the first one after the name is 1 while
    // its index here is 0.
    fields.push_back(field_operand(field_operands[i], i + 1));
  }
  const RestructureResult result = restructure_database(
      command.rt, name, fields, {.cut = command.options.cut, .dry_run = command.options.dry_run},
      command.wait);
  // Stays empty when no value was cut, so both closing lines below can append it as it is; 3 cut
  // values give ", 3 values cut".
  const std::string cut =
      result.values_cut > 0 ? ", " + counted(result.values_cut, "value", "values") + " cut" : "";
  if (command.options.dry_run) {
    for (const std::string& line : field_lists_side_by_side(result)) {
      command.out << errors::printable(line) << "\n";
    }
    // In a dry run the refusal comes back inside the result and is thrown only after both lists
    // are printed, so the user still sees the fields it concerns.
    if (!result.refusal.empty()) throw Refusal{result.refusal};
    command.out << shown(name)
                << ": nothing written (--dry-run): " << counted(result.records, "record", "records")
                << cut << "\n";
    return kDone;
  }
  command.out << shown(name)
              << ": restructured: " << counted(static_cast<int>(fields.size()), "field", "fields")
              << ", " << counted(result.records, "record", "records") << cut << "\n";
  return kDone;
}

}  // namespace manager

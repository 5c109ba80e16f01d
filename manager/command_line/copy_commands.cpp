// SPDX-License-Identifier: MIT
#include "manager/command_line/copy_commands.h"

#include "manager/operations/copying.h"
#include "manager/operations/counted.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"

namespace manager {

namespace {

// An operand in the PC character set; a Refusal naming `what` when UTF-8 cannot say it there.
std::string pc_text(const std::string& operand, const std::string& what) {
  std::string text;
  std::string problem;
  if (!utf8_to_cp437(operand, &text, &problem)) throw Refusal{what + " " + problem};
  return text;
}

}  // namespace

int copy_command(Command& command, const std::vector<std::string>& operands) {
  CopyRequest request;
  request.purge = command.name == "purge";
  // The result is named on drive A unless it names its drive.
  const std::string& result = operands[1];
  request.result =
      database_argument(command, result.size() >= 2 && result[1] == ':' ? result : "A:" + result);
  request.source = database_argument(command, operands[0]);
  request.replace = command.replace;
  if (!request.purge) {
    request.field = pc_text(operands[2], "the field name");
    request.lower = pc_text(operands[3], "the lower value");
    request.upper = pc_text(operands[4], "the upper value");
  }
  const CopyResult copied = copy_database(command.rt, request, command.wait);
  command.tell(shown(request.source) + (request.purge ? " purged into " : " split into ") +
               shown(request.result) + ": " + records_counted(copied.records) +
               (copied.replaced ? ", the old " + shown(request.result) + " replaced" : ""));
  return kDone;
}

}  // namespace manager

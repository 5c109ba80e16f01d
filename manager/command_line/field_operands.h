// SPDX-License-Identifier: MIT
#pragma once
// A field given on the command line as NAME:WIDTH, as create and restructure take it.

#include <string>

#include "manager/operations/new_database.h"

namespace manager {

// The field of `operand` (UTF-8 NAME:WIDTH, split at the last colon), the `position`-th field of
// the command (from 1, for the message). A Refusal when it has no colon or its name no PC form; a
// width that is no whole number from 1 is given as 0, for the field-list rules to refuse.
NewField field_operand(const std::string& operand, size_t position);

// The NAME:WIDTH form of `field` (UTF-8), as field_operand takes it back.
std::string operand_of(const NewField& field);

}  // namespace manager

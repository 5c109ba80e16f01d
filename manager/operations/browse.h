// SPDX-License-Identifier: MIT
#pragma once
// Browsing a database: its records by the positions VESPRANO shows, read from the data file as
// they are shown, found by a text, marked deleted. The screen of it is manager/screen/browse.cpp.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"
#include "files/drives.h"
#include "files/file_handle.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

struct Browse {
  DatabaseName name;
  database::FieldList fields;
  std::vector<int> numbers;                 // the data record number at each position (from 1)
  std::vector<std::string> records;         // the data record at each position; empty until read
  std::unique_ptr<files::FileHandle> data;  // the data file, open for reading while browsing
  bool all_read = false;                    // every record is in `records`

  int count() const { return static_cast<int>(numbers.size()); }
};

// Opens a browse of `name` as VESPRANO's start-up opens the database, under a shared lock while
// it reads: the header, the index up to its end marker, the data file's length. A Refusal when
// the database has no index or its index names records the data file does not hold.
std::unique_ptr<Browse> open_browse(program::Runtime& rt, const DatabaseName& name);

// The data record at `position` (1 to count()), read on first use.
const std::string& record_at(program::Runtime& rt, Browse& b, int position);

// The values of the record at `position`, in field order.
std::vector<std::string> values_at(program::Runtime& rt, Browse& b, int position);

// Whether the record at `position` is marked deleted (field 1 all "/").
bool deleted_at(program::Runtime& rt, Browse& b, int position);

// The first position after `from` holding `text` in one of its fields, letters of either case
// alike, going round to the first record after the last and ending at `from` itself; 0 when no
// record holds it.
int find_text(program::Runtime& rt, Browse& b, int from, std::string_view text);

// Marks the record at `position` deleted (refused when another program changed the database
// since it was opened) and reads it again.
void mark_deleted_at(program::Runtime& rt, Browse& b, int position);

}  // namespace manager

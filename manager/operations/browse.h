// SPDX-License-Identifier: MIT
#pragma once
// Browsing a database: its records by the positions VESPRANO shows, read from the data file as
// they are shown, found by a text, put in another order for the view, marked deleted and changed
// one field at a time. The screen of it is manager/screen/browse*.cpp.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/field_list.h"
#include "files/drives.h"
#include "manager/operations/database_files.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

struct Browse {
  DatabaseName name;
  database::FieldList fields;
  std::vector<int> numbers;                      // the data record number at each position (from 1)
  std::unordered_map<int, std::string> records;  // the data record at each position read so far
  std::unique_ptr<DatabaseLock> lock;  // held shared while browsing; the reading part only while
                                       // the browse reads
  bool all_read = false;               // every record is in `records`

  int count() const { return static_cast<int>(numbers.size()); }
};

// Opens a browse of `name` as VESPRANO's start-up opens the database: its files opened once and
// held shared for as long as the browse lives, read through them, the reading part taken only
// while the browse reads (each read here and below takes it and lets it go, so that a writer is
// never kept waiting while the browse waits for a key): the header, the index up to its end
// marker, the data file's length. A Refusal when
// the database has no index or its index names records the data file does not hold.
std::unique_ptr<Browse> open_browse(program::Runtime& rt, const DatabaseName& name);

// The data record at `position` (1 to count()), read on first use.
const std::string& record_at(program::Runtime& rt, Browse& b, int position);

// Reads the records at `positions` (each 1 to count()) not read yet, taking the reading part once
// for them all: records that stand one after another in the data file in one read. (For the rows
// of a screen.)
void read_records(program::Runtime& rt, Browse& b, const std::vector<int>& positions);

// Reads every record not read yet, in one read of the data file (for a search or a sort).
void read_all(program::Runtime& rt, Browse& b);

// The values of the record at `position`, in field order.
std::vector<std::string> values_at(program::Runtime& rt, Browse& b, int position);

// Whether the record at `position` is marked deleted (field 1 all "/").
bool deleted_at(program::Runtime& rt, Browse& b, int position);

// Whether field `field` (from 0) is numeric: its name ends with "#".
bool numeric_field(const Browse& b, int field);

// Where a text was found: the index in the positions looked through (-1: nowhere), the field
// (from 0) and the first byte of the value that matched.
struct Match {
  int index = -1;
  int field = 0;
  int offset = 0;
};

// The next place after the starting point where a value of the records at `positions` holds
// `text`, letters of either case alike (ASCII and the PC letters that have both cases): the start
// is byte `from_offset` of field `from_field` of the record at index `from` (a field past the last
// starts after that whole record); records are looked through in the order of `positions`, fields
// in field order, and the search goes round from the last record to the first and ends at the
// start itself. Index -1 when no record holds the text.
Match find_text(program::Runtime& rt, Browse& b, const std::vector<int>& positions, int from,
                int from_field, int from_offset, std::string_view text);

// `positions` ordered by field `field` (from 0): by value in a numeric field (values that are
// no number after every number, in text order), in text order otherwise; equal values keep the
// order they had. `descending` turns the order round (equal values still in their old order).
std::vector<int> sorted_by_field(program::Runtime& rt, Browse& b, std::vector<int> positions,
                                 int field, bool descending);

// Marks the record at `position` deleted (refused when another program changed the database
// since it was opened) and reads it again.
void mark_deleted_at(program::Runtime& rt, Browse& b, int position);

// Takes the database of the browse for writing (the writer part), for an edit of one of its
// records, until the lock goes: the one place where the browse asks for it. A Refusal (in_use)
// that names the holder (its program and process id) when another program holds it.
std::unique_ptr<DatabaseLock> hold_for_writing(program::Runtime& rt, const Browse& b);

// Saves `value` (exactly its field's width) as field `field` (from 0) of the record at
// `position`, under `held` (from hold_for_writing), as VESPRANO's modify mode saves a record:
// the index entry with its new keys and the same data record number, then the data record, both
// durable before this returns; a failure puts both back as they were. Refused, with nothing
// written, when another program changed the record's place since the browse read it, or when a
// field 1 would begin with "\". The browse then holds the record as saved.
void save_field_at(program::Runtime& rt, Browse& b, DatabaseLock& held, int position, int field,
                   const std::string& value);

}  // namespace manager

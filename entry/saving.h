// SPDX-License-Identifier: MIT
#pragma once
// Saving the record on the form, durably, in add and modify mode.

#include "entry/vesprano.h"

namespace entry {

// Where a saved record goes.
enum class SaveKind {
  kNew,      // add mode: at the end position, where the end markers stood
  kInPlace,  // modify mode: over the record that was read
};

// Saves the entry values as the record at the current position (index) and the data record
// number (data), makes them the previous record, empties them and adds 1 to the current position.
// A new record is written so that the database loads after every single write, in three writes
// and three syncs: the data record and the data end marker one past it, the index entry behind a
// "\" and the index end marker one past it, a sync of both files, then the entry's first
// character over the old end marker, which commits the record, and a sync of the index. A record
// saved in place is written index entry first, then its data record. Both files are durable before
// this returns; the positions move on only then. A full disk gives the save up whole (the recovery
// closes a new record off, a record saved in place is put back as it was: put_back_replaced) and
// says so.
void save_record(Vesprano& v, SaveKind kind);

// After a full disk stopped a save in place: puts the index entry and the data record it was
// replacing back as they stood, every byte, and makes them durable, outside the error trap. True
// when both files hold them again (or no save in place was under way); false when the disk took
// even that back only in part. Either way no save is under way afterwards.
bool put_back_replaced(Vesprano& v);

}  // namespace entry

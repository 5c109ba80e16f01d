// SPDX-License-Identifier: MIT
#pragma once
// Helpers shared by the numbered-file services (text files, record files, opening and closing).

#include "files/open_files.h"

namespace files {

// The open file `number`; kBadFileNumber when the number is out of range or not
// open.
OpenFile& open_file(OpenFiles& files, int number);
const OpenFile& open_file(const OpenFiles& files, int number);
// The open file `number` when it is a record file; kBadFileMode otherwise (also when not
// open).
OpenFile& record_file(OpenFiles& files, int number);
// The same for a record file that may be written; kBadFileMode also for one opened to be read
// only.
OpenFile& writable_record_file(OpenFiles& files, int number);

// Drops what a record file has read ahead: the file is about to change or close.
void drop_read_ahead(OpenFile& file);

// Writes the gathered records of a record file that is being closed, as far as they go (every
// whole record that fits); never fails.
void write_gathered_at_close(OpenFiles& files, OpenFile& file);

// The writing moments (files/lock_parts.h): a write to record file `number` is about to be made
// (the moment is taken first when none is held), and file `number` was synced or closed (the
// moment is let go once no file written in it is left unsynced). Nothing without a holder.
void before_write(OpenFiles& files, int number);
void after_sync(OpenFiles& files, int number);

// Raises the error for a failed file-system call on file `number`. A full disk (kDiskFull) closes
// the file first, without writing anything more to it: its number becomes free.
[[noreturn]] void raise_file_error(OpenFiles& files, int number, int status);

}  // namespace files

// SPDX-License-Identifier: MIT
#pragma once
// The checks of the database a copy makes (a purge or a split), before anything of it is written:
// the files it writes must be files of their own.

#include "files/open_files.h"
#include "program/database_name.h"

namespace program {

// True when the data file or header of `result` is a file of `source` (its header, data or index
// file, by any name or link): the copy would overwrite what it has still to read.
bool result_is_source(files::OpenFiles& files, const DatabaseName& source,
                      const DatabaseName& result);

// True when the data file or header of `result` is a link, or a file with another name: written,
// it would write into its other half or into another database.
bool result_is_linked(files::OpenFiles& files, const DatabaseName& result);

}  // namespace program

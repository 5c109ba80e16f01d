// SPDX-License-Identifier: MIT
#pragma once
// What the manager does to a database, shared by the command line and the screen program. Each
// operation either does all of its work or changes nothing it cannot stand behind: refusals are
// thrown as Refusal before anything is written; every file action is a numbered step of
// manager/operations/steps.h, whose failures go to the running program's handler.
// Every operation opens the database once and locks it there before it reads any of its files
// (DatabaseLock, database_files.h), and reads and writes only through what it opened: the writer
// part when it writes (one writer at a time), the reading part while it reads (beside a writer).
// `wait` says whether another writer holding it is refused at once (a Refusal with in_use, naming
// the holder) or waited for.

#include "manager/operations/checking.h"
#include "manager/operations/creating.h"
#include "manager/operations/exporting.h"
#include "manager/operations/importing.h"
#include "manager/operations/indexing.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/sample_database.h"
#include "manager/operations/sorting.h"
